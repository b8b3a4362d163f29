// Binding-side argument checks and conversion of the caller's NumPy arrays
// into the standard containers that the numeric core takes. Shared by the
// netstrain module and the test-only reference module.
#ifndef NETSTRAIN_BINDING_HPP
#define NETSTRAIN_BINDING_HPP

#include <boost/python.hpp>
#include <boost/python/numpy.hpp>
#include <atomic>
#include <functional>
#include <string>
#include <vector>

namespace netstrain::binding {

namespace np = boost::python::numpy;

// Largest num_nodes whose num_nodes * (num_nodes - 1) fits in int32.
constexpr int max_efficiency_nodes = 46341;

[[noreturn]] void raise_type_error(const std::string& message);
[[noreturn]] void raise_value_error(const std::string& message);

// The first num_edges rows of an integer array of shape (k, 2) or a flat
// array, as a flat vector of int32 values read in C order. Raises TypeError
// for a non-integer dtype, ValueError for a wrong shape, too few rows or a
// value outside int32. O(rows read).
std::vector<int> read_edge_pairs(const np::ndarray& edge_pairs, int num_edges);

// The first count values of a real numeric array, flattened in C order and
// converted to float64. Raises TypeError for bool, complex, object and other
// non-numeric dtypes, ValueError when fewer than count values are there.
std::vector<double> read_real_values(const np::ndarray& values, long long count,
                                     const char* name);

// The same values seen in place: no copy when the array already holds
// float64 in C order (else one converted copy, kept by `holder`). The values
// stay valid while `holder` lives; drop it with the interpreter lock held.
struct RealValuesView {
    boost::python::object holder;
    const double* data = nullptr;
    std::size_t size = 0;
};

RealValuesView view_real_values(const np::ndarray& values, long long count,
                                const char* name);

// ValueError naming the first row with a node below 0 (or at or above
// upper_bound when upper_bound >= 0).
void check_node_indices(const std::vector<int>& edge_pairs, long long upper_bound);

struct RobustnessInput {
    int num_nodes;
    std::vector<int> edge_pairs;
    int num_simulations;
    unsigned int random_seed;
    int seed_multiplier;
};

// Checks and converts the six robustness arguments.
RobustnessInput read_robustness_input(int num_nodes, int num_edges,
                                      const np::ndarray& edge_pairs,
                                      int num_simulations, unsigned int random_seed,
                                      int seed_multiplier);

struct EfficiencyInput {
    int num_nodes;
    std::vector<int> edge_pairs;
    std::vector<double> edge_weights;
    RealValuesView reference_distances;  // V (V - 1) / 2 values, read in place
};

// Checks and converts the five global-efficiency arguments.
EfficiencyInput read_efficiency_input(int num_nodes, int num_edges,
                                      const np::ndarray& edge_pairs,
                                      const np::ndarray& edge_weights,
                                      const np::ndarray& reference_distances);


// Worker threads for a call: the environment variable NETSTRAIN_NUM_THREADS
// when set (ValueError naming it unless a positive integer; values above
// the engine's cap act as the cap), else the CPUs available to the process.
// Read per call, with the interpreter lock held.
int requested_thread_count();

// Runs work(cancelled) with the interpreter lock released. Small work runs
// on the calling thread. Other work runs on a helper thread while the
// calling thread looks for signals about every 50 ms (taking the lock back
// for that moment); on a signal whose handler raises (Ctrl-C), it sets the
// cancel flag, waits for the work to stop and raises that exception. An
// exception thrown by work is rethrown here, with the lock held.
void run_without_gil(bool small_work,
                     const std::function<void(const std::atomic<bool>&)>& work);

}  // namespace netstrain::binding

#endif  // NETSTRAIN_BINDING_HPP
