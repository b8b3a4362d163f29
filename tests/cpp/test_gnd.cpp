// Units of GND: the authors' iteration count, and whole runs on graphs
// whose first cut is known.
#include <gtest/gtest.h>

#include <atomic>
#include <vector>

#include "paths/betweenness.hpp"
#include "strategies/gnd.hpp"

namespace netstrain {
namespace {

TEST(Gnd, IterationsAreTheIntegersBelowTheAuthorsBound) {
    // 30 ln(s) sqrt(ln(s)): 0 for one node, 17.3 for two, 1540.5 for 10^6.
    EXPECT_EQ(gnd_iterations(1), 0);
    EXPECT_EQ(gnd_iterations(2), 18);
    EXPECT_EQ(gnd_iterations(1000000), 1541);
}

struct GndCase {
    const char* name;
    GndCost cost;
    int num_nodes;
    std::vector<int> rows;
    int limit;
    std::vector<std::vector<int>> first;  // the possible first removals
};

class GndRuns : public ::testing::TestWithParam<GndCase> {};

TEST_P(GndRuns, FirstCutIsTheKnownOne) {
    const GndCase& c = GetParam();
    const std::atomic<bool> cancelled(false);
    StrategyScratch scratch;
    gnd_order(simple_adjacency(c.num_nodes, c.rows), c.cost, c.limit, 9, 1, 1, scratch,
              cancelled);
    const std::vector<int>& order = scratch.orders.order;
    ASSERT_EQ(order.size(), static_cast<std::size_t>(c.num_nodes));
    bool found = false;
    for (const std::vector<int>& prefix : c.first) {
        found = found || std::equal(prefix.begin(), prefix.end(), order.begin());
    }
    EXPECT_TRUE(found) << order[0] << " " << order[1];
}

// Two triangles 0-1-2 and 3-4-5 joined by 2-3.
const std::vector<int> two_triangles = {0, 1, 1, 2, 2, 0, 3, 4, 4, 5, 5, 3, 2, 3};

INSTANTIATE_TEST_SUITE_P(
    Fixtures, GndRuns,
    ::testing::Values(GndCase{"BridgeUnit", GndCost::UNIT, 6, two_triangles, 3, {{2}, {3}}},
                      GndCase{
                          "BridgeDegree", GndCost::DEGREE, 6, two_triangles, 3, {{2}, {3}}},
                      // A single node above a limit of 0 goes by itself.
                      GndCase{"LoneNodes", GndCost::UNIT, 2, {}, 0, {{0, 1}, {1, 0}}}),
    [](const ::testing::TestParamInfo<GndCase>& info) { return info.param.name; });

}  // namespace
}  // namespace netstrain
