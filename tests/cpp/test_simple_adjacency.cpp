// The simple graph of the rows, by hand and against a map of each vertex's
// neighbours built row by row, with and without lengths.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>
#include <vector>

#include "graph/simple_adjacency.hpp"

namespace {

using netstrain::Adjacency;
using netstrain::simple_adjacency;

TEST(SimpleAdjacency, MergesParallelRowsDropsLoopsSortsTargets) {
    const Adjacency simple =
        simple_adjacency(4, {2, 0, 0, 2, 1, 1, 3, 0, 2, 1, 0, 2, 0, 1, 3, 3});
    EXPECT_EQ(simple.offsets, (std::vector<int>{0, 3, 5, 7, 8}));
    EXPECT_EQ(simple.targets, (std::vector<int>{1, 2, 3, 0, 2, 0, 1, 0}));
    EXPECT_TRUE(simple.weights.empty());
}

TEST(SimpleAdjacency, ParallelRowsKeepTheirShortestLength) {
    // 0-1 three times (lengths 5, 2, 7, the shortest neither first nor
    // last), 1-2 once, a self-loop on 2 shorter than any edge.
    const std::vector<double> lengths = {5.0, 3.0, 2.0, 0.5, 7.0};
    const Adjacency simple = simple_adjacency(3, {0, 1, 1, 2, 1, 0, 2, 2, 0, 1}, &lengths);
    EXPECT_EQ(simple.offsets, (std::vector<int>{0, 1, 3, 4}));
    EXPECT_EQ(simple.targets, (std::vector<int>{1, 0, 2, 1}));
    EXPECT_EQ(simple.weights, (std::vector<double>{2.0, 2.0, 3.0, 3.0}));
}

TEST(SimpleAdjacency, EqualsNeighbourMapsOnGeneratedRows) {
    std::mt19937 rng(3u);
    for (int trial = 0; trial < 200; ++trial) {
        SCOPED_TRACE(trial);
        const int n = std::uniform_int_distribution<int>(1, 30)(rng);
        std::uniform_int_distribution<int> node(0, n - 1);
        std::uniform_int_distribution<int> length(1, 4);
        const int rows = std::uniform_int_distribution<int>(0, 3 * n)(rng);
        std::vector<int> pairs;
        std::vector<double> lengths;
        std::vector<std::map<int, double>> expected(static_cast<std::size_t>(n));
        for (int r = 0; r < rows; ++r) {
            const int u = node(rng);
            const int v = node(rng);
            const double l = length(rng);
            pairs.insert(pairs.end(), {u, v});
            lengths.push_back(l);
            if (u != v) {
                for (const auto& [a, b] : {std::pair{u, v}, std::pair{v, u}}) {
                    const auto [it, inserted] = expected[a].emplace(b, l);
                    it->second = std::min(it->second, l);
                }
            }
        }
        for (const bool weighted : {false, true}) {
            const Adjacency simple = simple_adjacency(n, pairs, weighted ? &lengths : nullptr);
            ASSERT_EQ(simple.weights.size(), weighted ? simple.targets.size() : 0);
            for (int v = 0; v < n; ++v) {
                std::vector<int> targets;
                std::vector<double> weights;
                for (const auto& [target, l] : expected[v]) {
                    targets.push_back(target);
                    weights.push_back(l);
                }
                const auto begin = simple.targets.begin() + simple.offsets[v];
                const auto end = simple.targets.begin() + simple.offsets[v + 1];
                ASSERT_EQ(std::vector<int>(begin, end), targets) << "vertex " << v;
                if (weighted) {
                    ASSERT_EQ(
                        std::vector<double>(simple.weights.begin() + simple.offsets[v],
                                            simple.weights.begin() + simple.offsets[v + 1]),
                        weights)
                        << "vertex " << v;
                }
            }
        }
    }
}

}  // namespace
