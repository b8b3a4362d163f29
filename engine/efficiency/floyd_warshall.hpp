// All-pairs distances by Floyd–Warshall (Floyd, Commun. ACM 5, 345, 1962),
// the Boost Graph Library's, for the global efficiency of small networks.
// The pair order (i < j, row-major) and the order of the efficiency sum's
// additions are part of the result.
#ifndef NETSTRAIN_EFFICIENCY_FLOYD_WARSHALL_HPP
#define NETSTRAIN_EFFICIENCY_FLOYD_WARSHALL_HPP

#include <vector>

namespace netstrain {

enum class FloydWarshallOutcome { ALL_REACHED, PAIR_UNREACHABLE, NEGATIVE_CYCLE };

// num_nodes * (num_nodes - 1) / 2, computed in 64 bits and returned as an
// int: exact for num_nodes <= 46341, the callers' limit. O(1).
int num_node_pairs(int num_nodes);

// Distances of the pairs i < j in row-major order into pair_distances, up
// to the first unreachable pair, on the weighted multigraph of the rows
// (V = 1 + largest endpoint; row r weighs edge_weights[r]; "no path" is the
// largest double). A negative cycle also writes one line to standard
// error. O(V^3) time, O(V^2) memory.
FloydWarshallOutcome floyd_warshall_distances(const std::vector<int>& edge_pairs,
                                              const std::vector<double>& edge_weights,
                                              std::vector<double>& pair_distances);

// Sum over the distances d, first to last, of (1 / d) / normaliser. O(n).
double efficiency_sum_of_distances(const std::vector<double>& distances, double normaliser);

}  // namespace netstrain

#endif  // NETSTRAIN_EFFICIENCY_FLOYD_WARSHALL_HPP
