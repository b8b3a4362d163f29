// CoreHD (Zdeborova, Zhang and Zhou, "Fast and simple decycling and
// dismantling of networks", Sci. Rep. 6, 37954, 2016): while the simple
// surviving graph has a 2-core, remove the 2-core node of highest degree
// within the 2-core; then, on the forest left, the node of highest degree.
// Nodes pruned from the 2-core survive; they only leave the core.
#include <algorithm>

#include "strategies/rank_buckets.hpp"
#include "strategies/strategies.hpp"

namespace netstrain {

namespace {
constexpr std::size_t cancel_interval = 1 << 14;
}

void core_hd_order(const NodeAttack& attack, StrategyScratch& scratch,
                   const std::atomic<bool>& cancelled) {
    const int n = attack.num_nodes;
    const std::vector<int>& node_of_rank = scratch.node_of_rank;
    std::vector<int>& order = scratch.orders.order;
    std::vector<int>& degree = scratch.key;           // among the survivors
    std::vector<int>& core_degree = scratch.second_key;  // within the 2-core
    std::vector<char>& removed = scratch.removed;  // 1 removed, 2 in the 2-core
    std::vector<int>& stack = scratch.stack;
    const int* offsets = attack.simple.offsets.data();
    const int* targets = attack.simple.targets.data();
    constexpr char in_core = 2;

    degree.resize(static_cast<std::size_t>(n));
    for (int x = 0; x < n; ++x) {
        degree[x] = offsets[x + 1] - offsets[x];
    }
    core_degree = degree;
    removed.assign(static_cast<std::size_t>(n), in_core);
    RankBuckets buckets(scratch.buckets, scratch.bucket_sorted);

    // Takes the nodes on the stack out of the core, and those left with
    // fewer than two core neighbours after them.
    auto prune = [&]() {
        while (!stack.empty()) {
            const int p = stack.back();
            stack.pop_back();
            for (int e = offsets[p]; e < offsets[p + 1]; ++e) {
                const int q = targets[e];
                if (removed[q] != in_core) {
                    continue;
                }
                if (--core_degree[q] < 2) {
                    removed[q] = 0;
                    stack.push_back(q);
                }
            }
        }
    };

    stack.clear();
    for (int x = 0; x < n; ++x) {
        if (core_degree[x] < 2) {
            removed[x] = 0;
            stack.push_back(x);
        }
    }
    const int max_degree = n > 0 ? *std::max_element(degree.begin(), degree.end()) : 0;
    prune();
    buckets.reset(max_degree);
    for (int r = n - 1; r >= 0; --r) {
        const int x = node_of_rank[r];
        if (removed[x] == in_core) {
            buckets.push(core_degree[x], r);
        }
    }
    buckets.seal();

    std::size_t filled = 0;
    for (;;) {
        if ((filled & (cancel_interval - 1)) == 0 && cancelled.load(std::memory_order_relaxed)) {
            return;
        }
        const int r = buckets.pop([&](int rk) {
            const int x = node_of_rank[rk];
            return removed[x] == in_core ? core_degree[x] : -1;
        });
        if (r < 0) {
            break;
        }
        const int x = node_of_rank[r];
        removed[x] = 1;
        order[filled++] = x;
        for (int e = offsets[x]; e < offsets[x + 1]; ++e) {
            const int w = targets[e];
            if (removed[w] == 1) {
                continue;
            }
            --degree[w];
            if (removed[w] == in_core && --core_degree[w] < 2) {
                removed[w] = 0;
                stack.push_back(w);
            }
        }
        prune();
    }

    // The 2-core is empty: highest current degree on the forest left.
    remove_by_current_degree(attack.simple, node_of_rank, degree, removed, order, filled,
                             buckets, cancelled);
}

}  // namespace netstrain
