// The sweep engine against the reference engine: removal orders, component
// sweeps, run scores and the threaded driver, on generated networks.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <boost/graph/connected_components.hpp>
#include <cmath>
#include <numeric>
#include <cstring>
#include <cstdlib>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "netstrain.hpp"
#include "robustness/robustness.hpp"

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

// The reference engine names the degree order "targeted".
RemovalStrategy reference_strategy(NodeStrategy strategy) {
    return strategy == NodeStrategy::DEGREE ? TARGETED : RANDOM;
}

RobustnessPlan plan_on(int threads) {
    RobustnessPlan plan;
    plan.num_threads = threads;
    return plan;
}

std::vector<int> reference_order(NodeStrategy strategy, const Network& network,
                                 unsigned int seed) {
    Graph graph = build_graph_on_nodes(network.num_nodes, network.edge_pairs);
    std::vector<int> degrees(network.num_nodes, 0);
    populate_node_degrees(graph, degrees);
    std::srand(seed);
    std::vector<int> sequence(network.num_nodes, 0);
    generate_removal_sequence(reference_strategy(strategy), graph, degrees, sequence,
                              network.num_nodes);
    return sequence;
}

// The order drawn for each seed (multiplier 1 and run 1: the run's seed is
// seed itself) against the reference's.
void expect_reference_orders(NodeStrategy strategy, const Network& network,
                             const std::vector<unsigned int>& seeds) {
    const SweepNetwork sweep = build_sweep_network(network.num_nodes, network.edge_pairs);
    SweepScratch scratch;
    prepare_sweep_scratch(network.num_nodes, sweep.classes.class_start.size() - 1, scratch);
    for (const unsigned int seed : seeds) {
        draw_removal_order(strategy, sweep.classes, seed, 1, 1, scratch.orders);
        ASSERT_EQ(scratch.orders.order, reference_order(strategy, network, seed))
            << "seed " << seed;
    }
}

class DrawRemovalOrder : public ::testing::TestWithParam<NodeStrategy> {};

TEST_P(DrawRemovalOrder, EqualsReferenceOrder) {
    std::mt19937 random(7u);
    for (int trial = 0; trial < 400; ++trial) {
        SCOPED_TRACE("trial " + std::to_string(trial));
        const Network network = random_network(random, 80);
        std::vector<unsigned int> seeds(5);
        for (unsigned int& seed : seeds) {
            seed = static_cast<unsigned int>(random());
        }
        ASSERT_NO_FATAL_FAILURE(expect_reference_orders(GetParam(), network, seeds));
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
        SCOPED_TRACE(network.num_nodes == 50 ? "ring" : "stars");
        ASSERT_NO_FATAL_FAILURE(expect_reference_orders(
            GetParam(), network, {0u, 1u, 2147483647u, 2147483648u, 4294967295u}));
    }
}

