// Harmonic sums per source, the Euclidean ideal, the sampled sources and
// the global estimate.
#include <algorithm>
#include <cmath>
#include <limits>
#include <stdexcept>

#include "generator/glibc_random.hpp"
#include "efficiency/family.hpp"
#include "strategies/removal_orders.hpp"
#include "paths/bit_parallel_bfs.hpp"
#include "paths/searches.hpp"
#include "threads/threads.hpp"

namespace netstrain {

HarmonicGraph build_harmonic_graph(int num_vertices, const std::vector<int>& edge_pairs,
                                   const std::vector<double>* lengths) {
    HarmonicGraph graph;
    graph.num_vertices = num_vertices;
    graph.hops = lengths == nullptr;
    graph.edge_pairs = edge_pairs;
    if (lengths != nullptr) {
        graph.lengths = *lengths;
    }
    graph.adjacency = build_adjacency(num_vertices, edge_pairs, lengths);
    if (!graph.hops) {
        graph.leaf = find_leaves(graph.adjacency);
        graph.chain = find_chain_vertices(graph.adjacency);
    }
    return graph;
}

const HarmonicGraph& harmonic_graph_of(const Network& network) {
    return network.part<HarmonicGraph>([](const Network& built) {
        return build_harmonic_graph(built.num_nodes(), built.edge_pairs(), built.lengths());
    });
}

double harmonic_graph_bytes(long long num_vertices, long long num_rows, bool hops) {
    const double rows = static_cast<double>(num_rows);
    return (hops ? 8.0 : 16.0) * rows + 6.0 * static_cast<double>(num_vertices) +
           (hops ? 8.0 : 24.0) * rows;
}

HarmonicPlan plan_harmonic(long long num_vertices, long long num_rows, bool hops, bool points,
                           long long num_sources, long long searches, long long result_values,
                           int requested_threads) {
    HarmonicPlan plan;
    const long long arcs = 2 * num_rows;
    // Work of one source's search, in adjacency entries; a hop batch
    // serves 64 sources in a few passes.
    const long long per_source =
        hops ? std::max(1LL, (num_vertices + arcs) / 8) : 4 * (num_vertices + arcs);
    const long long items = total_work(num_sources, std::max(1LL, searches));
    plan.num_threads = worker_count(items, per_source, requested_threads);
    plan.small_work = total_work(items, per_source) < parallel_work_threshold;
    const double n = static_cast<double>(num_vertices);
    const double rows = static_cast<double>(num_rows);
    // Shared: the caller's rows (and lengths) as converted and the graph's
    // copy of them (8 bytes a row, 8 more with lengths, each), its
    // adjacency (offsets, targets and lengths: 4 bytes a vertex, 8 a row,
    // 16 more with lengths) and leaf and chain flags, and a pass's sums (16
    // bytes a source) and level counts (8 a vertex).
    const double row_bytes = hops ? 8.0 : 16.0;
    const double shared = 2.0 * row_bytes * rows + 4.0 * n + (hops ? 8.0 : 24.0) * rows +
                          2.0 * n + 16.0 * static_cast<double>(num_sources) + 8.0 * n;
    // Per searching thread: the bit-parallel words and lists and its level
    // counts, or Dijkstra's queue, heap and distances.
    const double search_bytes = hops ? 48.0 * n : 40.0 * n;
    // Per removal set in progress: its mask and order, its pass's sums and
    // level counts, and with lengths the graph without the removed
    // vertices (as the adjacency above) and the roots' lists of sources.
    const double removal_bytes =
        searches > 1 ? 29.0 * n + (hops ? 0.0 : 6.0 * n + 24.0 * rows + 40.0 * n) : 0.0;
    // The points (16 bytes a vertex) and the ideal's sums and sources (20
    // bytes a source); the results.
    const double sources = static_cast<double>(num_sources);
    const double extra =
        (points ? 16.0 * n + 20.0 * sources : 0.0) + 16.0 * static_cast<double>(result_values);
    plan.memory_bytes = shared + plan.num_threads * (search_bytes + removal_bytes) + extra;
    return plan;
}

HarmonicPlan plan_efficiency_under_attack(long long num_vertices, long long num_rows,
                                          bool hops, bool points, long long runs,
                                          long long num_fractions, bool given_orders,
                                          double given_orders_bytes, int requested_threads) {
    const double sets = static_cast<double>(runs) * static_cast<double>(num_fractions);
    const long long searches = static_cast<long long>(std::clamp(sets, 1.0, 0x1p62));
    HarmonicPlan plan = plan_harmonic(num_vertices, num_rows, hops, points, num_vertices,
                                      searches, 0, requested_threads);
    const double n = static_cast<double>(num_vertices);
    // The fractions as read, every run's value at every fraction, and the
    // value and stderr curves, each with its array.
    plan.memory_bytes += 8.0 * sets + 40.0 * static_cast<double>(num_fractions);
    // Given: the orders as read. Drawn: degrees and their classes (12
    // bytes a vertex) and each thread's order and ranks (8).
    plan.memory_bytes +=
        given_orders ? given_orders_bytes : 12.0 * n + plan.num_threads * 8.0 * n;
    return plan;
}

CompensatedSum sum_over_levels(const std::vector<long long>& counts) {
    CompensatedSum total;
    for (std::size_t h = 1; h < counts.size(); ++h) {
        if (counts[h] != 0) {
            total.add(static_cast<double>(counts[h]) / static_cast<double>(h));
        }
    }
    return total;
}

namespace {

HarmonicSums hop_sums(const HarmonicGraph& graph, const std::vector<int>& sources,
                      const char* removed, int num_threads,
                      const std::atomic<bool>& cancelled) {
    const int n = graph.num_vertices;
    HarmonicSums sums;
    sums.per_source.assign(sources.size(), CompensatedSum{});
    const long long batches =
        (static_cast<long long>(sources.size()) + bit_parallel_batch_size - 1) /
        bit_parallel_batch_size;
    const int threads =
        static_cast<int>(std::max(1LL, std::min<long long>(num_threads, batches)));
    std::vector<BitParallelSpace> spaces(static_cast<std::size_t>(threads));
    std::vector<std::vector<long long>> counts(static_cast<std::size_t>(threads));
    parallel_for_items(batches, threads, cancelled, [&](int worker, long long batch) {
        BitParallelSpace& space = spaces[static_cast<std::size_t>(worker)];
        std::vector<long long>& own_counts = counts[static_cast<std::size_t>(worker)];
        if (own_counts.empty()) {
            prepare_bit_parallel_space(n, space);
            own_counts.assign(static_cast<std::size_t>(n) + 1, 0);
        }
        const std::size_t first = static_cast<std::size_t>(batch) * bit_parallel_batch_size;
        const int size = static_cast<int>(
            std::min<std::size_t>(bit_parallel_batch_size, sources.size() - first));
        CompensatedSum* own_sums = sums.per_source.data() + first;
        bit_parallel_bfs(
            graph.adjacency, sources.data() + first, size, removed, space,
            [&](int level, const long long* reached) {
                long long at_level = 0;
                const double h = level;
                for (int i = 0; i < size; ++i) {
                    if (reached[i] != 0) {
                        own_sums[i].add(static_cast<double>(reached[i]) / h);
                        at_level += reached[i];
                    }
                }
                own_counts[static_cast<std::size_t>(level)] += at_level;
            },
            &cancelled);
    });
    sums.cancelled = cancelled.load();
    // Integer sums: the same whatever worker counted which batch.
    sums.level_counts.assign(static_cast<std::size_t>(n) + 1, 0);
    for (const std::vector<long long>& own_counts : counts) {
        for (std::size_t h = 0; h < own_counts.size(); ++h) {
            sums.level_counts[h] += own_counts[h];
        }
    }
    std::size_t last = sums.level_counts.size();
    while (last > 1 && sums.level_counts[last - 1] == 0) {
        --last;
    }
    sums.level_counts.resize(last);
    sums.total = sum_over_levels(sums.level_counts);
    return sums;
}

// A leaf v hangs on its one neighbour p by the arc of length w, so every
// path from v starts with that arc: d(v, y) = w + d(p, y) for y != v. The
// leaves among the sources take their row from p's search instead of one of
// their own (a quarter of the power grid's vertices are leaves). The sums
// are those of the distances w + d(p, y), rounded once more than a search
// from v would round them.
struct LeafRow {
    int parent = -1;  // -1: not derived
    double length = 0.0;
};

LeafRow leaf_row(const Adjacency& adjacency, const std::vector<char>& leaf, int v) {
    LeafRow row;
    if (!leaf[v]) {
        return row;
    }
    const int begin = adjacency.offsets[v];
    const int parent = adjacency.targets[begin];
    if (leaf[parent]) {
        return row;  // an edge of two leaves: searched as it is
    }
    double length = adjacency.weights[begin];
    for (int a = begin + 1; a < adjacency.offsets[v + 1]; ++a) {
        length = std::min(length, adjacency.weights[a]);  // parallel rows: the shortest
    }
    row.parent = parent;
    row.length = length;
    return row;
}

CompensatedSum row_sum(const double* distance, int n, int source) {
    CompensatedSum own;
    for (int y = 0; y < n; ++y) {
        const double d = distance[y];
        if (y != source && d != unreached_distance) {
            own.add(1.0 / d);
        }
    }
    return own;
}

CompensatedSum leaf_row_sum(const double* parent_distance, int n, int leaf_vertex,
                            double length) {
    CompensatedSum own;
    for (int y = 0; y < n; ++y) {
        const double d = parent_distance[y];
        if (y != leaf_vertex && d != unreached_distance) {
            own.add(1.0 / (length + d));
        }
    }
    return own;
}

HarmonicSums length_sums(const HarmonicGraph& graph, const std::vector<int>& sources,
                         const char* removed, int num_threads,
                         const std::atomic<bool>& cancelled) {
    const int n = graph.num_vertices;
    // Removed vertices leave the graph: the search never meets them.
    Adjacency filtered;
    std::vector<char> filtered_leaf;
    std::vector<char> filtered_chain;
    const Adjacency* adjacency = &graph.adjacency;
    const std::vector<char>* leaf = &graph.leaf;
    const std::vector<char>* chain = &graph.chain;
    if (removed != nullptr) {
        const std::vector<int>& pairs = graph.edge_pairs;
        filtered = build_adjacency(n, pairs, &graph.lengths, [&](std::size_t r) {
            return !removed[pairs[2 * r]] && !removed[pairs[2 * r + 1]];
        });
        filtered_leaf = find_leaves(filtered);
        filtered_chain = find_chain_vertices(filtered);
        adjacency = &filtered;
        leaf = &filtered_leaf;
        chain = &filtered_chain;
    }
    HarmonicSums sums;
    sums.per_source.assign(sources.size(), CompensatedSum{});
    // One search per root: a source that is no derivable leaf, or the
    // neighbour of derivable leaves; each root lists the sources it serves.
    std::vector<int> root_of_vertex(static_cast<std::size_t>(n), -1);
    std::vector<int> roots;
    std::vector<std::vector<std::size_t>> served;
    for (std::size_t i = 0; i < sources.size(); ++i) {
        const int s = sources[i];
        if (removed != nullptr && removed[s]) {
            continue;
        }
        const LeafRow row = leaf_row(*adjacency, *leaf, s);
        const int root = row.parent >= 0 ? row.parent : s;
        if (root_of_vertex[root] < 0) {
            root_of_vertex[root] = static_cast<int>(roots.size());
            roots.push_back(root);
            served.emplace_back();
        }
        served[static_cast<std::size_t>(root_of_vertex[root])].push_back(i);
    }
    const int threads = static_cast<int>(
        std::max<long long>(1, std::min<long long>(num_threads, roots.size())));
    std::vector<SearchSpace> spaces(static_cast<std::size_t>(threads));
    std::vector<std::vector<double>> distances(static_cast<std::size_t>(threads));
    parallel_for_items(
        static_cast<long long>(roots.size()), threads, cancelled,
        [&](int worker, long long item) {
            const int root = roots[static_cast<std::size_t>(item)];
            SearchSpace& space = spaces[static_cast<std::size_t>(worker)];
            std::vector<double>& distance = distances[static_cast<std::size_t>(worker)];
            if (distance.empty()) {
                prepare_search_space(n, space);
                distance.resize(static_cast<std::size_t>(n));
            }
            dijkstra_distances_through_chains(*adjacency, *leaf, *chain, root, space,
                                              distance.data());
            for (const std::size_t i : served[static_cast<std::size_t>(item)]) {
                const int s = sources[i];
                sums.per_source[i] = s == root
                                         ? row_sum(distance.data(), n, s)
                                         : leaf_row_sum(distance.data(), n, s,
                                                        leaf_row(*adjacency, *leaf, s).length);
            }
        });
    sums.cancelled = cancelled.load();
    for (const CompensatedSum& own : sums.per_source) {
        sums.total.add(own);
    }
    return sums;
}

}  // namespace

HarmonicSums harmonic_sums(const HarmonicGraph& graph, const std::vector<int>& sources,
                           const char* removed, int num_threads,
                           const std::atomic<bool>& cancelled) {
    return graph.hops ? hop_sums(graph, sources, removed, num_threads, cancelled)
                      : length_sums(graph, sources, removed, num_threads, cancelled);
}

HarmonicSums euclidean_harmonic_sums(const std::vector<double>& points,
                                     const std::vector<int>& sources, int num_threads,
                                     const std::atomic<bool>& cancelled) {
    const std::size_t n = points.size() / 2;
    HarmonicSums sums;
    sums.per_source.assign(sources.size(), CompensatedSum{});
    const int threads = static_cast<int>(
        std::max<long long>(1, std::min<long long>(num_threads, sources.size())));
    const double* p = points.data();
    parallel_for_items(
        static_cast<long long>(sources.size()), threads, cancelled, [&](int, long long item) {
            const auto s = static_cast<std::size_t>(sources[static_cast<std::size_t>(item)]);
            const double x = p[2 * s];
            const double y = p[2 * s + 1];
            CompensatedSum own;
            for (std::size_t v = 0; v < n; ++v) {
                if (v != s) {
                    const double dx = p[2 * v] - x;
                    const double dy = p[2 * v + 1] - y;
                    own.add(1.0 / std::sqrt(dx * dx + dy * dy));
                }
            }
            sums.per_source[static_cast<std::size_t>(item)] = own;
        });
    sums.cancelled = cancelled.load();
    for (const CompensatedSum& own : sums.per_source) {
        sums.total.add(own);
    }
    return sums;
}

std::vector<int> draw_sources(int num_vertices, long long k, unsigned int seed) {
    std::vector<int> order(static_cast<std::size_t>(std::max(0, num_vertices)));
    if (k >= num_vertices) {
        for (std::size_t v = 0; v < order.size(); ++v) {
            order[v] = static_cast<int>(v);
        }
        return order;
    }
    GlibcRandom generator;
    seed_glibc_random(generator, seed);
    draw_random_order(generator, order);
    order.resize(static_cast<std::size_t>(std::max(0LL, k)));
    return order;
}

EfficiencyEstimate estimate_efficiency(const HarmonicGraph& graph,
                                       const std::vector<double>* points,
                                       const std::vector<int>& sources, int num_threads,
                                       const std::atomic<bool>& cancelled) {
    EfficiencyEstimate estimate;
    const int n = graph.num_vertices;
    const auto k = static_cast<long long>(sources.size());
    estimate.sources = k;
    if (n < 2 || k == 0) {
        // No pairs: the mean over them is undefined.
        const double undefined = std::numeric_limits<double>::quiet_NaN();
        estimate.value = estimate.raw = estimate.ideal = undefined;
        estimate.low = estimate.high = undefined;
        return estimate;
    }
    const HarmonicSums sums = harmonic_sums(graph, sources, nullptr, num_threads, cancelled);
    HarmonicSums ideal_sums;
    if (points != nullptr && !sums.cancelled) {
        ideal_sums = euclidean_harmonic_sums(*points, sources, num_threads, cancelled);
    }
    if (sums.cancelled || ideal_sums.cancelled) {
        estimate.cancelled = true;
        return estimate;
    }
    const double pairs = static_cast<double>(n) * static_cast<double>(n - 1);
    const double scale = static_cast<double>(n) / static_cast<double>(k);
    const double total = sums.total.value();
    const double ideal_total =
        points != nullptr ? ideal_sums.total.value() : static_cast<double>(k) * (n - 1);
    estimate.value = total / ideal_total;
    // Against the complete graph the value is E itself: one rounding, one bit pattern.
    estimate.raw = points != nullptr ? scale * total / pairs : estimate.value;
    estimate.ideal = points != nullptr ? scale * ideal_total / pairs : 1.0;
    if (k >= n) {
        estimate.low = estimate.high = estimate.value;
        return estimate;
    }
    // The ratio estimator's linearised variance (Cochran, Sampling
    // Techniques, 1977, 6.3): residuals a - r b over the sample, with the
    // finite-population correction for drawing without replacement.
    const double mean_ideal = ideal_total / static_cast<double>(k);
    CompensatedSum squares;
    // Sources with equal sums (a vertex-transitive graph) have no spread,
    // though the rounded ratio leaves residuals of a unit in the last place.
    bool equal = true;
    for (long long i = 0; i < k; ++i) {
        const double a = sums.per_source[static_cast<std::size_t>(i)].value();
        const double b = points != nullptr
                             ? ideal_sums.per_source[static_cast<std::size_t>(i)].value()
                             : static_cast<double>(n - 1);
        equal = equal && a == sums.per_source[0].value() &&
                (points == nullptr || b == ideal_sums.per_source[0].value());
        const double residual = a - estimate.value * b;
        squares.add(residual * residual);
    }
    if (k < 2) {
        estimate.standard_error = std::numeric_limits<double>::quiet_NaN();
    } else if (equal) {
        estimate.standard_error = 0.0;
    } else {
        const double variance = squares.value() / static_cast<double>(k - 1);
        const double correction = (1.0 - static_cast<double>(k) / n) / static_cast<double>(k);
        estimate.standard_error = std::sqrt(correction * variance) / mean_ideal;
    }
    estimate.low = estimate.value - 1.96 * estimate.standard_error;
    estimate.high = estimate.value + 1.96 * estimate.standard_error;
    return estimate;
}

}  // namespace netstrain
