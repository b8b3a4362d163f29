// Local efficiency: hand-made values, hops (breadth-first or bit-parallel)
// against Dijkstra over unit lengths on generated networks with hubs,
// self-loops and parallel rows, the same bits on several threads, and
// cancellation. The Python tests hold the networkx and exact-sum oracles;
// these run the engine under the sanitizers.
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstring>
#include <random>
#include <vector>

#include "efficiency/local.hpp"

namespace {

using namespace netstrain;

LocalEfficiencyResult run(int num_nodes, const std::vector<int>& pairs,
                          const std::vector<double>* lengths, int threads,
                          bool cancel = false) {
    LocalEfficiencyPlan plan =
        plan_local_efficiency(num_nodes, pairs, lengths != nullptr, threads);
    plan.num_threads = threads;  // small networks too
    const std::atomic<bool> cancelled{cancel};
    return local_efficiency(plan, num_nodes, pairs, lengths, cancelled);
}

bool same_bits(double a, double b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
}

// n nodes, random rows with self-loops and parallel rows, and hubs of up to
// n - 1 neighbours, so that some neighbourhoods need several batches of 64.
std::vector<int> generated_rows(int n, std::mt19937_64& rng) {
    std::vector<int> pairs;
    std::uniform_int_distribution<int> node(0, n - 1);
    for (int r = 0; r < 3 * n; ++r) {
        pairs.push_back(node(rng));
        pairs.push_back(node(rng));
    }
    for (int hub = 0; hub < 3; ++hub) {
        const int centre = node(rng);
        for (int v = 0; v < n; ++v) {
            if (rng() % 3 != 0) {
                pairs.push_back(centre);
                pairs.push_back(v);
            }
        }
    }
    return pairs;
}

TEST(LocalEfficiency, HandMadeValues) {
    // Hub 0 with the path 1-2-3 around it; the 1-2 row twice, a self-loop at 3.
    const std::vector<int> pairs = {0, 1, 0, 2, 0, 3, 1, 2, 2, 3, 2, 1, 3, 3};
    const LocalEfficiencyResult hops = run(4, pairs, nullptr, 1);
    const std::vector<double> expected = {5.0 / 6, 1.0, 5.0 / 6, 1.0};
    ASSERT_EQ(hops.values.size(), expected.size());
    for (std::size_t v = 0; v < expected.size(); ++v) {
        EXPECT_NEAR(hops.values[v], expected[v], 1e-15) << v;
    }
    EXPECT_NEAR(hops.mean, 11.0 / 12, 1e-15);
    // The shorter 1-2 row (0.5) counts: node 0's pair (1, 2) is at 0.5, (1, 3) at 3.
    const std::vector<double> lengths = {1, 1, 1, 4, 2.5, 0.5, 7};
    const LocalEfficiencyResult weighted = run(4, pairs, &lengths, 1);
    EXPECT_NEAR(weighted.values[0], (2 / 0.5 + 2 / 2.5 + 2 / 3.0) / 6, 1e-15);
}

TEST(LocalEfficiency, HopsAgreeWithUnitLengthsOnEveryThreadCount) {
    std::mt19937_64 rng(17);
    for (int n : {2, 40, 90, 150}) {
        const std::vector<int> pairs = generated_rows(n, rng);
        const std::vector<double> unit(pairs.size() / 2, 1.0);
        const LocalEfficiencyResult hops = run(n, pairs, nullptr, 1);
        const LocalEfficiencyResult lengths = run(n, pairs, &unit, 1);
        ASSERT_FALSE(hops.cancelled);
        for (int v = 0; v < n; ++v) {
            EXPECT_NEAR(hops.values[v], lengths.values[v], 1e-15 * hops.values[v])
                << "n " << n << ", node " << v;
        }
        for (int threads : {2, 4, 7}) {
            for (const std::vector<double>* given :
                 {(const std::vector<double>*)nullptr, (const std::vector<double>*)&unit}) {
                const LocalEfficiencyResult again = run(n, pairs, given, threads);
                const LocalEfficiencyResult& alone = given == nullptr ? hops : lengths;
                EXPECT_TRUE(same_bits(again.mean, alone.mean)) << threads << " threads";
                EXPECT_EQ(std::memcmp(again.values.data(), alone.values.data(),
                                      alone.values.size() * sizeof(double)),
                          0)
                    << threads << " threads";
            }
        }
    }
}

TEST(LocalEfficiency, CancelledCallSaysSo) {
    std::mt19937_64 rng(3);
    const std::vector<int> pairs = generated_rows(100, rng);
    for (int threads : {1, 4}) {
        EXPECT_TRUE(run(100, pairs, nullptr, threads, true).cancelled) << threads;
    }
}

TEST(LocalEfficiency, FirstInvalidLength) {
    EXPECT_EQ(first_invalid_length({1.0, 0.5, 3.0}), -1);
    EXPECT_EQ(first_invalid_length({1.0, 0.0, -1.0}), 1);
    EXPECT_EQ(first_invalid_length({1.0, 2.0, NAN}), 2);
    EXPECT_EQ(first_invalid_length({INFINITY}), 0);
    EXPECT_EQ(first_invalid_length({-0.0}), 0);
    EXPECT_EQ(first_invalid_length({1.0, 1e-320}), 1);  // 1 / 1e-320 overflows
    EXPECT_EQ(first_invalid_length({1e-300}), -1);
}

}  // namespace
