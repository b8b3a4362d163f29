// The planned global efficiency (searches) against the Floyd–Warshall
// reference on generated networks. A vertex limit of 0 forces the searches
// at every size.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <ostream>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "efficiency/efficiency.hpp"
#include "efficiency/floyd_warshall.hpp"
#include "netstrain.hpp"

namespace {

using netstrain::global_efficiency;

constexpr double largest = std::numeric_limits<double>::max();
constexpr double inf = std::numeric_limits<double>::infinity();
constexpr double nan_value = std::numeric_limits<double>::quiet_NaN();

struct Network {
    int num_nodes = 0;
    std::vector<int> edge_pairs;
    std::vector<double> edge_weights;
    std::vector<double> reference_distances;
};

enum class WeightKind {
    UNIT,
    INTEGER,
    DYADIC,
    EQUAL_DYADIC,
    REAL,
    EQUAL_REAL,
    ZERO_AND_INTEGER
};

const char* weight_kind_name(WeightKind kind) {
    switch (kind) {
        case WeightKind::UNIT:
            return "unit";
        case WeightKind::INTEGER:
            return "integer";
        case WeightKind::DYADIC:
            return "dyadic";
        case WeightKind::EQUAL_DYADIC:
            return "equal_dyadic";
        case WeightKind::REAL:
            return "real";
        case WeightKind::EQUAL_REAL:
            return "equal_real";
        case WeightKind::ZERO_AND_INTEGER:
            return "zero_and_integer";
    }
    return "?";
}

bool sums_exact(WeightKind kind) {
    return kind != WeightKind::REAL && kind != WeightKind::EQUAL_REAL;
}

double draw_weight(WeightKind kind, std::mt19937_64& rng) {
    switch (kind) {
        case WeightKind::UNIT:
            return 1.0;
        case WeightKind::INTEGER:
            return static_cast<double>(rng() % 20 + 1);
        case WeightKind::DYADIC:
            return static_cast<double>(rng() % 64 + 1) / 16.0;
        case WeightKind::EQUAL_DYADIC:
            return 0.375;
        case WeightKind::REAL:
            return std::uniform_real_distribution<double>(0.01, 10.0)(rng);
        case WeightKind::EQUAL_REAL:
            return 0.1;
        case WeightKind::ZERO_AND_INTEGER:
            return rng() % 50 == 0 ? 0.0 : static_cast<double>(rng() % 5 + 1);
    }
    return 1.0;
}

void add_row(Network& network, int u, int v, double w) {
    network.edge_pairs.push_back(u);
    network.edge_pairs.push_back(v);
    network.edge_weights.push_back(w);
}

// A random network on n vertices: a random spanning tree (unless
// disconnected), extra random edges, optionally parallel edges in either
// orientation and self-loops; rows in shuffled order.
struct Shape {
    int num_vertices;
    double extra_edges_per_vertex;
    bool connected;
    bool parallel_edges;
    bool self_loops;
};

Network random_network(const Shape& shape, WeightKind kind, std::mt19937_64& rng) {
    Network network;
    const int n = shape.num_vertices;
    for (int v = 1; v < n; ++v) {
        if (!shape.connected && v == n / 2) {
            continue;  // cuts the tree in two pieces
        }
        const int u = static_cast<int>(rng() % static_cast<std::uint64_t>(v));
        rng() % 2 ? add_row(network, u, v, draw_weight(kind, rng))
                  : add_row(network, v, u, draw_weight(kind, rng));
    }
    const auto extra = static_cast<int>(shape.extra_edges_per_vertex * n);
    for (int k = 0; k < extra && n > 1; ++k) {
        const int u = static_cast<int>(rng() % static_cast<std::uint64_t>(n));
        const int v = static_cast<int>(rng() % static_cast<std::uint64_t>(n));
        if (u == v || (!shape.connected && ((u < n / 2) != (v < n / 2)))) {
            continue;
        }
        add_row(network, u, v, draw_weight(kind, rng));
    }
    const std::size_t tree_rows = network.edge_weights.size();
    for (std::size_t r = 0; shape.parallel_edges && r < tree_rows; r += 3) {
        const int u = network.edge_pairs[2 * r];
        const int v = network.edge_pairs[2 * r + 1];
        rng() % 2 ? add_row(network, u, v, draw_weight(kind, rng))
                  : add_row(network, v, u, draw_weight(kind, rng));
    }
    for (int v = 0; shape.self_loops && v < n; v += 5) {
        add_row(network, v, v, draw_weight(kind, rng));
    }
    // Shuffle rows, keeping each row's pair and weight together.
    std::vector<std::size_t> order(network.edge_weights.size());
    for (std::size_t r = 0; r < order.size(); ++r) {
        order[r] = r;
    }
    std::shuffle(order.begin(), order.end(), rng);
    Network shuffled;
    for (std::size_t r : order) {
        add_row(shuffled, network.edge_pairs[2 * r], network.edge_pairs[2 * r + 1],
                network.edge_weights[r]);
    }
    shuffled.num_nodes = n;
    const int num_pairs = netstrain::num_node_pairs(n);
    for (int k = 0; k < num_pairs; ++k) {
        shuffled.reference_distances.push_back(
            std::uniform_real_distribution<double>(0.5, 4.0)(rng));
    }
    return shuffled;
}

double reference(const Network& network) {
    return global_efficiency(network.num_nodes, network.edge_pairs, network.edge_weights,
                             network.reference_distances);
}

// The planned call with the plan's thread count set to num_threads, so that
// small networks run on several threads too.
double planned(const Network& network, int num_threads, int vertex_limit,
               const std::atomic<bool>& cancelled) {
    netstrain::EfficiencyPlan plan =
        netstrain::plan_global_efficiency(network.num_nodes, network.edge_pairs,
                                          network.edge_weights, num_threads, vertex_limit);
    if (plan.engine == netstrain::EfficiencyEngine::SEARCHES) {
        plan.num_threads = num_threads;
    }
    return netstrain::planned_global_efficiency(plan, network.num_nodes, network.edge_pairs,
                                                network.edge_weights,
                                                network.reference_distances.data(), cancelled);
}

// The efficiency by one search per vertex (no Floyd–Warshall whatever the size).
double by_searches(const Network& network, int num_threads) {
    const std::atomic<bool> cancelled{false};
    return planned(network, num_threads, 0, cancelled);
}

bool same_bits(double a, double b) {
    if (std::isnan(a) && std::isnan(b)) {
        return true;
    }
    return std::memcmp(&a, &b, sizeof a) == 0;
}

// ------------------------------------------------------------ differential

struct GeneratedCase {
    WeightKind kind;
    Shape shape;
};

class PlannedGlobalEfficiencyGenerated : public ::testing::TestWithParam<GeneratedCase> {};

TEST_P(PlannedGlobalEfficiencyGenerated, AgreesWithReferenceAtOneAndSeveralThreads) {
    const GeneratedCase& param = GetParam();
    std::mt19937_64 rng(0x5eed0000u + static_cast<unsigned>(param.kind) * 131u +
                        static_cast<unsigned>(param.shape.num_vertices));
    for (int trial = 0; trial < 6; ++trial) {
        Shape shape = param.shape;
        shape.num_vertices =
            1 + static_cast<int>(rng() % static_cast<std::uint64_t>(param.shape.num_vertices));
        const Network network = random_network(shape, param.kind, rng);
        const double expected = reference(network);
        const double one_thread = by_searches(network, 1);
        const double three_threads = by_searches(network, 3);
        SCOPED_TRACE("vertices " + std::to_string(shape.num_vertices) + ", trial " +
                     std::to_string(trial));
        EXPECT_TRUE(same_bits(one_thread, three_threads))
            << one_thread << " " << three_threads;
        if (sums_exact(param.kind) || !std::isfinite(expected) || expected == -1.0) {
            EXPECT_TRUE(same_bits(one_thread, expected))
                << std::hexfloat << one_thread << " vs " << expected;
        } else {
            EXPECT_NEAR(one_thread, expected, 1e-12 * std::fabs(expected));
        }
    }
}

std::vector<GeneratedCase> generated_cases() {
    const Shape shapes[] = {
        {40, 0.5, true, false, false},   {300, 0.3, true, false, false},
        {200, 4.0, true, true, true},    {120, 20.0, true, false, false},
        {250, 1.0, false, false, false}, {150, 1.5, true, true, false},
        {2, 0.0, true, true, true},
    };
    const WeightKind kinds[] = {WeightKind::UNIT,
                                WeightKind::INTEGER,
                                WeightKind::DYADIC,
                                WeightKind::EQUAL_DYADIC,
                                WeightKind::REAL,
                                WeightKind::EQUAL_REAL,
                                WeightKind::ZERO_AND_INTEGER};
    std::vector<GeneratedCase> cases;
    for (WeightKind kind : kinds) {
        for (const Shape& shape : shapes) {
            cases.push_back({kind, shape});
        }
    }
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Networks, PlannedGlobalEfficiencyGenerated,
                         ::testing::ValuesIn(generated_cases()),
                         [](const ::testing::TestParamInfo<GeneratedCase>& info) {
                             const Shape& s = info.param.shape;
                             return std::string(weight_kind_name(info.param.kind)) + "_" +
                                    std::to_string(s.num_vertices) + "v_" +
                                    std::to_string(
                                        static_cast<int>(s.extra_edges_per_vertex * 10)) +
                                    "x" + (s.connected ? "" : "_split") +
                                    (s.parallel_edges ? "_parallel" : "") +
                                    (s.self_loops ? "_loops" : "");
                         });

// ----------------------------------------------------- extreme edge weights

// Networks whose weights mix ordinary values with one extreme value, so
// that Floyd–Warshall's handling of it (a cell set directly, overwritten by
// a parallel row, or never crossed) decides the result.
class PlannedGlobalEfficiencyExtremeWeights : public ::testing::TestWithParam<double> {};

TEST_P(PlannedGlobalEfficiencyExtremeWeights, AgreesWithReferenceBitForBit) {
    const double extreme = GetParam();
    std::mt19937_64 rng(77);
    for (int trial = 0; trial < 150; ++trial) {
        const int n = 2 + static_cast<int>(rng() % 12);
        Network network;
        network.num_nodes = n;
        const int rows = static_cast<int>(rng() % static_cast<std::uint64_t>(3 * n)) + n - 1;
        for (int r = 0; r < rows; ++r) {
            // A path backbone first, then random rows, both orientations.
            int u = r < n - 1 ? r : static_cast<int>(rng() % static_cast<std::uint64_t>(n));
            int v =
                r < n - 1 ? r + 1 : static_cast<int>(rng() % static_cast<std::uint64_t>(n));
            if (rng() % 2) {
                std::swap(u, v);
            }
            const auto pick = rng() % 4;
            const double w = pick == 0   ? extreme
                             : pick == 1 ? static_cast<double>(rng() % 4 + 1)
                             : pick == 2 ? inf
                                         : largest;
            add_row(network, u, v, rng() % 3 == 0 ? extreme : w);
        }
        network.reference_distances.assign(
            static_cast<std::size_t>(netstrain::num_node_pairs(n)), 1.0);
        testing::internal::CaptureStderr();
        const double expected = reference(network);
        const std::string reference_error = testing::internal::GetCapturedStderr();
        testing::internal::CaptureStderr();
        const double one_thread = by_searches(network, 1);
        const double two_threads = by_searches(network, 2);
        const std::string searches_error = testing::internal::GetCapturedStderr();
        SCOPED_TRACE("trial " + std::to_string(trial));
        EXPECT_TRUE(same_bits(one_thread, expected))
            << std::hexfloat << one_thread << " vs " << expected;
        EXPECT_TRUE(same_bits(two_threads, expected));
        EXPECT_EQ(searches_error, reference_error + reference_error);
    }
}

std::string extreme_weight_name(const ::testing::TestParamInfo<double>& info) {
    static const char* const names[] = {"pos_inf",  "largest", "nan",  "neg_zero", "zero",
                                        "negative", "neg_inf", "huge", "half"};
    return names[info.index];
}

INSTANTIATE_TEST_SUITE_P(Weights, PlannedGlobalEfficiencyExtremeWeights,
                         ::testing::Values(inf, largest, nan_value, -0.0, 0.0, -1.0, -inf,
                                           1e308, 0.5),
                         extreme_weight_name);

struct HandCase {
    const char* name;
    int num_nodes;
    std::vector<int> edge_pairs;
    std::vector<double> edge_weights;
};

void PrintTo(const HandCase& c, std::ostream* os) {
    *os << c.name;
}

class PlannedGlobalEfficiencyHandCases : public ::testing::TestWithParam<HandCase> {};

TEST_P(PlannedGlobalEfficiencyHandCases, AgreesWithReferenceBitForBit) {
    const HandCase& c = GetParam();
    Network network{c.num_nodes, c.edge_pairs, c.edge_weights, {}};
    network.reference_distances.assign(
        static_cast<std::size_t>(netstrain::num_node_pairs(std::max(c.num_nodes, 0))), 1.0);
    testing::internal::CaptureStderr();
    const double expected = reference(network);
    const std::string reference_error = testing::internal::GetCapturedStderr();
    testing::internal::CaptureStderr();
    const double actual = by_searches(network, 1);
    const std::string searches_error = testing::internal::GetCapturedStderr();
    EXPECT_TRUE(same_bits(actual, expected)) << std::hexfloat << actual << " vs " << expected;
    EXPECT_EQ(searches_error, reference_error);
}

std::vector<HandCase> hand_cases() {
    return {
        {"inf_edge_alone_is_a_pair", 2, {0, 1}, {inf}},
        {"path_through_inf_edges_is_no_path", 3, {0, 1, 1, 2}, {inf, inf}},
        {"inf_then_largest_parallel_is_no_path", 2, {0, 1, 0, 1}, {inf, largest}},
        {"largest_then_inf_parallel_is_inf", 2, {0, 1, 0, 1}, {largest, inf}},
        {"reversed_row_decides_upper_cell", 2, {1, 0, 0, 1}, {largest, inf}},
        {"reversed_largest_row_decides_upper_cell", 2, {1, 0, 0, 1}, {inf, largest}},
        {"largest_bridge_is_no_path", 4, {0, 1, 1, 2, 2, 3}, {1.0, largest, 1.0}},
        {"finite_path_beats_inf_edge", 3, {0, 2, 0, 1, 1, 2}, {inf, 1.0, 2.0}},
        {"negative_self_loop", 3, {0, 1, 1, 2, 2, 2}, {1.0, 1.0, -0.5}},
        {"negative_edge", 3, {0, 1, 1, 2}, {1.0, -2.0}},
        {"nan_self_loop_is_ignored", 3, {0, 1, 1, 2, 1, 1}, {1.0, 1.0, nan_value}},
        {"nan_edge", 3, {0, 1, 1, 2}, {1.0, nan_value}},
        {"nan_hides_negative_parallel", 2, {0, 1, 0, 1}, {nan_value, -1.0}},
        {"neg_zero_edge", 3, {0, 1, 1, 2}, {-0.0, 1.0}},
        {"neg_zero_self_loop_is_ignored", 3, {0, 1, 1, 2, 0, 0}, {1.0, 1.0, -0.0}},
        {"zero_edge_gives_inf", 3, {0, 1, 1, 2}, {0.0, 1.0}},
        {"overflowing_path_is_no_path", 3, {0, 1, 1, 2}, {1e308, 1e308}},
        {"isolated_vertex", 3, {0, 2}, {1.0}},
        {"nodes_above_largest_endpoint", 4, {0, 1}, {1.0}},
        {"endpoint_above_num_nodes", 2, {0, 1, 1, 3, 3, 2}, {1.0, 1.0, 1.0}},
        {"no_rows", 3, {}, {}},
        {"one_node_connected", 1, {0, 1}, {1.0}},
    };
}

std::string hand_case_name(const ::testing::TestParamInfo<HandCase>& info) {
    return info.param.name;
}

INSTANTIATE_TEST_SUITE_P(Cases, PlannedGlobalEfficiencyHandCases,
                         ::testing::ValuesIn(hand_cases()), hand_case_name);

// ------------------------------------------------- limit, cancel, threads

TEST(PlannedGlobalEfficiency, RunsTheReferenceUpToTheVertexLimit) {
    std::mt19937_64 rng(5);
    const Network network =
        random_network({netstrain::floyd_warshall_vertex_limit, 1.0, true, false, false},
                       WeightKind::REAL, rng);
    const std::atomic<bool> cancelled{false};
    const double actual =
        planned(network, 2, netstrain::floyd_warshall_vertex_limit, cancelled);
    EXPECT_TRUE(same_bits(actual, reference(network)));
}

TEST(PlannedGlobalEfficiency, CancelledCallReturnsNaN) {
    std::mt19937_64 rng(9);
    const Network network =
        random_network({200, 1.0, true, false, false}, WeightKind::REAL, rng);
    const std::atomic<bool> cancelled{true};
    for (int threads : {1, 4}) {
        EXPECT_TRUE(std::isnan(planned(network, threads, 0, cancelled)))
            << threads << " threads";
    }
}

TEST(PlannedGlobalEfficiency, CancelledHopCountCallReturnsNaN) {
    // Equal weights: the rows come in batches of the bit-parallel search.
    std::mt19937_64 rng(10);
    const Network network =
        random_network({300, 1.0, true, false, false}, WeightKind::UNIT, rng);
    const std::atomic<bool> cancelled{true};
    for (int threads : {1, 4}) {
        EXPECT_TRUE(std::isnan(planned(network, threads, 0, cancelled)))
            << threads << " threads";
    }
}

TEST(PlannedGlobalEfficiency, SameBitsForEveryThreadCount) {
    std::mt19937_64 rng(11);
    for (WeightKind kind : {WeightKind::UNIT, WeightKind::REAL}) {
        const Network network = random_network({400, 1.2, true, true, true}, kind, rng);
        const double one_thread = by_searches(network, 1);
        for (int threads : {2, 3, 8, 64}) {
            EXPECT_TRUE(same_bits(by_searches(network, threads), one_thread))
                << weight_kind_name(kind) << ", " << threads << " threads";
        }
    }
}

}  // namespace
