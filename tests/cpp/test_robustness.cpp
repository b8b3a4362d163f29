// Reference robustness engine: measures on damaged graphs and the prefix
// cache.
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
