// Collective influence (Morone and Makse, "Influence maximization in
// complex networks through optimal percolation", Nature 524, 65, 2015):
// CI_l(x) = (k_x - 1) * sum of (k_y - 1) over the nodes y at distance
// exactly l from x, k the current simple degree. The node of highest CI_l,
// then degree, then rank goes next; a removal changes CI only within
// distance l + 1 of the removed node (Morone, Min, Bo, Mari and Makse,
// "Collective influence algorithm to find influencers via optimal
// percolation in massively large social media", Sci. Rep. 6, 30062, 2016).
//
// Spheres are found by breadth-first searches from 64 sources at once
// (Then et al., "The More the Merrier", PVLDB 8(4), 2014). After x goes,
// one such search from x's neighbours y, to depth l over the survivors,
// gives the neighbours' new spheres, and for every other node z within
// l + 1 of x its distance a = 1 + min_y d(z, y) and which y lie at distance
// exactly l from it. That is all a sphere of z with a >= l - 1 can lose: a
// shortest path of length <= l through x from z ends at a neighbour of x,
// so only those neighbours leave the sphere (when a = l - 1 and every path
// of length l passes x), only they lose one from k - 1, and x itself leaves
// it when a = l. Nodes closer than l - 1 (l >= 4) are searched afresh.
#include <algorithm>
#include <cstdint>
#include <queue>
#include <stdexcept>

#include "strategies/rank_buckets.hpp"
#include "strategies/sphere_search.hpp"
#include "strategies/strategies.hpp"
#include "threads/threads.hpp"

