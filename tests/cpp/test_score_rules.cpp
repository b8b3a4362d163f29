// The score rules shared by the engine and the reference engine, on hand
// cases: the differential tests compare two users of these rules, so only
// fixed values can catch a fault in the rules themselves.
#include <gtest/gtest.h>

#include <vector>

#include "robustness/score_rules.hpp"

namespace {

using netstrain::aggregate_results;
using netstrain::CRITICAL_FRACTION;
using netstrain::run_seed;
using netstrain::should_stop_evaluation;
using netstrain::SIZE_LARGEST_COMPONENT;

struct StopCase {
    const char* name;
    netstrain::RobustnessMeasure measure;
    int num_removed;
    int num_nodes;
    double value;
    bool stops;
};

// The largest component stops at a share of max(1/n, 0.01): 1/n rules
// below 100 nodes, 0.01 above.
const StopCase stop_cases[] = {
    {"largest: 1/10 of 10 nodes stops", SIZE_LARGEST_COMPONENT, 4, 10, 1, true},
    {"largest: 2/10 of 10 nodes goes on", SIZE_LARGEST_COMPONENT, 4, 10, 2, false},
    {"largest: 2/200 of 200 nodes stops (0.01, above 1/n)", SIZE_LARGEST_COMPONENT, 9, 200, 2,
     true},
    {"largest: 3/200 of 200 nodes goes on", SIZE_LARGEST_COMPONENT, 9, 200, 3, false},
    {"largest: 10/1000 of 1000 nodes stops", SIZE_LARGEST_COMPONENT, 5, 1000, 10, true},
    {"largest: 11/1000 of 1000 nodes goes on", SIZE_LARGEST_COMPONENT, 5, 1000, 11, false},
    {"largest: 1/100 of 100 nodes stops (both bounds equal)", SIZE_LARGEST_COMPONENT, 3, 100,
     1, true},
    {"critical: survivors split stops", CRITICAL_FRACTION, 2, 10, 2, true},
    {"critical: survivors in one component go on", CRITICAL_FRACTION, 2, 10, 1, false},
    {"critical: one node left stops", CRITICAL_FRACTION, 9, 10, 1, true},
    {"critical: two nodes left go on", CRITICAL_FRACTION, 8, 10, 1, false},
};

TEST(ScoreRules, StopRule) {
    for (const StopCase& c : stop_cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(should_stop_evaluation(c.measure, c.num_removed, c.num_nodes, c.value),
                  c.stops);
    }
}

struct AggregateCase {
    const char* name;
    netstrain::RobustnessMeasure measure;
    int num_removed;
    int num_nodes;
    std::vector<int> step_values;
    double score;
};

const AggregateCase aggregate_cases[] = {
    {"critical: removed share", CRITICAL_FRACTION, 3, 10, {1, 1, 2}, 0.3},
    {"critical: one node left counts as all", CRITICAL_FRACTION, 9, 10, {}, 1.0},
    // Padded with ones to n steps: (3 + 2 + 1 + 1) / 4 / 4.
    {"largest: padded to n steps", SIZE_LARGEST_COMPONENT, 2, 4, {3, 2}, 0.4375},
    {"largest: no step recorded", SIZE_LARGEST_COMPONENT, 0, 2, {}, 0.5},
};

TEST(ScoreRules, Aggregation) {
    for (const AggregateCase& c : aggregate_cases) {
        SCOPED_TRACE(c.name);
        std::vector<int> values = c.step_values;
        EXPECT_DOUBLE_EQ(aggregate_results(c.measure, c.num_removed, c.num_nodes, values),
                         c.score);
    }
}

TEST(ScoreRules, RunSeedIsTheProductModulo2To32) {
    struct Case {
        unsigned int seed;
        int run;
        int multiplier;
        unsigned int expected;
    };
    const Case cases[] = {
        {12345u, 3, 7, 259245u},
        {4294967295u, 2, 1, 4294967294u},
        {5u, 1, -1, 4294967291u},
        {0u, 9, 9, 0u},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        EXPECT_EQ(run_seed(c.seed, c.run, c.multiplier), c.expected);
    }
}

}  // namespace
