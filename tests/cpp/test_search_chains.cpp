// Dijkstra with chain vertices relaxed in place gives dijkstra_distances'
// distances bit for bit: graphs made of long chains (real lengths, so the
// association of every path sum shows), rings, leaves on chains, parallel
// rows and several components.
#include <gtest/gtest.h>

#include <random>

#include "paths/searches.hpp"

using namespace netstrain;

namespace {

struct ChainGraph {
    int cores;
    int chains;
    int chain_length;
    unsigned seed;
};

class ChainDijkstraTest : public ::testing::TestWithParam<ChainGraph> {};

TEST_P(ChainDijkstraTest, SameDistancesAsTheHeapAlone) {
    const ChainGraph shape = GetParam();
    std::mt19937 random(shape.seed);
    std::exponential_distribution<double> length(1.0);
    std::vector<int> pairs;
    std::vector<double> lengths;
    int next = shape.cores;
    std::uniform_int_distribution<int> core(0, shape.cores - 1);
    for (int c = 0; c < shape.chains; ++c) {
        // A chain of chain_length inner vertices between two cores (maybe
        // the same one: a ring), now and then with a leaf on an inner vertex.
        int previous = core(random);
        const int end = core(random);
        for (int k = 0; k < shape.chain_length; ++k) {
            pairs.insert(pairs.end(), {previous, next});
            lengths.push_back(length(random) * (k % 3 == 0 ? 1e-3 : 1.0));
            if (k == 1 && c % 4 == 0) {
                pairs.insert(pairs.end(), {next, next + 1});
                lengths.push_back(length(random));
                previous = next;
                next += 2;
                continue;
            }
            previous = next++;
        }
        pairs.insert(pairs.end(), {previous, end});
        lengths.push_back(length(random));
        if (c % 5 == 0) {
            pairs.insert(pairs.end(), {previous, end});  // a parallel row
            lengths.push_back(length(random));
        }
    }
    const int n = next + 3;  // three isolated vertices
    const Adjacency adjacency = build_adjacency(n, pairs, &lengths);
    const std::vector<char> leaf = find_leaves(adjacency);
    const std::vector<char> chain = find_chain_vertices(adjacency);
    SearchSpace space;
    prepare_search_space(n, space);
    std::vector<double> want(static_cast<std::size_t>(n));
    std::vector<double> got(static_cast<std::size_t>(n));
    for (int s = 0; s < n; s += 3) {
        dijkstra_distances(adjacency, leaf, s, space, want.data());
        dijkstra_distances_through_chains(adjacency, leaf, chain, s, space, got.data());
        ASSERT_EQ(got, want) << "source " << s;
    }
}

INSTANTIATE_TEST_SUITE_P(Graphs, ChainDijkstraTest,
                         ::testing::Values(ChainGraph{1, 3, 5, 1},  // rings on one core
                                           ChainGraph{2, 1, 1, 2}, ChainGraph{10, 30, 4, 3},
                                           ChainGraph{40, 60, 12, 4},
                                           ChainGraph{100, 150, 2, 5}));

TEST(ChainVertices, TwoArcsToTwoNeighbours) {
    // 0-1-2 path, 3=4 a doubled row, 5 a self-loop only.
    const Adjacency adjacency = build_adjacency(6, {0, 1, 1, 2, 3, 4, 3, 4, 5, 5});
    EXPECT_EQ(find_chain_vertices(adjacency), (std::vector<char>{0, 1, 0, 0, 0, 0}));
}

}  // namespace
