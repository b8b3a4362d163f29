#include "rules/score_rules.hpp"

namespace netstrain {

unsigned int run_seed(unsigned int random_seed, int simulation_index, int seed_multiplier) {
    return static_cast<unsigned int>(seed_multiplier) * random_seed *
           static_cast<unsigned int>(simulation_index);
}

bool should_stop_evaluation(RobustnessMeasure measure, int num_removed, int num_nodes,
                            double value) {
    if (measure == CRITICAL_FRACTION) {
        return value > 1.0 || num_removed == num_nodes - 1;
    }
    const double inverse = 1.0 / num_nodes;
    const double threshold = inverse > 0.01 ? inverse : 0.01;
    return threshold >= value / num_nodes;
}

double aggregate_results(RobustnessMeasure measure, int num_removed, int num_nodes,
                         std::vector<int>& step_values) {
    if (measure == CRITICAL_FRACTION) {
        const int removed = num_removed == num_nodes - 1 ? num_nodes : num_removed;
        return static_cast<double>(removed) / num_nodes;
    }
    step_values.insert(step_values.end(), num_nodes - num_removed, 1);
    double sum = 0.0;
    for (int value : step_values) {
        sum += static_cast<double>(value) / num_nodes;
    }
    return sum / num_nodes;
}

}  // namespace netstrain
