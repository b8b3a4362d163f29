// Local efficiency (Latora and Marchiori, Phys. Rev. Lett. 87, 198701,
// 2001): the efficiency of node v is the global
// efficiency of the subgraph induced by its neighbours N(v),
//     E(v) = 1 / (k (k - 1)) * sum over x != y in N(v) of 1 / d(x, y),
// k = |N(v)|, d measured inside that subgraph (hops, or the sum of edge
// lengths), 1 / d = 0 for a pair it does not join, E(v) = 0 when k < 2; the
// network's local efficiency is the mean of E over all nodes.
//
// A node is never its own neighbour (self-loops join nothing) and parallel
// rows are one edge of their shortest length. The value of every node is
// computed on one thread from per-hop pair counts (hops) or a compensated
// sum (lengths), and the mean is a compensated sum in node order, so the
// bits do not depend on the thread count.
#ifndef NETSTRAIN_EFFICIENCY_LOCAL_HPP
#define NETSTRAIN_EFFICIENCY_LOCAL_HPP

#include <atomic>
#include <vector>

#include "graph/network.hpp"

namespace netstrain {

// Everything a call decides before it allocates.
struct LocalEfficiencyPlan {
    int num_threads = 1;
    double memory_bytes = 0;  // peak working set beyond the caller's arrays
    bool small_work = true;   // quick: no polling for Ctrl-C
};

// Whether a length can weigh a row that joins two nodes: a positive finite
// number whose reciprocal is finite too (at least 1 / DBL_MAX, about
// 5.6e-309), so every term 1 / d is finite. O(1).
bool is_valid_length(double length);

// Row of the first length that is not a positive finite number (zero,
// negative, NaN, infinite) or is so small that its reciprocal overflows
// (below 1 / DBL_MAX, about 5.6e-309), or -1 when every length is fine.
// O(m).
long long first_invalid_length(const std::vector<double>& lengths);

// Threads and memory for the nodes 0 .. num_nodes-1 of these rows (every
// endpoint below num_nodes). O(n + m).
LocalEfficiencyPlan plan_local_efficiency(int num_nodes, const std::vector<int>& edge_pairs,
                                          bool with_lengths, int requested_threads);

struct LocalEfficiencyResult {
    bool cancelled = false;      // `cancelled` was seen set; values incomplete
    double mean = 0.0;           // 0 for a network without nodes
    std::vector<double> values;  // E(v) for every node v
};

// Local efficiency of every node, with one length per row (positive and
// finite, see first_invalid_length) or hops when lengths is null. Memory
// O(n + m) per thread. O(sum over v of (sum over x in N(v) of deg x)
// + k_v (k_v + t_v) log k_v), t_v the edges among N(v); with hops the
// neighbourhoods of 32 or more are searched 64 sources a pass, a few passes
// over G[N(v)] each when it has a small diameter.
LocalEfficiencyResult local_efficiency(const LocalEfficiencyPlan& plan, int num_nodes,
                                       const std::vector<int>& edge_pairs,
                                       const std::vector<double>* lengths,
                                       const std::atomic<bool>& cancelled);

// The same over the network's rows and lengths, its simple graph built on
// first use and kept with it. Same time.
LocalEfficiencyResult local_efficiency(const LocalEfficiencyPlan& plan, const Network& network,
                                       const std::atomic<bool>& cancelled);

// Whether the network holds the simple graph local_efficiency builds. O(1).
bool has_local_simple_graph(const Network& network);

// Bytes of the simple graph the network keeps, as plan_local_efficiency
// counts it. O(1).
double local_simple_graph_bytes(int num_nodes, long long num_rows, bool with_lengths);

}  // namespace netstrain

#endif  // NETSTRAIN_EFFICIENCY_LOCAL_HPP
