#include "graph/adjacency.hpp"

#include <limits>
#include <stdexcept>

namespace netstrain {

void check_edge_end_count(std::size_t num_row_values) {
    if (num_row_values > static_cast<std::size_t>(std::numeric_limits<int>::max())) {
        throw std::length_error("more edge ends than an int can count");
    }
}

namespace {

// Counting sort of arcs by their tail. arc(k, emit) calls emit(from, to,
// weight) for every arc that the k-th source item contributes.
template <class ForEachArc>
Adjacency fill_adjacency(int num_vertices, std::size_t num_items, bool weighted,
                         ForEachArc&& for_each_arc) {
    Adjacency adjacency;
    adjacency.offsets.assign(static_cast<std::size_t>(num_vertices) + 1, 0);
    for (std::size_t k = 0; k < num_items; ++k) {
        for_each_arc(k, [&](int from, int, double) { ++adjacency.offsets[from + 1]; });
    }
    for (int v = 0; v < num_vertices; ++v) {
        adjacency.offsets[v + 1] += adjacency.offsets[v];
    }
    const auto num_arcs = static_cast<std::size_t>(adjacency.offsets[num_vertices]);
    adjacency.targets.resize(num_arcs);
    if (weighted) {
        adjacency.weights.resize(num_arcs);
    }
    std::vector<int> next(adjacency.offsets.begin(), adjacency.offsets.end() - 1);
    for (std::size_t k = 0; k < num_items; ++k) {
        for_each_arc(k, [&](int from, int to, double weight) {
            const int slot = next[from]++;
            adjacency.targets[slot] = to;
            if (weighted) {
                adjacency.weights[slot] = weight;
            }
        });
    }
    return adjacency;
}

}  // namespace

Adjacency build_adjacency(int num_vertices, const std::vector<int>& edge_pairs,
                          const std::vector<double>* edge_weights,
                          const std::function<bool(std::size_t)>& keep) {
    check_edge_end_count(edge_pairs.size());
    const int* pairs = edge_pairs.data();
    const double* weights = edge_weights != nullptr ? edge_weights->data() : nullptr;
    const bool filtered = static_cast<bool>(keep);
    return fill_adjacency(num_vertices, edge_pairs.size() / 2, weights != nullptr,
                          [&](std::size_t r, auto&& emit) {
                              const int u = pairs[2 * r];
                              const int v = pairs[2 * r + 1];
                              if (u == v || (filtered && !keep(r))) {
                                  return;
                              }
                              const double w = weights != nullptr ? weights[r] : 0.0;
                              emit(u, v, w);
                              emit(v, u, w);
                          });
}

Adjacency build_arc_adjacency(int num_vertices, const std::vector<std::pair<int, int>>& arcs) {
    check_edge_end_count(arcs.size());
    return fill_adjacency(num_vertices, arcs.size(), false, [&](std::size_t k, auto&& emit) {
        emit(arcs[k].first, arcs[k].second, 0.0);
    });
}

std::vector<int> count_node_degrees(int num_nodes, const std::vector<int>& edge_pairs) {
    std::vector<int> degrees(static_cast<std::size_t>(num_nodes), 0);
    for (int node : edge_pairs) {
        ++degrees[node];
    }
    return degrees;
}

}  // namespace netstrain
