// Betweenness attacks on the hop betweenness of Brandes (J. Math. Sociol.
// 25, 163, 2001): static on the intact simple graph, or recomputed on the
// survivors every recompute_every removals (Holme, Kim, Yoon and Han 2002).
// Values are compared rounded to 9 significant digits, so sums that are
// mathematically equal tie whatever order they were added in.
#include <algorithm>
#include <cmath>

#include "paths/betweenness.hpp"
#include "sums/rounding.hpp"
#include "strategies/rank_buckets.hpp"
#include "strategies/strategies.hpp"

namespace netstrain {

std::vector<double> rounded_node_betweenness(const Adjacency& simple, int num_threads,
                                             const std::atomic<bool>& cancelled) {
    const std::vector<char> removed(static_cast<std::size_t>(simple.num_vertices()), 0);
    std::vector<double> values = node_betweenness(simple, removed, num_threads, cancelled);
    for (double& value : values) {
        value = round_significant(value, 9);
    }
    return values;
}

std::vector<double> rounded_row_betweenness(int num_nodes, const std::vector<int>& edge_pairs,
                                            int num_threads,
                                            const std::atomic<bool>& cancelled) {
    const Adjacency simple = simple_adjacency(num_nodes, edge_pairs);
    const std::vector<double> arc_values = edge_betweenness(simple, num_threads, cancelled);
    const std::size_t num_rows = edge_pairs.size() / 2;
    std::vector<double> values(num_rows, 0.0);
    for (std::size_t r = 0; r < num_rows; ++r) {
        const int u = edge_pairs[2 * r];
        const int v = edge_pairs[2 * r + 1];
        if (u == v) {
            continue;
        }
        // Arcs of a simple adjacency are sorted by target.
        const auto first = simple.targets.begin() + simple.offsets[u];
        const auto last = simple.targets.begin() + simple.offsets[u + 1];
        const auto arc = std::lower_bound(first, last, v);
        values[r] = round_significant(arc_values[arc - simple.targets.begin()], 9);
    }
    return values;
}

void adaptive_betweenness_order(const NodeAttack& attack, int num_threads,
                                StrategyScratch& scratch, const std::atomic<bool>& cancelled) {
    const int n = attack.num_nodes;
    const std::vector<int>& rank = scratch.orders.ranks;
    const std::vector<int>& node_of_rank = scratch.node_of_rank;
    std::vector<int>& order = scratch.orders.order;
    std::vector<char>& removed = scratch.removed;
    std::vector<int>& survivors = scratch.stack;
    removed.assign(static_cast<std::size_t>(n), 0);
    std::size_t filled = 0;
    while (filled < static_cast<std::size_t>(n)) {
        if (cancelled.load(std::memory_order_relaxed)) {
            return;
        }
        std::vector<double> values =
            node_betweenness(attack.simple, removed, num_threads, cancelled);
        survivors.clear();
        bool any_path = false;
        for (int x = 0; x < n; ++x) {
            if (!removed[x]) {
                values[x] = round_significant(values[x], 9);
                any_path = any_path || values[x] > 0.0;
                survivors.push_back(x);
            }
        }
        if (!any_path) {
            // Every component is complete, and stays so as nodes go: no
            // node gets betweenness again, so the rest goes by rank.
            break;
        }
        const std::size_t take =
            std::min(survivors.size(), static_cast<std::size_t>(attack.recompute_every));
        std::partial_sort(survivors.begin(), survivors.begin() + take, survivors.end(),
                          [&](int a, int b) {
                              if (values[a] != values[b])
                                  return values[a] > values[b];
                              return rank[a] > rank[b];
                          });
        for (std::size_t i = 0; i < take; ++i) {
            removed[survivors[i]] = 1;
            order[filled++] = survivors[i];
        }
    }
    std::vector<int>& left = scratch.key;
    left.assign(static_cast<std::size_t>(n), 0);
    for (int x = 0; x < n; ++x) {
        if (removed[x]) {
            left[x] = removed_degree;
        }
    }
    append_rest_by_rank(node_of_rank, left.data(), 1, order, filled);
}

}  // namespace netstrain
