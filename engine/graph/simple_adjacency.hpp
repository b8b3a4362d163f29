// The simple graph of a network's rows, for the measures defined on simple
// graphs (betweenness, the strategies that rank by it, local efficiency).
#ifndef NETSTRAIN_GRAPH_SIMPLE_ADJACENCY_HPP
#define NETSTRAIN_GRAPH_SIMPLE_ADJACENCY_HPP

#include <vector>

#include "graph/adjacency.hpp"

namespace netstrain {

// Self-loops dropped, parallel rows merged into one arc (of their shortest
// length when lengths, one per row, are given); the arcs of a vertex sorted
// by target. Endpoints in 0 .. num_nodes-1. O(num_nodes + m).
Adjacency simple_adjacency(int num_nodes, const std::vector<int>& edge_pairs,
                           const std::vector<double>* lengths = nullptr);

}  // namespace netstrain

#endif  // NETSTRAIN_GRAPH_SIMPLE_ADJACENCY_HPP
