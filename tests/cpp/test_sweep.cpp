// The sweep engine against the reference engine: removal orders, component
// sweeps, run scores and the threaded driver, on generated networks.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <boost/graph/connected_components.hpp>
#include <cmath>
#include <cstring>
#include <cstdlib>
#include <random>
#include <stdexcept>
#include <vector>

#include "netstrain.hpp"
#include "sweep/sweep.hpp"

namespace {

using namespace netstrain;

struct Network {
    int num_nodes;
    std::vector<int> edge_pairs;
};

// Sparse or dense, with self-loops, parallel edges and isolated nodes.
Network random_network(std::mt19937& random, int max_nodes) {
    Network network;
    network.num_nodes = std::uniform_int_distribution<int>(0, max_nodes)(random);
    if (network.num_nodes == 0) {
        return network;
    }
    const int max_edges = std::uniform_int_distribution<int>(0, 3)(random) == 0
                              ? network.num_nodes * network.num_nodes / 2
                              : network.num_nodes * 2;
    const int num_edges = std::uniform_int_distribution<int>(0, max_edges)(random);
    // Edges among a leading block only, so that the last nodes are often
    // isolated.
    const int span = std::uniform_int_distribution<int>(1, network.num_nodes)(random);
    std::uniform_int_distribution<int> node(0, span - 1);
    for (int e = 0; e < num_edges; ++e) {
        const int u = node(random);
        const int v = std::uniform_int_distribution<int>(0, 9)(random) == 0 ? u : node(random);
        network.edge_pairs.push_back(u);
        network.edge_pairs.push_back(v);
        if (std::uniform_int_distribution<int>(0, 9)(random) == 0) {
            network.edge_pairs.push_back(v);
            network.edge_pairs.push_back(u);
        }
    }
    return network;
}

RobustnessPlan plan_on(int threads) {
    RobustnessPlan plan;
    plan.num_threads = threads;
    return plan;
}

std::vector<int> reference_order(RemovalStrategy strategy, const Network& network,
                                 unsigned int seed) {
    Graph graph = build_graph_on_nodes(network.num_nodes, network.edge_pairs);
    std::vector<int> degrees(network.num_nodes, 0);
    populate_node_degrees(graph, degrees);
    std::srand(seed);
    std::vector<int> sequence(network.num_nodes, 0);
    generate_removal_sequence(strategy, graph, degrees, sequence, network.num_nodes);
    return sequence;
}

class DrawRemovalOrder : public ::testing::TestWithParam<RemovalStrategy> {};

TEST_P(DrawRemovalOrder, EqualsReferenceOrder) {
    std::mt19937 random(7u);
    for (int trial = 0; trial < 400; ++trial) {
        const Network network = random_network(random, 80);
        const SweepNetwork sweep = build_sweep_network(network.num_nodes, network.edge_pairs);
        SweepScratch scratch;
        prepare_sweep_scratch(network.num_nodes, sweep.classes.class_start.size() - 1,
                              scratch);
        for (int run = 0; run < 5; ++run) {
            const unsigned int seed = static_cast<unsigned int>(random());
            // Multiplier 1 and run 1: the run's seed is seed itself.
            draw_removal_order(GetParam(), sweep.classes, seed, 1, 1, scratch.orders);
            ASSERT_EQ(scratch.orders.order, reference_order(GetParam(), network, seed))
                << "trial " << trial << ", seed " << seed;
        }
    }
}

// A ring (all degrees equal) and a path with distinct-degree hubs: ties
// everywhere, and none beyond the leaves.
TEST_P(DrawRemovalOrder, EqualsReferenceOrderOnRingAndStars) {
    Network ring{50, {}};
    for (int x = 0; x < 50; ++x) {
        ring.edge_pairs.insert(ring.edge_pairs.end(), {x, (x + 1) % 50});
    }
    Network stars{30, {}};
    for (int hub = 0; hub < 5; ++hub) {
        for (int leaf = 5; leaf < 5 + 3 * (hub + 1); ++leaf) {
            stars.edge_pairs.insert(stars.edge_pairs.end(), {hub, leaf});
        }
    }
    for (const Network& network : {ring, stars}) {
        const SweepNetwork sweep = build_sweep_network(network.num_nodes, network.edge_pairs);
        SweepScratch scratch;
        prepare_sweep_scratch(network.num_nodes, sweep.classes.class_start.size() - 1,
                              scratch);
        for (unsigned int seed : {0u, 1u, 2147483647u, 2147483648u, 4294967295u}) {
            draw_removal_order(GetParam(), sweep.classes, seed, 1, 1, scratch.orders);
            ASSERT_EQ(scratch.orders.order, reference_order(GetParam(), network, seed));
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Strategies, DrawRemovalOrder, ::testing::Values(RANDOM, TARGETED));

TEST(CountNodeDegrees, EqualsReferenceDegrees) {
    std::mt19937 random(11u);
    for (int trial = 0; trial < 200; ++trial) {
        const Network network = random_network(random, 40);
        const Graph graph = build_graph_on_nodes(network.num_nodes, network.edge_pairs);
        std::vector<int> degrees(network.num_nodes, 0);
        populate_node_degrees(graph, degrees);
        ASSERT_EQ(count_node_degrees(network.num_nodes, network.edge_pairs), degrees);
    }
}

// Survivors order[k ..] of the reference graph with order[0 .. k-1]
// isolated: their component count and largest component.
std::pair<int, int> reference_survivors(const Network& network,
                                        const std::vector<int>& order, int k) {
    Graph graph = build_graph_on_nodes(network.num_nodes, network.edge_pairs);
    for (int i = 0; i < k; ++i) {
        isolate_node(graph, order[i]);
    }
    std::vector<int> labels(network.num_nodes, 0);
    const int total = static_cast<int>(boost::connected_components(graph, labels.data()));
    std::vector<int> sizes(total, 0);
    for (int i = k; i < network.num_nodes; ++i) {
        ++sizes[labels[order[i]]];
    }
    const int largest = sizes.empty() ? 0 : *std::max_element(sizes.begin(), sizes.end());
    return {total - k, largest};
}

TEST(SweepComponents, EqualsComponentsOfSurvivorsAtEveryStep) {
    std::mt19937 random(13u);
    const std::atomic<bool> cancelled{false};
    for (int trial = 0; trial < 150; ++trial) {
        const Network network = random_network(random, 40);
        const SweepNetwork sweep = build_sweep_network(network.num_nodes, network.edge_pairs);
        SweepScratch scratch;
        prepare_sweep_scratch(network.num_nodes, sweep.classes.class_start.size() - 1,
                              scratch);
        draw_removal_order(RANDOM, sweep.classes, static_cast<unsigned int>(random()), 1, 1,
                           scratch.orders);
        std::vector<int> largest(network.num_nodes + 1, -1);
        std::vector<int> components(network.num_nodes + 1, -1);
        sweep_components(sweep.adjacency, scratch.orders.order, scratch.forest,
                         largest.data(), components.data(),
                         cancelled);
        for (int k = 0; k <= network.num_nodes; ++k) {
            const auto [count, size] = reference_survivors(network, scratch.orders.order, k);
            ASSERT_EQ(components[k], count) << "trial " << trial << ", k " << k;
            ASSERT_EQ(largest[k], size) << "trial " << trial << ", k " << k;
        }
    }
}

struct EngineCase {
    RemovalStrategy strategy;
    RobustnessMeasure measure;
};

class SweepEngine : public ::testing::TestWithParam<EngineCase> {};

TEST_P(SweepEngine, RunScoresEqualReferenceRunsBitForBit) {
    const auto [strategy, measure] = GetParam();
    std::mt19937 random(17u);
    const std::atomic<bool> cancelled{false};
    for (int trial = 0; trial < 150; ++trial) {
        const Network network = random_network(random, 60);
        const SweepNetwork sweep = build_sweep_network(network.num_nodes, network.edge_pairs);
        const Graph intact = build_graph_on_nodes(network.num_nodes, network.edge_pairs);
        std::vector<int> degrees(network.num_nodes, 0);
        populate_node_degrees(intact, degrees);
        IntermediateCache cache;
        const unsigned int seed = static_cast<unsigned int>(random());
        const int multiplier = static_cast<int>(random());
        const int num_runs = 6;
        // Uneven worker counts, so that runs land on threads arbitrarily.
        for (int workers : {1, 3, 7}) {
            std::vector<SweepScratch> scratch;
            std::vector<double> scores(num_runs);
            sweep_run_scores(strategy, measure, sweep, 1, num_runs, seed, multiplier, workers,
                            scratch, scores, cancelled);
            for (int run = 1; run <= num_runs; ++run) {
                Graph copy;
                copy_intact_graph(intact, copy);
                const double expected =
                    simulate_robustness(strategy, measure, copy, degrees, cache,
                                        network.num_nodes, seed, run, multiplier);
                ASSERT_EQ(std::memcmp(&scores[run - 1], &expected, sizeof(double)), 0)
                    << "trial " << trial << ", run " << run << ": " << scores[run - 1]
                    << " vs " << expected;
            }
        }
    }
}

TEST_P(SweepEngine, DriverEqualsReferenceDriverForAnyThreadCount) {
    const auto [strategy, measure] = GetParam();
    std::mt19937 random(19u);
    const std::atomic<bool> cancelled{false};
    for (int trial = 0; trial < 30; ++trial) {
        const Network network = random_network(random, 40);
        const unsigned int seed = static_cast<unsigned int>(random());
        const int runs = std::uniform_int_distribution<int>(0, 30)(random);
        const double expected = compute_robustness(strategy, measure, network.num_nodes,
                                                   network.edge_pairs, runs, seed, 3);
        for (int threads : {1, 4}) {
            const double actual =
                sweep_robustness(strategy, measure, network.num_nodes, network.edge_pairs,
                                 runs, seed, 3, plan_on(threads), cancelled);
            ASSERT_EQ(std::memcmp(&actual, &expected, sizeof(double)), 0)
                << "trial " << trial << ": " << actual << " vs " << expected;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    StrategiesAndMeasures, SweepEngine,
    ::testing::Values(EngineCase{RANDOM, CRITICAL_FRACTION},
                      EngineCase{TARGETED, CRITICAL_FRACTION},
                      EngineCase{RANDOM, SIZE_LARGEST_COMPONENT},
                      EngineCase{TARGETED, SIZE_LARGEST_COMPONENT}));

TEST(SweepRobustness, ReturnsNaNOnceCancelled) {
    const std::atomic<bool> cancelled{true};
    const double score = sweep_robustness(RANDOM, SIZE_LARGEST_COMPONENT, 3, {0, 1, 1, 2},
                                          10, 1u, 1, plan_on(1), cancelled);
    EXPECT_TRUE(std::isnan(score));
}

}  // namespace
