// Reference robustness engine: measures on damaged graphs, the stopping
// boundaries, aggregation, seeding and the prefix cache.
#include <gtest/gtest.h>

#include <cmath>

#include "netstrain.hpp"

using namespace netstrain;

namespace {

// Values of a measure after removing the nodes of order one by one.
std::vector<double> values_along(RobustnessMeasure measure, int num_nodes,
                                 const std::vector<int>& pairs,
                                 const std::vector<int>& order) {
    Graph graph = build_graph_on_nodes(num_nodes, pairs);
    std::vector<int> labels(num_nodes, 0);
    std::vector<double> values;
    int removed = 0;
    for (int v : order) {
        isolate_node(graph, v);
        values.push_back(evaluate_measure(measure, graph, labels, ++removed));
    }
    return values;
}

}  // namespace

TEST(EvaluateMeasure, CountsPiecesAndLargestComponent) {
    const std::vector<int> k4 = {0, 1, 0, 2, 0, 3, 1, 2, 1, 3, 2, 3};
    EXPECT_EQ(values_along(CRITICAL_FRACTION, 4, k4, {2, 0, 3}),
              (std::vector<double>{1, 1, 1}));
    EXPECT_EQ(values_along(SIZE_LARGEST_COMPONENT, 4, k4, {2, 0, 3}),
              (std::vector<double>{3, 2, 1}));
    const std::vector<int> star = {0, 1, 0, 2, 0, 3, 0, 4};
    EXPECT_EQ(values_along(CRITICAL_FRACTION, 5, star, {0}), (std::vector<double>{4}));
    EXPECT_EQ(values_along(SIZE_LARGEST_COMPONENT, 5, star, {0}), (std::vector<double>{1}));
    const std::vector<int> pairs = {0, 1, 2, 3};
    EXPECT_EQ(values_along(SIZE_LARGEST_COMPONENT, 4, pairs, {0, 1, 2}),
              (std::vector<double>{2, 2, 1}));
    // Node 1 has no edge but is a node: a component of its own.
    EXPECT_EQ(values_along(CRITICAL_FRACTION, 3, {0, 2}, {0}), (std::vector<double>{2}));
    EXPECT_EQ(values_along(CRITICAL_FRACTION, 3, {0, 2}, {1}), (std::vector<double>{1}));
}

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

INSTANTIATE_TEST_SUITE_P(Robustness, ShouldStopEvaluation,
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

TEST(SimulateRobustness, SharedCacheChangesNoScore) {
    // A ring with chords: many equal degrees, so targeted orders share prefixes.
    std::vector<int> pairs;
    const int n = 40;
    for (int v = 0; v < n; ++v) {
        pairs.insert(pairs.end(), {v, (v + 1) % n});
        if (v % 5 == 0)
            pairs.insert(pairs.end(), {v, (v + 13) % n});
    }
    const Graph intact = build_graph_on_nodes(n, pairs);
    std::vector<int> node_degrees(n, 0);
    populate_node_degrees(intact, node_degrees);
    for (RobustnessMeasure measure : {CRITICAL_FRACTION, SIZE_LARGEST_COMPONENT}) {
        IntermediateCache shared;
        for (int run = 1; run <= 30; ++run) {
            Graph with_shared, with_fresh;
            copy_intact_graph(intact, with_shared);
            copy_intact_graph(intact, with_fresh);
            IntermediateCache fresh;
            const double a = simulate_robustness(TARGETED, measure, with_shared, node_degrees,
                                                 shared, n, 0u, run, 1);
            const double b = simulate_robustness(TARGETED, measure, with_fresh, node_degrees,
                                                 fresh, n, 0u, run, 1);
            EXPECT_EQ(a, b) << run;
        }
        // Seed 0 for every run: all runs share one order, so the cache holds
        // exactly the prefixes of that order that were measured.
        EXPECT_GT(shared.size(), 0u);
        EXPECT_LT(shared.size(), static_cast<std::size_t>(n));
    }
}

TEST(SimulateRobustness, RandomRunsLeaveCacheEmpty) {
    const Graph intact = build_graph_on_nodes(6, {0, 1, 1, 2, 2, 3, 3, 4, 4, 5});
    std::vector<int> node_degrees(6, 0);
    populate_node_degrees(intact, node_degrees);
    IntermediateCache cache;
    Graph copy;
    copy_intact_graph(intact, copy);
    simulate_robustness(RANDOM, SIZE_LARGEST_COMPONENT, copy, node_degrees, cache, 6, 3u, 1,
                        1);
    EXPECT_TRUE(cache.empty());
    // The copy keeps all vertices; removed nodes have no edges left.
    EXPECT_EQ(boost::num_vertices(copy), 6u);
}

TEST(SimulateRobustness, LongestRunNeverRemovesTheLastNode) {
    // The complete graph never splits, so the run makes n - 1 removals.
    std::vector<int> pairs;
    const int n = 6;
    for (int u = 0; u < n; ++u)
        for (int v = u + 1; v < n; ++v)
            pairs.insert(pairs.end(), {u, v});
    const Graph intact = build_graph_on_nodes(n, pairs);
    std::vector<int> node_degrees(n, 0);
    populate_node_degrees(intact, node_degrees);
    IntermediateCache cache;
    Graph copy;
    copy_intact_graph(intact, copy);
    EXPECT_EQ(simulate_robustness(TARGETED, CRITICAL_FRACTION, copy, node_degrees, cache, n,
                                  11u, 1, 1),
              1.0);
    EXPECT_EQ(cache.size(), static_cast<std::size_t>(n - 1));
    int untouched = 0;
    for (int v = 0; v < n; ++v)
        untouched += boost::out_degree(v, copy) == 0 ? 0 : 1;
    EXPECT_EQ(untouched, 0);  // the survivor's edges all went with its neighbours
}

TEST(ComputeRobustness, DegenerateRunCounts) {
    EXPECT_TRUE(
        std::isnan(compute_robustness(RANDOM, CRITICAL_FRACTION, 4, {0, 1}, 0, 1u, 1)));
    EXPECT_EQ(compute_robustness(TARGETED, SIZE_LARGEST_COMPONENT, 1, {}, 3, 1u, 1), 1.0);
    EXPECT_TRUE(
        std::isnan(compute_robustness(RANDOM, SIZE_LARGEST_COMPONENT, 0, {}, 3, 1u, 1)));
}
