// Node and edge betweenness on hand-counted graphs and identical bits on
// any thread count.
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <map>
#include <random>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "paths/betweenness.hpp"

namespace {

using netstrain::Adjacency;
using netstrain::edge_betweenness;
using netstrain::node_betweenness;
using netstrain::simple_adjacency;

const std::atomic<bool> not_cancelled{false};

struct HandCase {
    const char* name;
    int num_nodes;
    std::vector<int> edge_pairs;
    std::vector<char> removed;
    std::vector<double> nodes;                    // expected node betweenness
    std::map<std::pair<int, int>, double> edges;  // expected, u < v (none removed)
};

std::vector<int> clique_pair_with_bridge() {
    std::vector<int> rows;
    for (int base : {0, 4}) {
        for (int u = 0; u < 4; ++u) {
            for (int v = u + 1; v < 4; ++v) {
                rows.insert(rows.end(), {base + u, base + v});
            }
        }
    }
    rows.insert(rows.end(), {3, 4});
    return rows;
}

std::vector<HandCase> hand_cases() {
    return {
        {"path",
         5,
         {0, 1, 1, 2, 2, 3, 3, 4},
         {},
         {0, 3, 4, 3, 0},
         {{{0, 1}, 4}, {{1, 2}, 6}, {{2, 3}, 6}, {{3, 4}, 4}}},
        // Rows in any order, parallel and reversed rows and self-loops.
        {"messy path",
         5,
         {3, 2, 1, 0, 2, 2, 0, 1, 4, 3, 1, 2, 2, 1, 3, 4},
         {},
         {0, 3, 4, 3, 0},
         {{{0, 1}, 4}, {{1, 2}, 6}, {{2, 3}, 6}, {{3, 4}, 4}}},
        {"star",
         5,
         {0, 1, 0, 2, 0, 3, 0, 4},
         {},
         {6, 0, 0, 0, 0},
         {{{0, 1}, 4}, {{0, 2}, 4}, {{0, 3}, 4}, {{0, 4}, 4}}},
        // C4: the two paths between opposite vertices share each pair.
        {"cycle of four",
         4,
         {0, 1, 1, 2, 2, 3, 3, 0},
         {},
         {0.5, 0.5, 0.5, 0.5},
         {{{0, 1}, 2}, {{1, 2}, 2}, {{2, 3}, 2}, {{0, 3}, 2}}},
        {"cycle of five",
         5,
         {0, 1, 1, 2, 2, 3, 3, 4, 4, 0},
         {},
         {1, 1, 1, 1, 1},
         {{{0, 1}, 3}, {{1, 2}, 3}, {{2, 3}, 3}, {{3, 4}, 3}, {{0, 4}, 3}}},
        {"two cliques and a bridge",
         8,
         clique_pair_with_bridge(),
         {},
         {0, 0, 0, 12, 12, 0, 0, 0},
         {{{0, 1}, 1}, {{0, 3}, 5}, {{3, 4}, 16}, {{4, 5}, 5}, {{6, 7}, 1}}},
        // A path of three, a triangle, a lone edge and an isolated vertex.
        {"disconnected parts",
         9,
         {0, 1, 1, 2, 3, 4, 4, 5, 5, 3, 6, 7},
         {},
         {0, 1, 0, 0, 0, 0, 0, 0, 0},
         {{{0, 1}, 2}, {{1, 2}, 2}, {{3, 4}, 1}, {{6, 7}, 1}}},
        {"path cut in the middle",
         5,
         {0, 1, 1, 2, 2, 3, 3, 4},
         {0, 0, 1, 0, 0},
         {0, 0, 0, 0, 0},
         {}},
        {"star without a leaf",
         5,
         {0, 1, 0, 2, 0, 3, 0, 4},
         {0, 0, 1, 0, 0},
         {3, 0, 0, 0, 0},
         {}},
        // Removing the bridge end 4 leaves a K4 and a triangle 5-6-7.
        {"cliques without a bridge end",
         8,
         clique_pair_with_bridge(),
         {0, 0, 0, 0, 1, 0, 0, 0},
         {0, 0, 0, 0, 0, 0, 0, 0},
         {}},
        // Removing the centre of a star with a tail leaves the path 4-1-5.
        {"star with a tail, centre removed",
         6,
         {0, 1, 0, 2, 0, 3, 1, 4, 1, 5},
         {1, 0, 0, 0, 0, 0},
         {0, 1, 0, 0, 0, 0},
         {}},
        {"no vertices", 0, {}, {}, {}, {}},
    };
}

TEST(NodeBetweenness, HandCountedGraphs) {
    for (const HandCase& hand : hand_cases()) {
        SCOPED_TRACE(hand.name);
        const Adjacency simple = simple_adjacency(hand.num_nodes, hand.edge_pairs);
        const std::vector<double> got =
            node_betweenness(simple, hand.removed, 1, not_cancelled);
        ASSERT_EQ(got.size(), hand.nodes.size());
        for (std::size_t v = 0; v < got.size(); ++v) {
            EXPECT_DOUBLE_EQ(got[v], hand.nodes[v]) << "vertex " << v;
        }
    }
}

TEST(NodeBetweenness, RejectsAMaskOfAnotherLength) {
    const Adjacency simple = simple_adjacency(3, {0, 1, 1, 2});
    EXPECT_THROW(node_betweenness(simple, {0, 0}, 1, not_cancelled), std::invalid_argument);
    EXPECT_THROW(node_betweenness(simple, {0, 0, 0, 0}, 1, not_cancelled),
                 std::invalid_argument);
}

TEST(EdgeBetweenness, HandCountedGraphs) {
    for (const HandCase& hand : hand_cases()) {
        if (!hand.removed.empty()) {
            continue;
        }
        SCOPED_TRACE(hand.name);
        const Adjacency simple = simple_adjacency(hand.num_nodes, hand.edge_pairs);
        const std::vector<double> got = edge_betweenness(simple, 1, not_cancelled);
        ASSERT_EQ(got.size(), simple.targets.size());
        std::map<std::pair<int, int>, int> arcs_seen;
        for (int u = 0; u < simple.num_vertices(); ++u) {
            for (int a = simple.offsets[u]; a < simple.offsets[u + 1]; ++a) {
                const int v = simple.targets[a];
                const std::pair<int, int> edge{std::min(u, v), std::max(u, v)};
                ++arcs_seen[edge];
                const auto expected = hand.edges.find(edge);
                if (expected != hand.edges.end()) {
                    EXPECT_DOUBLE_EQ(got[a], expected->second) << "arc " << u << " -> " << v;
                }
            }
        }
        for (const auto& [edge, count] : arcs_seen) {
            EXPECT_EQ(count, 2) << "edge " << edge.first << "-" << edge.second;
        }
    }
}

// A random graph with leaves, chains, parallel rows and several parts, big
// enough for the searches to be spread over several threads.
std::vector<int> generated_rows(int num_nodes, std::mt19937& rng) {
    std::vector<int> rows;
    std::uniform_int_distribution<int> node(0, num_nodes - 1);
    for (int k = 0; k < 3 * num_nodes; ++k) {
        rows.insert(rows.end(), {node(rng), node(rng)});
    }
    for (int v = 1; v < num_nodes; v += 7) {
        rows.insert(rows.end(), {v, v - 1});
    }
    return rows;
}

bool same_bits(const std::vector<double>& a, const std::vector<double>& b) {
    return a.size() == b.size() &&
           std::memcmp(a.data(), b.data(), a.size() * sizeof(double)) == 0;
}

TEST(NodeBetweenness, SameBitsOnAnyThreadCount) {
    std::mt19937 rng(7);
    const int n = 2000;
    const Adjacency simple = simple_adjacency(n, generated_rows(n, rng));
    std::vector<char> removed(static_cast<std::size_t>(n), 0);
    for (int v = 0; v < n; v += 11) {
        removed[static_cast<std::size_t>(v)] = 1;
    }
    for (const std::vector<char>& mask : {std::vector<char>{}, removed}) {
        const std::vector<double> one = node_betweenness(simple, mask, 1, not_cancelled);
        for (int threads : {2, 7}) {
            EXPECT_TRUE(same_bits(one, node_betweenness(simple, mask, threads, not_cancelled)))
                << threads << " threads, " << mask.size() << " mask entries";
        }
    }
}

TEST(EdgeBetweenness, SameBitsOnAnyThreadCount) {
    std::mt19937 rng(11);
    const int n = 2000;
    const Adjacency simple = simple_adjacency(n, generated_rows(n, rng));
    const std::vector<double> one = edge_betweenness(simple, 1, not_cancelled);
    for (int threads : {2, 7}) {
        EXPECT_TRUE(same_bits(one, edge_betweenness(simple, threads, not_cancelled)))
            << threads << " threads";
    }
}

TEST(NodeBetweenness, ReturnsOnceCancelled) {
    std::mt19937 rng(3);
    const Adjacency simple = simple_adjacency(2000, generated_rows(2000, rng));
    const std::atomic<bool> cancelled{true};
    EXPECT_EQ(node_betweenness(simple, {}, 4, cancelled).size(), 2000u);
    EXPECT_EQ(edge_betweenness(simple, 4, cancelled).size(), simple.targets.size());
}

}  // namespace
