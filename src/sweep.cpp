// Fast robustness engine. A run's measure values come from one reverse
// sweep: the nodes are added back from the last of the removal order to the
// first, each joined to its present neighbours in a union-find forest, so the
// component count and the largest component size are known after every
// step in O((n + m) alpha(n)) for the whole run. The stopping rule and the
// aggregation are then applied in forward order by the reference's own
// should_stop_evaluation and aggregate_results, so scores keep their bits.
//
// The network is read into flat arrays once per call; runs share it
// read-only and keep their working vectors in per-thread scratch, so a run
// neither copies the graph nor allocates.
#include "netstrain.hpp"

#include <algorithm>
#include <limits>
#include <stdexcept>

namespace netstrain {

AdjacencyArrays build_adjacency_arrays(int num_nodes,
                                       const std::vector<int>& edge_pairs) {
    AdjacencyArrays adjacency;
    adjacency.offsets.assign(static_cast<std::size_t>(num_nodes) + 1, 0);
    const std::size_t num_rows = edge_pairs.size() / 2;
    // A self-loop never joins two components; leave it out.
    for (std::size_t r = 0; r < num_rows; ++r) {
        const int u = edge_pairs[2 * r];
        const int v = edge_pairs[2 * r + 1];
        if (u != v) {
            ++adjacency.offsets[u + 1];
            ++adjacency.offsets[v + 1];
        }
    }
    for (int x = 0; x < num_nodes; ++x) {
        adjacency.offsets[x + 1] += adjacency.offsets[x];
    }
    adjacency.neighbours.resize(static_cast<std::size_t>(adjacency.offsets[num_nodes]));
    std::vector<int> fill(adjacency.offsets.begin(), adjacency.offsets.end() - 1);
    for (std::size_t r = 0; r < num_rows; ++r) {
        const int u = edge_pairs[2 * r];
        const int v = edge_pairs[2 * r + 1];
        if (u != v) {
            adjacency.neighbours[fill[u]++] = v;
            adjacency.neighbours[fill[v]++] = u;
        }
    }
    return adjacency;
}

std::vector<int> count_node_degrees(int num_nodes, const std::vector<int>& edge_pairs) {
    std::vector<int> degrees(static_cast<std::size_t>(num_nodes), 0);
    for (int node : edge_pairs) {
        ++degrees[node];
    }
    return degrees;
}

DegreeClasses group_by_degree(const std::vector<int>& node_degrees) {
    int max_degree = 0;
    for (int degree : node_degrees) {
        max_degree = std::max(max_degree, degree);
    }
    std::vector<int> count(static_cast<std::size_t>(max_degree) + 1, 0);
    for (int degree : node_degrees) {
        ++count[degree];
    }
    // Reuse count as the degree -> class map, classes numbered from the
    // highest degree down, empty degrees skipped.
    DegreeClasses classes;
    int position = 0;
    for (int degree = max_degree; degree >= 0; --degree) {
        if (count[degree] > 0) {
            classes.class_start.push_back(position);
            position += count[degree];
            count[degree] = static_cast<int>(classes.class_start.size()) - 1;
        }
    }
    classes.class_start.push_back(position);
    classes.node_class.resize(node_degrees.size());
    for (std::size_t x = 0; x < node_degrees.size(); ++x) {
        classes.node_class[x] = count[node_degrees[x]];
    }
    return classes;
}

void prepare_sweep_scratch(int num_nodes, std::size_t num_classes,
                           SweepScratch& scratch) {
    const std::size_t n = static_cast<std::size_t>(num_nodes);
    scratch.order.assign(n, 0);
    scratch.ranks.assign(n, 0);
    scratch.cursor.assign(num_classes, 0);
    scratch.forest.assign(n, 0);
    scratch.step_measure.assign(n + 1, 0);
    scratch.step_values.clear();
    scratch.step_values.reserve(n);
}

void fast_random_order(GlibcRandom& generator, std::vector<int>& order) {
    for (std::size_t i = 0; i < order.size(); ++i) {
        order[i] = static_cast<int>(i);
    }
    shuffle_upward(order, [&generator] { return next_glibc_random(generator); });
}

void fast_targeted_order(GlibcRandom& generator, const DegreeClasses& classes,
                         std::vector<int>& ranks, std::vector<int>& cursor,
                         std::vector<int>& order) {
    const std::size_t n = order.size();
    fast_random_order(generator, ranks);
    // Every node is a vertex, so the ranks are a permutation: its inverse
    // lists the nodes by ascending rank.
    for (std::size_t x = 0; x < n; ++x) {
        order[ranks[x]] = static_cast<int>(x);
    }
    std::copy(classes.class_start.begin(), classes.class_start.end() - 1,
              cursor.begin());
    // Nodes in descending rank, each to the next free place of its degree
    // class: a stable bucket pass, equal to the sort by (degree, rank).
    for (std::size_t r = n; r-- > 0;) {
        const int x = order[r];
        ranks[cursor[classes.node_class[x]]++] = x;
    }
    order.swap(ranks);
}

namespace {

// forest[x]: not_added before x is added back; then the parent of x, or
// -(size of its component) when x is a root. One array keeps a find and
// the size test in the same cache lines.
constexpr int not_added = std::numeric_limits<int>::min();

int find_root(int* forest, int x) {
    // Path halving; x has been added, so are all its ancestors.
    while (forest[x] >= 0) {
        const int parent = forest[x];
        const int grandparent = forest[parent];
        if (grandparent < 0) {
            return parent;
        }
        forest[x] = grandparent;
        x = grandparent;
    }
    return x;
}

// Cancellation is checked once per this many nodes added.
constexpr int sweep_cancel_interval = 1 << 16;

}  // namespace

void sweep_components(const AdjacencyArrays& adjacency, const std::vector<int>& order,
                      std::vector<int>& forest_storage, int* largest, int* components,
                      const std::atomic<bool>& cancelled) {
    const int n = static_cast<int>(order.size());
    int* forest = forest_storage.data();
    std::fill(forest, forest + n, not_added);
    const int* offsets = adjacency.offsets.data();
    const int* neighbours = adjacency.neighbours.data();
    int num_components = 0;
    int largest_size = 0;
    if (largest != nullptr) {
        largest[n] = 0;
    }
    if (components != nullptr) {
        components[n] = 0;
    }
    for (int k = n - 1; k >= 0; --k) {
        if ((k & (sweep_cancel_interval - 1)) == 0 &&
            cancelled.load(std::memory_order_relaxed)) {
            return;
        }
        const int v = order[k];
        forest[v] = -1;
        ++num_components;
        // Every union below involves v's component, so its root is tracked
        // instead of searched.
        int root = v;
        for (int e = offsets[v]; e < offsets[v + 1]; ++e) {
            const int w = neighbours[e];
            if (forest[w] == not_added) {
                continue;
            }
            int other = find_root(forest, w);
            if (other == root) {
                continue;
            }
            // Union by size: sizes are stored negated.
            if (forest[other] < forest[root]) {
                std::swap(other, root);
            }
            forest[root] += forest[other];
            forest[other] = root;
            --num_components;
        }
        largest_size = std::max(largest_size, -forest[root]);
        if (largest != nullptr) {
            largest[k] = largest_size;
        }
        if (components != nullptr) {
            components[k] = num_components;
        }
    }
}

SweepNetwork build_sweep_network(int num_nodes, const std::vector<int>& edge_pairs) {
    // Adjacency offsets and degrees are int, like the reference's degrees.
    if (edge_pairs.size() > static_cast<std::size_t>(std::numeric_limits<int>::max())) {
        throw std::length_error("more edge ends than an int can count");
    }
    SweepNetwork network;
    network.num_nodes = num_nodes;
    network.adjacency = build_adjacency_arrays(num_nodes, edge_pairs);
    network.classes = group_by_degree(count_node_degrees(num_nodes, edge_pairs));
    return network;
}

void fast_removal_order(RemovalStrategy strategy, const SweepNetwork& network,
                        unsigned int random_seed, int simulation_index,
                        int seed_multiplier, SweepScratch& scratch) {
    GlibcRandom generator;
    seed_glibc_random(generator, run_seed(random_seed, simulation_index, seed_multiplier));
    if (strategy == TARGETED) {
        fast_targeted_order(generator, network.classes, scratch.ranks, scratch.cursor,
                            scratch.order);
    } else {
        fast_random_order(generator, scratch.order);
    }
}

double fast_run_score(RemovalStrategy strategy, RobustnessMeasure measure,
                      const SweepNetwork& network, unsigned int random_seed,
                      int simulation_index, int seed_multiplier,
                      SweepScratch& scratch, const std::atomic<bool>& cancelled) {
    const int num_nodes = network.num_nodes;
    fast_removal_order(strategy, network, random_seed, simulation_index,
                       seed_multiplier, scratch);
    // step_measure[k]: the reference's measure value after k removals. The
    // removed nodes are components of one each, so the largest component is
    // the survivors' largest (k < n) and the component count minus k is the
    // survivors' count.
    int* values = scratch.step_measure.data();
    sweep_components(network.adjacency, scratch.order, scratch.forest,
                     measure == SIZE_LARGEST_COMPONENT ? values : nullptr,
                     measure == CRITICAL_FRACTION ? values : nullptr, cancelled);

    std::vector<int>& step_values = scratch.step_values;
    step_values.clear();
    int num_removed = 0;
    while (num_removed < num_nodes - 1) {
        ++num_removed;
        const double value = static_cast<double>(values[num_removed]);
        step_values.push_back(static_cast<int>(value));
        if (should_stop_evaluation(measure, num_removed, num_nodes, value)) {
            break;
        }
    }
    return aggregate_results(measure, num_removed, num_nodes, step_values);
}

void fast_run_scores(RemovalStrategy strategy, RobustnessMeasure measure,
                     const SweepNetwork& network, long long first_run,
                     long long count, unsigned int random_seed, int seed_multiplier,
                     int num_workers, std::vector<SweepScratch>& scratch,
                     std::vector<double>& scores, const std::atomic<bool>& cancelled) {
    if (scratch.size() < static_cast<std::size_t>(num_workers)) {
        scratch.resize(static_cast<std::size_t>(num_workers));
    }
    const std::size_t num_classes = network.classes.class_start.size() - 1;
    parallel_for_items(count, num_workers, cancelled, [&](int worker, long long i) {
        SweepScratch& own = scratch[static_cast<std::size_t>(worker)];
        if (own.step_measure.size() != static_cast<std::size_t>(network.num_nodes) + 1) {
            // Sized by the thread that uses it.
            prepare_sweep_scratch(network.num_nodes, num_classes, own);
        }
        scores[static_cast<std::size_t>(i)] = fast_run_score(
            strategy, measure, network, random_seed, static_cast<int>(first_run + i),
            seed_multiplier, own, cancelled);
    });
}

long long robustness_run_work(int num_nodes, std::size_t num_edge_rows) {
    return 4LL * num_nodes + 2LL * static_cast<long long>(num_edge_rows) + 1;
}

namespace {

// Runs per block of scores held at once: memory stays bounded for any
// num_simulations while the scores are still added in run order.
constexpr long long runs_per_block = 1LL << 18;

}  // namespace

double fast_robustness(RemovalStrategy strategy, RobustnessMeasure measure,
                       int num_nodes, const std::vector<int>& edge_pairs,
                       int num_simulations, unsigned int random_seed,
                       int seed_multiplier, int num_threads,
                       const std::atomic<bool>& cancelled) {
    const SweepNetwork network = build_sweep_network(num_nodes, edge_pairs);
    const int num_workers =
        worker_count(num_simulations, robustness_run_work(num_nodes, edge_pairs.size() / 2),
                     num_threads);
    std::vector<SweepScratch> scratch(static_cast<std::size_t>(num_workers));
    std::vector<double> scores(static_cast<std::size_t>(
        std::clamp<long long>(num_simulations, 0, runs_per_block)));

    double total = 0.0;
    for (long long first = 1; first <= num_simulations; first += runs_per_block) {
        const long long count = std::min(runs_per_block, num_simulations - first + 1);
        fast_run_scores(strategy, measure, network, first, count, random_seed,
                        seed_multiplier, num_workers, scratch, scores, cancelled);
        if (cancelled.load()) {
            return std::numeric_limits<double>::quiet_NaN();
        }
        for (long long i = 0; i < count; ++i) {
            total += scores[static_cast<std::size_t>(i)];
        }
    }
    return total / static_cast<double>(num_simulations);
}

std::vector<double> fast_largest_component_curve(
    RemovalStrategy strategy, int num_nodes, const std::vector<int>& edge_pairs,
    int num_simulations, unsigned int random_seed, int seed_multiplier,
    int num_threads, const std::atomic<bool>& cancelled) {
    const SweepNetwork network = build_sweep_network(num_nodes, edge_pairs);
    const std::size_t num_classes = network.classes.class_start.size() - 1;
    const std::size_t num_points = static_cast<std::size_t>(num_nodes) + 1;
    const int num_workers =
        worker_count(num_simulations, robustness_run_work(num_nodes, edge_pairs.size() / 2),
                     num_threads);
    std::vector<SweepScratch> scratch(static_cast<std::size_t>(num_workers));
    // Per-worker integer sums: exact, so neither the thread count nor the
    // order in which runs finish can change them.
    std::vector<std::vector<long long>> sums(static_cast<std::size_t>(num_workers));

    parallel_for_items(
        num_simulations, num_workers, cancelled, [&](int worker, long long i) {
            SweepScratch& own = scratch[static_cast<std::size_t>(worker)];
            std::vector<long long>& own_sums = sums[static_cast<std::size_t>(worker)];
            if (own_sums.empty()) {
                prepare_sweep_scratch(num_nodes, num_classes, own);
                own_sums.assign(num_points, 0);
            }
            fast_removal_order(strategy, network, random_seed, static_cast<int>(i + 1),
                               seed_multiplier, own);
            sweep_components(network.adjacency, own.order, own.forest,
                             own.step_measure.data(), nullptr,
                             cancelled);
            for (std::size_t k = 0; k < num_points; ++k) {
                own_sums[k] += own.step_measure[k];
            }
        });

    std::vector<double> curve(num_points);
    for (std::size_t k = 0; k < num_points; ++k) {
        long long total = 0;
        for (const std::vector<long long>& own_sums : sums) {
            if (!own_sums.empty()) {
                total += own_sums[k];
            }
        }
        curve[k] = static_cast<double>(total) / num_nodes / num_simulations;
    }
    return curve;
}

}  // namespace netstrain
