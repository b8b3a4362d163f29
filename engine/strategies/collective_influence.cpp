// Collective influence (Morone and Makse, "Influence maximization in
// complex networks through optimal percolation", Nature 524, 65, 2015):
// CI_l(x) = (k_x - 1) * sum of (k_y - 1) over the nodes y at distance
// exactly l from x, k the current simple degree. The node of highest CI_l,
// then degree, then rank goes next; a removal changes CI only within
// distance l + 1 of the removed node, so only that ball is recomputed.
#include <algorithm>
#include <limits>
#include <queue>
#include <stdexcept>

#include "strategies/rank_buckets.hpp"
#include "strategies/strategies.hpp"
#include "threads/threads.hpp"

namespace netstrain {

namespace {

// Breadth-first layers from a source over the survivors, visited nodes
// marked with a stamp so that no clearing is needed between searches.
struct Layers {
    std::vector<int>& mark;
    std::vector<int>& frontier;
    int stamp = 0;

    void next_stamp() {
        if (++stamp == std::numeric_limits<int>::max()) {
            std::fill(mark.begin(), mark.end(), 0);
            stamp = 1;
        }
    }
};

// Breadth-first search from z over the survivors out to distance radius;
// returns the position in layers.frontier where the nodes at distance
// exactly radius begin, or -1 when there are none or once poll is stopped.
long long search_to_radius(int z, const int* offsets, const int* targets, const char* removed,
                           int radius, Layers& layers, CancelPoll& poll) {
    layers.next_stamp();
    const int stamp = layers.stamp;
    std::vector<int>& queue = layers.frontier;
    int* mark = layers.mark.data();
    queue.clear();
    queue.push_back(z);
    mark[z] = stamp;
    std::size_t begin = 0;
    for (int depth = 0; depth < radius; ++depth) {
        const std::size_t end = queue.size();
        if (begin == end) {
            return -1;
        }
        for (std::size_t i = begin; i < end; ++i) {
            const int u = queue[i];
            if (poll.spend(1 + offsets[u + 1] - offsets[u])) {
                return -1;
            }
            for (int e = offsets[u]; e < offsets[u + 1]; ++e) {
                const int w = targets[e];
                if (mark[w] != stamp && !removed[w]) {
                    mark[w] = stamp;
                    queue.push_back(w);
                }
            }
        }
        begin = end;
    }
    return begin < queue.size() ? static_cast<long long>(begin) : -1;
}

// CI_l of z on the survivors; unspecified once poll is stopped.
long long influence_of(int z, const int* offsets, const int* targets, const int* degree,
                       const char* removed, int radius, Layers& layers, CancelPoll& poll) {
    const long long own = degree[z] - 1;
    if (own <= 0) {
        return 0;
    }
    const long long begin =
        search_to_radius(z, offsets, targets, removed, radius, layers, poll);
    if (begin < 0) {
        return 0;
    }
    long long sphere = 0;
    const std::vector<int>& queue = layers.frontier;
    for (std::size_t i = static_cast<std::size_t>(begin); i < queue.size(); ++i) {
        sphere += degree[queue[i]] - 1;
    }
    return own * sphere;
}

struct Candidate {
    long long influence;
    int degree;
    int rank;
    int node;
};

struct Lower {
    bool operator()(const Candidate& a, const Candidate& b) const {
        if (a.influence != b.influence)
            return a.influence < b.influence;
        if (a.degree != b.degree)
            return a.degree < b.degree;
        return a.rank < b.rank;
    }
};

}  // namespace

std::vector<long long> intact_collective_influence(const Adjacency& simple, int radius,
                                                   int num_threads,
                                                   const std::atomic<bool>& cancelled) {
    const int n = simple.num_vertices();
    std::vector<int> degree(static_cast<std::size_t>(n));
    for (int x = 0; x < n; ++x) {
        degree[x] = simple.degree(x);
    }
    const std::vector<char> removed(static_cast<std::size_t>(n), 0);
    std::vector<long long> influence(static_cast<std::size_t>(n), 0);
    constexpr long long chunk = 1024;
    const long long chunks = (n + chunk - 1) / chunk;
    std::vector<std::vector<int>> marks(static_cast<std::size_t>(num_threads));
    std::vector<std::vector<int>> queues(static_cast<std::size_t>(num_threads));
    // A worker's stamp lives as long as its marks: a fresh stamp per chunk
    // would meet the marks of the worker's previous chunk.
    std::vector<Layers> layers_of;
    layers_of.reserve(static_cast<std::size_t>(num_threads));
    for (int w = 0; w < num_threads; ++w) {
        layers_of.push_back(
            Layers{marks[static_cast<std::size_t>(w)], queues[static_cast<std::size_t>(w)]});
    }
    parallel_for_items(chunks, num_threads, cancelled, [&](int worker, long long c) {
        Layers& layers = layers_of[static_cast<std::size_t>(worker)];
        if (layers.mark.empty()) {
            layers.mark.assign(static_cast<std::size_t>(n), 0);
        }
        CancelPoll poll(cancelled);
        const int last = static_cast<int>(std::min<long long>(n, (c + 1) * chunk));
        for (int z = static_cast<int>(c * chunk); z < last && !poll.stopped(); ++z) {
            influence[z] = influence_of(z, simple.offsets.data(), simple.targets.data(),
                                        degree.data(), removed.data(), radius, layers, poll);
        }
    });
    return influence;
}

void collective_influence_order(const NodeAttack& attack, StrategyScratch& scratch,
                                const std::atomic<bool>& cancelled) {
    const int n = attack.num_nodes;
    const int radius = attack.radius;
    const std::vector<int>& rank = scratch.orders.ranks;
    std::vector<int>& order = scratch.orders.order;
    std::vector<int>& degree = scratch.key;
    std::vector<char>& removed = scratch.removed;
    std::vector<long long>& influence = scratch.influence;
    const int* offsets = attack.simple.offsets.data();
    const int* targets = attack.simple.targets.data();

    degree.resize(static_cast<std::size_t>(n));
    for (int x = 0; x < n; ++x) {
        degree[x] = offsets[x + 1] - offsets[x];
    }
    influence = attack.influence;
    removed.assign(static_cast<std::size_t>(n), 0);
    scratch.visit_mark.assign(static_cast<std::size_t>(n), 0);
    scratch.ball_mark.assign(static_cast<std::size_t>(n), 0);
    Layers inner{scratch.visit_mark, scratch.frontier};
    std::vector<int>& distance = scratch.second_key;
    std::vector<int>& touched = scratch.stack;
    distance.assign(static_cast<std::size_t>(n), 0);
    touched.assign(static_cast<std::size_t>(n), 0);
    Layers outer{scratch.ball_mark, scratch.ball};

    std::vector<Candidate> entries;
    entries.reserve(static_cast<std::size_t>(n));
    for (int x = 0; x < n; ++x) {
        entries.push_back({influence[x], degree[x], rank[x], x});
    }
    // A lazy heap: an entry is current while it matches the node's values.
    std::priority_queue<Candidate, std::vector<Candidate>, Lower> heap(Lower(),
                                                                       std::move(entries));
    // A removal's work grows with the radius up to searches over most of the
    // network from each of many nodes: cancellation is looked at by work.
    CancelPoll poll(cancelled);
    for (int filled = 0; filled < n; ++filled) {
        if (poll.spend(1)) {
            return;
        }
        Candidate top = heap.top();
        heap.pop();
        while (removed[top.node] || top.influence != influence[top.node] ||
               top.degree != degree[top.node]) {
            if (heap.empty()) {
                throw std::logic_error("collective influence: a survivor lost its entry");
            }
            top = heap.top();
            heap.pop();
        }
        if (top.influence == 0 && radius <= 2) {
            // For l <= 2 a sphere only loses nodes as nodes go, so CI never
            // grows: once every value is 0 the rest is highest current
            // degree first, ties by rank.
            std::size_t done = static_cast<std::size_t>(filled);
            for (int z = 0; z < n; ++z) {
                if (removed[z]) {
                    degree[z] = removed_degree;
                }
            }
            RankBuckets buckets(scratch.buckets, scratch.bucket_sorted);
            remove_by_current_degree(attack.simple, scratch.node_of_rank, degree.data(), 1,
                                     order, done, buckets, cancelled);
            return;
        }
        if (heap.size() > 4 * static_cast<std::size_t>(n) + 1024) {
            poll.spend(n);
            // Drop the stale entries, so memory stays O(n).
            std::vector<Candidate> current;
            current.reserve(static_cast<std::size_t>(n));
            for (int z = 0; z < n; ++z) {
                if (!removed[z] && z != top.node) {
                    current.push_back({influence[z], degree[z], rank[z], z});
                }
            }
            heap = std::priority_queue<Candidate, std::vector<Candidate>, Lower>(
                Lower(), std::move(current));
        }
        const int x = top.node;
        order[filled] = x;

        // The ball of radius l + 1 around x, before x goes, with distances.
        outer.next_stamp();
        std::vector<int>& ball = outer.frontier;
        int* ball_mark = outer.mark.data();
        ball.clear();
        ball.push_back(x);
        ball_mark[x] = outer.stamp;
        distance[x] = 0;
        std::size_t begin = 0;
        std::size_t neighbours_end = 1;
        for (int depth = 0; depth <= radius && begin < ball.size(); ++depth) {
            const std::size_t end = ball.size();
            for (std::size_t i = begin; i < end; ++i) {
                const int u = ball[i];
                poll.spend(1 + offsets[u + 1] - offsets[u]);
                for (int e = offsets[u]; e < offsets[u + 1]; ++e) {
                    const int w = targets[e];
                    if (ball_mark[w] != outer.stamp && !removed[w]) {
                        ball_mark[w] = outer.stamp;
                        distance[w] = depth + 1;
                        ball.push_back(w);
                    }
                }
            }
            if (depth == 0) {
                neighbours_end = ball.size();
            }
            begin = end;
        }
        const long long removed_term = degree[x] - 1;
        removed[x] = 1;
        for (std::size_t i = 1; i < neighbours_end; ++i) {
            --degree[ball[i]];
        }
        // Closer than l to x (and the neighbours, whose k changed) the
        // spheres themselves may change: those values are recomputed.
        const int recomputed = std::max(radius - 1, 1);
        std::size_t updated_from = 1;
        for (; updated_from < ball.size() && distance[ball[updated_from]] <= recomputed;
             ++updated_from) {
            const int z = ball[updated_from];
            const long long value = influence_of(z, offsets, targets, degree.data(),
                                                 removed.data(), radius, inner, poll);
            if (poll.stopped()) {
                return;
            }
            if (value != influence[z] || updated_from < neighbours_end) {
                influence[z] = value;
                heap.push({value, degree[z], rank[z], z});
            }
        }
        // At distance l or l + 1 no shortest path of length <= l passes x,
        // so a sphere only loses x itself (at distance l) and each neighbour
        // y of x on it lost one from k_y - 1: those z are the ones y reaches
        // at distance l.
        const int changed = outer.stamp;
        const auto updated = [&](int z) {
            return ball_mark[z] == outer.stamp && distance[z] > recomputed && degree[z] > 1;
        };
        for (std::size_t i = 1; i < neighbours_end; ++i) {
            const long long first = search_to_radius(ball[i], offsets, targets, removed.data(),
                                                     radius, inner, poll);
            if (poll.stopped()) {
                return;
            }
            if (first < 0) {
                continue;
            }
            const std::vector<int>& sphere = inner.frontier;
            for (std::size_t j = static_cast<std::size_t>(first); j < sphere.size(); ++j) {
                const int z = sphere[j];
                if (updated(z)) {
                    influence[z] -= degree[z] - 1;
                    touched[z] = changed;
                }
            }
        }
        for (std::size_t i = updated_from; i < ball.size(); ++i) {
            const int z = ball[i];
            if (distance[z] == radius && updated(z)) {
                influence[z] -= (degree[z] - 1) * removed_term;
                touched[z] = changed;
            }
            if (touched[z] == changed) {
                touched[z] = 0;
                heap.push({influence[z], degree[z], rank[z], z});
            }
        }
    }
}

}  // namespace netstrain
