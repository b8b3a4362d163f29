// Test-only extension module netstrain_reference: the reference engine (graph
// copy per run, a components pass per step, the process-wide rand) behind
// the same names and argument checks as netstrain, so that the tests can
// compare the two engines call for call. Also exposes the reference removal
// orders, and the engine's betweenness and significant-digit rounding for
// the differential tests against networkx and Python. Never installed.
#include <boost/python.hpp>
#include <boost/python/numpy.hpp>

#include <algorithm>
#include <atomic>
#include <cstdlib>

#include "arrays.hpp"
#include "errors.hpp"
#include "netstrain.hpp"
#include "paths/betweenness.hpp"
#include "sums/rounding.hpp"
#include "threads/threads.hpp"

namespace netstrain::binding {

namespace {

double robustness(RemovalStrategy strategy, RobustnessMeasure measure, int num_nodes,
                  int num_edges, const np::ndarray& edge_pairs, int num_simulations,
                  unsigned int random_seed, int seed_multiplier) {
    const RobustnessInput input = read_robustness_input(
        num_nodes, num_edges, edge_pairs, num_simulations, random_seed, seed_multiplier);
    return compute_robustness(strategy, measure, input.num_nodes, input.edge_pairs,
                              input.num_simulations, input.random_seed, input.seed_multiplier);
}

template <RemovalStrategy strategy, RobustnessMeasure measure>
double robustness_entry(int num_nodes, int num_edges, const np::ndarray& edge_pairs,
                        int num_simulations, unsigned int random_seed, int seed_multiplier) {
    return robustness(strategy, measure, num_nodes, num_edges, edge_pairs, num_simulations,
                      random_seed, seed_multiplier);
}

double reference_global_efficiency(int num_nodes, int num_edges, const np::ndarray& edge_pairs,
                                   const np::ndarray& edge_weights,
                                   const np::ndarray& reference_distances) {
    const EfficiencyInput input = read_efficiency_input(num_nodes, num_edges, edge_pairs,
                                                        edge_weights, reference_distances);
    const std::vector<double> distances(
        input.reference_distances.data,
        input.reference_distances.data + input.reference_distances.size);
    return netstrain::global_efficiency(input.num_nodes, input.edge_pairs, input.edge_weights,
                                        distances);
}

// Row i - 1: the removal order of run i (strategy 0 random, 1 targeted), as
// the reference run seeds srand and draws it.
np::ndarray removal_orders(int strategy, int num_nodes, int num_edges,
                           const np::ndarray& edge_pairs, int num_simulations,
                           unsigned int random_seed, int seed_multiplier) {
    const RobustnessInput input = read_robustness_input(
        num_nodes, num_edges, edge_pairs, num_simulations, random_seed, seed_multiplier);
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
        generate_removal_sequence(static_cast<RemovalStrategy>(strategy), graph, node_degrees,
                                  sequence, input.num_nodes);
        std::copy(sequence.begin(), sequence.end(),
                  out + static_cast<std::size_t>(i - 1) * input.num_nodes);
    }
    return orders;
}

// The engine's simple graph of num_nodes and the rows of edge_pairs (k, 2).
Adjacency read_simple_graph(int num_nodes, const np::ndarray& edge_pairs) {
    if (num_nodes < 0) {
        raise_value_error("num_nodes: must be at least 0");
    }
    const int rows =
        edge_pairs.get_nd() >= 1
            ? static_cast<int>(edge_pairs.get_shape()[0] / (edge_pairs.get_nd() == 1 ? 2 : 1))
            : 0;
    const std::vector<int> pairs = read_edge_pairs(edge_pairs, rows);
    check_nodes_below(pairs, num_nodes);
    return simple_adjacency(num_nodes, pairs);
}

int thread_count(int num_threads) {
    return num_threads > 0 ? num_threads : available_cpu_count();
}

// Node betweenness of the engine (paths/betweenness) with the vertices
// whose removed_mask value is non-zero ignored (an empty mask: none);
// num_threads <= 0 means every CPU.
np::ndarray engine_node_betweenness(int num_nodes, const np::ndarray& edge_pairs,
                                    const np::ndarray& removed_mask, int num_threads) {
    const Adjacency simple = read_simple_graph(num_nodes, edge_pairs);
    std::vector<char> removed;
    long long mask_size = 1;
    for (int d = 0; d < removed_mask.get_nd(); ++d) {
        mask_size *= removed_mask.get_shape()[d];
    }
    if (mask_size != 0) {
        if (mask_size != num_nodes) {
            raise_value_error("removed_mask: must be empty or hold num_nodes values");
        }
        for (double value : read_real_values(removed_mask, num_nodes, "removed_mask")) {
            removed.push_back(value != 0.0 ? 1 : 0);
        }
    }
    const std::atomic<bool> cancelled{false};
    const std::vector<double> values =
        node_betweenness(simple, removed, thread_count(num_threads), cancelled);
    np::ndarray out =
        np::zeros(boost::python::make_tuple(num_nodes), np::dtype::get_builtin<double>());
    std::copy(values.begin(), values.end(), reinterpret_cast<double*>(out.get_data()));
    return out;
}

// (arcs, values): the arcs (u, v) of the engine's simple graph, shape (A, 2),
// and the edge betweenness of each.
boost::python::tuple engine_edge_betweenness(int num_nodes, const np::ndarray& edge_pairs,
                                             int num_threads) {
    const Adjacency simple = read_simple_graph(num_nodes, edge_pairs);
    const std::atomic<bool> cancelled{false};
    const std::vector<double> values =
        edge_betweenness(simple, thread_count(num_threads), cancelled);
    const auto num_arcs = static_cast<Py_intptr_t>(simple.targets.size());
    np::ndarray arcs =
        np::zeros(boost::python::make_tuple(num_arcs, 2), np::dtype::get_builtin<int>());
    int* ends = reinterpret_cast<int*>(arcs.get_data());
    for (int v = 0; v < num_nodes; ++v) {
        for (int a = simple.offsets[v]; a < simple.offsets[v + 1]; ++a) {
            ends[2 * a] = v;
            ends[2 * a + 1] = simple.targets[a];
        }
    }
    np::ndarray out =
        np::zeros(boost::python::make_tuple(num_arcs), np::dtype::get_builtin<double>());
    std::copy(values.begin(), values.end(), reinterpret_cast<double*>(out.get_data()));
    return boost::python::make_tuple(arcs, out);
}

double engine_round_significant(double value, int digits) {
    if (digits < 0) {
        raise_value_error("digits: must be at least 0");
    }
    return round_significant(value, digits);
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
    bp::def("critical_fraction_targeted", &nb::robustness_entry<TARGETED, CRITICAL_FRACTION>);
    bp::def("size_largest_component_random",
            &nb::robustness_entry<RANDOM, SIZE_LARGEST_COMPONENT>);
    bp::def("size_largest_component_targeted",
            &nb::robustness_entry<TARGETED, SIZE_LARGEST_COMPONENT>);
    bp::def("global_efficiency", &nb::reference_global_efficiency);
    bp::def("removal_orders", &nb::removal_orders);
    nb::register_plans();
    bp::def("node_betweenness", &nb::engine_node_betweenness);
    bp::def("edge_betweenness", &nb::engine_edge_betweenness);
    bp::def("round_significant", &nb::engine_round_significant);
}
