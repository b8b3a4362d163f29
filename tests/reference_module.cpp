// Test-only extension module netstrain_reference: the reference engine (graph
// copy per run, a components pass per step, the process-wide rand) behind
// the same names and argument checks as netstrain, so that the tests can
// compare the two engines call for call. Also exposes the reference removal
// orders. Never installed.
#include <boost/python.hpp>
#include <boost/python/numpy.hpp>

#include <cstdlib>

#include "arrays.hpp"
#include "errors.hpp"
#include "netstrain.hpp"

namespace netstrain::binding {

namespace {

double robustness(RemovalStrategy strategy, RobustnessMeasure measure, int num_nodes,
                  int num_edges, const np::ndarray& edge_pairs, int num_simulations,
                  unsigned int random_seed, int seed_multiplier) {
    const RobustnessInput input =
        read_robustness_input(num_nodes, num_edges, edge_pairs, num_simulations,
                              random_seed, seed_multiplier);
    return compute_robustness(strategy, measure, input.num_nodes, input.edge_pairs,
                              input.num_simulations, input.random_seed,
                              input.seed_multiplier);
}

template <RemovalStrategy strategy, RobustnessMeasure measure>
double robustness_entry(int num_nodes, int num_edges, const np::ndarray& edge_pairs,
                        int num_simulations, unsigned int random_seed,
                        int seed_multiplier) {
    return robustness(strategy, measure, num_nodes, num_edges, edge_pairs,
                      num_simulations, random_seed, seed_multiplier);
}

double reference_global_efficiency(int num_nodes, int num_edges,
                                   const np::ndarray& edge_pairs,
                                   const np::ndarray& edge_weights,
                                   const np::ndarray& reference_distances) {
    const EfficiencyInput input = read_efficiency_input(
        num_nodes, num_edges, edge_pairs, edge_weights, reference_distances);
    const std::vector<double> distances(
        input.reference_distances.data,
        input.reference_distances.data + input.reference_distances.size);
    return netstrain::global_efficiency(input.num_nodes, input.edge_pairs,
                                        input.edge_weights, distances);
}

// Row i - 1: the removal order of run i (strategy 0 random, 1 targeted), as
// the reference run seeds srand and draws it.
np::ndarray removal_orders(int strategy, int num_nodes, int num_edges,
                           const np::ndarray& edge_pairs, int num_simulations,
                           unsigned int random_seed, int seed_multiplier) {
    const RobustnessInput input =
        read_robustness_input(num_nodes, num_edges, edge_pairs, num_simulations,
                              random_seed, seed_multiplier);
    if (strategy != RANDOM && strategy != TARGETED) {
        raise_value_error("strategy: must be 0 (random) or 1 (targeted)");
    }
    Graph graph = build_graph_on_nodes(input.num_nodes, input.edge_pairs);
    std::vector<int> node_degrees(input.num_nodes, 0);
    populate_node_degrees(graph, node_degrees);
    np::ndarray orders = np::zeros(boost::python::make_tuple(num_simulations, num_nodes),
                                   np::dtype::get_builtin<int>());
    int* out = reinterpret_cast<int*>(orders.get_data());
    for (int i = 1; i <= num_simulations; ++i) {
        std::srand(run_seed(input.random_seed, i, input.seed_multiplier));
        std::vector<int> sequence(input.num_nodes, 0);
        generate_removal_sequence(static_cast<RemovalStrategy>(strategy), graph,
                                  node_degrees, sequence, input.num_nodes);
        std::copy(sequence.begin(), sequence.end(),
                  out + static_cast<std::size_t>(i - 1) * input.num_nodes);
    }
    return orders;
}

}  // namespace

void register_plans();  // plans_module.cpp

}  // namespace netstrain::binding

BOOST_PYTHON_MODULE(netstrain_reference) {
    namespace bp = boost::python;
    namespace nb = netstrain::binding;
    using netstrain::CRITICAL_FRACTION;
    using netstrain::RANDOM;
    using netstrain::SIZE_LARGEST_COMPONENT;
    using netstrain::TARGETED;
    Py_Initialize();
    boost::python::numpy::initialize(true);
    bp::def("critical_fraction_random", &nb::robustness_entry<RANDOM, CRITICAL_FRACTION>);
    bp::def("critical_fraction_targeted",
            &nb::robustness_entry<TARGETED, CRITICAL_FRACTION>);
    bp::def("size_largest_component_random",
            &nb::robustness_entry<RANDOM, SIZE_LARGEST_COMPONENT>);
    bp::def("size_largest_component_targeted",
            &nb::robustness_entry<TARGETED, SIZE_LARGEST_COMPONENT>);
    bp::def("global_efficiency", &nb::reference_global_efficiency);
    bp::def("removal_orders", &nb::removal_orders);
    nb::register_plans();
}
