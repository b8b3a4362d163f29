// The weighted network as the search-based global efficiency reads it, and
// the facts about its weights that decide which engine gives the
// reference's bits.
//
// Floyd–Warshall's distance cells follow from its initialisation rules: the
// largest finite double marks "no path" (an edge of that weight joins
// nothing), an edge of weight +inf gives its two ends the distance +inf when
// nothing shorter joins them (yet a path through it stays "no path"), and a
// parallel edge replaces the cell only when strictly lighter, or when the
// cell reads "no path". The network below encodes exactly that.
#ifndef NETSTRAIN_EFFICIENCY_NETWORK_HPP
#define NETSTRAIN_EFFICIENCY_NETWORK_HPP

#include <vector>

#include "graph/adjacency.hpp"

namespace netstrain {

struct WeightKinds {
    bool nan_edge = false;            // NaN on an edge between two vertices
    bool negative = false;            // any weight below zero, self-loops included
    bool infinite_edge = false;       // +inf on an edge between two vertices
    bool negative_zero_edge = false;  // -0.0 on an edge between two vertices
};

// O(m).
WeightKinds classify_weights(const std::vector<int>& edge_pairs,
                             const std::vector<double>& edge_weights);

// Where Floyd–Warshall's result hangs on its visiting order, only running it
// gives the same bits: a NaN cell can spread or be overwritten, the sign of
// a zero distance decides a term of +inf or -inf, and a negative cycle's
// sums can reach -inf and meet a +inf cell. O(1).
bool needs_floyd_warshall(const WeightKinds& kinds);

// Vertices of the weighted graph of these rows: 1 + the largest endpoint,
// 0 without rows, counted in 64 bits (an endpoint may be INT_MAX). O(m).
long long efficiency_vertex_count(const std::vector<int>& edge_pairs);

struct EfficiencyNetwork {
    int num_vertices = 0;
    double normaliser = 0.0;
    Adjacency finite;               // edges of finite weight below "no path", no self-loops
    Adjacency infinite;             // i -> j, i < j, where cell (i, j) starts at +inf
    std::vector<char> leaf;         // see find_leaves
    bool equal_weights = false;     // one exact common weight: hops decide
    std::vector<double> hop_terms;  // term of a pair h hops apart, then +inf's
};

// O(V + m log m) (the +inf rows are sorted; O(V + m) without them).
EfficiencyNetwork build_efficiency_network(int num_vertices, double normaliser,
                                           const std::vector<int>& edge_pairs,
                                           const std::vector<double>& edge_weights,
                                           bool infinite_edge);

// True when some pair i < j has neither a finite path nor a +inf cell, so
// the reference returns -1.0. O((V + m) alpha(V)).
bool has_pair_without_path(const EfficiencyNetwork& network);

// The reference's term of one pair, same operations in the same order. O(1).
inline double pair_term(double distance, double normaliser) {
    double term = 1.0 / distance;
    term = term / normaliser;
    return term;
}

}  // namespace netstrain

#endif  // NETSTRAIN_EFFICIENCY_NETWORK_HPP
