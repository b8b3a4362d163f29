// The score rules shared by the engine and the reference engine, on hand
// cases: the differential tests compare two users of these rules, so only
// fixed values catch a fault in the rules themselves.
#include <gtest/gtest.h>

#include <vector>

#include "rules/score_rules.hpp"

using namespace netstrain;

namespace {

struct StopCase {
    RobustnessMeasure measure;
    int num_nodes;
    int num_removed;
    double value;
    bool stops;
};

class ShouldStopEvaluation : public testing::TestWithParam<StopCase> {};

TEST_P(ShouldStopEvaluation, Boundary) {
    const StopCase& c = GetParam();
    EXPECT_EQ(should_stop_evaluation(c.measure, c.num_removed, c.num_nodes, c.value), c.stops);
}

INSTANTIATE_TEST_SUITE_P(ScoreRules, ShouldStopEvaluation,
                         testing::Values(StopCase{CRITICAL_FRACTION, 10, 3, 1.0, false},
                                         StopCase{CRITICAL_FRACTION, 10, 3, 2.0, true},
                                         StopCase{CRITICAL_FRACTION, 10, 9, 1.0,
                                                  true},  // last step
                                         StopCase{CRITICAL_FRACTION, 10, 9, 0.0, true},
                                         StopCase{SIZE_LARGEST_COMPONENT, 50, 3, 1.0, true},
                                         StopCase{SIZE_LARGEST_COMPONENT, 50, 3, 2.0, false},
                                         StopCase{SIZE_LARGEST_COMPONENT, 100, 3, 1.0, true},
                                         StopCase{SIZE_LARGEST_COMPONENT, 100, 3, 2.0, false},
                                         StopCase{SIZE_LARGEST_COMPONENT, 199, 3, 1.0, true},
                                         StopCase{SIZE_LARGEST_COMPONENT, 199, 3, 2.0, false},
                                         StopCase{SIZE_LARGEST_COMPONENT, 200, 3, 2.0, true},
                                         StopCase{SIZE_LARGEST_COMPONENT, 200, 3, 3.0, false},
                                         StopCase{SIZE_LARGEST_COMPONENT, 2, 1, 1.0, true}));

TEST(AggregateResults, ScoresAsDefined) {
    std::vector<int> none;
    EXPECT_EQ(aggregate_results(CRITICAL_FRACTION, 3, 4, none), 1.0);  // never split
    EXPECT_EQ(aggregate_results(CRITICAL_FRACTION, 1, 5, none), 0.2);
    EXPECT_EQ(aggregate_results(CRITICAL_FRACTION, 1, 3, none), 1.0 / 3.0);
    std::vector<int> k4 = {3, 2, 1};
    EXPECT_EQ(aggregate_results(SIZE_LARGEST_COMPONENT, 3, 4, k4), 0.4375);
    EXPECT_EQ(k4, (std::vector<int>{3, 2, 1, 1}));
    std::vector<int> pairs = {2, 2, 1};
    EXPECT_EQ(aggregate_results(SIZE_LARGEST_COMPONENT, 3, 4, pairs), 0.375);
    std::vector<int> star = {1};
    EXPECT_EQ(aggregate_results(SIZE_LARGEST_COMPONENT, 1, 5, star), 0.2);
    std::vector<int> two = {1};
    EXPECT_EQ(aggregate_results(SIZE_LARGEST_COMPONENT, 1, 2, two), 0.5);
}

TEST(RunSeed, WrapsModuloTwoToThe32) {
    EXPECT_EQ(run_seed(7u, 3, 5), 105u);
    EXPECT_EQ(run_seed(2147483653u, 2, 1), 10u);
    EXPECT_EQ(run_seed(1u, 1, -1), 4294967295u);
    EXPECT_EQ(run_seed(0u, 9, 9), 0u);
}

}  // namespace
