// netstrain — robustness and efficiency scores of undirected networks.
//
// This is the numeric core: free functions over standard containers and
// Boost Graph Library types. Nothing here knows about Python; the binding
// layer (src/netstrain.cpp, src/binding.cpp) converts and checks the
// caller's arrays and then calls these functions.
//
// Edge lists are flat vectors of node indices: row r is the pair
// (edge_pairs[2r], edge_pairs[2r + 1]).
#ifndef NETSTRAIN_HPP
#define NETSTRAIN_HPP

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <utility>
#include <vector>

#include <boost/graph/adjacency_list.hpp>

namespace netstrain {

enum RemovalStrategy { RANDOM = 0, TARGETED = 1 };
enum RobustnessMeasure { CRITICAL_FRACTION = 0, SIZE_LARGEST_COMPONENT = 1 };

// Edges in a list (listS) so that clear_vertex can drop an edge in O(1)
// and out-edge entries keep their order.
using Graph = boost::adjacency_list<boost::vecS, boost::vecS, boost::undirectedS,
                                    boost::no_property, boost::no_property,
                                    boost::no_property, boost::listS>;

using WeightedGraph =
    boost::adjacency_list<boost::vecS, boost::vecS, boost::undirectedS,
                          boost::no_property,
                          boost::property<boost::edge_weight_t, double>,
                          boost::no_property, boost::listS>;

// Removal prefix (nodes removed so far, in order) -> measure value after it.
using IntermediateCache = std::map<std::vector<int>, int>;

// ---------------------------------------------------------------- graph.cpp

// Graph of the rows of edge_pairs; V = 1 + largest endpoint (0 without rows).
// O(V + m).
Graph build_graph(const std::vector<int>& edge_pairs);

// Same edges, then grown so that every node 0 .. num_nodes-1 is a vertex.
// O(num_nodes + m).
Graph build_graph_on_nodes(int num_nodes, const std::vector<int>& edge_pairs);

// Weighted graph by the same growth rule; weight of row r is edge_weights[r].
// O(V + m).
WeightedGraph build_weighted_graph(const std::vector<int>& edge_pairs,
                                   const std::vector<double>& edge_weights);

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
void generate_targeted_sequence(Graph& graph,
                                const std::vector<int>& node_degrees,
                                std::vector<int>& removal_sequence,
                                int num_nodes);

// Dispatch on the strategy; an unknown strategy leaves the sequence alone.
void generate_removal_sequence(RemovalStrategy strategy, Graph& graph,
                               const std::vector<int>& node_degrees,
                               std::vector<int>& removal_sequence,
                               int num_nodes);

// ----------------------------------------------------------- robustness.cpp
// Reference engine: a graph copy per run and one connected-components pass
// per removal step, as literal as can be. O(n (n + m)) per run.

bool should_cache_intermediate(RemovalStrategy strategy);

// Measure of the damaged graph; overwrites component_labels. O(V + m).
double evaluate_measure(RobustnessMeasure measure, Graph& graph,
                        std::vector<int>& component_labels, int num_removed);

// True when the run is over after this step. O(1).
bool should_stop_evaluation(RobustnessMeasure measure, int num_removed,
                            int num_nodes, double value);

// The run's score from its recorded step values (may append to them). O(n).
double aggregate_results(RobustnessMeasure measure, int num_removed,
                         int num_nodes, std::vector<int>& step_values);

// The seed of run simulation_index: the product wraps modulo 2^32.
unsigned int run_seed(unsigned int random_seed, int simulation_index,
                      int seed_multiplier);

// One seeded removal run on graph (which it damages). O(n (n + m)).
double simulate_robustness(RemovalStrategy strategy, RobustnessMeasure measure,
                           Graph& graph, const std::vector<int>& node_degrees,
                           IntermediateCache& cache, int num_nodes,
                           unsigned int random_seed, int simulation_index,
                           int seed_multiplier);

// Mean score of runs 1 .. num_simulations on the network of num_nodes nodes
// and the given rows (every endpoint in 0 .. num_nodes-1).
// O(num_simulations n (n + m)).
double compute_robustness(RemovalStrategy strategy, RobustnessMeasure measure,
                          int num_nodes, const std::vector<int>& edge_pairs,
                          int num_simulations, unsigned int random_seed,
                          int seed_multiplier);

// ------------------------------------------------------------------ rng.cpp
// glibc's srand/rand (the TYPE_3 additive feedback generator) with the state
// in the caller's hands: equal seeds give rand()'s sequence on any platform.

constexpr int glibc_random_degree = 31;

struct GlibcRandom {
    std::int32_t state[glibc_random_degree];
    int front;  // tap that receives the sum
    int rear;   // tap that is added to it
};

// As srand(seed): seed 0 acts as 1. O(1) (341 generator steps).
void seed_glibc_random(GlibcRandom& generator, unsigned int seed);

// As rand(): the next value in 0 .. 2^31 - 1. O(1).
int next_glibc_random(GlibcRandom& generator);

// ------------------------------------------------------------- parallel.cpp

// Work (in adjacency entries visited) below which a call stays on the
// calling thread: starting threads would cost more than they save.
constexpr long long parallel_work_threshold = 1LL << 17;
// Work that justifies one more worker thread.
constexpr long long work_per_worker = 1LL << 16;
// Upper bound on worker threads, whatever the caller asks for.
constexpr int max_worker_threads = 1024;

// CPUs this process may run on (its affinity mask), at least 1. O(1).
int available_cpu_count();

// num_items * units_per_item, saturating instead of overflowing. O(1).
long long total_work(long long num_items, long long units_per_item);

// Workers worth using for num_items items of units_per_item work each:
// 1 for small totals, else at most max_threads and num_items. O(1).
int worker_count(long long num_items, long long units_per_item, int max_threads);

// Calls task(worker, item) for every item in 0 .. num_items-1 on num_workers
// threads (the calling thread is worker 0, the others are started and
// joined here), items handed out in chunks. Workers stop taking items once
// cancelled is set. The first exception of a task is rethrown here after
// every worker has stopped. O(num_items) calls of task.
void parallel_for_items(long long num_items, int num_workers,
                        const std::atomic<bool>& cancelled,
                        const std::function<void(int, long long)>& task);

// ---------------------------------------------------------------- sweep.cpp
// Fast engine: one reverse union-find sweep per run over a compressed
// adjacency built once per call. Same results as compute_robustness, bit
// for bit. O((n + m) alpha(n)) per run.

// Adjacency of an undirected edge list without its self-loops: the
// neighbours of x are neighbours[offsets[x] .. offsets[x + 1]), one entry
// per edge end (parallel edges repeat).
struct AdjacencyArrays {
    std::vector<int> offsets;
    std::vector<int> neighbours;
};

// O(num_nodes + m); every endpoint in 0 .. num_nodes-1.
AdjacencyArrays build_adjacency_arrays(int num_nodes,
                                       const std::vector<int>& edge_pairs);

// As populate_node_degrees on the graph of num_nodes vertices: edge ends per
// node, a self-loop counting 2. O(num_nodes + m).
std::vector<int> count_node_degrees(int num_nodes, const std::vector<int>& edge_pairs);

// The nodes grouped by descending degree: node x belongs to class
// node_class[x], and class c takes the positions class_start[c] ..
// class_start[c + 1] - 1 of a targeted order. O(n + largest degree).
struct DegreeClasses {
    std::vector<int> node_class;
    std::vector<int> class_start;
};
DegreeClasses group_by_degree(const std::vector<int>& node_degrees);

// Per-thread working storage, sized once and reused by every run.
struct SweepScratch {
    std::vector<int> order;
    std::vector<int> ranks;
    std::vector<int> cursor;
    std::vector<int> forest;
    std::vector<int> step_measure;
    std::vector<int> step_values;
};
void prepare_sweep_scratch(int num_nodes, std::size_t num_classes,
                           SweepScratch& scratch);

// The random order of generate_random_sequence (every node a vertex), drawn
// from generator. order holds n entries. O(n).
void fast_random_order(GlibcRandom& generator, std::vector<int>& order);

// The targeted order of generate_targeted_sequence: ranks by the random
// order, then a bucket pass by degree class over the nodes in descending
// rank. ranks and cursor are scratch. O(n).
void fast_targeted_order(GlibcRandom& generator, const DegreeClasses& classes,
                         std::vector<int>& ranks, std::vector<int>& cursor,
                         std::vector<int>& order);

// Adds the nodes back from order[n-1] down to order[0] and writes, for
// every k in 0 .. n, the size of the largest component among order[k ..
// n-1] to largest[k] and their number of components to components[k]
// (either may be null). forest is scratch of n entries.
// Stops early, leaving the rest unwritten, when cancelled is set.
// O((n + m) alpha(n)).
void sweep_components(const AdjacencyArrays& adjacency, const std::vector<int>& order,
                      std::vector<int>& forest, int* largest, int* components,
                      const std::atomic<bool>& cancelled);

// The network as the fast engine reads it, built once per call.
struct SweepNetwork {
    int num_nodes;
    AdjacencyArrays adjacency;
    DegreeClasses classes;
};
SweepNetwork build_sweep_network(int num_nodes, const std::vector<int>& edge_pairs);

// Removal order of run simulation_index, as simulate_robustness draws it.
// O(n).
void fast_removal_order(RemovalStrategy strategy, const SweepNetwork& network,
                        unsigned int random_seed, int simulation_index,
                        int seed_multiplier, SweepScratch& scratch);

// Score of one run, as simulate_robustness gives it. O((n + m) alpha(n)).
double fast_run_score(RemovalStrategy strategy, RobustnessMeasure measure,
                      const SweepNetwork& network, unsigned int random_seed,
                      int simulation_index, int seed_multiplier,
                      SweepScratch& scratch, const std::atomic<bool>& cancelled);

// Scores of runs first_run .. first_run + count - 1 on num_workers threads,
// score of run first_run + i at scores[i]. O(count (n + m) alpha(n)).
void fast_run_scores(RemovalStrategy strategy, RobustnessMeasure measure,
                     const SweepNetwork& network, long long first_run,
                     long long count, unsigned int random_seed, int seed_multiplier,
                     int num_workers, std::vector<SweepScratch>& scratch,
                     std::vector<double>& scores, const std::atomic<bool>& cancelled);

// Work of one run in the units of parallel_work_threshold. O(1).
long long robustness_run_work(int num_nodes, std::size_t num_edge_rows);

// compute_robustness with the same result bits, run scores computed on up to
// num_threads threads and added in run order. Returns NaN once cancelled.
// O(num_simulations (n + m) alpha(n) / threads).
double fast_robustness(RemovalStrategy strategy, RobustnessMeasure measure,
                       int num_nodes, const std::vector<int>& edge_pairs,
                       int num_simulations, unsigned int random_seed,
                       int seed_multiplier, int num_threads,
                       const std::atomic<bool>& cancelled);

// Entry k, k = 0 .. n: mean over runs 1 .. num_simulations (the orders of
// the score functions) of the largest component among the surviving nodes
// after k removals, divided by n; sums are exact integers, so the result is
// the same for any thread count. Unspecified once cancelled.
// O(num_simulations (n + m) alpha(n) / threads).
std::vector<double> fast_largest_component_curve(
    RemovalStrategy strategy, int num_nodes, const std::vector<int>& edge_pairs,
    int num_simulations, unsigned int random_seed, int seed_multiplier,
    int num_threads, const std::atomic<bool>& cancelled);

// ----------------------------------------------------------- efficiency.cpp

// Sum over x of (1 / x) / normaliser, in index order. O(n).
double eff_from_distances(std::vector<double>& distances, double normaliser);

// num_nodes * (num_nodes - 1) / 2 in 32-bit signed arithmetic.
int efficiency_num_pairs(int num_nodes);

// Reference global efficiency by Floyd–Warshall: pair efficiency sum over the
// reference efficiency sum; -1.0 for an unreachable pair or a negative cycle
// (the latter also writes one line to standard error). O(V^3) time, O(V^2)
// memory. reference_distances holds at least num_pairs values.
double global_efficiency(int num_nodes, const std::vector<int>& edge_pairs,
                         const std::vector<double>& edge_weights,
                         const std::vector<double>& reference_distances);

// ------------------------------------------------------ fast_efficiency.cpp

// Vertex count up to which fast_global_efficiency runs the Floyd–Warshall
// reference itself (a few tens of milliseconds there), keeping its bits.
constexpr int floyd_warshall_vertex_limit = 500;

// global_efficiency by one shortest-path search per source vertex, spread
// over num_threads threads (1: the calling thread only); no V x V matrix:
// O(V + m) scratch and eight rows of V terms per thread. Same result as the
// reference: bit for bit up to
// floyd_warshall_vertex_limit vertices and whenever path sums are exact
// (integer or dyadic weights), else within a relative 1e-12. NaN or -0.0
// edge weights, and negative weights next to +inf ones, run the reference
// (Floyd–Warshall, V x V memory, not cancellable) whatever the size.
// Returns NaN when `cancelled` is seen set between two rows; the caller
// tells that from a NaN result by the flag. O(V m log V) time with Dijkstra,
// O(V (V + m)) when every edge weighs the same.
double fast_global_efficiency(int num_nodes, const std::vector<int>& edge_pairs,
                              const std::vector<double>& edge_weights,
                              const std::vector<double>& reference_distances,
                              int num_threads, const std::atomic<bool>& cancelled);

// Vertices of the weighted graph of these rows: 1 + the largest endpoint,
// 0 without rows. O(m).
int efficiency_vertex_count(const std::vector<int>& edge_pairs);

// Whether fast_global_efficiency hands this input to the Floyd–Warshall
// reference: at most floyd_warshall_limit vertices, or weights whose result
// only that computation defines. O(m).
bool runs_floyd_warshall(const std::vector<int>& edge_pairs,
                         const std::vector<double>& edge_weights,
                         int floyd_warshall_limit = floyd_warshall_vertex_limit);

// Same, with the reference's vertex limit as a parameter.
double fast_global_efficiency(int num_nodes, const std::vector<int>& edge_pairs,
                              const std::vector<double>& edge_weights,
                              const std::vector<double>& reference_distances,
                              int num_threads, const std::atomic<bool>& cancelled,
                              int floyd_warshall_limit);

// Same, reading the reference distances in place (at least
// num_nodes (num_nodes - 1) / 2 values): they are V^2 / 2 values, a copy
// would cost as much as the searches on a sparse network.
double fast_global_efficiency(int num_nodes, const std::vector<int>& edge_pairs,
                              const std::vector<double>& edge_weights,
                              const double* reference_distances, int num_threads,
                              const std::atomic<bool>& cancelled,
                              int floyd_warshall_limit = floyd_warshall_vertex_limit);

// ---------------------------------------------------------- diagnostics.cpp

// " v0 v1 ... vn-1\n" on standard output, then a flush.
void print_vector(std::vector<int>& values);
void print_double_vector(std::vector<double>& values);

}  // namespace netstrain

#endif  // NETSTRAIN_HPP
