// Decycling and tree breaking, the two phases of the dismantling methods of
// Braunstein, Dall'Asta, Semerjian and Zdeborova (PNAS 113, 12368, 2016)
// and of Zdeborova, Zhang and Zhou (Sci. Rep. 6, 37954, 2016): the 2-core
// is emptied, then the forest left is cut at tree centroids.
#ifndef NETSTRAIN_STRATEGIES_TREE_BREAKING_HPP
#define NETSTRAIN_STRATEGIES_TREE_BREAKING_HPP

#include <atomic>
#include <cstddef>
#include <vector>

#include "strategies/strategies.hpp"

namespace netstrain {

// CoreHD's decycling phase (core_hd.cpp) on the simple graph: the nodes of
// `first` are removed in that order, then, while a 2-core is left, its node
// of highest degree within the 2-core, ties by rank (node_of_rank). Writes
// scratch.orders.order from position filled on and leaves in scratch.key[2x]
// the degree of x among the survivors (removed_degree once removed).
// Returns false once cancelled. O((n + m) log n).
bool core_hd_decycling(const Adjacency& simple, const std::vector<int>& node_of_rank,
                       const std::vector<int>& first, StrategyScratch& scratch,
                       std::size_t& filled, const std::atomic<bool>& cancelled);

// Tree breaking (Braunstein et al. 2016): while a tree of the surviving
// forest has more than limit nodes, the largest (ties by the highest rank
// in it) loses a centroid, a node whose removal leaves the smallest largest
// branch: from the tree's highest-ranked node, the walk into the largest
// branch (ties by the higher rank of its first node) while that branch holds
// more than half the tree (rounded down). degree[2x] as core_hd_decycling leaves it, kept up
// to date; ranks: scratch.orders.ranks. The surviving graph must be a forest. Returns false
// once cancelled. O(n log n + m).
bool break_trees(const Adjacency& simple, int limit, StrategyScratch& scratch,
                 std::size_t& filled, const std::atomic<bool>& cancelled);

// CoreHD with tree breaking (Zdeborova, Zhang and Zhou 2016): the decycling
// phase, tree breaking down to trees of at most limit nodes, then the rest
// by current degree, ties by rank. Expects the run's ranks drawn. The order
// in scratch.orders.order. O((n + m) log n).
void core_hd_tree_breaking_order(const Adjacency& simple, int limit, StrategyScratch& scratch,
                                 const std::atomic<bool>& cancelled);

// The same order after the nodes of `first`, in their order (Min-Sum's
// decycling set). O(n log n + m).
void core_hd_tree_breaking_order(const Adjacency& simple, int limit,
                                 const std::vector<int>& first, StrategyScratch& scratch,
                                 const std::atomic<bool>& cancelled);

}  // namespace netstrain

#endif  // NETSTRAIN_STRATEGIES_TREE_BREAKING_HPP
