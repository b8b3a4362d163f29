// Tree breaking at centroids (Braunstein et al., PNAS 113, 12368, 2016) and
// CoreHD followed by it (Zdeborova, Zhang and Zhou, Sci. Rep. 6, 37954,
// 2016).
#include "strategies/tree_breaking.hpp"

#include <algorithm>
#include <queue>
#include <utility>

#include "strategies/rank_buckets.hpp"
#include "threads/threads.hpp"

namespace netstrain {

bool break_trees(const Adjacency& simple, int limit, StrategyScratch& scratch,
                 std::size_t& filled, const std::atomic<bool>& cancelled) {
    const int n = simple.num_vertices();
    const int* offsets = simple.offsets.data();
    const int* targets = simple.targets.data();
    const std::vector<int>& rank = scratch.orders.ranks;
    const std::vector<int>& node_of_rank = scratch.node_of_rank;
    int* degree = scratch.key.data();
    std::vector<int>& order = scratch.orders.order;
    auto present = [&](int x) { return degree[2 * static_cast<std::size_t>(x)] >= 0; };

    // Trees waiting to be cut: (size, the highest rank in the tree).
    std::priority_queue<std::pair<int, int>> trees;
    std::vector<int>& mark = scratch.visit_mark;  // the search that reached x
    std::vector<int>& parent = scratch.ball_mark;
    std::vector<int>& below = scratch.frontier;  // nodes of x's branch below it
    std::vector<int>& reached = scratch.ball;    // the search's nodes, parents first
    std::vector<int>& top = scratch.second_key;  // highest rank in x's branch below it
    mark.assign(static_cast<std::size_t>(n), -1);
    top.assign(static_cast<std::size_t>(n), -1);
    parent.assign(static_cast<std::size_t>(n), -1);
    below.assign(static_cast<std::size_t>(n), 0);
    int search = 0;
    CancelPoll poll(cancelled);
    // x's tree into reached, parents first, with parents, branch sizes and
    // the highest rank of each branch.
    auto explore = [&](int start) {
        ++search;
        reached.clear();
        reached.push_back(start);
        mark[static_cast<std::size_t>(start)] = search;
        parent[static_cast<std::size_t>(start)] = -1;
        for (std::size_t i = 0; i < reached.size(); ++i) {
            const int x = reached[i];
            poll.spend(1 + offsets[x + 1] - offsets[x]);
            for (int e = offsets[x]; e < offsets[x + 1]; ++e) {
                const int w = targets[e];
                if (present(w) && mark[static_cast<std::size_t>(w)] != search) {
                    mark[static_cast<std::size_t>(w)] = search;
                    parent[static_cast<std::size_t>(w)] = x;
                    reached.push_back(w);
                }
            }
        }
        for (std::size_t i = reached.size(); i-- > 0;) {
            const int x = reached[i];
            const std::size_t i_x = static_cast<std::size_t>(x);
            below[i_x] += 1;
            top[i_x] = std::max(top[i_x], rank[i_x]);
            if (parent[i_x] >= 0) {
                const std::size_t up = static_cast<std::size_t>(parent[i_x]);
                below[up] += below[i_x];
                top[up] = std::max(top[up], top[i_x]);
            }
        }
    };
    auto clear_sizes = [&]() {
        for (int x : reached) {
            below[static_cast<std::size_t>(x)] = 0;
            top[static_cast<std::size_t>(x)] = -1;
        }
    };

    for (int r = n - 1; r >= 0; --r) {
        const int x = node_of_rank[static_cast<std::size_t>(r)];
        if (present(x) && mark[static_cast<std::size_t>(x)] < 0) {
            explore(x);
            const int size = static_cast<int>(reached.size());
            clear_sizes();
            if (size > limit) {
                trees.emplace(size, r);  // scanned by rank: x is its highest
            }
        }
    }
    while (!trees.empty()) {
        const auto [size, highest] = trees.top();
        trees.pop();
        if (poll.stopped()) {
            return false;
        }
        // From the tree's highest-ranked node, whose branch keeps that rank.
        const int first = node_of_rank[static_cast<std::size_t>(highest)];
        explore(first);
        int centre = first;
        for (;;) {
            int heaviest = -1;
            for (int e = offsets[centre]; e < offsets[centre + 1]; ++e) {
                const int w = targets[e];
                if (!present(w) || w == parent[static_cast<std::size_t>(centre)]) {
                    continue;
                }
                if (heaviest < 0 ||
                    std::make_pair(below[static_cast<std::size_t>(w)],
                                   rank[static_cast<std::size_t>(w)]) >
                        std::make_pair(below[static_cast<std::size_t>(heaviest)],
                                       rank[static_cast<std::size_t>(heaviest)])) {
                    heaviest = w;
                }
            }
            if (heaviest < 0 || below[static_cast<std::size_t>(heaviest)] <= size / 2) {
                break;
            }
            centre = heaviest;
        }
        for (int e = offsets[centre]; e < offsets[centre + 1]; ++e) {
            const int w = targets[e];
            if (!present(w)) {
                continue;
            }
            const bool up = w == parent[static_cast<std::size_t>(centre)];
            const int branch = up ? size - below[static_cast<std::size_t>(centre)]
                                  : below[static_cast<std::size_t>(w)];
            if (branch > limit) {
                trees.emplace(branch, up ? highest : top[static_cast<std::size_t>(w)]);
            }
        }
        clear_sizes();
        degree[2 * static_cast<std::size_t>(centre)] = removed_degree;
        order[filled++] = centre;
        for (int e = offsets[centre]; e < offsets[centre + 1]; ++e) {
            --degree[2 * static_cast<std::size_t>(targets[e])];
        }
    }
    return !poll.stopped();
}

void core_hd_tree_breaking_order(const Adjacency& simple, int limit, StrategyScratch& scratch,
                                 const std::atomic<bool>& cancelled) {
    core_hd_tree_breaking_order(simple, limit, {}, scratch, cancelled);
}

void core_hd_tree_breaking_order(const Adjacency& simple, int limit,
                                 const std::vector<int>& first, StrategyScratch& scratch,
                                 const std::atomic<bool>& cancelled) {
    std::size_t filled = 0;
    if (!core_hd_decycling(simple, scratch.node_of_rank, first, scratch, filled, cancelled) ||
        !break_trees(simple, limit, scratch, filled, cancelled)) {
        return;
    }
    RankBuckets buckets(scratch.buckets, scratch.bucket_sorted);
    remove_by_current_degree(simple, scratch.node_of_rank, scratch.key.data(), 2,
                             scratch.orders.order, filled, buckets, cancelled);
}

}  // namespace netstrain