INSTANTIATE_TEST_SUITE_P(Strategies, DrawRemovalOrder,
                         ::testing::Values(NodeStrategy::RANDOM, NodeStrategy::DEGREE));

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
std::pair<int, int> reference_survivors(const Network& network, const std::vector<int>& order,
                                        int k) {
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

// The sweep's component count and largest component after each of steps
// (none: every step) against the reference's survivors, for the order that
// strategy draws with seed.
void expect_survivor_components(const Network& network, NodeStrategy strategy,
                                unsigned int seed, std::vector<int> steps) {
    const SweepNetwork sweep = build_sweep_network(network.num_nodes, network.edge_pairs);
    SweepScratch scratch;
    prepare_sweep_scratch(network.num_nodes, sweep.classes.num_classes(), scratch);
    const std::atomic<bool> cancelled{false};
    draw_removal_order(strategy, sweep.classes, seed, 1, 1, scratch.orders);
    std::vector<int> largest(network.num_nodes + 1, -1);
    std::vector<int> components(network.num_nodes + 1, -1);
    sweep_components(sweep.adjacency, scratch.orders.order, scratch.forest, largest.data(),
                     components.data(), cancelled);
    if (steps.empty()) {
        steps.resize(static_cast<std::size_t>(network.num_nodes) + 1);
        std::iota(steps.begin(), steps.end(), 0);
    }
    for (const int k : steps) {
        const auto [count, size] = reference_survivors(network, scratch.orders.order, k);
        ASSERT_EQ(components[k], count) << "k " << k;
        ASSERT_EQ(largest[k], size) << "k " << k;
    }
}

TEST(SweepComponents, EqualsComponentsOfSurvivorsAtEveryStep) {
    std::mt19937 random(13u);
    for (int trial = 0; trial < 150; ++trial) {
        SCOPED_TRACE("trial " + std::to_string(trial));
        const Network network = random_network(random, 40);
        const auto seed = static_cast<unsigned int>(random());
        ASSERT_NO_FATAL_FAILURE(
            expect_survivor_components(network, NodeStrategy::RANDOM, seed, {}));
    }
}

struct EngineCase {
    NodeStrategy strategy;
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
                    simulate_robustness(reference_strategy(strategy), measure, copy, degrees,
                                        cache, network.num_nodes, seed, run, multiplier);
                ASSERT_EQ(std::memcmp(&scores[run - 1], &expected, sizeof(double)), 0)
                    << "trial " << trial << ", run " << run << ": " << scores[run - 1]
                    << " vs " << expected;
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    StrategiesAndMeasures, SweepEngine,
    ::testing::Values(EngineCase{NodeStrategy::RANDOM, CRITICAL_FRACTION},
                      EngineCase{NodeStrategy::DEGREE, CRITICAL_FRACTION},
                      EngineCase{NodeStrategy::RANDOM, SIZE_LARGEST_COMPONENT},
                      EngineCase{NodeStrategy::DEGREE, SIZE_LARGEST_COMPONENT}));

// Networks whose shapes steer the critical fraction's early stop: rings and
// paths (removals rarely split them at once, and the searches run long),
// trees (every inner node a cut node), bridged rings, grids, stars, and
// networks in pieces or with isolated nodes; every one of them is also
// given a few random extra rows, self-loops and parallel rows.
Network shaped_network(std::mt19937& random, int shape, int n) {
    Network network{n, {}};
    auto add = [&](int u, int v) {
        network.edge_pairs.insert(network.edge_pairs.end(), {u, v});
    };
    std::uniform_int_distribution<int> node(0, n - 1);
    switch (shape) {
        case 0:  // ring
            for (int x = 0; x < n; ++x)
                add(x, (x + 1) % n);
            break;
        case 1:  // path
            for (int x = 0; x + 1 < n; ++x)
                add(x, x + 1);
            break;
        case 2:  // random tree
            for (int x = 1; x < n; ++x)
                add(x, std::uniform_int_distribution<int>(0, x - 1)(random));
            break;
        case 3:  // two rings joined by one row
            for (int x = 0; x < n / 2; ++x)
                add(x, (x + 1) % (n / 2));
            for (int x = n / 2; x < n; ++x)
                add(x, x + 1 < n ? x + 1 : n / 2);
            add(0, n / 2);
            break;
        case 4: {  // grid
            const int side = std::max(1, static_cast<int>(std::sqrt(n)));
            for (int x = 0; x < n; ++x) {
                if ((x + 1) % side != 0 && x + 1 < n)
                    add(x, x + 1);
                if (x + side < n)
                    add(x, x + side);
            }
            break;
        }
        case 5:  // star
            for (int x = 1; x < n; ++x)
                add(0, x);
            break;
        case 6:  // a ring and the rest isolated, or two rings
            for (int x = 0; x < n / 2; ++x)
                add(x, (x + 1) % (n / 2));
            if (std::uniform_int_distribution<int>(0, 1)(random) == 0) {
                for (int x = n / 2; x < n; ++x)
                    add(x, x + 1 < n ? x + 1 : n / 2);
            }
            break;
        default:  // sparse random, often in pieces
            for (int e = 0; e < n; ++e)
                add(node(random), node(random));
            break;
    }
    const int extra = std::uniform_int_distribution<int>(0, 2)(random);
    for (int e = 0; e < extra; ++e) {
        const int u = node(random);
        add(u, std::uniform_int_distribution<int>(0, 3)(random) == 0 ? u : node(random));
    }
    if (!network.edge_pairs.empty() && std::uniform_int_distribution<int>(0, 3)(random) == 0) {
        add(network.edge_pairs[1], network.edge_pairs[0]);  // a parallel row
    }
    return network;
}

constexpr int num_shapes = 8;

TEST(FindCutNodes, EqualsComponentsLeftByRemovingEachNode) {
    std::mt19937 random(23u);
    for (int trial = 0; trial < 300; ++trial) {
        const Network network =
            trial % 2 == 0 ? random_network(random, 30)
                           : shaped_network(random, trial / 2 % num_shapes,
                                            std::uniform_int_distribution<int>(3, 30)(random));
        SweepNetwork sweep = build_sweep_network(network.num_nodes, network.edge_pairs);
        count_components(sweep);
        const int counted = sweep.num_components;
        find_cut_nodes(sweep);
        Graph graph = build_graph_on_nodes(network.num_nodes, network.edge_pairs);
        std::vector<int> labels(network.num_nodes, 0);
        const int intact =
            network.num_nodes == 0
                ? 0
                : static_cast<int>(boost::connected_components(graph, labels.data()));
        ASSERT_EQ(sweep.num_components, intact) << "trial " << trial;
        ASSERT_EQ(counted, intact) << "trial " << trial;
        for (int v = 0; v < network.num_nodes; ++v) {
            Graph damaged = build_graph_on_nodes(network.num_nodes, network.edge_pairs);
            isolate_node(damaged, v);
            // v stays as a component of its own: the others' count is one less.
            const int others =
                static_cast<int>(boost::connected_components(damaged, labels.data())) - 1;
            const bool isolated = sweep.adjacency.degree(v) == 0;
            ASSERT_EQ(sweep.cut_nodes[v] != 0, !isolated && others > intact)
                << "trial " << trial << ", node " << v;
        }
    }
}

// The early stop against the reference's run, bit for bit, on networks where
// it decides within its budget and on networks where it hands over to the
// sweep; both must occur for the test to mean anything. Every other
// network has no cut nodes, so step 1 is searched too.
TEST(CriticalFractionBySteps, EqualsReferenceRunScoreOrDefersToTheSweep) {
    std::mt19937 random(29u);
    int decided = 0;
    int deferred = 0;
    for (int trial = 0; trial < 600; ++trial) {
        const Network network =
            trial % 3 == 0 ? random_network(random, 60)
                           : shaped_network(random, trial % num_shapes,
                                            std::uniform_int_distribution<int>(3, 80)(random));
        if (network.num_nodes < 3) {
            continue;
        }
        SweepNetwork sweep = build_sweep_network(network.num_nodes, network.edge_pairs);
        if (trial % 2 == 0) {
            find_cut_nodes(sweep);
        } else {
            count_components(sweep);
        }
        const Graph intact = build_graph_on_nodes(network.num_nodes, network.edge_pairs);
        std::vector<int> degrees(network.num_nodes, 0);
        populate_node_degrees(intact, degrees);
        IntermediateCache cache;
        SweepScratch scratch;
        prepare_sweep_scratch(network.num_nodes, sweep.classes.num_classes(), scratch);
        const unsigned int seed = static_cast<unsigned int>(random());
        for (NodeStrategy strategy : {NodeStrategy::RANDOM, NodeStrategy::DEGREE}) {
            for (int run = 1; run <= 3; ++run) {
                draw_removal_order(strategy, sweep.classes, seed, run, 1, scratch.orders);
                double score = -1.0;
                if (!critical_fraction_by_steps(sweep, scratch.orders.order, scratch, score)) {
                    ++deferred;
                    continue;
                }
                ++decided;
                Graph copy;
                copy_intact_graph(intact, copy);
                const double expected =
                    simulate_robustness(reference_strategy(strategy), CRITICAL_FRACTION, copy,
                                        degrees, cache, network.num_nodes, seed, run, 1);
                ASSERT_EQ(std::memcmp(&score, &expected, sizeof(double)), 0)
                    << "trial " << trial << ", run " << run << ": " << score << " vs "
                    << expected;
            }
        }
    }
    EXPECT_GT(decided, 0);
    EXPECT_GT(deferred, 0);
}

// The threaded driver against the reference driver, bit for bit: on random
// networks, and on the shapes, whose critical-fraction runs stop early.
struct DriverCase {
    const char* name;
    unsigned int generator_seed;
    int trials;
    bool shaped;  // shaped_network of shape trial % num_shapes, else random_network
    int max_nodes;
    int min_runs;
    int max_runs;
    int multiplier;
    std::vector<int> thread_counts;
};

const DriverCase driver_cases[] = {
    {"random networks", 19u, 30, false, 40, 0, 30, 3, {1, 4}},
    {"shaped networks", 31u, 120, true, 50, 1, 12, 5, {1, 3}},
};

TEST_P(SweepEngine, DriverEqualsReferenceDriverForAnyThreadCount) {
    const auto [strategy, measure] = GetParam();
    const std::atomic<bool> cancelled{false};
    for (const DriverCase& driver : driver_cases) {
        SCOPED_TRACE(driver.name);
        std::mt19937 random(driver.generator_seed);
        for (int trial = 0; trial < driver.trials; ++trial) {
            const Network network = driver.shaped
                                        ? shaped_network(random, trial % num_shapes,
                                                         std::uniform_int_distribution<int>(
                                                             1, driver.max_nodes)(random))
                                        : random_network(random, driver.max_nodes);
            const unsigned int seed = static_cast<unsigned int>(random());
            const int runs =
                std::uniform_int_distribution<int>(driver.min_runs, driver.max_runs)(random);
            const double expected =
                compute_robustness(reference_strategy(strategy), measure, network.num_nodes,
                                   network.edge_pairs, runs, seed, driver.multiplier);
            for (const int threads : driver.thread_counts) {
                const double actual = sweep_robustness(
                    strategy, measure, network.num_nodes, network.edge_pairs, runs, seed,
                    driver.multiplier, plan_on(threads), cancelled);
                ASSERT_EQ(std::memcmp(&actual, &expected, sizeof(double)), 0)
                    << "trial " << trial << ", threads " << threads << ": " << actual << " vs "
                    << expected;
            }
        }
    }
}

// Non-increasing largest sizes, with plateaus on both sides of the stop,
// against the reference's stopping loop and aggregation.
TEST(LargestComponentScore, EqualsReferenceAggregation) {
    std::mt19937 random(37u);
    for (int trial = 0; trial < 3000; ++trial) {
        const int n = std::uniform_int_distribution<int>(0, trial < 100 ? 4 : 300)(random);
        std::vector<int> largest(static_cast<std::size_t>(n) + 1, 0);
        int value = n;
        for (int k = 0; k < n; ++k) {
            largest[k] = value;
            if (std::uniform_int_distribution<int>(0, 2)(random) == 0) {
                value = std::max(1, value - std::uniform_int_distribution<int>(0, 3)(random));
            }
        }
        std::vector<int> recorded;
        int num_removed = 0;
        while (num_removed < n - 1) {
            ++num_removed;
            const double step = static_cast<double>(largest[num_removed]);
            recorded.push_back(static_cast<int>(step));
            if (should_stop_evaluation(SIZE_LARGEST_COMPONENT, num_removed, n, step)) {
                break;
            }
        }
        const double expected =
            aggregate_results(SIZE_LARGEST_COMPONENT, num_removed, n, recorded);
        const double actual = largest_component_score(largest.data(), n);
        ASSERT_EQ(std::memcmp(&actual, &expected, sizeof(double)), 0)
            << "trial " << trial << ", n " << n << ": " << actual << " vs " << expected;
    }
}

// Large enough that the sweep fetches ahead; checked at a few steps.
TEST(SweepComponents, PrefetchingSweepEqualsComponentsOfSurvivors) {
    std::mt19937 random(41u);
    Network network{120000, {}};
    std::uniform_int_distribution<int> node(0, 99999);  // the last nodes isolated
    for (int e = 0; e < 130000; ++e) {
        network.edge_pairs.insert(network.edge_pairs.end(), {node(random), node(random)});
    }
    const SweepNetwork sweep = build_sweep_network(network.num_nodes, network.edge_pairs);
    ASSERT_TRUE(sweep_prefetches(network.num_nodes, sweep.adjacency.targets.size()));
    for (NodeStrategy strategy : {NodeStrategy::RANDOM, NodeStrategy::DEGREE}) {
        SCOPED_TRACE(strategy == NodeStrategy::RANDOM ? "random" : "targeted");
        ASSERT_NO_FATAL_FAILURE(
            expect_survivor_components(network, strategy, 77u, {0, 1, 60000, 119999, 120000}));
    }
}

TEST(DrawRemovalOrder, StopsDrawingOnceCancelled) {
    const int n = 1 << 18;
    const SweepNetwork sweep = build_sweep_network(n, {0, 1, 1, 2});
    SweepScratch scratch;
    prepare_sweep_scratch(n, sweep.classes.num_classes(), scratch);
    const std::atomic<bool> cancelled{true};
    draw_removal_order(NodeStrategy::RANDOM, sweep.classes, 5u, 1, 1, scratch.orders,
                       &cancelled);
    // The check comes before the first block: the identity is left.
    for (int x = 0; x < n; ++x) {
        ASSERT_EQ(scratch.orders.order[x], x);
    }
    // The targeted order stops before its passes write the order.
    std::fill(scratch.orders.order.begin(), scratch.orders.order.end(), -1);
    draw_removal_order(NodeStrategy::DEGREE, sweep.classes, 5u, 1, 1, scratch.orders,
                       &cancelled);
    EXPECT_EQ(std::count(scratch.orders.order.begin(), scratch.orders.order.end(), -1), n);
    EXPECT_TRUE(std::isnan(sweep_run_score(NodeStrategy::RANDOM, SIZE_LARGEST_COMPONENT, sweep,
                                           5u, 1, 1, scratch, cancelled)));
}

TEST(SweepRobustness, ReturnsNaNOnceCancelled) {
    const std::atomic<bool> cancelled{true};
    const double score = sweep_robustness(NodeStrategy::RANDOM, SIZE_LARGEST_COMPONENT, 3,
                                          {0, 1, 1, 2}, 10, 1u, 1, plan_on(1), cancelled);
    EXPECT_TRUE(std::isnan(score));
}

}  // namespace
