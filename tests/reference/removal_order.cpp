// Reference removal orderings, drawing from the process-wide rand().
//
// The draws are part of the result: a shuffle that draws in another way or
// direction gives other orders for the same seed.
#include "netstrain.hpp"

#include <algorithm>
#include <cstdlib>

namespace netstrain {

void populate_index_labels(Graph& graph, std::vector<int>& labels) {
    const std::size_t num_vertices = boost::num_vertices(graph);
    for (std::size_t i = 0; i < num_vertices; ++i) {
        labels[i] = static_cast<int>(i);
    }
}

void generate_random_sequence(Graph& graph, std::vector<int>& sequence) {
    populate_index_labels(graph, sequence);
    shuffle_upward(sequence, [] { return std::rand(); });
}

void sort_by_degree_then_rank(std::vector<int>& removal_sequence,
                              const std::vector<int>& node_degrees,
                              const std::vector<int>& tie_break_ranks) {
    std::sort(removal_sequence.begin(), removal_sequence.end(), [&](int a, int b) {
        if (node_degrees[a] != node_degrees[b]) {
            return node_degrees[a] > node_degrees[b];
        }
        return tie_break_ranks[a] > tie_break_ranks[b];
    });
}

void generate_targeted_sequence(Graph& graph, const std::vector<int>& node_degrees,
                                std::vector<int>& removal_sequence, int num_nodes) {
    populate_index_labels(graph, removal_sequence);
    std::vector<int> tie_break_ranks(num_nodes, 0);
    generate_random_sequence(graph, tie_break_ranks);
    sort_by_degree_then_rank(removal_sequence, node_degrees, tie_break_ranks);
}

void generate_removal_sequence(RemovalStrategy strategy, Graph& graph,
                               const std::vector<int>& node_degrees,
                               std::vector<int>& removal_sequence, int num_nodes) {
    switch (strategy) {
        case RANDOM:
            generate_random_sequence(graph, removal_sequence);
            break;
        case TARGETED:
            generate_targeted_sequence(graph, node_degrees, removal_sequence, num_nodes);
            break;
        default:
            break;
    }
}

}  // namespace netstrain
