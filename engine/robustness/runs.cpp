// Robustness scores and largest-component curves over many runs: one sweep
// per run, runs spread over worker threads, results combined in run order
// (scores) or as exact integer sums (curves), so the thread count never
// changes a bit.
#include <algorithm>
#include <limits>

#include "robustness/robustness.hpp"
#include "threads/threads.hpp"

namespace netstrain {

long long critical_fraction_search_budget(int num_nodes, std::size_t num_arcs) {
    return (static_cast<long long>(num_nodes) + static_cast<long long>(num_arcs)) / 8;
}

namespace {

// A fresh stamp for the marks in scratch.step_measure: above num_nodes, so
// no measure value left there by a sweep reads as a mark.
int next_stamp(SweepScratch& scratch, int num_nodes) {
    if (scratch.stamp < num_nodes || scratch.stamp == std::numeric_limits<int>::max()) {
        std::fill(scratch.step_measure.begin(), scratch.step_measure.end(), 0);
        scratch.stamp = num_nodes;
    }
    return ++scratch.stamp;
}

int find_group(std::vector<int>& groups, int g) {
    while (groups[static_cast<std::size_t>(g)] != g) {
        const int parent = groups[static_cast<std::size_t>(g)];
        groups[static_cast<std::size_t>(g)] = groups[static_cast<std::size_t>(parent)];
        g = parent;
    }
    return g;
}

enum class Survivors { CONNECTED, SPLIT, UNKNOWN };

// Whether order[k ..] are connected, given that order[k-1 ..] are. Every
// piece left holds a surviving neighbour of v = order[k-1], so one
// breadth-first search grows from all of them at once, each node labelled
// (in forest) with the neighbour it was reached from; labels that meet are
// joined. One label left: connected. A label whose nodes are all expanded
// while others remain: that piece is closed, the survivors split. UNKNOWN
// once work passes budget.
Survivors survivors_after_step(const Adjacency& adjacency, const std::vector<int>& order,
                               int k, SweepScratch& scratch, long long& work,
                               long long budget) {
    const int n = static_cast<int>(order.size());
    const int stamp = next_stamp(scratch, n);
    int* mark = scratch.step_measure.data();
    int* label = scratch.forest.data();
    const int* offsets = adjacency.offsets.data();
    const int* neighbours = adjacency.targets.data();
    for (int i = 0; i < k; ++i) {
        mark[order[i]] = stamp;
        label[order[i]] = -1;  // removed: never entered
    }
    work += k;
    const int v = order[k - 1];
    // Every entry of the queue and of the source groups is paid for in
    // work before it is added, so none of them outgrows the budget.
    work += offsets[v + 1] - offsets[v];
    if (work > budget) {
        return Survivors::UNKNOWN;
    }
    std::vector<int>& queue = scratch.queue;
    std::vector<int>& groups = scratch.source_groups;
    std::vector<int>& pending = scratch.source_pending;
    queue.clear();
    groups.clear();
    pending.clear();
    for (int e = offsets[v]; e < offsets[v + 1]; ++e) {
        const int u = neighbours[e];
        if (mark[u] == stamp) {
            continue;
        }
        mark[u] = stamp;
        label[u] = static_cast<int>(groups.size());
        groups.push_back(static_cast<int>(groups.size()));
        pending.push_back(1);
        queue.push_back(u);
    }
    int live = static_cast<int>(groups.size());
    for (std::size_t head = 0; live > 1 && head < queue.size(); ++head) {
        const int x = queue[head];
        int group = find_group(groups, label[x]);
        for (int e = offsets[x]; e < offsets[x + 1]; ++e) {
            if (++work > budget) {
                return Survivors::UNKNOWN;
            }
            const int y = neighbours[e];
            if (mark[y] != stamp) {
                mark[y] = stamp;
                label[y] = group;
                ++pending[static_cast<std::size_t>(group)];
                queue.push_back(y);
                continue;
            }
            if (label[y] < 0) {
                continue;
            }
            const int other = find_group(groups, label[y]);
            if (other != group) {
                groups[static_cast<std::size_t>(other)] = group;
                pending[static_cast<std::size_t>(group)] +=
                    pending[static_cast<std::size_t>(other)];
                if (--live == 1) {
                    break;
                }
            }
        }
        ++work;
        if (live > 1 && --pending[static_cast<std::size_t>(group)] == 0) {
            return Survivors::SPLIT;
        }
    }
    return live > 1 ? Survivors::SPLIT : Survivors::CONNECTED;
}

}  // namespace

bool critical_fraction_by_steps(const SweepNetwork& network, const std::vector<int>& order,
                                SweepScratch& scratch, double& score) {
    const int n = network.num_nodes;
    const Adjacency& adjacency = network.adjacency;
    // The reference stops at the first step whose survivors are in more
    // than one piece, or after n - 1 removals, and scores removed / n with
    // n removed in the latter case.
    const auto stop_at = [&](int k) {
        score = static_cast<double>(k == n - 1 ? n : k) / n;
        return true;
    };
    // Step 1 from the intact network: an isolated node leaves the other
    // components, any other node its own component's pieces (two or more
    // at a cut node) and the other components.
    const int first = order[0];
    const bool isolated = adjacency.degree(first) == 0;
    const long long budget = critical_fraction_search_budget(n, adjacency.targets.size());
    long long work = 0;
    bool split = false;
    if (network.num_components >= 2) {
        split = !isolated || network.num_components >= 3;
    } else if (!network.cut_nodes.empty()) {
        split = network.cut_nodes[static_cast<std::size_t>(first)] != 0;
    } else {
        switch (survivors_after_step(adjacency, order, 1, scratch, work, budget)) {
            case Survivors::SPLIT:
                split = true;
                break;
            case Survivors::UNKNOWN:
                return false;
            case Survivors::CONNECTED:
                break;
        }
    }
    if (split || n - 1 == 1) {
        return stop_at(1);
    }
    // From here the survivors before each step are connected.
    for (int k = 2; k < n - 1; ++k) {
        switch (survivors_after_step(adjacency, order, k, scratch, work, budget)) {
            case Survivors::SPLIT:
                return stop_at(k);
            case Survivors::UNKNOWN:
                return false;
            case Survivors::CONNECTED:
                break;
        }
    }
    return stop_at(n - 1);
}

double sweep_run_score(NodeStrategy strategy, RobustnessMeasure measure,
                       const SweepNetwork& network, unsigned int random_seed,
                       int simulation_index, int seed_multiplier, SweepScratch& scratch,
                       const std::atomic<bool>& cancelled) {
    const int num_nodes = network.num_nodes;
    draw_removal_order(strategy, network.classes, random_seed, simulation_index,
                       seed_multiplier, scratch.orders, &cancelled);
    if (cancelled.load(std::memory_order_relaxed)) {
        return std::numeric_limits<double>::quiet_NaN();
    }
    double score = 0.0;
    if (measure == CRITICAL_FRACTION && network.num_components > 0 && num_nodes >= 3 &&
        critical_fraction_by_steps(network, scratch.orders.order, scratch, score)) {
        return score;
    }
    // step_measure[k]: the reference's measure value after k removals. The
    // removed nodes are components of one each, so the largest component is
    // the survivors' largest (k < n) and the component count minus k is the
    // survivors' count.
    int* values = scratch.step_measure.data();
    sweep_components(network.adjacency, scratch.orders.order, scratch.forest,
                     measure == SIZE_LARGEST_COMPONENT ? values : nullptr,
                     measure == CRITICAL_FRACTION ? values : nullptr, cancelled);

    if (measure == CRITICAL_FRACTION) {
        int num_removed = 0;
        while (num_removed < num_nodes - 1) {
            ++num_removed;
            if (should_stop_evaluation(measure, num_removed, num_nodes,
                                       static_cast<double>(values[num_removed]))) {
                break;
            }
        }
        std::vector<int> unused;
        return aggregate_results(measure, num_removed, num_nodes, unused);
    }
    return largest_component_score(values, num_nodes);
}

double largest_component_score(const int* largest, int num_nodes) {
    // The reference stops after the first step k >= 1 whose largest
    // component is at most the threshold share of the nodes. largest[k]
    // never grows with k, so neither does largest[k] / n: the stop is found
    // by bisection, each test the stop rule of robustness/score_rules.
    int low = 1;
    int high = num_nodes - 1;  // the stop when no step meets the rule
    while (low < high) {
        const int middle = low + (high - low) / 2;
        if (should_stop_evaluation(SIZE_LARGEST_COMPONENT, middle, num_nodes,
                                   static_cast<double>(largest[middle]))) {
            high = middle;
        } else {
            low = middle + 1;
        }
    }
    const int num_removed = std::max(high, 0);
    // aggregate_results' sum, in its order, without copying the values:
    // the recorded values, then a one for every position after the stop.
    // A run of equal values repeats the same quotient.
    double sum = 0.0;
    int last_value = -1;
    double term = 0.0;
    for (int k = 1; k <= num_removed; ++k) {
        if (largest[k] != last_value) {
            last_value = largest[k];
            term = static_cast<double>(last_value) / num_nodes;
        }
        sum += term;
    }
    const double one = static_cast<double>(1) / num_nodes;
    for (int k = num_removed; k < num_nodes; ++k) {
        sum += one;
    }
    return sum / num_nodes;
}

void sweep_run_scores(NodeStrategy strategy, RobustnessMeasure measure,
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
            // Sized by the thread that uses it, so its pages lie near it.
            prepare_sweep_scratch_for(strategy, network.num_nodes, num_classes, own);
        }
        scores[static_cast<std::size_t>(i)] =
            sweep_run_score(strategy, measure, network, random_seed,
                            static_cast<int>(first_run + i), seed_multiplier, own, cancelled);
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
    // Shared, in bytes: the edge rows (8 a row), the adjacency (4 a node,
    // 8 a row), degrees and degree classes (8 a node), the larger of the
    // adjacency's build cursor (4 a node), the component count (4 a node)
    // and the cut-node search (17 a node), and the curve (8 a node). Per
    // thread: order, ranks, forest and step measures (4 a node each), the
    // curve's 64-bit sums (8 a node) and the early stop's queue and source
    // groups, three vectors that its work budget bounds (4 bytes an entry,
    // twice for the vectors' growth). Then the block of scores.
    const double n = static_cast<double>(num_nodes);
    const double rows = static_cast<double>(num_edge_rows);
    const double budget = (n + 2.0 * rows) / 8.0;
    const double shared = 8.0 * rows + (4.0 * n + 8.0 * rows) + 8.0 * n + 17.0 * n + 8.0 * n;
    const double per_thread = 16.0 * n + 8.0 * n + 3.0 * 8.0 * (budget + 2.0) + 64.0;
    plan.memory_bytes = shared + plan.num_threads * per_thread +
                        8.0 * static_cast<double>(std::min(num_simulations, runs_per_block));
    return plan;
}

