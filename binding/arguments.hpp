// The one module of argument readers of the entry points: integers, seeds
// and thread counts are taken as Python objects and read here, so every
// function answers a wrong argument alike. A wrong type raises
// Boost.Python.ArgumentError (the class Boost.Python raises for a
// signature mismatch, a subclass of TypeError) naming the argument; a value
// outside the C++ type's range raises OverflowError naming the argument and
// the range. Arrays are read by arrays.hpp and orders.hpp.
#ifndef NETSTRAIN_BINDING_ARGUMENTS_HPP
#define NETSTRAIN_BINDING_ARGUMENTS_HPP

#include <boost/python.hpp>
#include <boost/python/numpy.hpp>

#include <string>

#include "network.hpp"
#include "strategies/strategies.hpp"

namespace netstrain::binding {

// The seed of the keyword entry points that default one (netstrain_tools'
// DEFAULT_SEED is the same number).
constexpr unsigned int default_seed = 12345;

// str(object) as UTF-8 text. O(length).
std::string text_of(const boost::python::object& object);

// An integer argument: a Python int or any object with __index__ (NumPy
// integers), not floats or strings. O(1).
int read_int_argument(const boost::python::object& value, const char* name);

// An integer argument in minimum .. 2^31-1, the range named from minimum.
// O(1).
int read_int_argument(const boost::python::object& value, const char* name, int minimum);

// An integer argument in -2^63 .. 2^63-1. O(1).
long long read_int64_argument(const boost::python::object& value, const char* name);

// A seed argument in 0 .. 2^32-1. O(1).
unsigned int read_seed_argument(const boost::python::object& value, const char* name);

// The integer arguments of a call over runs 1 .. num_simulations, read in
// their order with the errors above. O(1).
struct RunCounts {
    int num_nodes;
    int num_edges;
    int num_simulations;
    unsigned int random_seed;
    int seed_multiplier;
};

RunCounts read_run_counts(const boost::python::object& num_nodes,
                          const boost::python::object& num_edges,
                          const boost::python::object& num_simulations,
                          const boost::python::object& random_seed,
                          const boost::python::object& seed_multiplier);

// The same after the network's counts (read_network_argument). O(1).
RunCounts read_run_counts(const NetworkArgument& network,
                          const boost::python::object& num_simulations,
                          const boost::python::object& random_seed,
                          const boost::python::object& seed_multiplier);

// The integer arguments of a call over runs first_run .. last_run, read in
// their order. O(1).
struct RunRange {
    int num_nodes;
    int num_edges;
    int first_run;
    int last_run;
    unsigned int random_seed;
    int seed_multiplier;
};

// After the network's counts (read_network_argument). O(1).
RunRange read_run_range(const NetworkArgument& network, const boost::python::object& first_run,
                        const boost::python::object& last_run,
                        const boost::python::object& random_seed,
                        const boost::python::object& seed_multiplier);

// The number of runs first_run .. last_run, after ValueError for a range
// that does not start at 1 or more or ends below first_run - 1. O(1).
int run_count(int first_run, int last_run);

// The removal order of the robustness functions named `name` in the
// engine's table of node strategies: random, or degree (also accepted as
// targeted). ValueError naming `argument` and those names for any other.
// O(1).
NodeStrategy read_robustness_order(const std::string& name, const char* argument);

// Worker threads for a call given its threads argument: None means
// requested_thread_count() (calls.hpp: NETSTRAIN_NUM_THREADS, else the
// CPUs); an integer in 1 .. 2^31-1 is the count, values above the engine's
// cap acting as the cap. O(1).
int read_threads_argument(const boost::python::object& threads);

// An array argument: the array, or ArgumentError naming `name` and saying
// `expected` when the object is no NumPy array. O(1).
boost::python::numpy::ndarray read_array_argument(const boost::python::object& value,
                                                  const char* name, const char* expected);

}  // namespace netstrain::binding

#endif  // NETSTRAIN_BINDING_ARGUMENTS_HPP
