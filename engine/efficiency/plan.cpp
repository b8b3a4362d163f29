// The planning step of a global-efficiency call and the memory estimates of
// its two engines.
#include <algorithm>

#include "efficiency/efficiency.hpp"
#include "sums/ordered_rows.hpp"
#include "threads/threads.hpp"

namespace netstrain {

namespace {

// Searches: the converted rows and weights and the adjacency arrays shared
// by all threads (24 bytes a vertex, 32 an edge row); per thread a ring of
// rows of terms (8 bytes a vertex each), the search queue and the heap (up
// to one 16-byte entry per arc).
double searches_bytes(double num_vertices, double num_edge_rows, int num_threads) {
    const double per_thread =
        8.0 * static_cast<double>(ordered_row_slots(num_threads)) / num_threads *
            num_vertices +
        8.0 * num_vertices + 32.0 * num_edge_rows;
    return 24.0 * num_vertices + 32.0 * num_edge_rows + num_threads * per_thread;
}

// Floyd–Warshall: the V x V matrix (8 bytes a cell), the upper triangle's
// distances (4 bytes a cell), the Boost graph (about 112 bytes an edge row)
// and its vertices.
double floyd_warshall_bytes(double num_vertices, double num_edge_rows) {
    return 12.0 * num_vertices * num_vertices + 64.0 * num_vertices +
           112.0 * num_edge_rows;
}

}  // namespace

namespace {

// Reference distances summed on the calling thread without polling for
// Ctrl-C: a few milliseconds' worth.
constexpr long long unpolled_reference_values = 1LL << 22;

}  // namespace

EfficiencyPlan plan_global_efficiency(int num_nodes, const std::vector<int>& edge_pairs,
                                      const std::vector<double>& edge_weights,
                                      int requested_threads, int floyd_warshall_limit) {
    EfficiencyPlan plan;
    plan.num_vertices = efficiency_vertex_count(edge_pairs);
    plan.kinds = classify_weights(edge_pairs, edge_weights);
    const auto num_rows = static_cast<long long>(edge_pairs.size() / 2);
    const auto v = static_cast<double>(plan.num_vertices);
    if (plan.num_vertices <= floyd_warshall_limit || needs_floyd_warshall(plan.kinds)) {
        plan.engine = EfficiencyEngine::FLOYD_WARSHALL;
        plan.num_threads = 1;
        plan.memory_bytes = floyd_warshall_bytes(v, static_cast<double>(num_rows));
        // Quick below the vertex limit unless the reference sum is long
        // (num_nodes sets its length, not the vertices): that sum polls.
        const long long num_pairs = static_cast<long long>(num_nodes) * (num_nodes - 1) / 2;
        plan.small_work = plan.num_vertices <= floyd_warshall_vertex_limit &&
                          num_pairs <= unpolled_reference_values;
        return plan;
    }
    plan.engine = EfficiencyEngine::SEARCHES;
    // One search per vertex, each of about V + m steps.
    plan.num_threads =
        worker_count(plan.num_vertices, plan.num_vertices + num_rows, requested_threads);
    plan.memory_bytes = searches_bytes(v, static_cast<double>(num_rows), plan.num_threads);
    plan.small_work = false;
    return plan;
}

}  // namespace netstrain
