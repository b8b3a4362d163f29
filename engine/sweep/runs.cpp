// Robustness scores and largest-component curves over many runs: one sweep
// per run, runs spread over worker threads, results combined in run order
// (scores) or as exact integer sums (curves), so the thread count never
// changes a bit.
#include <algorithm>
#include <limits>

#include "sweep/sweep.hpp"
#include "threads/threads.hpp"

namespace netstrain {

double sweep_run_score(RemovalStrategy strategy, RobustnessMeasure measure,
                       const SweepNetwork& network, unsigned int random_seed,
                       int simulation_index, int seed_multiplier, SweepScratch& scratch,
                       const std::atomic<bool>& cancelled) {
    const int num_nodes = network.num_nodes;
    draw_removal_order(strategy, network.classes, random_seed, simulation_index,
                       seed_multiplier, scratch.orders);
    // step_measure[k]: the reference's measure value after k removals. The
    // removed nodes are components of one each, so the largest component is
    // the survivors' largest (k < n) and the component count minus k is the
    // survivors' count.
    int* values = scratch.step_measure.data();
    sweep_components(network.adjacency, scratch.orders.order, scratch.forest,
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

void sweep_run_scores(RemovalStrategy strategy, RobustnessMeasure measure,
                      const SweepNetwork& network, long long first_run, long long count,
                      unsigned int random_seed, int seed_multiplier, int num_workers,
                      std::vector<SweepScratch>& scratch, std::vector<double>& scores,
                      const std::atomic<bool>& cancelled) {
    if (scratch.size() < static_cast<std::size_t>(num_workers)) {
        scratch.resize(static_cast<std::size_t>(num_workers));
    }
    const std::size_t num_classes = network.classes.num_classes();
    parallel_for_items(count, num_workers, cancelled, [&](int worker, long long i) {
        SweepScratch& own = scratch[static_cast<std::size_t>(worker)];
        if (own.step_measure.size() != static_cast<std::size_t>(network.num_nodes) + 1) {
            // Sized by the thread that uses it.
            prepare_sweep_scratch(network.num_nodes, num_classes, own);
        }
        scores[static_cast<std::size_t>(i)] = sweep_run_score(
            strategy, measure, network, random_seed, static_cast<int>(first_run + i),
            seed_multiplier, own, cancelled);
    });
}

namespace {

// Work of one run in the units of parallel_work_threshold.
long long robustness_run_work(int num_nodes, long long num_edge_rows) {
    return 4LL * num_nodes + 2LL * num_edge_rows + 1;
}

// Runs per block of scores held at once: memory stays bounded for any
// num_simulations while the scores are still added in run order.
constexpr long long runs_per_block = 1LL << 18;

}  // namespace

RobustnessPlan plan_robustness(int num_nodes, long long num_edge_rows,
                               long long num_simulations, int requested_threads) {
    RobustnessPlan plan;
    const long long run_work = robustness_run_work(num_nodes, num_edge_rows);
    plan.num_threads = worker_count(num_simulations, run_work, requested_threads);
    plan.small_work = total_work(num_simulations, run_work) < parallel_work_threshold;
    // Shared: the edge rows (8 bytes a row), the adjacency (4 bytes a node,
    // 8 an edge row), degrees and degree classes (8 a node) and the curve
    // (8 a node); per thread: order, ranks, forest, step values and measures
    // (4 bytes a node each) and the curve's 64-bit sums; the scores block.
    const double n = static_cast<double>(num_nodes);
    plan.memory_bytes = 24.0 * n + 16.0 * static_cast<double>(num_edge_rows) +
                        plan.num_threads * 28.0 * n +
                        8.0 * static_cast<double>(std::min(num_simulations, runs_per_block));
    return plan;
}

double sweep_robustness(RemovalStrategy strategy, RobustnessMeasure measure,
                        int num_nodes, const std::vector<int>& edge_pairs,
                        int num_simulations, unsigned int random_seed,
                        int seed_multiplier, const RobustnessPlan& plan,
                        const std::atomic<bool>& cancelled) {
    const SweepNetwork network = build_sweep_network(num_nodes, edge_pairs);
    std::vector<SweepScratch> scratch(static_cast<std::size_t>(plan.num_threads));
    std::vector<double> scores(static_cast<std::size_t>(
        std::clamp<long long>(num_simulations, 0, runs_per_block)));

    double total = 0.0;
    for (long long first = 1; first <= num_simulations; first += runs_per_block) {
        const long long count = std::min(runs_per_block, num_simulations - first + 1);
        sweep_run_scores(strategy, measure, network, first, count, random_seed,
                         seed_multiplier, plan.num_threads, scratch, scores, cancelled);
        if (cancelled.load()) {
            return std::numeric_limits<double>::quiet_NaN();
        }
        for (long long i = 0; i < count; ++i) {
            total += scores[static_cast<std::size_t>(i)];
        }
    }
    return total / static_cast<double>(num_simulations);
}

std::vector<double> sweep_largest_component_curve(
    RemovalStrategy strategy, int num_nodes, const std::vector<int>& edge_pairs,
    int num_simulations, unsigned int random_seed, int seed_multiplier,
    const RobustnessPlan& plan, const std::atomic<bool>& cancelled) {
    const SweepNetwork network = build_sweep_network(num_nodes, edge_pairs);
    const std::size_t num_classes = network.classes.num_classes();
    const std::size_t num_points = static_cast<std::size_t>(num_nodes) + 1;
    std::vector<SweepScratch> scratch(static_cast<std::size_t>(plan.num_threads));
    // Per-worker integer sums: exact, so neither the thread count nor the
    // order in which runs finish can change them.
    std::vector<std::vector<long long>> sums(static_cast<std::size_t>(plan.num_threads));

    parallel_for_items(
        num_simulations, plan.num_threads, cancelled, [&](int worker, long long i) {
            SweepScratch& own = scratch[static_cast<std::size_t>(worker)];
            std::vector<long long>& own_sums = sums[static_cast<std::size_t>(worker)];
            if (own_sums.empty()) {
                prepare_sweep_scratch(num_nodes, num_classes, own);
                own_sums.assign(num_points, 0);
            }
            draw_removal_order(strategy, network.classes, random_seed,
                               static_cast<int>(i + 1), seed_multiplier, own.orders);
            sweep_components(network.adjacency, own.orders.order, own.forest,
                             own.step_measure.data(), nullptr, cancelled);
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
