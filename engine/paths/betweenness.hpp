// Exact shortest-path (hop) betweenness of vertices and edges, after
// Brandes, "A faster algorithm for betweenness centrality", J. Math.
// Sociol. 25 (2001): one breadth-first search per source, then the
// dependencies accumulated in reverse search order.
//
// Vertices of degree one are folded into their neighbour (Baglioni, Geraci,
// Pellegrini and Lastres, ASONAM 2012) and their share added in closed
// form, so the searches run on the rest of the graph only.
//
// The sources are split into contiguous chunks whose number depends on the
// graph only; each chunk is summed source by source into its own partial
// row and the partial rows are added in chunk order, so the bits of a
// result never depend on the thread count or on scheduling. Memory: at
// most 128 partial rows of V (or edge count) doubles, and at most 256 MiB
// for all of them unless one row alone is larger; O(V + m) per thread.
//
// The terms are those of networkx's sums, added in another order: results
// agree with networkx, igraph and graph-tool to rounding (at most 3e-13
// relative on the shipped networks), not bit for bit.
#ifndef NETSTRAIN_PATHS_BETWEENNESS_HPP
#define NETSTRAIN_PATHS_BETWEENNESS_HPP

#include <atomic>
#include <vector>

#include "graph/adjacency.hpp"

namespace netstrain {

// Simple graph of the rows: self-loops dropped, parallel rows merged; arcs
// of a vertex sorted by target. Endpoints in 0 .. num_nodes-1.
// O(num_nodes + m).
Adjacency simple_adjacency(int num_nodes, const std::vector<int>& edge_pairs);

// Shortest-path (hop) betweenness on `simple`, vertices with removed[v] != 0
// ignored (removed: empty, meaning none, or one entry per vertex; a removed
// vertex gets 0); each unordered pair {s, t} of other vertices counted once
// (networkx's betweenness_centrality with normalized=False). Same bits for
// every num_threads; an unspecified vector once cancelled; throws
// std::invalid_argument for a mask of another length. O(V m).
std::vector<double> node_betweenness(const Adjacency& simple, const std::vector<char>& removed,
                                     int num_threads, const std::atomic<bool>& cancelled);

// Edge betweenness on `simple` (networkx's edge_betweenness_centrality with
// normalized=False, undirected), one value per arc of `simple`, both arcs
// of an edge carrying the same value. Same bits for every num_threads; an
// unspecified vector once cancelled. O(V m).
std::vector<double> edge_betweenness(const Adjacency& simple, int num_threads,
                                     const std::atomic<bool>& cancelled);

// value rounded to `digits` significant decimal digits, exactly as
// Python's float(f"{value:.{digits}g}") (digits 0 counts as 1, as there);
// throws std::invalid_argument for digits < 0. O(1).
double round_significant(double value, int digits);

}  // namespace netstrain

#endif  // NETSTRAIN_PATHS_BETWEENNESS_HPP
