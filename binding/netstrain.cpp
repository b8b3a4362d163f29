// The netstrain extension module: the Python callables and their
// registration. Each entry point checks and converts its arguments
// (arrays.cpp), plans the call with its engine, checks the plan's memory
// estimate and runs the engine with the interpreter lock released
// (calls.cpp); a double result becomes a Python float.
#include <boost/python.hpp>
#include <boost/python/numpy.hpp>

#include <algorithm>

#include "arrays.hpp"
#include "calls.hpp"
#include "registrations.hpp"
#include "efficiency/efficiency.hpp"
#include "sweep/sweep.hpp"

#ifndef NETSTRAIN_VERSION
#error "NETSTRAIN_VERSION must name the project version"
#endif

namespace netstrain::binding {

namespace {

// Plans a robustness or curve call, checks its memory estimate, then runs
// compute(plan, cancelled) with the interpreter lock released.
template <class Compute>
void run_robustness_call(const RobustnessInput& input, Compute&& compute) {
    const RobustnessPlan plan = plan_robustness(
        input.num_nodes, static_cast<long long>(input.edge_pairs.size() / 2),
        input.num_simulations, requested_thread_count());
    require_memory(plan.memory_bytes, "this network");
    run_without_gil(plan.small_work, [&](const std::atomic<bool>& cancelled) {
        compute(plan, cancelled);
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
    run_robustness_call(input, [&](const RobustnessPlan& plan,
                                   const std::atomic<bool>& cancelled) {
        score = sweep_robustness(strategy, measure, input.num_nodes, input.edge_pairs,
                                 input.num_simulations, input.random_seed,
                                 input.seed_multiplier, plan, cancelled);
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
    run_robustness_call(input, [&](const RobustnessPlan& plan,
                                   const std::atomic<bool>& cancelled) {
        curve = sweep_largest_component_curve(strategy, input.num_nodes, input.edge_pairs,
                                              input.num_simulations, input.random_seed,
                                              input.seed_multiplier, plan, cancelled);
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
    // The thread setting is read on every path, so a bad value is refused
    // alike everywhere.
    const EfficiencyPlan plan = plan_global_efficiency(
        input.num_nodes, input.edge_pairs, input.edge_weights, requested_thread_count());
    require_memory(plan.memory_bytes, plan.engine == EfficiencyEngine::FLOYD_WARSHALL
                                          ? "the distance matrix"
                                          : "this network");
    double efficiency = 0.0;
    run_without_gil(plan.small_work, [&](const std::atomic<bool>& cancelled) {
        efficiency = planned_global_efficiency(plan, input.num_nodes, input.edge_pairs,
                                               input.edge_weights,
                                               input.reference_distances.data, cancelled);
    });
    return efficiency;
}

}  // namespace netstrain::binding

BOOST_PYTHON_MODULE(netstrain) {
    namespace bp = boost::python;
    namespace nb = netstrain::binding;
    Py_Initialize();
    boost::python::numpy::initialize(true);
    bp::scope().attr("__version__") = NETSTRAIN_VERSION;
    bp::def("critical_fraction_random", &nb::critical_fraction_random);
    bp::def("critical_fraction_targeted", &nb::critical_fraction_targeted);
    bp::def("size_largest_component_random", &nb::size_largest_component_random);
    bp::def("size_largest_component_targeted", &nb::size_largest_component_targeted);
    bp::def("global_efficiency", &nb::global_efficiency);
    bp::def("largest_component_curve_random", &nb::largest_component_curve_random);
    bp::def("largest_component_curve_targeted", &nb::largest_component_curve_targeted);
    nb::register_dismantling();
}
