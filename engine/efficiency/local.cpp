// Local efficiency: per node, one search from every neighbour restricted to
// the subgraph its neighbours induce. The subgraph is copied into a small
// compressed adjacency of local indices first, so each of the k searches
// walks only the k vertices and the edges among them, not the neighbours'
// whole rows.
#include "efficiency/local.hpp"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <utility>

#include "graph/adjacency.hpp"
#include "graph/simple_adjacency.hpp"
#include "paths/bit_parallel_bfs.hpp"
#include "paths/searches.hpp"
#include "sums/compensated_sum.hpp"
#include "threads/threads.hpp"

namespace netstrain {

namespace {

// One thread's storage, sized by the largest neighbourhood it has met.
struct LocalSpace {
    std::vector<int> local_of;  // node -> index in the current N(v), else -1
    Adjacency induced;          // G[N(v)] over local indices 0 .. k-1
    SearchSpace search;
    std::vector<int> hops;
    std::vector<double> distances;
    std::vector<long long> pairs_at;  // ordered pairs h hops apart
    BitParallelSpace bits;
};

// Copies G[N(v)] into space.induced: local index i is the i-th neighbour
// of v, and the arcs of i keep the order of its row. O(sum of deg x over
// x in N(v)).
void copy_induced_subgraph(const Adjacency& simple, int v, LocalSpace& space) {
    const int begin = simple.offsets[v];
    const int k = simple.degree(v);
    const bool weighted = !simple.weights.empty();
    for (int i = 0; i < k; ++i) {
        space.local_of[simple.targets[begin + i]] = i;
    }
    Adjacency& induced = space.induced;
    induced.offsets.resize(static_cast<std::size_t>(k) + 1);
    induced.offsets[0] = 0;
    induced.targets.clear();
    induced.weights.clear();
    for (int i = 0; i < k; ++i) {
        const int x = simple.targets[begin + i];
        for (int a = simple.offsets[x]; a < simple.offsets[x + 1]; ++a) {
            // v itself is no neighbour of v: its entry stays -1.
            const int j = space.local_of[simple.targets[a]];
            if (j >= 0) {
                induced.targets.push_back(j);
                if (weighted) {
                    induced.weights.push_back(simple.weights[a]);
                }
            }
        }
        induced.offsets[i + 1] = static_cast<int>(induced.targets.size());
    }
    for (int i = 0; i < k; ++i) {
        space.local_of[simple.targets[begin + i]] = -1;
    }
}

// Neighbourhoods from this size on count their pairs per hop count with the
// bit-parallel search, 64 sources a pass; smaller ones one source at a time,
// where the search's per-pass setup would dominate.
constexpr int bit_parallel_min_neighbours = 32;

// Pairs of G[N(v)] at each hop count, into space.pairs_at; the farthest hop
// count met, or -1 when cancelled before the end.
int count_pairs_per_source(LocalSpace& space, const std::vector<char>& leaf,
                           const std::atomic<bool>& cancelled) {
    const Adjacency& induced = space.induced;
    const int k = induced.num_vertices();
    space.hops.resize(static_cast<std::size_t>(k));
    int farthest = 0;
    for (int s = 0; s < k; ++s) {
        if (induced.degree(s) == 0) {
            continue;  // reaches nobody
        }
        if (cancelled.load(std::memory_order_relaxed)) {
            return -1;
        }
        breadth_first_hops(induced, leaf, s, space.search, space.hops.data());
        for (int y = 0; y < k; ++y) {
            const int h = space.hops[y];
            if (h > 0) {
                ++space.pairs_at[h];
                farthest = std::max(farthest, h);
            }
        }
    }
    return farthest;
}

int count_pairs_bit_parallel(LocalSpace& space, const std::atomic<bool>& cancelled) {
    const Adjacency& induced = space.induced;
    const int k = induced.num_vertices();
    prepare_bit_parallel_space(k, space.bits);
    int farthest = 0;
    int sources[bit_parallel_batch_size];
    int count = 0;
    const auto add_level = [&](int level, const long long* reached) {
        long long pairs = 0;
        for (int i = 0; i < count; ++i) {
            pairs += reached[i];
        }
        space.pairs_at[level] += pairs;
        farthest = std::max(farthest, level);
    };
    for (int first = 0; first < k; first += bit_parallel_batch_size) {
        if (cancelled.load(std::memory_order_relaxed)) {
            return -1;
        }
        count = std::min(bit_parallel_batch_size, k - first);
        for (int i = 0; i < count; ++i) {
            sources[i] = first + i;
        }
        bit_parallel_bfs(induced, sources, count, nullptr, space.bits, add_level);
    }
    return farthest;
}

// Sum of 1 / hops over the ordered pairs of G[N(v)]: exact pair counts per
// hop count, then their terms in increasing hop order. False when
// cancelled before the end.
bool hop_sum(LocalSpace& space, const std::vector<char>& leaf,
             const std::atomic<bool>& cancelled, double& sum) {
    const int k = space.induced.num_vertices();
    space.pairs_at.assign(static_cast<std::size_t>(k), 0);
    const int farthest = k >= bit_parallel_min_neighbours
                             ? count_pairs_bit_parallel(space, cancelled)
                             : count_pairs_per_source(space, leaf, cancelled);
    if (farthest < 0) {
        return false;
    }
    CompensatedSum total;
    for (int h = 1; h <= farthest; ++h) {
        total.add(static_cast<double>(space.pairs_at[h]) / h);
    }
    sum = total.value();
    return true;
}

// Sum of 1 / length over the ordered pairs of G[N(v)], sources and targets
// in local order. False when cancelled before the end.
bool length_sum(LocalSpace& space, const std::vector<char>& leaf,
                const std::atomic<bool>& cancelled, double& sum) {
    const Adjacency& induced = space.induced;
    const int k = induced.num_vertices();
    space.distances.resize(static_cast<std::size_t>(k));
    CompensatedSum total;
    for (int s = 0; s < k; ++s) {
        if (induced.degree(s) == 0) {
            continue;
        }
        if (cancelled.load(std::memory_order_relaxed)) {
            return false;
        }
        dijkstra_distances(induced, leaf, s, space.search, space.distances.data());
        for (int y = 0; y < k; ++y) {
            const double d = space.distances[y];
            if (y != s && d != unreached_distance) {
                total.add(1.0 / d);
            }
        }
    }
    sum = total.value();
    return true;
}

// E(v) into value; false when cancelled before the end.
bool node_efficiency(const Adjacency& simple, int v, LocalSpace& space,
                     const std::atomic<bool>& cancelled, double& value) {
    const int k = simple.degree(v);
    value = 0.0;
    if (k < 2) {
        return true;
    }
    copy_induced_subgraph(simple, v, space);
    if (space.induced.targets.empty()) {
        return true;  // no edge among the neighbours
    }
    const std::vector<char> leaf = find_leaves(space.induced);
    prepare_search_space(k, space.search);
    double sum = 0.0;
    const bool done = simple.weights.empty() ? hop_sum(space, leaf, cancelled, sum)
                                             : length_sum(space, leaf, cancelled, sum);
    value = sum / (static_cast<double>(k) * static_cast<double>(k - 1));
    return done;
}

// Nodes from the costliest down (ties by index): the hubs start first and
// the small nodes fill the gaps, so no thread is left with a hub at the end.
std::vector<int> costliest_first(const Adjacency& simple) {
    const int n = simple.num_vertices();
    std::vector<double> cost(static_cast<std::size_t>(n), 0.0);
    for (int v = 0; v < n; ++v) {
        const double k = simple.degree(v);
        double rows = 0.0;
        for (int a = simple.offsets[v]; a < simple.offsets[v + 1]; ++a) {
            rows += simple.degree(simple.targets[a]);
        }
        cost[v] = rows + k * k;
    }
    std::vector<int> order(static_cast<std::size_t>(n));
    std::iota(order.begin(), order.end(), 0);
    std::sort(order.begin(), order.end(),
              [&](int a, int b) { return cost[a] != cost[b] ? cost[a] > cost[b] : a < b; });
    return order;
}

}  // namespace

bool is_valid_length(double length) {
    // A reciprocal that overflows would make a term, and so E(v), infinite.
    return length > 0.0 && std::isfinite(length) && std::isfinite(1.0 / length);
}

long long first_invalid_length(const std::vector<double>& lengths) {
    for (std::size_t r = 0; r < lengths.size(); ++r) {
        if (!is_valid_length(lengths[r])) {
            return static_cast<long long>(r);
        }
    }
    return -1;
}

LocalEfficiencyPlan plan_local_efficiency(int num_nodes, const std::vector<int>& edge_pairs,
                                          bool with_lengths, int requested_threads) {
    const auto n = static_cast<std::size_t>(std::max(num_nodes, 0));
    const std::size_t num_rows = edge_pairs.size() / 2;
    // Arcs per node, parallel rows included: a bound on k. One int a node
    // is all the plan takes before the memory check.
    std::vector<int> degree(n, 0);
    for (std::size_t r = 0; r < num_rows; ++r) {
        const int u = edge_pairs[2 * r];
        const int v = edge_pairs[2 * r + 1];
        if (u != v) {
            ++degree[u];
            ++degree[v];
        }
    }
    // The searches of node v walk the rows of its neighbours (sum of deg x
    // over x in N(v)) and k^2 entries; summed over v both are sum of deg^2.
    double max_degree = 0.0;
    double work = 0.0;  // in adjacency entries visited; a double cannot overflow
    for (const int d : degree) {
        max_degree = std::max(max_degree, static_cast<double>(d));
        work += 2.0 * static_cast<double>(d) * d;
    }
    const double arcs = 2.0 * static_cast<double>(num_rows);
    // The induced subgraph of a node has at most min(2m, max_degree^2) arcs.
    const double max_local_arcs = std::min(arcs, max_degree * max_degree);
    LocalEfficiencyPlan plan;
    const double per_node = n > 0 ? std::max(1.0, work / static_cast<double>(n)) : 1.0;
    plan.num_threads =
        worker_count(static_cast<long long>(n),
                     static_cast<long long>(std::min(per_node, 1e18)), requested_threads);
    plan.small_work = work < static_cast<double>(parallel_work_threshold);
    // Shared: the degrees, the row adjacency and the simple one (offsets,
    // targets and lengths), the values and the caller's array of them, the
    // node order with its costs and one row being sorted.
    const double length_bytes = with_lengths ? 8.0 : 0.0;
    const double nodes = static_cast<double>(n);
    const double shared = 4.0 * nodes + 2.0 * (4.0 * nodes + (4.0 + length_bytes) * arcs) +
                          28.0 * nodes + 16.0 * max_degree;
    // Per thread: the node map, the induced subgraph, the searches' queue,
    // leaf flags, hops, pair counts and distances, the bit-parallel
    // search's words and lists, and Dijkstra's heap.
    const double per_thread = 4.0 * nodes + 61.0 * max_degree +
                              (4.0 + (with_lengths ? 8.0 + 16.0 : 0.0)) * max_local_arcs;
    plan.memory_bytes = shared + plan.num_threads * per_thread;
    return plan;
}

namespace {

// The simple graph local efficiency searches, as a network keeps it.
struct LocalSimpleGraph {
    Adjacency simple;
};

LocalEfficiencyResult local_efficiency_of_simple(const LocalEfficiencyPlan& plan,
                                                 int num_nodes, const Adjacency& simple,
                                                 const std::atomic<bool>& cancelled) {
    LocalEfficiencyResult result;
    result.values.assign(static_cast<std::size_t>(num_nodes), 0.0);
    const int threads = std::max(1, std::min(plan.num_threads, num_nodes));
    const std::vector<int> order = threads > 1 ? costliest_first(simple) : std::vector<int>();
    std::vector<LocalSpace> spaces(static_cast<std::size_t>(threads));
    std::atomic<long long> next_item{0};
    std::atomic<bool> stopped{false};
    // One node at a time from a shared counter: node costs differ by orders
    // of magnitude, and one node's work dwarfs the counter's.
    run_workers(threads, [&](int worker) {
        LocalSpace& space = spaces[static_cast<std::size_t>(worker)];
        if (space.local_of.empty()) {
            space.local_of.assign(static_cast<std::size_t>(num_nodes), -1);
        }
        try {
            while (!stopped.load(std::memory_order_relaxed)) {
                const long long item = next_item.fetch_add(1, std::memory_order_relaxed);
                if (item >= num_nodes) {
                    return;
                }
                const int v = order.empty() ? static_cast<int>(item) : order[item];
                if (!node_efficiency(simple, v, space, cancelled, result.values[v]) ||
                    cancelled.load(std::memory_order_relaxed)) {
                    stopped.store(true);
                    return;
                }
            }
        } catch (...) {
            stopped.store(true);
            throw;
        }
    });
    if (cancelled.load()) {
        result.cancelled = true;
        return result;
    }
    CompensatedSum total;
    for (const double value : result.values) {
        total.add(value);
    }
    result.mean = total.value() / num_nodes;
    return result;
}

}  // namespace

LocalEfficiencyResult local_efficiency(const LocalEfficiencyPlan& plan, int num_nodes,
                                       const std::vector<int>& edge_pairs,
                                       const std::vector<double>* lengths,
                                       const std::atomic<bool>& cancelled) {
    if (num_nodes <= 0) {
        return {};
    }
    return local_efficiency_of_simple(
        plan, num_nodes, simple_adjacency(num_nodes, edge_pairs, lengths), cancelled);
}

LocalEfficiencyResult local_efficiency(const LocalEfficiencyPlan& plan, const Network& network,
                                       const std::atomic<bool>& cancelled) {
    if (network.num_nodes() <= 0) {
        return {};
    }
    const LocalSimpleGraph& graph = network.part<LocalSimpleGraph>([](const Network& built) {
        return LocalSimpleGraph{
            simple_adjacency(built.num_nodes(), built.edge_pairs(), built.lengths())};
    });
    return local_efficiency_of_simple(plan, network.num_nodes(), graph.simple, cancelled);
}

bool has_local_simple_graph(const Network& network) {
    return network.has_part<LocalSimpleGraph>();
}

double local_simple_graph_bytes(int num_nodes, long long num_rows, bool with_lengths) {
    return 4.0 * num_nodes + (4.0 + (with_lengths ? 8.0 : 0.0)) * 2.0 * num_rows;
}

}  // namespace netstrain