namespace netstrain {

namespace {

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

// CI_l of each of nodes[0 .. count) from fresh searches, 64 at a time, into
// influence; on_value(z, old value) for each, after it is stored. Returns
// false once poll is stopped.
template <class OnValue>
bool search_influence(const int* nodes, std::size_t count, const int* offsets,
                      const int* targets, const int* degree, int radius, SphereSearch& search,
                      long long* influence, CancelPoll& poll, OnValue&& on_value) {
    for (std::size_t first = 0; first < count; first += sphere_batch_size) {
        const int size =
            static_cast<int>(std::min<std::size_t>(sphere_batch_size, count - first));
        const bool done = search.run(nodes + first, size, offsets, targets, degree, radius,
                                     poll, [](int, std::uint64_t) {});
        search.clear();
        if (!done) {
            return false;
        }
        for (int i = 0; i < size; ++i) {
            const int z = nodes[first + static_cast<std::size_t>(i)];
            const long long old = influence[z];
            influence[z] = degree[z] > 1 ? (degree[z] - 1) * search.sum_of(i) : 0;
            on_value(z, old);
        }
    }
    return true;
}

}  // namespace

std::vector<long long> intact_collective_influence(const Adjacency& simple, int radius,
                                                   int num_threads,
                                                   const std::atomic<bool>& cancelled) {
    const int n = simple.num_vertices();
    std::vector<int> degree(static_cast<std::size_t>(n));
    std::vector<int> sources;
    for (int x = 0; x < n; ++x) {
        degree[x] = simple.degree(x);
        if (degree[x] > 1) {
            sources.push_back(x);  // CI is 0 below degree 2
        }
    }
    std::vector<long long> influence(static_cast<std::size_t>(n), 0);
    constexpr long long chunk = 4 * sphere_batch_size;
    const long long chunks = (static_cast<long long>(sources.size()) + chunk - 1) / chunk;
    std::vector<SphereSearch> searches(static_cast<std::size_t>(std::max(num_threads, 1)));
    parallel_for_items(chunks, num_threads, cancelled, [&](int worker, long long c) {
        SphereSearch& search = searches[static_cast<std::size_t>(worker)];
        search.prepare(n);
        CancelPoll poll(cancelled);
        const std::size_t first = static_cast<std::size_t>(c * chunk);
        const std::size_t count =
            std::min(sources.size() - first, static_cast<std::size_t>(chunk));
        search_influence(sources.data() + first, count, simple.offsets.data(),
                         simple.targets.data(), degree.data(), radius, search,
                         influence.data(), poll, [](int, long long) {});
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
    SphereSearch search;
    search.prepare(n);
    // What the searches from the removed node's neighbours found about each
    // other node z they reached, valid while stamp[z] is the removal's:
    // the closest neighbour's distance, the neighbours at distance exactly
    // l and the sum of k_y - 1 over the neighbours y within l.
    std::vector<int>& stamp = scratch.visit_mark;
    std::vector<int>& nearest = scratch.ball_mark;
    std::vector<int> at_radius(static_cast<std::size_t>(n), 0);
    std::vector<long long> within(static_cast<std::size_t>(n), 0);
    stamp.assign(static_cast<std::size_t>(n), -1);
    nearest.assign(static_cast<std::size_t>(n), 0);
    std::vector<int>& neighbours = scratch.frontier;
    std::vector<int>& affected = scratch.ball;
    std::vector<int>& searched = scratch.stack;

    std::vector<Candidate> entries;
    entries.reserve(static_cast<std::size_t>(n));
    for (int x = 0; x < n; ++x) {
        entries.push_back({influence[x], degree[x], rank[x], x});
    }
    // A lazy heap: an entry is current while it matches the node's values.
    std::priority_queue<Candidate, std::vector<Candidate>, Lower> heap(Lower(),
                                                                       std::move(entries));
    const auto push = [&](int z) { heap.push({influence[z], degree[z], rank[z], z}); };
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
        const long long removed_term = degree[x] - 1;
        removed[x] = 1;
        search.remove(x);
        neighbours.clear();
        long long neighbour_terms = 0;  // sum of k_y - 1 over x's neighbours y
        poll.spend(1 + offsets[x + 1] - offsets[x]);
        for (int e = offsets[x]; e < offsets[x + 1]; ++e) {
            const int y = targets[e];
            if (!removed[y]) {
                stamp[y] = filled;
                nearest[y] = 0;
                neighbours.push_back(y);
                neighbour_terms += --degree[y];
                if (degree[y] == 0) {
                    influence[y] = 0;  // reaches nothing
                }
            }
        }
        // The neighbours left with arcs, 64 at a time: their new spheres,
        // and what each node they reach learns about them.
        affected.clear();
        std::size_t sources = 0;
        for (const int y : neighbours) {
            if (degree[y] > 0) {
                neighbours[sources++] = y;
            } else {
                push(y);
            }
        }
        neighbours.resize(sources);
        // A node seen for the first time in this removal; the neighbours
        // were stamped beforehand, at distance 0.
        const int unreached = radius + 1;
        const auto record = [&](int v) {
            if (stamp[v] != filled) {
                stamp[v] = filled;
                nearest[v] = unreached;
                at_radius[v] = 0;
                within[v] = 0;
                if (degree[v] > 1) {
                    affected.push_back(v);
                }
            }
        };
        for (std::size_t first = 0; first < sources; first += sphere_batch_size) {
            const int size =
                static_cast<int>(std::min<std::size_t>(sphere_batch_size, sources - first));
            const int* batch = neighbours.data() + first;
            std::uint64_t weight_bits[32] = {};  // bit b: the sources whose k_y - 1 has bit b
            int weight_planes = 0;
            long long batch_terms = 0;
            const std::uint64_t all_sources =
                size == sphere_batch_size ? ~std::uint64_t{0} : (std::uint64_t{1} << size) - 1;
            for (int i = 0; i < size; ++i) {
                const int w = degree[batch[i]];
                batch_terms += w;
                for (int b = 0; (w >> b) != 0; ++b) {
                    if ((w >> b) & 1) {
                        weight_bits[b] |= std::uint64_t{1} << i;
                        weight_planes = std::max(weight_planes, b + 1);
                    }
                }
            }
            const bool done = search.run(batch, size, offsets, targets, degree.data(), radius,
                                         poll, [&](int v, std::uint64_t word) {
                                             record(v);
                                             if (nearest[v] > 0) {
                                                 at_radius[v] += bit_count(word);
                                             }
                                         });
            if (!done) {
                search.clear();
                return;
            }
            for (std::size_t j = 0; j < search.reached.size(); ++j) {
                const int v = search.reached[j];
                record(v);
                if (nearest[v] == 0) {
                    continue;
                }
                nearest[v] = std::min(nearest[v], search.level_of_reached[j]);
                if (radius >= 3 && degree[v] > 1) {
                    const std::uint64_t word = search.seen[v];
                    if (word == all_sources) {
                        within[v] += batch_terms;
                        continue;
                    }
                    long long sum = 0;
                    for (int b = 0; b < weight_planes; ++b) {
                        sum += static_cast<long long>(bit_count(word & weight_bits[b])) << b;
                    }
                    within[v] += sum;
                }
            }
            search.clear();
            for (int i = 0; i < size; ++i) {
                const int y = batch[i];
                influence[y] = degree[y] > 1 ? (degree[y] - 1) * search.sum_of(i) : 0;
                push(y);
            }
        }
        // The other nodes, by their distance a from x.
        searched.clear();
        for (const int z : affected) {
            const int a = nearest[z] + 1;
            long long change = 0;
            if (a <= radius - 2) {
                searched.push_back(z);
                continue;
            } else if (a == radius - 1) {
                change = within[z] - at_radius[z] - neighbour_terms;
            } else if (a == radius) {
                change = -removed_term - at_radius[z];
            } else {
                change = -at_radius[z];
            }
            if (change != 0) {
                influence[z] += (degree[z] - 1) * change;
                push(z);
            }
        }
        const bool done = search_influence(searched.data(), searched.size(), offsets, targets,
                                           degree.data(), radius, search, influence.data(),
                                           poll, [&](int z, long long old) {
                                               if (influence[z] != old) {
                                                   push(z);
                                               }
                                           });
        if (!done) {
            return;
        }
    }
}

}  // namespace netstrain
