// Weighted global efficiency (Latora and Marchiori, Phys. Rev. Lett. 87,
// 198701, 2001) with the reference's result: one planning step decides the
// engine, then either the reference's Floyd–Warshall or one shortest-path
// search per vertex (Dijkstra, or when every edge weighs the same a
// breadth-first search from 64 vertices at once) whose pair terms are added
// in the reference's pair order.
#ifndef NETSTRAIN_EFFICIENCY_EFFICIENCY_HPP
#define NETSTRAIN_EFFICIENCY_EFFICIENCY_HPP

#include <atomic>
#include <cstddef>
#include <vector>

#include "efficiency/network.hpp"

namespace netstrain {

// Vertex count up to which the planned call runs Floyd–Warshall
// (engine/efficiency/floyd_warshall), whose V^3 steps stay small there.
constexpr int floyd_warshall_vertex_limit = 500;

enum class EfficiencyEngine { FLOYD_WARSHALL, SEARCHES };

// Everything a call decides before it allocates, read by the binding
// (memory check, whether to poll for Ctrl-C) and by the engine.
struct EfficiencyPlan {
    long long num_vertices = 0;
    WeightKinds kinds;
    EfficiencyEngine engine = EfficiencyEngine::FLOYD_WARSHALL;
    int num_threads = 1;
    double memory_bytes = 0;  // peak working set beyond the caller's arrays
    bool small_work = true;   // quick and not cancellable: no polling
};

// Slots of batches of bit_parallel_batch_size hop-count rows that the
// searches keep in flight on num_threads workers. O(1).
std::size_t hop_batch_slots(int num_threads);

// O(m).
EfficiencyPlan plan_global_efficiency(int num_nodes, const std::vector<int>& edge_pairs,
                                      const std::vector<double>& edge_weights,
                                      int requested_threads,
                                      int floyd_warshall_limit = floyd_warshall_vertex_limit);

// global_efficiency as planned, reading the num_nodes (num_nodes - 1) / 2
// reference distances in place. With searches: bit for bit the reference's
// whenever path sums are exact (integer or dyadic weights, equal weights),
// else within a relative 1e-12, in O(V + m) scratch and a ring of rows (of
// batches of 64 rows with equal weights) per thread; NaN when `cancelled` is
// seen set between two rows or batches (the caller tells that from a NaN
// result by the flag). Floyd–Warshall: V x V memory, not cancellable itself,
// but the reference sum after it is. O(V m log V) with Dijkstra,
// O(V (V + m)) breadth-first (64 sources a pass), O(V^3) Floyd–Warshall.
double planned_global_efficiency(const EfficiencyPlan& plan, int num_nodes,
                                 const std::vector<int>& edge_pairs,
                                 const std::vector<double>& edge_weights,
                                 const double* reference_distances,
                                 const std::atomic<bool>& cancelled);

}  // namespace netstrain

#endif  // NETSTRAIN_EFFICIENCY_EFFICIENCY_HPP
