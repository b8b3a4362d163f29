// Test-only: the plans of the module's calls, so that the tests can hold
// each engine's memory estimate against the peak it really reaches.
#include <boost/python.hpp>
#include <boost/python/numpy.hpp>

#include "arrays.hpp"
#include "efficiency/efficiency.hpp"
#include "efficiency/local.hpp"
#include "efficiency/family.hpp"
#include "orders.hpp"
#include "robustness/robustness.hpp"

namespace netstrain::binding {

namespace {

namespace bp = boost::python;

// (engine name, threads, estimated bytes) of a global_efficiency call.
bp::tuple efficiency_plan(int num_nodes, int num_edges, const np::ndarray& edge_pairs,
                          const np::ndarray& edge_weights, int requested_threads) {
    const std::vector<int> pairs = read_edge_pairs(edge_pairs, num_edges);
    const std::vector<double> weights =
        read_real_values(edge_weights, num_edges > 0 ? num_edges : 0, "edge_weights");
    const EfficiencyPlan plan =
        plan_global_efficiency(num_nodes, pairs, weights, requested_threads);
    return bp::make_tuple(
        plan.engine == EfficiencyEngine::FLOYD_WARSHALL ? "floyd_warshall" : "searches",
        plan.num_threads, plan.memory_bytes);
}

// (threads, estimated bytes) of a robustness or curve call.
bp::tuple robustness_plan(int num_nodes, long long num_edge_rows, long long num_simulations,
                          int requested_threads) {
    const RobustnessPlan plan =
        plan_robustness(num_nodes, num_edge_rows, num_simulations, requested_threads);
    return bp::make_tuple(plan.num_threads, plan.memory_bytes);
}

// (threads, estimated bytes) of an efficiency-family call: `call` names
// it (efficiency, nodal_efficiency, node_vulnerability); sources as the
// call uses them (n for every node).
bp::tuple harmonic_plan(const std::string& call, long long num_nodes, long long num_rows,
                        bool hops, bool points, long long sources, int requested_threads) {
    const bool every_node = call != "efficiency";
    const HarmonicPlan plan =
        plan_harmonic(num_nodes, num_rows, hops, points,
                      sources + (call == "efficiency" && points ? sources / 8 : 0),
                      call == "node_vulnerability" ? num_nodes + 1 : 1,
                      every_node ? num_nodes : 0, requested_threads);
    return bp::make_tuple(plan.num_threads, plan.memory_bytes);
}

// (threads, estimated bytes) of an efficiency_under_attack call; given_rows
// orders given, or 0 for drawn ones.
bp::tuple attack_plan(long long num_nodes, long long num_rows, bool hops, bool points,
                      long long runs, long long num_fractions, long long given_rows,
                      int requested_threads) {
    const HarmonicPlan plan = plan_efficiency_under_attack(
        num_nodes, num_rows, hops, points, runs, num_fractions, given_rows > 0,
        given_rows > 0 ? orders_bytes(given_rows, num_nodes) : 0.0, requested_threads);
    return bp::make_tuple(plan.num_threads, plan.memory_bytes);
}

// (threads, estimated bytes) of a local_efficiency call.
bp::tuple local_plan(int num_nodes, int num_edges, const np::ndarray& edge_pairs,
                     bool with_lengths, int requested_threads) {
    const std::vector<int> pairs = read_edge_pairs(edge_pairs, num_edges);
    const LocalEfficiencyPlan plan =
        plan_local_efficiency(num_nodes, pairs, with_lengths, requested_threads);
    return bp::make_tuple(plan.num_threads, plan.memory_bytes);
}

}  // namespace

void register_plans() {
    bp::def("harmonic_plan", &harmonic_plan);
    bp::def("attack_plan", &attack_plan);
    bp::def("local_plan", &local_plan);
    bp::def("efficiency_plan", &efficiency_plan);
    bp::def("robustness_plan", &robustness_plan);
}

}  // namespace netstrain::binding
