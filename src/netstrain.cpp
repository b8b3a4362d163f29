// The netstrain extension module: registration of the Python callables.
// Each entry point checks and converts its arguments (binding.cpp) and hands
// them to the numeric core, the robustness functions with the interpreter
// lock released; its double result becomes a Python float.
#include <boost/python.hpp>
#include <boost/python/numpy.hpp>

#include <algorithm>

#include "binding.hpp"
#include "memory_budget.hpp"
#include "netstrain.hpp"

namespace netstrain::binding {

namespace {

// Checks the memory estimate of a robustness or curve call, then runs
// compute(num_threads, cancelled) with the interpreter lock released (on
// worker threads unless the call is small).
template <class Compute>
void run_robustness_call(const RobustnessInput& input, Compute&& compute) {
    const int num_threads = requested_thread_count();
    const std::size_t num_rows = input.edge_pairs.size() / 2;
    const long long run_work = robustness_run_work(input.num_nodes, num_rows);
    require_memory(
        fast_robustness_bytes(input.num_nodes, static_cast<long long>(num_rows),
                              worker_count(input.num_simulations, run_work, num_threads)),
        "this network");
    run_without_gil(total_work(input.num_simulations, run_work) < parallel_work_threshold,
                    [&](const std::atomic<bool>& cancelled) {
                        compute(num_threads, cancelled);
                    });
}

double robustness(RemovalStrategy strategy, RobustnessMeasure measure,
                  int num_nodes, int num_edges, const np::ndarray& edge_pairs,
                  int num_simulations, unsigned int random_seed,
                  int seed_multiplier) {
    const RobustnessInput input =
        read_robustness_input(num_nodes, num_edges, edge_pairs, num_simulations,
                              random_seed, seed_multiplier);
    double score = 0.0;
    run_robustness_call(input, [&](int num_threads, const std::atomic<bool>& cancelled) {
        score = fast_robustness(strategy, measure, input.num_nodes, input.edge_pairs,
                                input.num_simulations, input.random_seed,
                                input.seed_multiplier, num_threads, cancelled);
    });
    return score;
}

np::ndarray largest_component_curve(RemovalStrategy strategy, int num_nodes,
                                    int num_edges, const np::ndarray& edge_pairs,
                                    int num_simulations, unsigned int random_seed,
                                    int seed_multiplier) {
    const RobustnessInput input =
        read_robustness_input(num_nodes, num_edges, edge_pairs, num_simulations,
                              random_seed, seed_multiplier);
    std::vector<double> curve;
    run_robustness_call(input, [&](int num_threads, const std::atomic<bool>& cancelled) {
        curve = fast_largest_component_curve(strategy, input.num_nodes, input.edge_pairs,
                                             input.num_simulations, input.random_seed,
                                             input.seed_multiplier, num_threads, cancelled);
    });
    np::ndarray result =
        np::empty(boost::python::make_tuple(static_cast<Py_intptr_t>(curve.size())),
                  np::dtype::get_builtin<double>());
    std::copy(curve.begin(), curve.end(), reinterpret_cast<double*>(result.get_data()));
    return result;
}

}  // namespace

double critical_fraction_random(int num_nodes, int num_edges,
                                const np::ndarray& edge_pairs, int num_simulations,
                                unsigned int random_seed, int seed_multiplier) {
    return robustness(RANDOM, CRITICAL_FRACTION, num_nodes, num_edges, edge_pairs,
                      num_simulations, random_seed, seed_multiplier);
}

double critical_fraction_targeted(int num_nodes, int num_edges,
                                  const np::ndarray& edge_pairs, int num_simulations,
                                  unsigned int random_seed, int seed_multiplier) {
    return robustness(TARGETED, CRITICAL_FRACTION, num_nodes, num_edges, edge_pairs,
                      num_simulations, random_seed, seed_multiplier);
}

double size_largest_component_random(int num_nodes, int num_edges,
                                     const np::ndarray& edge_pairs,
                                     int num_simulations, unsigned int random_seed,
                                     int seed_multiplier) {
    return robustness(RANDOM, SIZE_LARGEST_COMPONENT, num_nodes, num_edges,
                      edge_pairs, num_simulations, random_seed, seed_multiplier);
}

double size_largest_component_targeted(int num_nodes, int num_edges,
                                       const np::ndarray& edge_pairs,
                                       int num_simulations, unsigned int random_seed,
                                       int seed_multiplier) {
    return robustness(TARGETED, SIZE_LARGEST_COMPONENT, num_nodes, num_edges,
                      edge_pairs, num_simulations, random_seed, seed_multiplier);
}

np::ndarray largest_component_curve_random(int num_nodes, int num_edges,
                                           const np::ndarray& edge_pairs,
                                           int num_simulations, unsigned int random_seed,
                                           int seed_multiplier) {
    return largest_component_curve(RANDOM, num_nodes, num_edges, edge_pairs,
                                   num_simulations, random_seed, seed_multiplier);
}

np::ndarray largest_component_curve_targeted(int num_nodes, int num_edges,
                                             const np::ndarray& edge_pairs,
                                             int num_simulations,
                                             unsigned int random_seed,
                                             int seed_multiplier) {
    return largest_component_curve(TARGETED, num_nodes, num_edges, edge_pairs,
                                   num_simulations, random_seed, seed_multiplier);
}

double global_efficiency(int num_nodes, int num_edges, const np::ndarray& edge_pairs,
                         const np::ndarray& edge_weights,
                         const np::ndarray& reference_distances) {
    const EfficiencyInput input = read_efficiency_input(
        num_nodes, num_edges, edge_pairs, edge_weights, reference_distances);
    const long long num_vertices = efficiency_vertex_count(input.edge_pairs);
    const long long num_rows = static_cast<long long>(input.edge_pairs.size() / 2);
    const bool floyd_warshall = runs_floyd_warshall(input.edge_pairs, input.edge_weights);
    // One search per vertex, each of about V + m steps.
    const int num_threads =
        floyd_warshall ? 1
                       : worker_count(num_vertices, num_vertices + num_rows,
                                      requested_thread_count());
    require_memory(floyd_warshall ? reference_efficiency_bytes(num_vertices, num_rows)
                                  : fast_efficiency_bytes(num_vertices, num_rows, num_threads),
                   floyd_warshall ? "the distance matrix" : "this network");
    // Floyd–Warshall below its vertex limit is quick and cannot be
    // cancelled anyway; everything else polls for Ctrl-C.
    const bool small_work = floyd_warshall && num_vertices <= floyd_warshall_vertex_limit;
    double efficiency = 0.0;
    run_without_gil(small_work, [&](const std::atomic<bool>& cancelled) {
        efficiency = fast_global_efficiency(input.num_nodes, input.edge_pairs,
                                            input.edge_weights,
                                            input.reference_distances.data,
                                            num_threads, cancelled);
    });
    return efficiency;
}

}  // namespace netstrain::binding

namespace netstrain::binding { void register_run_scores(); }  // run_scores.cpp

BOOST_PYTHON_MODULE(netstrain) {
    namespace bp = boost::python;
    namespace nb = netstrain::binding;
    Py_Initialize();
    boost::python::numpy::initialize(true);
    bp::def("critical_fraction_random", &nb::critical_fraction_random);
    bp::def("critical_fraction_targeted", &nb::critical_fraction_targeted);
    bp::def("size_largest_component_random", &nb::size_largest_component_random);
    bp::def("size_largest_component_targeted", &nb::size_largest_component_targeted);
    bp::def("global_efficiency", &nb::global_efficiency);
    bp::def("largest_component_curve_random", &nb::largest_component_curve_random);
    bp::def("largest_component_curve_targeted", &nb::largest_component_curve_targeted);
    nb::register_run_scores();
}
