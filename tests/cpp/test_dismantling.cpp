// Units of the dismantling sweep: the bucket queue against a sort.
#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <random>
#include <vector>

#include "strategies/rank_buckets.hpp"
#include "dismantling/dismantling.hpp"
#include "robustness/robustness.hpp"

namespace netstrain {
namespace {

TEST(RankBuckets, PopsByKeyThenRankWithKeysThatOnlyDecrease) {
    std::mt19937 random(7);
    for (int trial = 0; trial < 200; ++trial) {
        const int n = 1 + static_cast<int>(random() % 40);
        std::vector<int> key(static_cast<std::size_t>(n));
        for (int& k : key) {
            k = static_cast<int>(random() % 6);
        }
        std::vector<char> gone(static_cast<std::size_t>(n), 0);
        std::vector<std::vector<int>> lists;
        std::vector<int> sorted;
        RankBuckets buckets(lists, sorted);
        buckets.reset(*std::max_element(key.begin(), key.end()));
        for (int r = n - 1; r >= 0; --r) {
            buckets.push(key[r], r);  // the node of rank r is r here
        }
        buckets.seal();
        for (;;) {
            int best = -1;
            for (int r = 0; r < n; ++r) {
                if (!gone[r] && key[r] > 0 &&
                    (best < 0 || key[r] > key[best] || (key[r] == key[best] && r > best))) {
                    best = r;
                }
            }
            const int popped = buckets.pop([&](int r) { return gone[r] ? -1 : key[r]; });
            ASSERT_EQ(popped, best);
            if (popped < 0) {
                break;
            }
            gone[popped] = 1;
            // Lower a few keys, never below 0.
            for (int r = 0; r < n; ++r) {
                if (!gone[r] && key[r] > 0 && random() % 4 == 0) {
                    key[r] -= 1 + static_cast<int>(random() % key[r]);
                }
            }
        }
    }
}

// Sparse multigraphs with self-loops, parallel rows and isolated nodes.
std::vector<int> random_rows(std::mt19937& random, int n, int rows) {
    std::vector<int> pairs;
    for (int r = 0; r < rows; ++r) {
        const int u = static_cast<int>(random() % n);
        const int v = random() % 8 == 0 ? u : static_cast<int>(random() % n);
        pairs.push_back(u);
        pairs.push_back(v);
    }
    return pairs;
}

// Every strategy's order is a permutation of the nodes (run under the
// sanitizers, this also walks every strategy's code), and the random and
// degree curves are those of sweep_largest_component_curve.
TEST(DismantleNodes, OrdersArePermutationsAndCurvesMatchTheSweep) {
    std::mt19937 random(11);
    const std::atomic<bool> cancelled{false};
    const NodeStrategy strategies[] = {NodeStrategy::RANDOM,
                                       NodeStrategy::DEGREE,
                                       NodeStrategy::ADAPTIVE_DEGREE,
                                       NodeStrategy::CORE_HD,
                                       NodeStrategy::COLLECTIVE_INFLUENCE,
                                       NodeStrategy::BETWEENNESS,
                                       NodeStrategy::ADAPTIVE_BETWEENNESS};
    for (int trial = 0; trial < 30; ++trial) {
        const int n = 1 + static_cast<int>(random() % 60);
        const std::vector<int> pairs =
            random_rows(random, n, static_cast<int>(random() % (2 * n)));
        for (NodeStrategy strategy : strategies) {
            const NodeAttack attack = build_node_attack(strategy, n, pairs, 1 + trial % 3,
                                                        1 + trial % 4, {}, 2, cancelled);
            StrategyScratch scratch;
            for (int run = 1; run <= 3; ++run) {
                draw_node_attack_order(attack, 77, run, 3, 1, scratch, cancelled);
                std::vector<int> sorted = scratch.orders.order;
                std::sort(sorted.begin(), sorted.end());
                for (int x = 0; x < n; ++x) {
                    ASSERT_EQ(sorted[x], x);
                }
            }
        }
        DismantlingRequest request;
        request.num_nodes = n;
        request.edge_pairs = &pairs;
        request.num_simulations = 4;
        request.random_seed = 77;
        request.seed_multiplier = 3;
        const DismantlingPlan plan =
            plan_node_dismantling(NodeStrategy::DEGREE, n, pairs.size() / 2, 4, 2, 1, 2);
        const RobustnessPlan curve_plan = plan_robustness(n, pairs.size() / 2, 4, 2);
        EXPECT_EQ(dismantle_nodes(NodeStrategy::DEGREE, request, plan, cancelled).largest,
                  sweep_largest_component_curve(NodeStrategy::DEGREE, n, pairs, 4, 77, 3,
                                                curve_plan, cancelled));
        EXPECT_EQ(dismantle_nodes(NodeStrategy::RANDOM, request, plan, cancelled).largest,
                  sweep_largest_component_curve(NodeStrategy::RANDOM, n, pairs, 4, 77, 3,
                                                curve_plan, cancelled));
        const DismantlingPlan edge_plan =
            plan_edge_dismantling(EdgeStrategy::BETWEENNESS, n, pairs.size() / 2, 4, 2);
        const DismantlingResult edges =
            dismantle_edges(EdgeStrategy::BETWEENNESS, request, edge_plan, cancelled);
        // Every node survives an edge attack: L_m = 1 in each of the 4 runs.
        EXPECT_EQ(edges.largest.back(), 4.0 / n / 4);
    }
}

// Plans at the largest radii: the work estimate saturates (under
// UndefinedBehaviorSanitizer an overflow there stops the test), is never
// below that of radius 1, and a radius past the node count costs as much
// as radius n.
TEST(PlanNodeDismantling, WorkOfCollectiveInfluenceAtAnyRadius) {
    const int largest = std::numeric_limits<int>::max();
    for (const int n : {1, 5000, largest}) {
        const DismantlingPlan near =
            plan_node_dismantling(NodeStrategy::COLLECTIVE_INFLUENCE, n, 3LL * n, 8, 1, 1, 4);
        for (const int radius : {n, largest - 1, largest}) {
            const DismantlingPlan far = plan_node_dismantling(
                NodeStrategy::COLLECTIVE_INFLUENCE, n, 3LL * n, 8, radius, 1, 4);
            EXPECT_GE(far.num_threads, near.num_threads) << n << " " << radius;
            EXPECT_LE(far.num_threads, 4);
            EXPECT_FALSE(far.small_work && !near.small_work) << n << " " << radius;
        }
    }
}

}  // namespace
}  // namespace netstrain
