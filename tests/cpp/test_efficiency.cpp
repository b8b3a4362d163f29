// Efficiency sums: the order of operations that decides the last bit.
#include <gtest/gtest.h>

#include <cmath>

#include "efficiency/floyd_warshall.hpp"
#include "netstrain.hpp"

using namespace netstrain;

TEST(EfficiencySumOfDistances, DividesEachTermBeforeSumming) {
    std::vector<double> distances = {1.0, 2.0, 1.0};
    // (1/1)/6 + (1/2)/6 + (1/1)/6, not 2.5/6.
    EXPECT_EQ(efficiency_sum_of_distances(distances, 6.0), 1.0 / 6 + 0.5 / 6 + 1.0 / 6);
    std::vector<double> ones = {1.0, 1.0, 1.0};
    EXPECT_EQ(
        efficiency_sum_of_distances(distances, 6.0) / efficiency_sum_of_distances(ones, 6.0),
        0.8333333333333333);
    std::vector<double> empty;
    EXPECT_EQ(efficiency_sum_of_distances(empty, 6.0), 0.0);
    EXPECT_FALSE(std::signbit(efficiency_sum_of_distances(empty, 6.0)));
}

TEST(NumNodePairs, AtTheLimit) {
    EXPECT_EQ(num_node_pairs(0), 0);
    EXPECT_EQ(num_node_pairs(1), 0);
    EXPECT_EQ(num_node_pairs(4), 6);
    EXPECT_EQ(num_node_pairs(46341), 1073720970);
}

TEST(GlobalEfficiency, NegativeSelfLoopIsANegativeCycle) {
    testing::internal::CaptureStderr();
    EXPECT_EQ(global_efficiency(2, {0, 1, 1, 1}, {1.0, -2.0}, {1.0}), -1.0);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Error - Negative cycle in matrix\n");
}
