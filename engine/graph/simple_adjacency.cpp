#include "graph/simple_adjacency.hpp"

#include <cstddef>

namespace netstrain {

Adjacency simple_adjacency(int num_nodes, const std::vector<int>& edge_pairs,
                           const std::vector<double>* lengths) {
    // Arcs grouped by tail in row order, then regrouped by head while the
    // tails are visited in increasing order: each list of the second
    // adjacency comes out sorted, and, the arcs being symmetric (both arcs
    // of a row carry its length), it is the sorted list of the vertex's
    // neighbours; duplicates are then adjacent.
    const bool weighted = lengths != nullptr;
    Adjacency rows = build_adjacency(num_nodes, edge_pairs, lengths);
    const auto n = static_cast<std::size_t>(num_nodes);
    Adjacency sorted;
    sorted.offsets.assign(n + 1, 0);
    for (int target : rows.targets) {
        ++sorted.offsets[static_cast<std::size_t>(target) + 1];
    }
    for (std::size_t v = 0; v < n; ++v) {
        sorted.offsets[v + 1] += sorted.offsets[v];
    }
    sorted.targets.resize(rows.targets.size());
    if (weighted) {
        sorted.weights.resize(rows.targets.size());
    }
    std::vector<int> next(sorted.offsets.begin(), sorted.offsets.end() - 1);
    for (int u = 0; u < num_nodes; ++u) {
        for (int a = rows.offsets[u]; a < rows.offsets[u + 1]; ++a) {
            const auto slot = static_cast<std::size_t>(next[rows.targets[a]]++);
            sorted.targets[slot] = u;
            if (weighted) {
                sorted.weights[slot] = rows.weights[a];
            }
        }
    }
    // Each stage frees the one before it, so that no more than two copies
    // of the arcs are held at once.
    rows = Adjacency();
    Adjacency simple;
    simple.offsets.assign(n + 1, 0);
    simple.targets.reserve(sorted.targets.size());
    if (weighted) {
        simple.weights.reserve(sorted.targets.size());
    }
    for (int v = 0; v < num_nodes; ++v) {
        for (int a = sorted.offsets[v]; a < sorted.offsets[v + 1]; ++a) {
            if (a == sorted.offsets[v] || sorted.targets[a] != sorted.targets[a - 1]) {
                simple.targets.push_back(sorted.targets[a]);
                if (weighted) {
                    simple.weights.push_back(sorted.weights[a]);
                }
            } else if (weighted && sorted.weights[a] < simple.weights.back()) {
                simple.weights.back() = sorted.weights[a];
            }
        }
        simple.offsets[static_cast<std::size_t>(v) + 1] =
            static_cast<int>(simple.targets.size());
    }
    sorted = Adjacency();
    simple.targets.shrink_to_fit();
    simple.weights.shrink_to_fit();
    return simple;
}

}  // namespace netstrain
