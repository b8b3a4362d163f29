// The rules that make a robustness score, shared by the engine and the
// reference engine (Schneider et al., PNAS 108, 3838, 2011, for the
// largest-component score; the critical fraction is the share of nodes
// removed when the network first falls apart): how run i is seeded, when a
// run stops, and how its step values become its score.
#ifndef NETSTRAIN_RULES_SCORE_RULES_HPP
#define NETSTRAIN_RULES_SCORE_RULES_HPP

#include <vector>

namespace netstrain {

enum RobustnessMeasure { CRITICAL_FRACTION = 0, SIZE_LARGEST_COMPONENT = 1 };

// The seed of run simulation_index: the product wraps modulo 2^32. O(1).
unsigned int run_seed(unsigned int random_seed, int simulation_index, int seed_multiplier);

// True when the run is over after num_removed removals left `value` (the
// survivors' components beyond the removed nodes, or the largest
// component's size). The critical fraction stops once the survivors are in
// more than one component or one node is left; the largest component stops
// once its share of n is at most max(1/n, 0.01). O(1).
bool should_stop_evaluation(RobustnessMeasure measure, int num_removed, int num_nodes,
                            double value);

// The run's score from its recorded step values: the critical fraction is
// num_removed / n (n / n when the run reached one node left); the largest
// component's score pads the values with ones up to n steps (each later
// position a component of one) and averages value / n over n steps, added
// in step order. May append to step_values. O(n).
double aggregate_results(RobustnessMeasure measure, int num_removed, int num_nodes,
                         std::vector<int>& step_values);

}  // namespace netstrain

#endif  // NETSTRAIN_RULES_SCORE_RULES_HPP
