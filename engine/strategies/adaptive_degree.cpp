// Adaptive highest-degree attack: the surviving node with the most edge
// ends from rows whose endpoints both survive goes next (Holme, Kim, Yoon
// and Han, Phys. Rev. E 65, 056109, 2002).
#include <algorithm>

#include "strategies/rank_buckets.hpp"
#include "strategies/strategies.hpp"

namespace netstrain {

namespace {
constexpr std::size_t cancel_interval = 1 << 14;
}

void adaptive_degree_order(const NodeAttack& attack, StrategyScratch& scratch,
                           const std::atomic<bool>& cancelled) {
    const int n = attack.num_nodes;
    const std::vector<int>& node_of_rank = scratch.node_of_rank;
    std::vector<int>& order = scratch.orders.order;
    std::vector<int>& degree = scratch.key;
    std::vector<char>& removed = scratch.removed;
    degree = attack.degrees;
    removed.assign(static_cast<std::size_t>(n), 0);
    const int* offsets = attack.multi.offsets.data();
    const int* targets = attack.multi.targets.data();

    RankBuckets buckets(scratch.buckets, scratch.bucket_sorted);
    const int max_degree = n > 0 ? *std::max_element(degree.begin(), degree.end()) : 0;
    buckets.reset(max_degree);
    for (int r = n - 1; r >= 0; --r) {
        buckets.push(degree[node_of_rank[r]], r);
    }
    buckets.seal();

    std::size_t filled = 0;
    for (;;) {
        if ((filled & (cancel_interval - 1)) == 0 && cancelled.load(std::memory_order_relaxed)) {
            return;
        }
        const int r = buckets.pop([&](int rk) {
            const int x = node_of_rank[rk];
            return removed[x] ? -1 : degree[x];
        });
        if (r < 0) {
            break;
        }
        const int x = node_of_rank[r];
        removed[x] = 1;
        order[filled++] = x;
        // Each parallel arc takes one end away; the queue finds the new
        // degrees when it reaches the neighbours' old buckets.
        for (int e = offsets[x]; e < offsets[x + 1]; ++e) {
            --degree[targets[e]];
        }
    }
    append_rest_by_rank(node_of_rank, removed, order, filled);
}

}  // namespace netstrain
