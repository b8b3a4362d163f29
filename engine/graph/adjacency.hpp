// The one compressed (CSR) adjacency every engine reads: the arcs of vertex
// v are offsets[v] .. offsets[v + 1] - 1 of targets (and of weights, when
// the arcs carry lengths). Arcs of a vertex keep the order of their rows.
#ifndef NETSTRAIN_GRAPH_ADJACENCY_HPP
#define NETSTRAIN_GRAPH_ADJACENCY_HPP

#include <cstddef>
#include <functional>
#include <utility>
#include <vector>

namespace netstrain {

struct Adjacency {
    std::vector<int> offsets;     // num_vertices + 1 entries
    std::vector<int> targets;     // one entry per arc
    std::vector<double> weights;  // empty, or one length per arc

    int num_vertices() const { return static_cast<int>(offsets.size()) - 1; }
    int degree(int v) const { return offsets[v + 1] - offsets[v]; }
};

// Throws std::length_error when the rows have more edge ends than an int
// counts: offsets, degrees and the reference's degrees are all int. O(1).
void check_edge_end_count(std::size_t num_row_values);

// Both directions of every row r with u != v (self-loops never join two
// vertices) for which keep(r) holds (every row when keep is empty), the
// arc weights edge_weights[r] when edge_weights is given. Parallel rows give
// parallel arcs. Endpoints in 0 .. num_vertices-1. O(num_vertices + m).
Adjacency build_adjacency(int num_vertices, const std::vector<int>& edge_pairs,
                          const std::vector<double>* edge_weights = nullptr,
                          const std::function<bool(std::size_t)>& keep = {});

// One arc from .first to .second per entry, in the given order, unweighted.
// O(num_vertices + arcs).
Adjacency build_arc_adjacency(int num_vertices, const std::vector<std::pair<int, int>>& arcs);

// Edge ends at each of the num_nodes nodes, a self-loop counting 2, as the
// reference's node_degrees. O(num_nodes + m).
std::vector<int> count_node_degrees(int num_nodes, const std::vector<int>& edge_pairs);

}  // namespace netstrain

#endif  // NETSTRAIN_GRAPH_ADJACENCY_HPP
