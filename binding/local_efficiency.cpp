// local_efficiency(num_nodes, num_edges, edge_pairs, lengths): the local
// efficiency of every node and their mean, over hops (lengths None) or one
// positive finite length per row.
#include <boost/python.hpp>
#include <boost/python/numpy.hpp>

#include <algorithm>
#include <sstream>

#include "arguments.hpp"
#include "arrays.hpp"
#include "calls.hpp"
#include "errors.hpp"
#include "network.hpp"
#include "registrations.hpp"
#include "efficiency/local.hpp"

namespace netstrain::binding {

namespace {

namespace bp = boost::python;

bp::tuple local_efficiency_of(const bp::object& num_nodes_argument,
                              const bp::object& num_edges_argument,
                              const np::ndarray& edge_pairs, const bp::object& lengths,
                              const bp::object& threads) {
    const NetworkArgument argument =
        read_network_argument(num_nodes_argument, num_edges_argument);
    const int num_nodes = argument.num_nodes;
    const int requested = read_threads_argument(threads);
    if (num_nodes < 0) {
        raise_value_error("num_nodes: " + std::to_string(num_nodes) +
                          " is negative; it must be 0 or more");
    }
    const std::shared_ptr<const Network> network =
        network_of_call(argument, edge_pairs, lengths);
    const bool with_lengths = network->weighted();
    // Planning counts the degrees first, 4 bytes a node, a part of the
    // plan's own estimate.
    require_memory(4.0 * num_nodes, "this network");
    // A Graph that has run this before holds its simple graph.
    const double held =
        argument.graph && has_local_simple_graph(*network)
            ? local_simple_graph_bytes(num_nodes, network->num_rows(), with_lengths)
            : 0.0;
    const auto plan_for = [&](int threads) {
        return plan_local_efficiency(num_nodes, network->edge_pairs(), with_lengths, threads);
    };
    const LocalEfficiencyPlan plan = plan_for(threads_within_memory(
        requested,
        [&](int threads) {
            const LocalEfficiencyPlan planned = plan_for(threads);
            return CallMemory{planned.memory_bytes - held, planned.num_threads};
        },
        "this network"));
    LocalEfficiencyResult result;
    run_without_gil(plan.small_work, [&](const std::atomic<bool>& cancelled) {
        result = local_efficiency(plan, *network, cancelled);
    });
    return bp::make_tuple(result.mean, float64_array(result.values));
}

constexpr const char* local_efficiency_doc =
    "local_efficiency(num_nodes, num_edges, edge_pairs, lengths=None, threads=None)\n"
    "    -> (mean, values)\n"
    "local_efficiency(graph, threads=None) -> (mean, values)\n\n"
    "Local efficiency of every node (the global efficiency of the subgraph its\n"
    "neighbours induce, networkx's definition) and their mean: over hops when\n"
    "lengths is None, else over one positive finite length per edge row.\n"
    "Self-loops are ignored and parallel rows count by their shortest length.\n"
    "Time: O(sum over v of (sum of deg x over x in N(v)) + k_v (k_v + t_v) log k_v),\n"
    "t_v the edges among the k_v neighbours of v, over the threads.";

}  // namespace

void register_local_efficiency() {
    bp::def("local_efficiency", &local_efficiency_of,
            (bp::arg("num_nodes"), bp::arg("num_edges"), bp::arg("edge_pairs"),
             bp::arg("lengths") = bp::object(), bp::arg("threads") = bp::object()),
            local_efficiency_doc);
    accept_graph("local_efficiency", 0, {"num_nodes", "num_edges", "edge_pairs", "lengths"});
}

}  // namespace netstrain::binding
