// The robustness engine: one reverse union-find sweep per run (Newman and
// Ziff, Phys. Rev. Lett. 85, 4104, 2000) over a compressed adjacency built
// once per call. The nodes are added back from the last of the removal
// order to the first, so the component count and the largest component are
// known after every removal in O((n + m) alpha(n)) for the whole run; the
// score rules (robustness/score_rules) then give the run's score, the same
// bits as the reference engine's compute_robustness.
#ifndef NETSTRAIN_ROBUSTNESS_ROBUSTNESS_HPP
#define NETSTRAIN_ROBUSTNESS_ROBUSTNESS_HPP

#include <atomic>
#include <vector>

#include "graph/adjacency.hpp"
#include "graph/network.hpp"
#include "rules/score_rules.hpp"
#include "strategies/strategies.hpp"

namespace netstrain {

// The network as the sweep reads it, built once per call and shared
// read-only by every run.
struct SweepNetwork {
    int num_nodes = 0;
    Adjacency adjacency;  // self-loops left out: they never join components
    KeyClasses classes;
    // For the critical fraction's early stop: the intact network's
    // component count (0 until counted) and, filled by find_cut_nodes, per
    // node 1 when removing it splits its component (an articulation point).
    int num_components = 0;
    std::vector<unsigned char> cut_nodes;
};

// O(n + m); every endpoint in 0 .. num_nodes-1. Throws std::length_error
// for more edge ends than an int counts.
SweepNetwork build_sweep_network(int num_nodes, const std::vector<int>& edge_pairs);

// build_sweep_network of the network's rows, built on first use and kept
// with it. O(n + m) the first time, O(1) after.
const SweepNetwork& sweep_network_of(const Network& network);

// Bytes of a sweep network's adjacency and degree classes, as the plans
// count them. O(1).
double sweep_network_bytes(int num_nodes, long long num_edge_rows);

// The three functions below stop early once *cancelled (when given) is set,
// checking it about every 2^16 steps, and leave their results unusable.

// network.num_components by one union-find pass over the adjacency in
// storage order. O((n + m) alpha(n)).
void count_components(SweepNetwork& network, const std::atomic<bool>* cancelled = nullptr);

// Components and articulation points of network.adjacency by one
// iterative depth-first search (Hopcroft and Tarjan, Commun. ACM 16, 372,
// 1973). Its accesses follow the search, not a known order, so on large
// networks it costs several sweeps. O(n + m).
void find_cut_nodes(SweepNetwork& network, const std::atomic<bool>* cancelled = nullptr);

// What a critical-fraction call prepares: the component count, and the cut
// nodes only where step 1 needs them (a connected network) and the runs
// repay the search (at least 8). O(n + m).
void prepare_critical_fraction(SweepNetwork& network, long long num_simulations,
                               const std::atomic<bool>* cancelled = nullptr);

// Per-thread working storage, sized once and reused by every run.
struct SweepScratch {
    OrderScratch orders;
    std::vector<int> forest;
    std::vector<int> step_measure;
    // The critical fraction's early stop: searches mark nodes in
    // step_measure with stamps above num_nodes and label them in forest;
    // their queue and the union-find of their sources.
    int stamp = 0;
    std::vector<int> queue;
    std::vector<int> source_groups;
    std::vector<int> source_pending;
};
// Sizes scratch for either strategy. O(n).
void prepare_sweep_scratch(int num_nodes, std::size_t num_classes, SweepScratch& scratch);
// The same for strategy alone: the random order needs no ranks. O(n).
void prepare_sweep_scratch_for(NodeStrategy strategy, int num_nodes, std::size_t num_classes,
                               SweepScratch& scratch);

// The critical fraction of one run from its drawn order, by stepping through
// the first removals instead of sweeping: step 1 from network's component
// count (and cut nodes, when found), later steps (and step 1 on a connected
// network without them) by a search from the removed node's surviving
// neighbours (every piece left holds one of them), until the survivors
// split. Returns false, score unset, when the searches outgrow an eighth of
// a sweep's work (critical_fraction_search_budget, in nodes and arcs
// visited); the run is then swept. Needs network.num_components
// counted and num_nodes >= 3.
// O(work of the searches), at most O(n + m).
long long critical_fraction_search_budget(int num_nodes, std::size_t num_arcs);
bool critical_fraction_by_steps(const SweepNetwork& network, const std::vector<int>& order,
                                SweepScratch& scratch, double& score);

// Adds the nodes back from order[n-1] down to order[0] and writes, for
// every k in 0 .. n, the size of the largest component among order[k ..
// n-1] to largest[k] and their number of components to components[k]
// (either may be null). forest is scratch of n entries. Stops early,
// leaving the rest unwritten, when cancelled is set. O((n + m) alpha(n)).
void sweep_components(const Adjacency& adjacency, const std::vector<int>& order,
                      std::vector<int>& forest, int* largest, int* components,
                      const std::atomic<bool>& cancelled);

// Whether sweep_components fetches ahead along the order: on networks too
// large for the core's own caches. O(1).
bool sweep_prefetches(int num_nodes, std::size_t num_arcs);

// Score of run simulation_index, as simulate_robustness gives it.
// O((n + m) alpha(n)).
double sweep_run_score(NodeStrategy strategy, RobustnessMeasure measure,
                       const SweepNetwork& network, unsigned int random_seed,
                       int simulation_index, int seed_multiplier, SweepScratch& scratch,
                       const std::atomic<bool>& cancelled);

// aggregate_results' largest-component score of a run from largest[k], the
// largest component after k removals (k = 0 .. n), with the reference's
// stopping rule; the same bits. O(stop step + log n).
double largest_component_score(const int* largest, int num_nodes);

// Scores of runs first_run .. first_run + count - 1 on num_workers threads,
// score of run first_run + i at scores[i]. O(count (n + m) alpha(n)).
void sweep_run_scores(NodeStrategy strategy, RobustnessMeasure measure,
                      const SweepNetwork& network, long long first_run, long long count,
                      unsigned int random_seed, int seed_multiplier, int num_workers,
                      std::vector<SweepScratch>& scratch, std::vector<double>& scores,
                      const std::atomic<bool>& cancelled);

// Largest-component curve of every run first_run .. first_run + count - 1:
// rows[i (n + 1) + k] is the largest component among the survivors after k
// removals in run first_run + i, divided by n. O(count (n + m) alpha(n) /
// threads).
void sweep_run_curves(NodeStrategy strategy, const SweepNetwork& network, long long first_run,
                      long long count, unsigned int random_seed, int seed_multiplier,
                      int num_workers, double* rows, const std::atomic<bool>& cancelled);

// What a robustness or curve call will use, decided once from its sizes
// and read by the binding (memory check) and the engine (threads).
struct RobustnessPlan {
    int num_threads = 1;      // worker threads the runs are spread over
    double memory_bytes = 0;  // peak working set beyond the caller's arrays
    bool small_work = true;   // stays on the calling thread, not worth polling
};

// O(1).
RobustnessPlan plan_robustness(int num_nodes, long long num_edge_rows,
                               long long num_simulations, int requested_threads);

// compute_robustness with the same result bits; run scores computed on
// plan.num_threads threads and added in run order. NaN once cancelled.
// O(num_simulations (n + m) alpha(n) / threads).
double sweep_robustness(NodeStrategy strategy, RobustnessMeasure measure, int num_nodes,
                        const std::vector<int>& edge_pairs, int num_simulations,
                        unsigned int random_seed, int seed_multiplier,
                        const RobustnessPlan& plan, const std::atomic<bool>& cancelled);

// Entry k, k = 0 .. n: mean over runs 1 .. num_simulations (the orders of
// the score functions) of the largest component among the surviving nodes
// after k removals, divided by n; the sums are exact integers, so the
// result is the same for any thread count. Unspecified once cancelled.
// O(num_simulations (n + m) alpha(n) / threads).
std::vector<double> sweep_largest_component_curve(
    NodeStrategy strategy, int num_nodes, const std::vector<int>& edge_pairs,
    int num_simulations, unsigned int random_seed, int seed_multiplier,
    const RobustnessPlan& plan, const std::atomic<bool>& cancelled);

}  // namespace netstrain

#endif  // NETSTRAIN_ROBUSTNESS_ROBUSTNESS_HPP
