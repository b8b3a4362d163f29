// Removal orderings: the shuffle and the degree/rank order with known draws,
// and the number of draws taken from the platform generator.
#include <gtest/gtest.h>

#include <cstdlib>

#include "netstrain.hpp"

using namespace netstrain;

namespace {

// Four nodes, a star around node 1: degrees (1, 3, 1, 1).
const std::vector<int> star_pairs = {1, 0, 1, 2, 1, 3};

std::vector<int> node_degrees_of(const Graph& graph, int num_nodes) {
    std::vector<int> node_degrees(num_nodes, 0);
    populate_node_degrees(graph, node_degrees);
    return node_degrees;
}

// The draw that follows, as a fingerprint of the generator's state.
int next_draw() {
    return std::rand();
}

std::vector<int> ordering(RemovalStrategy strategy, Graph& graph, int num_nodes,
                          unsigned int seed) {
    const std::vector<int> node_degrees = node_degrees_of(graph, num_nodes);
    std::vector<int> sequence(num_nodes, 0);
    std::srand(seed);
    generate_removal_sequence(strategy, graph, node_degrees, sequence, num_nodes);
    return sequence;
}

}  // namespace

TEST(ShuffleUpward, WorkedExampleWithKnownDraws) {
    std::vector<int> draws = {4, 3, 6};
    std::size_t next = 0;
    std::vector<int> sequence = {0, 1, 2, 3};
    shuffle_upward(sequence, [&] { return draws.at(next++); });
    EXPECT_EQ(sequence, (std::vector<int>{2, 0, 3, 1}));
    EXPECT_EQ(next, 3u);
}

TEST(SortByDegreeThenRank, WorkedExampleWithKnownRanks) {
    std::vector<int> sequence = {0, 1, 2, 3};
    sort_by_degree_then_rank(sequence, {1, 3, 1, 1}, {2, 0, 3, 1});
    EXPECT_EQ(sequence, (std::vector<int>{1, 2, 0, 3}));
}

TEST(GenerateRemovalSequence, TargetedUsesTheRandomOrderAsRanks) {
    Graph graph = build_graph(star_pairs);
    for (unsigned int seed : {0u, 1u, 42u, 4294967295u}) {
        const std::vector<int> ranks = ordering(RANDOM, graph, 4, seed);
        std::vector<int> expected = {0, 1, 2, 3};
        sort_by_degree_then_rank(expected, {1, 3, 1, 1}, ranks);
        EXPECT_EQ(ordering(TARGETED, graph, 4, seed), expected) << seed;
    }
}

TEST(GenerateRemovalSequence, DrawsNodesMinusOneForBothStrategies) {
    for (int num_nodes : {0, 1, 2, 7, 50}) {
        std::vector<int> pairs;
        for (int v = 1; v < num_nodes; ++v) {
            pairs.insert(pairs.end(), {v - 1, v});
        }
        Graph graph = build_graph_on_nodes(num_nodes, pairs);
        std::srand(99);
        for (int k = 1; k < num_nodes; ++k) {
            std::rand();
        }
        const int expected_next = next_draw();
        for (RemovalStrategy strategy : {RANDOM, TARGETED}) {
            ordering(strategy, graph, num_nodes, 99);
            EXPECT_EQ(next_draw(), expected_next) << num_nodes << " " << strategy;
        }
    }
}

TEST(GenerateRandomSequence, TwoNodesFollowTheParityOfTheDraw) {
    Graph graph = build_graph({0, 1});
    for (unsigned int seed = 0; seed < 20; ++seed) {
        std::srand(seed);
        const int draw = std::rand();
        const std::vector<int> expected =
            draw % 2 == 0 ? std::vector<int>{1, 0} : std::vector<int>{0, 1};
        EXPECT_EQ(ordering(RANDOM, graph, 2, seed), expected) << seed;
    }
}

TEST(GenerateTargetedSequence, RingListsNodesByDescendingRank) {
    const int n = 12;
    std::vector<int> pairs;
    for (int v = 0; v < n; ++v) {
        pairs.insert(pairs.end(), {v, (v + 1) % n});
    }
    Graph graph = build_graph(pairs);
    for (unsigned int seed : {3u, 17u, 2147483648u}) {
        const std::vector<int> ranks = ordering(RANDOM, graph, n, seed);
        const std::vector<int> order = ordering(TARGETED, graph, n, seed);
        for (int k = 0; k < n; ++k) {
            EXPECT_EQ(ranks[order[k]], n - 1 - k);
        }
    }
}

TEST(GenerateTargetedSequence, DistinctDegreesGiveOneOrderForAllSeeds) {
    Graph distinct = build_graph({0, 0, 0, 1, 0, 1, 1, 2, 0, 3, 0, 2, 1, 2});
    ASSERT_EQ(node_degrees_of(distinct, 4), (std::vector<int>{6, 4, 3, 1}));
    for (unsigned int seed : {0u, 5u, 123456u}) {
        EXPECT_EQ(ordering(TARGETED, distinct, 4, seed), (std::vector<int>{0, 1, 2, 3}));
    }
}

TEST(GenerateRemovalSequence, UnknownStrategyLeavesZerosAndDrawsNothing) {
    Graph graph = build_graph(star_pairs);
    std::srand(5);
    const int first = std::rand();
    const std::vector<int> sequence = ordering(static_cast<RemovalStrategy>(2), graph, 4, 5);
    EXPECT_EQ(sequence, (std::vector<int>{0, 0, 0, 0}));
    EXPECT_EQ(next_draw(), first);
}

TEST(GenerateRemovalSequence, EmptyAndSingleNodeGraphs) {
    Graph empty;
    EXPECT_TRUE(ordering(RANDOM, empty, 0, 1).empty());
    EXPECT_TRUE(ordering(TARGETED, empty, 0, 1).empty());
    Graph single = build_graph_on_nodes(1, {});
    EXPECT_EQ(ordering(RANDOM, single, 1, 1), (std::vector<int>{0}));
    EXPECT_EQ(ordering(TARGETED, single, 1, 1), (std::vector<int>{0}));
}
