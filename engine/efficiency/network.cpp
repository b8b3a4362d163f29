#include "efficiency/network.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <tuple>

#include "graph/union_find.hpp"
#include "paths/searches.hpp"

namespace netstrain {

namespace {

constexpr double positive_infinity = std::numeric_limits<double>::infinity();

bool is_finite_edge_weight(double w) {
    return w < unreached_distance;  // excludes "no path", +inf (and NaN)
}

}  // namespace

WeightKinds classify_weights(const std::vector<int>& edge_pairs,
                             const std::vector<double>& edge_weights) {
    WeightKinds kinds;
    for (std::size_t r = 0; r < edge_pairs.size() / 2; ++r) {
        const double w = edge_weights[r];
        const bool self_loop = edge_pairs[2 * r] == edge_pairs[2 * r + 1];
        kinds.negative = kinds.negative || w < 0.0;
        if (self_loop) {
            continue;  // Floyd–Warshall keeps a vertex at zero unless w < 0
        }
        kinds.nan_edge = kinds.nan_edge || std::isnan(w);
        kinds.infinite_edge = kinds.infinite_edge || w == positive_infinity;
        kinds.negative_zero_edge = kinds.negative_zero_edge || (w == 0.0 && std::signbit(w));
    }
    return kinds;
}

bool needs_floyd_warshall(const WeightKinds& kinds) {
    return kinds.nan_edge || kinds.negative_zero_edge ||
           (kinds.negative && kinds.infinite_edge);
}

long long efficiency_vertex_count(const std::vector<int>& edge_pairs) {
    long long largest = -1;
    for (int node : edge_pairs) {
        largest = std::max<long long>(largest, node);
    }
    return largest + 1;
}

namespace {

// Pairs i < j whose Floyd–Warshall cell (i, j) starts at +inf. The cell is
// set from the rows (i, j) in row order, then the rows (j, i); with only
// +inf and "no path" weights each one overwrites it, so the last row
// decides. (A finite row between i and j makes the cell finite, and then
// this list does not matter.)
Adjacency build_infinite_adjacency(int num_vertices, const std::vector<int>& edge_pairs,
                                   const std::vector<double>& edge_weights) {
    // (low, high, reversed, row) of every +inf or "no path" row.
    std::vector<std::tuple<int, int, int, std::size_t>> rows;
    for (std::size_t r = 0; r < edge_pairs.size() / 2; ++r) {
        const int u = edge_pairs[2 * r];
        const int v = edge_pairs[2 * r + 1];
        if (u != v && !is_finite_edge_weight(edge_weights[r])) {
            rows.emplace_back(std::min(u, v), std::max(u, v), u > v ? 1 : 0, r);
        }
    }
    std::sort(rows.begin(), rows.end());
    std::vector<std::pair<int, int>> arcs;
    for (std::size_t k = 0; k < rows.size(); ++k) {
        const bool last_of_pair = k + 1 == rows.size() ||
                                  std::get<0>(rows[k + 1]) != std::get<0>(rows[k]) ||
                                  std::get<1>(rows[k + 1]) != std::get<1>(rows[k]);
        if (last_of_pair && edge_weights[std::get<3>(rows[k])] == positive_infinity) {
            arcs.emplace_back(std::get<0>(rows[k]), std::get<1>(rows[k]));
        }
    }
    return build_arc_adjacency(num_vertices, arcs);
}

// True when h * w is exact for every hop count h the graph allows, and so is
// every sum of two such multiples: then any association of a path's sum, as
// Floyd–Warshall forms it, gives exactly hops * w.
bool hop_multiples_exact(double w, int num_vertices) {
    if (w == 0.0) {
        return true;
    }
    const double max_hops = static_cast<double>(num_vertices - 1);
    if (!(2.0 * max_hops * w < 0x1p1022)) {
        return false;
    }
    int exponent = 0;
    auto odd_part = static_cast<std::uint64_t>(std::ldexp(std::frexp(w, &exponent), 53));
    while (odd_part % 2 == 0) {
        odd_part /= 2;
    }
    return static_cast<double>(odd_part) * 2.0 * max_hops <= 0x1p53;
}

// The common weight of every finite edge, when all are equal and the hop
// multiples exact; else NaN.
double common_exact_weight(const Adjacency& finite, int num_vertices) {
    const double not_common = std::numeric_limits<double>::quiet_NaN();
    if (finite.weights.empty()) {
        return not_common;
    }
    const double w = finite.weights.front();
    for (double other : finite.weights) {
        if (other != w) {
            return not_common;
        }
    }
    return hop_multiples_exact(w, num_vertices) ? w : not_common;
}

}  // namespace

EfficiencyNetwork build_efficiency_network(int num_vertices, double normaliser,
                                           const std::vector<int>& edge_pairs,
                                           const std::vector<double>& edge_weights,
                                           bool infinite_edge) {
    EfficiencyNetwork network;
    network.num_vertices = num_vertices;
    network.normaliser = normaliser;
    // Both directions of every edge of finite weight; parallel edges stay,
    // the lightest wins in the search.
    network.finite =
        build_adjacency(num_vertices, edge_pairs, &edge_weights,
                        [&](std::size_t r) { return is_finite_edge_weight(edge_weights[r]); });
    network.leaf = find_leaves(network.finite);
    network.infinite = infinite_edge
                           ? build_infinite_adjacency(num_vertices, edge_pairs, edge_weights)
                           : build_arc_adjacency(num_vertices, {});
    const double common = common_exact_weight(network.finite, num_vertices);
    network.equal_weights = !std::isnan(common);
    if (network.equal_weights) {
        // Hop counts 0 .. V-1, then the term of a +inf cell.
        network.hop_terms.resize(static_cast<std::size_t>(num_vertices) + 1);
        for (int h = 0; h < num_vertices; ++h) {
            network.hop_terms[static_cast<std::size_t>(h)] =
                pair_term(static_cast<double>(h) * common, normaliser);
        }
        network.hop_terms.back() = pair_term(positive_infinity, normaliser);
    }
    return network;
}

bool has_pair_without_path(const EfficiencyNetwork& network) {
    const int n = network.num_vertices;
    std::vector<int> forest(static_cast<std::size_t>(n), -1);
    const Adjacency& finite = network.finite;
    for (int u = 0; u < n; ++u) {
        for (int a = finite.offsets[u]; a < finite.offsets[u + 1]; ++a) {
            const int ru = find_root(forest.data(), u);
            const int rv = find_root(forest.data(), finite.targets[a]);
            if (ru != rv) {
                union_roots(forest.data(), ru, rv);
            }
        }
    }
    std::uint64_t same_piece_pairs = 0;
    for (int u = 0; u < n; ++u) {
        if (forest[u] < 0) {
            const auto s = static_cast<std::uint64_t>(tree_size(forest.data(), u));
            same_piece_pairs += s * (s - 1) / 2;
        }
    }
    const std::uint64_t all_pairs =
        static_cast<std::uint64_t>(n) * static_cast<std::uint64_t>(n > 0 ? n - 1 : 0) / 2;
    std::uint64_t infinite_cross_pairs = 0;
    const Adjacency& infinite = network.infinite;
    for (int u = 0; u < n; ++u) {
        for (int a = infinite.offsets[u]; a < infinite.offsets[u + 1]; ++a) {
            infinite_cross_pairs +=
                find_root(forest.data(), u) != find_root(forest.data(), infinite.targets[a])
                    ? 1
                    : 0;
        }
    }
    return all_pairs - same_piece_pairs > infinite_cross_pairs;
}

}  // namespace netstrain
