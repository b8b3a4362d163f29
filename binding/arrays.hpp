// Argument checks and conversion of the caller's NumPy arrays into the
// standard containers that the engines take. Shared by the netstrain module
// and the test-only reference module.
#ifndef NETSTRAIN_BINDING_ARRAYS_HPP
#define NETSTRAIN_BINDING_ARRAYS_HPP

#include <boost/python.hpp>
#include <boost/python/numpy.hpp>
#include <string>
#include <vector>

namespace netstrain::binding {

namespace np = boost::python::numpy;

// Largest num_nodes whose num_nodes * (num_nodes - 1) fits in int32.
constexpr int max_efficiency_nodes = 46341;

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

// ValueError naming the first row with a node below 0.
void check_nodes_non_negative(const std::vector<int>& edge_pairs);

// ValueError naming the first row with a node below 0 or at or above
// num_nodes.
void check_nodes_below(const std::vector<int>& edge_pairs, long long num_nodes);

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


}  // namespace netstrain::binding

#endif  // NETSTRAIN_BINDING_ARRAYS_HPP
