// netstrain — robustness and efficiency scores of undirected networks.
//
// The reference engine: free functions over standard containers and Boost
// Graph Library types that compute each result the plainest way (a graph
// copy per run, one components pass per removal step, Floyd–Warshall), as
// the independent side of the differential tests; built with the tests
// only. It shares with the engine the score rules (engine/rules/) and the
// Floyd–Warshall distances (engine/efficiency/floyd_warshall), which are
// definitions rather than algorithms to check. Nothing here knows about
// Python.
//
// Edge lists are flat vectors of node indices: row r is the pair
// (edge_pairs[2r], edge_pairs[2r + 1]).
#ifndef NETSTRAIN_HPP
#define NETSTRAIN_HPP

#include <map>
#include <utility>
#include <vector>

#include <boost/graph/adjacency_list.hpp>

#include "rules/score_rules.hpp"

namespace netstrain {

enum RemovalStrategy { RANDOM = 0, TARGETED = 1 };

// Edges in a list (listS) so that clear_vertex can drop an edge in O(1)
// and out-edge entries keep their order.
using Graph =
    boost::adjacency_list<boost::vecS, boost::vecS, boost::undirectedS, boost::no_property,
                          boost::no_property, boost::no_property, boost::listS>;

// Removal prefix (nodes removed so far, in order) -> measure value after it.
using IntermediateCache = std::map<std::vector<int>, int>;

// ---------------------------------------------------------------- graph.cpp

// Graph of the rows of edge_pairs; V = 1 + largest endpoint (0 without rows).
// O(V + m).
Graph build_graph(const std::vector<int>& edge_pairs);

// Same edges, then grown so that every node 0 .. num_nodes-1 is a vertex.
// O(num_nodes + m).
Graph build_graph_on_nodes(int num_nodes, const std::vector<int>& edge_pairs);

// node_degrees[x] = number of edge ends at x (self-loop counts 2), 0 for
// x >= V. The vector keeps its length. O(num_nodes).
void populate_node_degrees(const Graph& graph, std::vector<int>& node_degrees);

// Per-run working copy: same vertices, edges and entry order. O(V + m).
void copy_intact_graph(const Graph& intact, Graph& copy);

// Removes every edge at v; v stays a vertex. O(sum of neighbour degrees).
void isolate_node(Graph& graph, int v);

// -------------------------------------------------------- removal_order.cpp
// Reference orderings: they draw from the process-wide rand().

// labels[i] = i for every vertex i; other entries untouched. O(V).
void populate_index_labels(Graph& graph, std::vector<int>& labels);

// For i = 1 .. n-1 upward: j = draw() % (i + 1), swap entries i and j when
// they differ. draw() returns non-negative ints. Exactly n-1 draws. O(n).
template <class Draw>
void shuffle_upward(std::vector<int>& sequence, Draw&& draw) {
    const std::size_t n = sequence.size();
    for (std::size_t i = 1; i < n; ++i) {
        const std::size_t j = static_cast<std::size_t>(draw()) % (i + 1);
        if (j != i) {
            std::swap(sequence[i], sequence[j]);
        }
    }
}

// Sorts node indices: higher node_degrees first, then higher rank first.
// O(n log n).
void sort_by_degree_then_rank(std::vector<int>& removal_sequence,
                              const std::vector<int>& node_degrees,
                              const std::vector<int>& tie_break_ranks);

// Identity labelling, then an upward shuffle with rand() % (i + 1). O(n).
void generate_random_sequence(Graph& graph, std::vector<int>& sequence);

// Nodes by descending intact degree, ties by descending random rank.
// O(n log n).
void generate_targeted_sequence(Graph& graph, const std::vector<int>& node_degrees,
                                std::vector<int>& removal_sequence, int num_nodes);

// Dispatch on the strategy; an unknown strategy leaves the sequence alone.
void generate_removal_sequence(RemovalStrategy strategy, Graph& graph,
                               const std::vector<int>& node_degrees,
                               std::vector<int>& removal_sequence, int num_nodes);

// ----------------------------------------------------------- robustness.cpp
// Reference engine: a graph copy per run and one connected-components pass
// per removal step. O(n (n + m)) per run.

bool should_cache_intermediate(RemovalStrategy strategy);

// Measure of the damaged graph; overwrites component_labels. O(V + m).
double evaluate_measure(RobustnessMeasure measure, Graph& graph,
                        std::vector<int>& component_labels, int num_removed);

// One seeded removal run on graph (which it damages). O(n (n + m)).
double simulate_robustness(RemovalStrategy strategy, RobustnessMeasure measure, Graph& graph,
                           const std::vector<int>& node_degrees, IntermediateCache& cache,
                           int num_nodes, unsigned int random_seed, int simulation_index,
                           int seed_multiplier);

// Mean score of runs 1 .. num_simulations on the network of num_nodes nodes
// and the given rows (every endpoint in 0 .. num_nodes-1).
// O(num_simulations n (n + m)).
double compute_robustness(RemovalStrategy strategy, RobustnessMeasure measure, int num_nodes,
                          const std::vector<int>& edge_pairs, int num_simulations,
                          unsigned int random_seed, int seed_multiplier);

// ----------------------------------------------------------- efficiency.cpp

// Reference global efficiency by Floyd–Warshall: pair efficiency sum over the
// reference efficiency sum; -1.0 for an unreachable pair or a negative cycle
// (the latter also writes one line to standard error). O(V^3) time, O(V^2)
// memory. reference_distances holds at least num_pairs values.
double global_efficiency(int num_nodes, const std::vector<int>& edge_pairs,
                         const std::vector<double>& edge_weights,
                         const std::vector<double>& reference_distances);

}  // namespace netstrain

#endif  // NETSTRAIN_HPP
