// CoreHD (Zdeborova, Zhang and Zhou, "Fast and simple decycling and
// dismantling of networks", Sci. Rep. 6, 37954, 2016): while the simple
// surviving graph has a 2-core, remove the 2-core node of highest degree
// within the 2-core; then, on the forest left, the node of highest degree.
// Nodes pruned from the 2-core survive; they only leave the core.
#include <algorithm>

#include "strategies/rank_buckets.hpp"
#include "strategies/strategies.hpp"
#include "strategies/tree_breaking.hpp"
#include "threads/threads.hpp"

namespace netstrain {

bool core_hd_decycling(const Adjacency& simple, const std::vector<int>& node_of_rank,
                       const std::vector<int>& first, StrategyScratch& scratch,
                       std::size_t& filled, const std::atomic<bool>& cancelled) {
    const int n = simple.num_vertices();
    std::vector<int>& order = scratch.orders.order;
    // Node x's entries side by side, one cache line for both: state[2x] its
    // degree among the survivors (removed_degree once removed), state[2x+1]
    // its degree within the 2-core (-1 once out of it).
    std::vector<int>& state = scratch.key;
    std::vector<int>& stack = scratch.stack;
    const int* offsets = simple.offsets.data();
    const int* targets = simple.targets.data();
    constexpr int out_of_core = -1;

    state.resize(2 * static_cast<std::size_t>(n));
    int* degree = state.data();
    int* core = state.data() + 1;
    stack.clear();
    int max_degree = 0;
    for (int x = 0; x < n; ++x) {
        const int d = offsets[x + 1] - offsets[x];
        max_degree = std::max(max_degree, d);
        degree[2 * x] = d;
        core[2 * x] = d;
        if (d < 2) {
            core[2 * x] = out_of_core;
            stack.push_back(x);
        }
    }
    // Takes the nodes on the stack out of the core, and those left with
    // fewer than two core neighbours after them.
    // Polled by work: a removal costs its degree and the pruning it starts.
    CancelPoll poll(cancelled);
    auto prune = [&]() {
        while (!stack.empty()) {
            const int p = stack.back();
            stack.pop_back();
            poll.spend(1 + offsets[p + 1] - offsets[p]);
            for (int e = offsets[p]; e < offsets[p + 1]; ++e) {
                int& q = core[2 * targets[e]];
                if (q >= 2 && --q < 2) {
                    q = out_of_core;
                    stack.push_back(targets[e]);
                }
            }
        }
    };
    // Removes x; only a node of the core counts in its neighbours' core
    // degrees.
    auto remove = [&](int x) {
        const bool in_core = core[2 * x] != out_of_core;
        degree[2 * x] = removed_degree;
        core[2 * x] = out_of_core;
        order[filled++] = x;
        for (int e = offsets[x]; e < offsets[x + 1]; ++e) {
            const std::size_t w = 2 * static_cast<std::size_t>(targets[e]);
            --degree[w];  // a removed neighbour's entry stays negative
            int& q = core[w];
            if (in_core && q >= 2 && --q < 2) {
                q = out_of_core;
                stack.push_back(targets[e]);
            }
        }
        prune();
    };
    prune();
    for (int x : first) {
        if (poll.spend(1 + offsets[x + 1] - offsets[x])) {
            return false;
        }
        remove(x);
    }

    RankBuckets buckets(scratch.buckets, scratch.bucket_sorted);
    buckets.reset(max_degree);
    for (int r = n - 1; r >= 0; --r) {
        buckets.push(core[2 * node_of_rank[r]], r);  // out_of_core is never queued
    }
    buckets.seal();
    for (;;) {
        const int r = buckets.pop([&](int rk) { return core[2 * node_of_rank[rk]]; });
        if (r < 0) {
            break;
        }
        const int x = node_of_rank[r];
        if (poll.spend(1 + offsets[x + 1] - offsets[x])) {
            return false;
        }
        remove(x);
    }
    return true;
}

void core_hd_order(const NodeAttack& attack, StrategyScratch& scratch,
                   const std::atomic<bool>& cancelled) {
    std::size_t filled = 0;
    if (!core_hd_decycling(attack.simple, scratch.node_of_rank, {}, scratch, filled,
                           cancelled)) {
        return;
    }
    // The 2-core is empty: highest current degree on the forest left.
    RankBuckets buckets(scratch.buckets, scratch.bucket_sorted);
    remove_by_current_degree(attack.simple, scratch.node_of_rank, scratch.key.data(), 2,
                             scratch.orders.order, filled, buckets, cancelled);
}

}  // namespace netstrain
