// Reference robustness engine: measures, one removal run with its prefix
// cache, and the driver that averages runs; the run seeds, the stop rule and
// the aggregation are the engine's score rules (robustness/score_rules).
//
// A graph copy per run and a full connected-components pass per step; the
// engine in engine/ is tested against it bit for bit.
#include "netstrain.hpp"

#include <algorithm>
#include <boost/graph/connected_components.hpp>
#include <cstdlib>

namespace netstrain {

bool should_cache_intermediate(RemovalStrategy strategy) {
    return strategy != RANDOM;
}

double evaluate_measure(RobustnessMeasure measure, Graph& graph,
                        std::vector<int>& component_labels, int num_removed) {
    const int num_components =
        static_cast<int>(boost::connected_components(graph, component_labels.data()));
    if (measure == CRITICAL_FRACTION) {
        // Each removed node is a component of its own.
        return static_cast<double>(num_components - num_removed);
    }
    std::vector<int> component_sizes(num_components, 0);
    for (int label : component_labels) {
        ++component_sizes[label];
    }
    int largest = 0;
    for (int size : component_sizes) {
        largest = std::max(largest, size);
    }
    return static_cast<double>(largest);
}

// The measure value after the step that removed removal_sequence[0 ..
// num_removed-1], from the cache when an earlier run measured that prefix.
static double measure_step(RemovalStrategy strategy, RobustnessMeasure measure, Graph& graph,
                           const std::vector<int>& removal_sequence,
                           std::vector<int>& component_labels, IntermediateCache& cache,
                           int num_removed) {
    if (!should_cache_intermediate(strategy)) {
        return evaluate_measure(measure, graph, component_labels, num_removed);
    }
    std::vector<int> key(removal_sequence.begin(), removal_sequence.begin() + num_removed);
    const auto hit = cache.find(key);
    if (hit != cache.end()) {
        return static_cast<double>(hit->second);
    }
    const double value = evaluate_measure(measure, graph, component_labels, num_removed);
    cache.emplace(std::move(key), static_cast<int>(value));
    return value;
}

double simulate_robustness(RemovalStrategy strategy, RobustnessMeasure measure, Graph& graph,
                           const std::vector<int>& node_degrees, IntermediateCache& cache,
                           int num_nodes, unsigned int random_seed, int simulation_index,
                           int seed_multiplier) {
    std::srand(run_seed(random_seed, simulation_index, seed_multiplier));
    std::vector<int> step_values;
    std::vector<int> component_labels(num_nodes, 0);
    std::vector<int> removal_sequence(num_nodes, 0);
    generate_removal_sequence(strategy, graph, node_degrees, removal_sequence, num_nodes);

    int num_removed = 0;
    while (num_removed < num_nodes - 1) {
        isolate_node(graph, removal_sequence[num_removed]);
        ++num_removed;
        const double value = measure_step(strategy, measure, graph, removal_sequence,
                                          component_labels, cache, num_removed);
        step_values.push_back(static_cast<int>(value));
        if (should_stop_evaluation(measure, num_removed, num_nodes, value)) {
            return aggregate_results(measure, num_removed, num_nodes, step_values);
        }
    }
    // Only with num_nodes <= 1 does no stop fire: score the step reached.
    return aggregate_results(measure, num_removed, num_nodes, step_values);
}

double compute_robustness(RemovalStrategy strategy, RobustnessMeasure measure, int num_nodes,
                          const std::vector<int>& edge_pairs, int num_simulations,
                          unsigned int random_seed, int seed_multiplier) {
    const Graph intact = build_graph_on_nodes(num_nodes, edge_pairs);
    std::vector<int> node_degrees(num_nodes, 0);
    populate_node_degrees(intact, node_degrees);
    IntermediateCache cache;

    double total = 0.0;
    // A wide counter, so that num_simulations = INT_MAX cannot overflow it.
    for (long long i = 1; i <= num_simulations; ++i) {
        Graph copy;
        copy_intact_graph(intact, copy);
        total += simulate_robustness(strategy, measure, copy, node_degrees, cache, num_nodes,
                                     random_seed, static_cast<int>(i), seed_multiplier);
    }
    return total / static_cast<double>(num_simulations);
}

}  // namespace netstrain
