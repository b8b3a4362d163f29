// Test-only: the plans of the module's calls, so that the tests can hold
// each engine's memory estimate against the peak it really reaches.
#include <boost/python.hpp>
#include <boost/python/numpy.hpp>

#include "arrays.hpp"
#include "efficiency/efficiency.hpp"
#include "sweep/sweep.hpp"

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

}  // namespace

void register_plans() {
    bp::def("efficiency_plan", &efficiency_plan);
    bp::def("robustness_plan", &robustness_plan);
}

}  // namespace netstrain::binding
