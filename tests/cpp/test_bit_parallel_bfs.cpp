// The bit-parallel search against one plain breadth-first search per
// source: the same count of vertices at every hop distance, for batches of
// every size, with removed vertices, repeated sources and several
// components.
#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <random>

#include "paths/bit_parallel_bfs.hpp"

using namespace netstrain;

namespace {

// Hop counts by a queue, removed vertices neither reached nor crossed.
std::vector<int> plain_hops(const Adjacency& adjacency, int source, const char* removed) {
    const int n = adjacency.num_vertices();
    std::vector<int> hops(static_cast<std::size_t>(n), -1);
    if (removed != nullptr && removed[source]) {
        return hops;
    }
    std::vector<int> queue{source};
    hops[source] = 0;
    for (std::size_t head = 0; head < queue.size(); ++head) {
        const int u = queue[head];
        for (int a = adjacency.offsets[u]; a < adjacency.offsets[u + 1]; ++a) {
            const int v = adjacency.targets[a];
            if (hops[v] < 0 && (removed == nullptr || !removed[v])) {
                hops[v] = hops[u] + 1;
                queue.push_back(v);
            }
        }
    }
    return hops;
}

// counts[i][h]: vertices at h >= 1 hops from sources[i].
using LevelTable = std::vector<std::map<int, long long>>;

LevelTable plain_table(const Adjacency& adjacency, const std::vector<int>& sources,
                       const char* removed) {
    LevelTable table(sources.size());
    for (std::size_t i = 0; i < sources.size(); ++i) {
        for (const int h : plain_hops(adjacency, sources[i], removed)) {
            if (h > 0) {
                ++table[i][h];
            }
        }
    }
    return table;
}

LevelTable bit_parallel_table(const Adjacency& adjacency, const std::vector<int>& sources,
                              const char* removed, BitParallelSpace& space, int* last) {
    LevelTable table(sources.size());
    int previous = 0;
    *last = bit_parallel_bfs(
        adjacency, sources.data(), static_cast<int>(sources.size()), removed, space,
        [&](int level, const long long* reached) {
            EXPECT_EQ(level, previous + 1);  // levels come in order, none skipped
            previous = level;
            for (std::size_t i = 0; i < sources.size(); ++i) {
                if (reached[i] != 0) {
                    table[i][level] = reached[i];
                }
            }
        });
    return table;
}

int largest_level(const LevelTable& table) {
    int largest = 0;
    for (const auto& row : table) {
        if (!row.empty()) {
            largest = std::max(largest, row.rbegin()->first);
        }
    }
    return largest;
}

struct RandomGraph {
    int num_vertices;
    double mean_degree;
    double removed_fraction;
    int batch;
};

class BitParallelBfsTest : public ::testing::TestWithParam<RandomGraph> {};

TEST_P(BitParallelBfsTest, CountsMatchOneSearchPerSource) {
    const RandomGraph shape = GetParam();
    std::mt19937 random(static_cast<unsigned>(shape.num_vertices * 131 + shape.batch));
    const int n = shape.num_vertices;
    std::uniform_int_distribution<int> node(0, n - 1);
    const int m = static_cast<int>(shape.mean_degree * n / 2);
    std::vector<int> pairs;
    for (int e = 0; e < m; ++e) {
        pairs.push_back(node(random));
        pairs.push_back(node(random));  // self-loops and parallel rows included
    }
    const Adjacency adjacency = build_adjacency(n, pairs);
    std::bernoulli_distribution drop(shape.removed_fraction);
    std::vector<char> removed(static_cast<std::size_t>(n));
    for (auto& r : removed) {
        r = drop(random) ? 1 : 0;
    }
    const char* mask = shape.removed_fraction > 0 ? removed.data() : nullptr;
    BitParallelSpace space;
    prepare_bit_parallel_space(n, space);
    for (int start = 0; start < n; start += shape.batch) {
        std::vector<int> sources;
        for (int s = start; s < std::min(n, start + shape.batch); ++s) {
            sources.push_back(s);
        }
        sources.push_back(sources.front());  // a repeated source counts alike
        if (sources.size() > bit_parallel_batch_size) {
            sources.pop_back();
        }
        int last = -1;
        const LevelTable got = bit_parallel_table(adjacency, sources, mask, space, &last);
        const LevelTable want = plain_table(adjacency, sources, mask);
        ASSERT_EQ(got, want) << "batch starting at " << start;
        EXPECT_EQ(last, largest_level(want));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Graphs, BitParallelBfsTest,
    ::testing::Values(RandomGraph{1, 0.0, 0.0, 64}, RandomGraph{2, 1.0, 0.0, 64},
                      RandomGraph{40, 1.2, 0.0, 7},     // many components
                      RandomGraph{200, 3.0, 0.0, 64},   // full batches
                      RandomGraph{300, 2.5, 0.2, 63},   // removed vertices
                      RandomGraph{500, 8.0, 0.05, 64},  // bottom-up levels
                      RandomGraph{257, 2.1, 0.0, 1}));  // one source per pass

TEST(BitParallelBfs, PathGraphReachesEveryLevel) {
    // A path of 100 vertices searched from both ends: a long chain of
    // levels whose frontiers stay small.
    const int n = 100;
    std::vector<int> pairs;
    for (int v = 0; v + 1 < n; ++v) {
        pairs.push_back(v);
        pairs.push_back(v + 1);
    }
    const Adjacency adjacency = build_adjacency(n, pairs);
    BitParallelSpace space;
    prepare_bit_parallel_space(n, space);
    const std::vector<int> sources{0, n - 1, n / 2};
    int last = 0;
    const LevelTable got = bit_parallel_table(adjacency, sources, nullptr, space, &last);
    EXPECT_EQ(last, n - 1);
    EXPECT_EQ(got, plain_table(adjacency, sources, nullptr));
}

TEST(BitParallelBfs, RemovedSourceReachesNothing) {
    const Adjacency adjacency = build_adjacency(3, {0, 1, 1, 2});
    std::vector<char> removed{1, 0, 0};
    BitParallelSpace space;
    prepare_bit_parallel_space(3, space);
    const std::vector<int> sources{0, 2};
    int last = 0;
    const LevelTable got =
        bit_parallel_table(adjacency, sources, removed.data(), space, &last);
    EXPECT_TRUE(got[0].empty());
    EXPECT_EQ(got[1], (std::map<int, long long>{{1, 1}}));
}

TEST(BitParallelBfs, StopsBetweenLevelsOnceCancelledAndLeavesTheSpaceReady) {
    // Dense enough for bottom-up levels, which read the neighbours'
    // frontier words: a word left behind by the stopped search shows there.
    std::mt19937 random(4);
    const int n = 2000;
    std::vector<int> pairs;
    for (int r = 0; r < 4 * n; ++r) {
        pairs.push_back(static_cast<int>(random() % n));
        pairs.push_back(static_cast<int>(random() % n));
    }
    const Adjacency adjacency = build_adjacency(n, pairs);
    BitParallelSpace space;
    prepare_bit_parallel_space(n, space);
    std::vector<int> sources;
    for (int i = 0; i < bit_parallel_batch_size; ++i) {
        sources.push_back(i * 31);
    }
    for (const int stop_after : {1, 2}) {
        std::atomic<bool> cancelled{false};
        int levels = 0;
        const int last = bit_parallel_bfs(
            adjacency, sources.data(), bit_parallel_batch_size, nullptr, space,
            [&](int level, const long long*) {
                levels = level;
                cancelled = level == stop_after;
            },
            &cancelled);
        EXPECT_EQ(levels, stop_after);
        EXPECT_EQ(last, stop_after);
        int again = 0;
        EXPECT_EQ(bit_parallel_table(adjacency, sources, nullptr, space, &again),
                  plain_table(adjacency, sources, nullptr));
    }
}

TEST(BitParallelBfs, RefusesMoreSourcesThanAWord) {
    const Adjacency adjacency = build_adjacency(2, {0, 1});
    BitParallelSpace space;
    prepare_bit_parallel_space(2, space);
    std::vector<int> sources(65, 0);
    EXPECT_THROW(bit_parallel_bfs(adjacency, sources.data(), 65, nullptr, space,
                                  [](int, const long long*) {}),
                 std::invalid_argument);
}

}  // namespace
