// A bucket queue for keys that only decrease, popping the node of highest
// key, then highest rank. Entries move lazily: a node stays in the bucket of
// an older, higher key until that bucket is drained, and only then goes to
// the bucket of its current key. Nothing ever enters the bucket being
// drained (every node with a higher key is gone), so each bucket is sorted
// once, when it is reached; a run costs O(n + m) moves at most, and far
// fewer than one per key change.
#ifndef NETSTRAIN_STRATEGIES_RANK_BUCKETS_HPP
#define NETSTRAIN_STRATEGIES_RANK_BUCKETS_HPP

#include <algorithm>
#include <atomic>
#include <functional>
#include <vector>

#include "graph/adjacency.hpp"
#include "threads/threads.hpp"

namespace netstrain {

class RankBuckets {
public:
    RankBuckets(std::vector<std::vector<int>>& lists, std::vector<int>& sorted_sizes)
        : lists_(lists), sorted_(sorted_sizes) {}

    // Empties buckets 0 .. max_key. O(max_key + entries left).
    void reset(int max_key) {
        const std::size_t size = static_cast<std::size_t>(std::max(max_key, 0)) + 1;
        if (lists_.size() < size) {
            lists_.resize(size);
        }
        sorted_.assign(size, 0);
        for (std::size_t k = 0; k < size; ++k) {
            lists_[k].clear();
        }
        current_ = max_key;
        entered_ = false;
        cursor_ = 0;
    }

    // Key 0 is never queued: the caller takes the keyless nodes by rank.
    void push(int key, int rank) {
        if (key > 0) {
            lists_[key].push_back(rank);
        }
    }

    // Declares the entries pushed so far to be in descending rank order.
    void seal() {
        for (int k = 0; k <= current_; ++k) {
            sorted_[k] = static_cast<int>(lists_[k].size());
        }
    }

    // The rank of the next node whose current key key_of(rank) equals its
    // bucket's, highest bucket first; -1 when no node is left above key 0.
    // key_of returns -1 for a node that is gone.
    template <class KeyOf>
    int pop(KeyOf&& key_of) {
        while (current_ > 0) {
            std::vector<int>& list = lists_[current_];
            if (!entered_) {
                const auto middle = list.begin() + sorted_[current_];
                if (middle != list.end()) {
                    std::sort(middle, list.end(), std::greater<int>());
                    std::inplace_merge(list.begin(), middle, list.end(), std::greater<int>());
                }
                entered_ = true;
                cursor_ = 0;
            }
            while (cursor_ < list.size()) {
                const int rank = list[cursor_++];
                const int key = key_of(rank);
                if (key == current_) {
                    return rank;
                }
                push(key, rank);  // below current_: a bucket not reached yet
            }
            list.clear();
            --current_;
            entered_ = false;
        }
        return -1;
    }

private:
    std::vector<std::vector<int>>& lists_;
    std::vector<int>& sorted_;
    int current_ = 0;
    bool entered_ = false;
    std::size_t cursor_ = 0;
};

// Degree entry of a removed node: negative, and stays so however often
// its neighbours' removals take one from it. Keeping "removed" inside the
// degree saves a second random access per visit.
constexpr int removed_degree = -(1 << 30);

// Appends the nodes whose degree entry (degree[stride * x]) is not
// negative, in descending rank: the order of nodes without a key. O(n).
inline void append_rest_by_rank(const std::vector<int>& node_of_rank, const int* degree,
                                int stride, std::vector<int>& order, std::size_t& filled) {
    for (std::size_t r = node_of_rank.size(); r-- > 0;) {
        const int x = node_of_rank[r];
        if (degree[static_cast<std::size_t>(stride) * x] >= 0) {
            order[filled++] = x;
        }
    }
}

// Removes every node whose degree entry degree[stride * x] (its arcs in
// `graph` to the other such nodes) is not negative, highest first, ties by
// rank, into order from position filled on; removed nodes get
// removed_degree. Returns false when cancelled. O((n + m) log n).
inline bool remove_by_current_degree(const Adjacency& graph,
                                     const std::vector<int>& node_of_rank, int* degree,
                                     int stride, std::vector<int>& order, std::size_t& filled,
                                     RankBuckets& buckets,
                                     const std::atomic<bool>& cancelled) {
    const int* offsets = graph.offsets.data();
    const int* targets = graph.targets.data();
    const std::size_t step = static_cast<std::size_t>(stride);
    int max_degree = 0;
    for (std::size_t x = 0; x < node_of_rank.size(); ++x) {
        max_degree = std::max(max_degree, degree[step * x]);
    }
    buckets.reset(max_degree);
    for (std::size_t r = node_of_rank.size(); r-- > 0;) {
        buckets.push(degree[step * node_of_rank[r]], static_cast<int>(r));
    }
    buckets.seal();
    // Polled by work: a hub's removal costs its degree.
    CancelPoll poll(cancelled);
    for (;;) {
        const int r = buckets.pop([&](int rk) {
            const int d = degree[step * node_of_rank[rk]];
            return d < 0 ? -1 : d;
        });
        if (r < 0) {
            break;
        }
        const int x = node_of_rank[r];
        if (poll.spend(1 + offsets[x + 1] - offsets[x])) {
            return false;
        }
        degree[step * x] = removed_degree;
        order[filled++] = x;
        for (int e = offsets[x]; e < offsets[x + 1]; ++e) {
            --degree[step * targets[e]];
        }
    }
    append_rest_by_rank(node_of_rank, degree, stride, order, filled);
    return true;
}

}  // namespace netstrain

#endif  // NETSTRAIN_STRATEGIES_RANK_BUCKETS_HPP