double sweep_robustness(NodeStrategy strategy, RobustnessMeasure measure, int num_nodes,
                        const std::vector<int>& edge_pairs, int num_simulations,
                        unsigned int random_seed, int seed_multiplier,
                        const RobustnessPlan& plan, const std::atomic<bool>& cancelled) {
    SweepNetwork network = build_sweep_network(num_nodes, edge_pairs);
    if (measure == CRITICAL_FRACTION) {
        prepare_critical_fraction(network, num_simulations, &cancelled);
    }
    std::vector<SweepScratch> scratch(static_cast<std::size_t>(plan.num_threads));
    std::vector<double> scores(
        static_cast<std::size_t>(std::clamp<long long>(num_simulations, 0, runs_per_block)));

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
    NodeStrategy strategy, int num_nodes, const std::vector<int>& edge_pairs,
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
            draw_removal_order(strategy, network.classes, random_seed, static_cast<int>(i + 1),
                               seed_multiplier, own.orders, &cancelled);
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

void sweep_run_curves(NodeStrategy strategy, const SweepNetwork& network, long long first_run,
                      long long count, unsigned int random_seed, int seed_multiplier,
                      int num_workers, double* rows, const std::atomic<bool>& cancelled) {
    const int n = network.num_nodes;
    const std::size_t num_points = static_cast<std::size_t>(n) + 1;
    std::vector<SweepScratch> scratch(static_cast<std::size_t>(std::max(num_workers, 1)));
    parallel_for_items(count, num_workers, cancelled, [&](int worker, long long i) {
        SweepScratch& own = scratch[static_cast<std::size_t>(worker)];
        if (own.step_measure.size() != num_points) {
            prepare_sweep_scratch(n, network.classes.num_classes(), own);
        }
        draw_removal_order(strategy, network.classes, random_seed,
                           static_cast<int>(first_run + i), seed_multiplier, own.orders);
        sweep_components(network.adjacency, own.orders.order, own.forest,
                         own.step_measure.data(), nullptr, cancelled);
        double* row = rows + static_cast<std::size_t>(i) * num_points;
        for (std::size_t k = 0; k < num_points; ++k) {
            row[k] = static_cast<double>(own.step_measure[k]) / n;
        }
    });
}

}  // namespace netstrain
