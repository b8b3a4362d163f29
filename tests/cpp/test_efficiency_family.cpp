// The harmonic-sum engine: hops against unit lengths (two independent
// searches, one bit-parallel, one Dijkstra), the same bits on any thread
// count, removals, sampling, the drivers and cancellation. Run under the
// sanitizers as well.
#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "efficiency/family.hpp"

using namespace netstrain;

namespace {

std::vector<int> random_pairs(int n, int m, unsigned seed) {
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> node(0, n - 1);
    std::vector<int> pairs;
    for (int e = 0; e < 2 * m; ++e) {
        pairs.push_back(node(random));
    }
    return pairs;
}

std::vector<int> all_sources(int n) {
    std::vector<int> sources(static_cast<std::size_t>(n));
    for (int v = 0; v < n; ++v) {
        sources[static_cast<std::size_t>(v)] = v;
    }
    return sources;
}

const std::atomic<bool> not_cancelled{false};

struct Shape {
    int n;
    int m;
    double removed_fraction;
};

class HarmonicSumsTest : public ::testing::TestWithParam<Shape> {};

TEST_P(HarmonicSumsTest, HopsEqualUnitLengthsOnAnyThreadCount) {
    const Shape shape = GetParam();
    const std::vector<int> pairs = random_pairs(shape.n, shape.m, shape.n * 7u + shape.m);
    const std::vector<double> ones(static_cast<std::size_t>(shape.m), 1.0);
    const HarmonicGraph hops = build_harmonic_graph(shape.n, pairs, nullptr);
    const HarmonicGraph unit = build_harmonic_graph(shape.n, pairs, &ones);
    std::mt19937 random(3);
    std::bernoulli_distribution drop(shape.removed_fraction);
    std::vector<char> removed(static_cast<std::size_t>(shape.n));
    for (char& r : removed) {
        r = drop(random) ? 1 : 0;
    }
    const char* mask = shape.removed_fraction > 0 ? removed.data() : nullptr;
    const std::vector<int> sources = all_sources(shape.n);
    const HarmonicSums by_hops = harmonic_sums(hops, sources, mask, 1, not_cancelled);
    const HarmonicSums by_lengths = harmonic_sums(unit, sources, mask, 1, not_cancelled);
    ASSERT_EQ(by_hops.per_source.size(), sources.size());
    for (std::size_t i = 0; i < sources.size(); ++i) {
        const double a = by_hops.per_source[i].value();
        EXPECT_NEAR(a, by_lengths.per_source[i].value(), 1e-13 * std::max(1.0, a)) << i;
        if (mask != nullptr && mask[sources[i]]) {
            EXPECT_EQ(a, 0.0);
        }
    }
    EXPECT_NEAR(by_hops.total.value(), by_lengths.total.value(),
                1e-14 * std::max(1.0, by_hops.total.value()));
    for (const int threads : {2, 5}) {
        const HarmonicSums hop_again =
            harmonic_sums(hops, sources, mask, threads, not_cancelled);
        const HarmonicSums length_again =
            harmonic_sums(unit, sources, mask, threads, not_cancelled);
        EXPECT_EQ(hop_again.total.value(), by_hops.total.value());
        EXPECT_EQ(length_again.total.value(), by_lengths.total.value());
        EXPECT_EQ(hop_again.level_counts, by_hops.level_counts);
    }
}

INSTANTIATE_TEST_SUITE_P(Graphs, HarmonicSumsTest,
                         ::testing::Values(Shape{1, 0, 0.0}, Shape{2, 1, 0.0},
                                           Shape{70, 50, 0.0}, Shape{150, 400, 0.1},
                                           Shape{300, 330, 0.3}));

TEST(HarmonicSums, PathCountsPairsPerHop) {
    // A path of 5: 8 ordered pairs at 1 hop, 6 at 2, 4 at 3, 2 at 4.
    const HarmonicGraph path = build_harmonic_graph(5, {0, 1, 1, 2, 2, 3, 3, 4}, nullptr);
    const HarmonicSums sums = harmonic_sums(path, all_sources(5), nullptr, 1, not_cancelled);
    EXPECT_EQ(sums.level_counts, (std::vector<long long>{0, 8, 6, 4, 2}));
    EXPECT_DOUBLE_EQ(sums.total.value(), 8.0 + 3.0 + 4.0 / 3.0 + 0.5);
}

TEST(HarmonicDrivers, VulnerabilityOfAPathCentre) {
    const HarmonicGraph path = build_harmonic_graph(3, {0, 1, 1, 2}, nullptr);
    bool stopped = false;
    const std::vector<double> v = node_vulnerability(path, 2, not_cancelled, &stopped);
    // E: (4 * 1 + 2 * 1/2) / 6 = 5/6; without 1 nothing is joined: V = 1;
    // without 0: one pair at 1 hop, 2/6: V = (5/6 - 2/6) / (5/6) = 3/5.
    EXPECT_FALSE(stopped);
    EXPECT_DOUBLE_EQ(v[1], 1.0);
    EXPECT_DOUBLE_EQ(v[0], 0.6);
    EXPECT_DOUBLE_EQ(v[2], 0.6);
}

TEST(HarmonicDrivers, AttackIsolatesTheOrderPrefix) {
    const HarmonicGraph path = build_harmonic_graph(3, {0, 1, 1, 2}, nullptr);
    const RemovalOrderOfRun order_of_run = [](int, int run, std::vector<int>& order) {
        order = run == 1 ? std::vector<int>{1, 0, 2} : std::vector<int>{0, 1, 2};
    };
    // Fractions 0, 1/3 (1 node), 1: run 1 loses the centre, run 2 an end.
    const AttackCurve curve = efficiency_under_attack(path, 6.0, {0.0, 1.0 / 3, 1.0}, 2,
                                                      order_of_run, 3, not_cancelled);
    EXPECT_DOUBLE_EQ(curve.value[0], 5.0 / 6.0);
    EXPECT_DOUBLE_EQ(curve.value[1], (0.0 + 2.0 / 6.0) / 2);
    EXPECT_EQ(curve.value[2], 0.0);
    EXPECT_DOUBLE_EQ(curve.standard_error[1], 1.0 / 6.0);
}

TEST(HarmonicDrivers, SampledEstimateWithPoints) {
    const int n = 200;
    const std::vector<int> pairs = random_pairs(n, 300, 5);
    std::vector<double> points;
    std::mt19937 random(9);
    std::uniform_real_distribution<double> coordinate(0.0, 1.0);
    for (int k = 0; k < 2 * n; ++k) {
        points.push_back(coordinate(random));
    }
    const HarmonicGraph graph = build_harmonic_graph(n, pairs, nullptr);
    const EfficiencyEstimate exact =
        estimate_efficiency(graph, &points, draw_sources(n, n, 1), 3, not_cancelled);
    EXPECT_EQ(exact.standard_error, 0.0);
    EXPECT_EQ(exact.low, exact.value);
    const std::vector<int> sample = draw_sources(n, 50, 1);
    EXPECT_EQ(sample.size(), 50u);
    const EfficiencyEstimate sampled =
        estimate_efficiency(graph, &points, sample, 3, not_cancelled);
    EXPECT_GT(sampled.standard_error, 0.0);
    EXPECT_DOUBLE_EQ(sampled.value, sampled.raw / sampled.ideal);
    EXPECT_LT(std::abs(sampled.value - exact.value), 6 * sampled.standard_error);
}

TEST(HarmonicDrivers, CancelledCallStopsAndSaysSo) {
    const HarmonicGraph graph =
        build_harmonic_graph(2000, random_pairs(2000, 4000, 1), nullptr);
    const std::atomic<bool> cancelled{true};
    const HarmonicSums sums = harmonic_sums(graph, all_sources(2000), nullptr, 2, cancelled);
    EXPECT_TRUE(sums.cancelled);
    bool stopped = false;
    node_vulnerability(graph, 2, cancelled, &stopped);
    EXPECT_TRUE(stopped);
}

TEST(RemovedCount, RoundsHalfUpWithinRange) {
    EXPECT_EQ(removed_count(0.0, 10), 0);
    EXPECT_EQ(removed_count(0.05, 10), 1);  // 0.5 rounds up
    EXPECT_EQ(removed_count(0.04, 10), 0);
    EXPECT_EQ(removed_count(1.0, 10), 10);
    EXPECT_EQ(removed_count(0.333, 3), 1);
}

}  // namespace
