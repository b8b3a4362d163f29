// Edge-array graphs: growth rule, degrees, copies and node isolation,
// down to the order of out-edge entries that Python cannot see.
#include <gtest/gtest.h>

#include "netstrain.hpp"

using namespace netstrain;

namespace {

std::vector<int> neighbours(const Graph& graph, int v) {
    std::vector<int> result;
    for (auto [e, end] = boost::out_edges(v, graph); e != end; ++e) {
        result.push_back(static_cast<int>(boost::target(*e, graph)));
    }
    return result;
}

std::vector<int> degrees(const Graph& graph, int num_nodes) {
    std::vector<int> node_degrees(num_nodes, 0);
    populate_node_degrees(graph, node_degrees);
    return node_degrees;
}

}  // namespace

struct GrowthCase {
    int num_nodes;
    std::vector<int> edge_pairs;
    std::size_t num_vertices;
    std::vector<int> node_degrees;
};

class BuildGraph : public testing::TestWithParam<GrowthCase> {};

TEST_P(BuildGraph, GrowsToLargestEndpointAndCountsEdgeEnds) {
    const GrowthCase& c = GetParam();
    const Graph graph = build_graph(c.edge_pairs);
    EXPECT_EQ(boost::num_vertices(graph), c.num_vertices);
    EXPECT_EQ(boost::num_edges(graph), c.edge_pairs.size() / 2);
    EXPECT_EQ(degrees(graph, c.num_nodes), c.node_degrees);
}

INSTANTIATE_TEST_SUITE_P(
    Graph, BuildGraph,
    testing::Values(GrowthCase{5, {0, 1, 1, 2}, 3, {1, 2, 1, 0, 0}},
                    GrowthCase{5, {4, 0}, 5, {1, 0, 0, 0, 1}},
                    GrowthCase{4, {3, 3}, 4, {0, 0, 0, 2}},     // self-loop counts 2
                    GrowthCase{3, {1, 2, 2, 1}, 3, {0, 2, 2}},  // parallel edges
                    GrowthCase{3, {}, 0, {0, 0, 0}}));

TEST(BuildGraphOnNodes, AddsNodesThatNoRowNames) {
    const Graph graph = build_graph_on_nodes(6, {0, 1, 1, 2});
    EXPECT_EQ(boost::num_vertices(graph), 6u);
    EXPECT_EQ(boost::num_edges(graph), 2u);
    EXPECT_EQ(degrees(graph, 6), (std::vector<int>{1, 2, 1, 0, 0, 0}));
}

TEST(BuildGraph, KeepsRowOrderInOutEdgeLists) {
    const Graph graph = build_graph({2, 0, 2, 3, 1, 2, 2, 2});
    EXPECT_EQ(neighbours(graph, 2), (std::vector<int>{0, 3, 1, 2, 2}));
}

TEST(IsolateNode, RemovesParallelEdgesAndSelfLoops) {
    Graph graph = build_graph({1, 2, 2, 1, 2, 2, 2, 3});
    isolate_node(graph, 2);
    EXPECT_EQ(boost::num_edges(graph), 0u);
    EXPECT_EQ(boost::num_vertices(graph), 4u);
    for (int v : {1, 2, 3}) {
        EXPECT_TRUE(neighbours(graph, v).empty()) << v;
    }
}

TEST(IsolateNode, KeepsOtherEntriesInOrder) {
    Graph graph = build_graph({0, 1, 1, 2, 0, 2, 0, 3, 2, 3});
    isolate_node(graph, 1);
    EXPECT_EQ(boost::num_edges(graph), 3u);
    EXPECT_EQ(neighbours(graph, 0), (std::vector<int>{2, 3}));
    EXPECT_EQ(neighbours(graph, 2), (std::vector<int>{0, 3}));
    EXPECT_TRUE(neighbours(graph, 1).empty());
}

TEST(IsolateNode, RemovesOnlyTheEntryOfEachParallelEdge) {
    // Three parallel edges 0-1 and one 1-2: isolating 0 must leave 1-2.
    Graph graph = build_graph({0, 1, 1, 0, 1, 2, 0, 1});
    isolate_node(graph, 0);
    EXPECT_EQ(neighbours(graph, 1), (std::vector<int>{2}));
    EXPECT_EQ(boost::num_edges(graph), 1u);
    isolate_node(graph, 0);  // already isolated: nothing changes
    EXPECT_EQ(boost::num_edges(graph), 1u);
}

TEST(CopyIntactGraph, IsIndependentOfEarlierCopies) {
    const Graph intact = build_graph_on_nodes(5, {0, 1, 1, 2, 2, 0, 3, 3, 1, 0});
    Graph first;
    copy_intact_graph(intact, first);
    isolate_node(first, 1);
    isolate_node(first, 3);
    Graph second;
    copy_intact_graph(intact, second);
    EXPECT_EQ(boost::num_vertices(second), 5u);
    EXPECT_EQ(boost::num_edges(second), 5u);
    for (int v = 0; v < 5; ++v) {
        EXPECT_EQ(neighbours(second, v), neighbours(intact, v)) << v;
    }
    EXPECT_EQ(boost::num_edges(intact), 5u);
}
