// The planning step of a global-efficiency call and the memory estimates of
// its two engines.
#include <algorithm>

#include "efficiency/efficiency.hpp"
#include "paths/bit_parallel_bfs.hpp"
#include "sums/ordered_rows.hpp"
#include "threads/threads.hpp"

namespace netstrain {

namespace {

// Searches: the converted rows and weights and the adjacency arrays shared
// by all threads (24 bytes a vertex, 32 an edge row); per thread a ring of
// rows of terms (8 bytes a vertex each), the search queue and the heap (up
// to one 16-byte entry per arc).
double searches_bytes(double num_vertices, double num_edge_rows, int num_threads) {
    const double per_thread = 8.0 * static_cast<double>(ordered_row_slots(num_threads)) /
                                  num_threads * num_vertices +
                              8.0 * num_vertices + 32.0 * num_edge_rows;
    return 24.0 * num_vertices + 32.0 * num_edge_rows + num_threads * per_thread;
}

// Equal weights: the same shared arrays and the hop terms (8 bytes a
// vertex); per thread its share of the ring of batches of hop codes (4
// bytes a vertex a row) and the bit-parallel search's words and lists (32
// bytes a vertex).
double hop_batches_bytes(double num_vertices, double num_edge_rows, int num_threads) {
    const double ring = 4.0 * static_cast<double>(bit_parallel_batch_size) *
                        static_cast<double>(hop_batch_slots(num_threads)) * num_vertices;
    return 32.0 * num_vertices + 32.0 * num_edge_rows + ring +
           num_threads * 32.0 * num_vertices;
}

// Whether every row between two vertices has the same weight: the searches
// may then count hops, whose memory differs. O(m).
bool maybe_equal_weights(const std::vector<int>& edge_pairs,
                         const std::vector<double>& edge_weights) {
    const double* common = nullptr;
    for (std::size_t r = 0; r < edge_weights.size(); ++r) {
        if (edge_pairs[2 * r] == edge_pairs[2 * r + 1]) {
            continue;
        }
        if (common == nullptr) {
            common = &edge_weights[r];
        } else if (!(edge_weights[r] == *common)) {
            return false;
        }
    }
    return true;
}

// Floyd–Warshall: the V x V matrix (8 bytes a cell), the upper triangle's
// distances (4 bytes a cell), the Boost graph (about 112 bytes an edge row)
// and its vertices.
double floyd_warshall_bytes(double num_vertices, double num_edge_rows) {
    return 12.0 * num_vertices * num_vertices + 64.0 * num_vertices + 112.0 * num_edge_rows;
}

}  // namespace

std::size_t hop_batch_slots(int num_threads) {
    // Batches cost alike, so two per thread keep every worker busy; the
    // adding thread, not the ring, limits many threads.
    return num_threads <= 1 ? 1 : 2 * static_cast<std::size_t>(num_threads);
}

namespace {

// Reference distances summed on the calling thread without polling for
// Ctrl-C: 2^22 additions, short next to the reaction a person expects.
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
    const double rows = static_cast<double>(num_rows);
    const bool hops = maybe_equal_weights(edge_pairs, edge_weights);
    plan.memory_bytes = std::max(searches_bytes(v, rows, plan.num_threads),
                                 hops ? hop_batches_bytes(v, rows, plan.num_threads) : 0.0);
    plan.small_work = false;
    return plan;
}

}  // namespace netstrain
