// Units of greedy reinsertion: hand fixtures whose answer turns on one part
// of the rule (the cost, each tie-break, the stop rule, a cost gone stale).
#include <gtest/gtest.h>

#include <atomic>
#include <vector>

#include "dismantling/reinsertion.hpp"

namespace netstrain {
namespace {

struct ReinsertionCase {
    const char* name;
    int num_nodes;
    std::vector<int> rows;
    std::vector<int> order;
    int removed;
    int limit;
    std::vector<int> kept;
};

class Reinsertion : public ::testing::TestWithParam<ReinsertionCase> {};

TEST_P(Reinsertion, KeepsTheExpectedNodesInOrderOfRemoval) {
    const ReinsertionCase& c = GetParam();
    const std::atomic<bool> cancelled(false);
    const Adjacency graph = build_adjacency(c.num_nodes, c.rows);
    EXPECT_EQ(reinsert_removed(graph, c.order, c.removed, c.limit, cancelled), c.kept);
}

INSTANTIATE_TEST_SUITE_P(
    Fixtures, Reinsertion,
    ::testing::Values(
        // 0 and 1 both cost 3; 0 touches one component, 1 two: 0 comes back
        // first, and then 1 would join a component of 3.
        ReinsertionCase{"FewerComponentsFirst",
                        6,
                        {0, 2, 2, 3, 1, 4, 1, 5, 0, 1},
                        {0, 1, 2, 3, 4, 5},
                        2,
                        3,
                        {1}},
        // Equal costs and components: the later position comes back.
        ReinsertionCase{"LaterPositionFirst", 4, {0, 2, 1, 3, 0, 1}, {0, 1, 2, 3}, 2, 2, {0}},
        ReinsertionCase{
            "LaterPositionFirstSwapped", 4, {0, 2, 1, 3, 0, 1}, {1, 0, 2, 3}, 2, 2, {1}},
        // Parallel rows and a self-loop count the component once: cost 3.
        ReinsertionCase{
            "ParallelRowsCountOnce", 3, {0, 1, 0, 1, 0, 0, 1, 2}, {0, 1, 2}, 1, 3, {}},
        ReinsertionCase{
            "CostAboveLimitStays", 3, {0, 1, 0, 1, 0, 0, 1, 2}, {0, 1, 2}, 1, 2, {0}},
        // Path 0-1-2-3-4 without 1 and 3: 3 comes back (later), then 1's
        // stored cost 3 is stale (5 now) and it stays out.
        ReinsertionCase{
            "StaleCostIsRenewed", 5, {0, 1, 1, 2, 2, 3, 3, 4}, {1, 3, 0, 2, 4}, 2, 3, {1}},
        ReinsertionCase{"NothingRemoved", 3, {0, 1, 1, 2}, {0, 1, 2}, 0, 1, {}},
        ReinsertionCase{"LimitZeroKeepsAll", 4, {0, 1, 2, 3}, {3, 1, 0, 2}, 3, 0, {3, 1, 0}},
        // Isolated removed nodes cost 1 and all come back.
        ReinsertionCase{"IsolatedNodesComeBack", 4, {0, 1}, {3, 2, 0, 1}, 3, 1, {0}}),
    [](const ::testing::TestParamInfo<ReinsertionCase>& info) { return info.param.name; });

TEST(DismantlingStep, FirstStepAtOrBelowTheThreshold) {
    const std::atomic<bool> cancelled(false);
    // A star on 0 with leaves 1 .. 4 and an isolated node 5.
    const Adjacency star = build_adjacency(6, {0, 1, 0, 2, 0, 3, 0, 4});
    EXPECT_EQ(dismantling_step(star, {0, 1, 2, 3, 4, 5}, 0.2, cancelled), 1);
    EXPECT_EQ(dismantling_step(star, {1, 2, 3, 0, 4, 5}, 0.2, cancelled), 4);
    EXPECT_EQ(dismantling_step(star, {1, 2, 3, 4, 5, 0}, 0.0, cancelled), 6);
    EXPECT_EQ(dismantling_step(star, {1, 2, 3, 4, 5, 0}, 1.0, cancelled), 0);
    EXPECT_EQ(dismantling_limit(0.2, 6), 1);
    EXPECT_EQ(dismantling_limit(0.01, 99), 0);
    EXPECT_EQ(dismantling_limit(0.5, 7), 3);
}

}  // namespace
}  // namespace netstrain
