// Global efficiency by one single-source search per vertex instead of
// Floyd–Warshall: O(V) memory per worker instead of V².
//
// The result must be the reference's: pairs are scanned i < j row-major and
// each term is (1 / d) / normaliser, added into one running sum from the
// first pair to the last (the ordered row sum). Dijkstra's path sums
// associate differently from Floyd–Warshall's, so with real-valued weights
// the result may differ in its last bits (relative error far below 1e-12);
// with exact path sums (integer or dyadic weights) it is identical.
// Breadth-first search replaces Dijkstra when every edge has the same weight
// and every hop multiple of it is exact; then a term depends on the hop count
// only, and the rows are filled a batch of consecutive rows at a time by one
// bit-parallel search from all of the batch's sources (Then et al., PVLDB
// 8(4), 2014). The batches are the units of the ordered row sum, and adding
// a batch adds its rows in order, so the chain of additions is the same.
#include <algorithm>
#include <cstdint>
#include <iostream>
#include <limits>
#include <stdexcept>

#include "efficiency/efficiency.hpp"
#include "efficiency/floyd_warshall.hpp"
#include "paths/bit_parallel_bfs.hpp"
#include "paths/searches.hpp"
#include "sums/ordered_rows.hpp"

namespace netstrain {

namespace {

constexpr double positive_infinity = std::numeric_limits<double>::infinity();

constexpr std::size_t rows_per_batch = bit_parallel_batch_size;

// Rows in flight, as the adding thread reads them: with equal weights a
// batch of rows per slot, each the index into hop_terms of every pair's
// term; else one row of the terms themselves per slot.
struct RowBuffers {
    std::vector<double> terms;
    std::vector<int> codes;
    std::size_t num_vertices = 0;

    double* terms_of(std::size_t slot) { return terms.data() + slot * num_vertices; }
    int* codes_of(std::size_t slot, std::size_t row_in_batch) {
        return codes.data() + (slot * rows_per_batch + row_in_batch) * num_vertices;
    }
};

RowBuffers make_row_buffers(const EfficiencyNetwork& network, std::size_t num_slots) {
    RowBuffers buffers;
    buffers.num_vertices = static_cast<std::size_t>(network.num_vertices);
    if (network.equal_weights) {
        buffers.codes.resize(num_slots * rows_per_batch * buffers.num_vertices);
    } else {
        buffers.terms.resize(num_slots * buffers.num_vertices);
    }
    return buffers;
}

// Fills a slot with row `source`: the reference's terms of the pairs
// (source, j), j = source+1 .. V-1 (entries below are scratch). Returns false
// when one of these pairs has no path. O(m log V).
bool fill_row(const EfficiencyNetwork& network, int source, SearchSpace& space,
              RowBuffers& buffers, std::size_t slot) {
    const auto n = static_cast<std::size_t>(network.num_vertices);
    const auto first = static_cast<std::size_t>(source) + 1;
    const Adjacency& infinite = network.infinite;
    double* terms = buffers.terms_of(slot);
    dijkstra_distances(network.finite, network.leaf, source, space, terms);
    for (int a = infinite.offsets[source]; a < infinite.offsets[source + 1]; ++a) {
        const int v = infinite.targets[a];
        if (terms[v] == unreached_distance) {
            terms[v] = positive_infinity;
        }
    }
    if (std::find(terms + first, terms + n, unreached_distance) != terms + n) {
        return false;
    }
    const double normaliser = network.normaliser;
    for (std::size_t j = first; j < n; ++j) {
        terms[j] = pair_term(terms[j], normaliser);
    }
    return true;
}

// Rows first .. first + count - 1 of batch `batch`.
struct Batch {
    int first;
    int count;
};

Batch batch_rows(const EfficiencyNetwork& network, std::size_t batch) {
    const auto first = static_cast<int>(batch * rows_per_batch);
    return {first, std::min(static_cast<int>(rows_per_batch), network.num_vertices - first)};
}

// Fills a slot with the hop codes of a batch's rows: codes[j] of row r is
// the hop count of the pair (r, j), j = r+1 .. V-1 (entries up to r are
// scratch), V for a +inf cell. Returns false when one of these pairs has no
// path. O(L (V + m) + 64 V) for a search of L levels.
bool fill_hop_batch(const EfficiencyNetwork& network, std::size_t batch,
                    BitParallelSpace& space, RowBuffers& buffers, std::size_t slot) {
    const int n = network.num_vertices;
    const auto [first, count] = batch_rows(network, batch);
    int sources[bit_parallel_batch_size];
    for (int i = 0; i < count; ++i) {
        sources[i] = first + i;
        int* codes = buffers.codes_of(slot, static_cast<std::size_t>(i));
        std::fill(codes + first + i + 1, codes + n, -1);
    }
    int* batch_codes = buffers.codes_of(slot, 0);
    const auto stride = static_cast<std::size_t>(n);
    // Every level's vertices come with the bits of the sources that reach
    // them there: one code per bit.
    const auto record_level = [&](int level, const long long*) {
        for (const int v : space.frontier_list) {
            if (v <= first) {
                continue;  // in no row's pairs: j > r >= first
            }
            int* column = batch_codes + v;
            for (std::uint64_t word = space.frontier[v]; word != 0; word &= word - 1) {
                column[stride * static_cast<unsigned>(__builtin_ctzll(word))] = level;
            }
        }
    };
    bit_parallel_bfs(network.finite, sources, count, nullptr, space, record_level);
    const Adjacency& infinite = network.infinite;
    const int infinite_code = n;  // hop_terms' +inf entry
    for (int i = 0; i < count; ++i) {
        const int source = first + i;
        int* codes = buffers.codes_of(slot, static_cast<std::size_t>(i));
        for (int a = infinite.offsets[source]; a < infinite.offsets[source + 1]; ++a) {
            const int v = infinite.targets[a];
            if (codes[v] < 0) {
                codes[v] = infinite_code;
            }
        }
        if (std::find(codes + source + 1, codes + n, -1) != codes + n) {
            return false;
        }
    }
    return true;
}

// Adds the terms of a batch's rows, each in scan order.
double add_hop_batch(const EfficiencyNetwork& network, double sum, RowBuffers& buffers,
                     std::size_t batch, std::size_t slot) {
    const auto n = static_cast<std::size_t>(network.num_vertices);
    const double* hop_terms = network.hop_terms.data();
    const auto [first, count] = batch_rows(network, batch);
    for (int i = 0; i < count; ++i) {
        const int* codes = buffers.codes_of(slot, static_cast<std::size_t>(i));
        for (std::size_t j = static_cast<std::size_t>(first + i) + 1; j < n; ++j) {
            sum = sum + hop_terms[codes[j]];
        }
    }
    return sum;
}

// Adds the terms of row `row` in scan order.
double add_row(const EfficiencyNetwork& network, double sum, RowBuffers& buffers,
               std::size_t row, std::size_t slot) {
    const auto n = static_cast<std::size_t>(network.num_vertices);
    const double* terms = buffers.terms_of(slot);
    for (std::size_t j = row + 1; j < n; ++j) {
        sum = sum + terms[j];
    }
    return sum;
}

// efficiency_sum_of_distances over the first count values, without a copy. The
// terms of a block are computed apart from the chain of additions, so the
// divisions run side by side; the additions keep their order. NaN when
// `cancelled` is seen set (looked at every 2^16 values). O(count).
double reference_sum(const double* distances, long long count, double normaliser,
                     const std::atomic<bool>& cancelled) {
    constexpr std::size_t block = 256;
    double terms[block];
    const std::size_t total = count > 0 ? static_cast<std::size_t>(count) : 0;
    double sum = 0.0;
    for (std::size_t start = 0; start < total; start += block) {
        if (start % (block << 8) == 0 && cancelled.load(std::memory_order_relaxed)) {
            return std::numeric_limits<double>::quiet_NaN();
        }
        const std::size_t size = std::min(block, total - start);
        for (std::size_t k = 0; k < size; ++k) {
            terms[k] = pair_term(distances[start + k], normaliser);
        }
        for (std::size_t k = 0; k < size; ++k) {
            sum = sum + terms[k];
        }
    }
    return sum;
}

double efficiency_by_floyd_warshall(int num_nodes, const std::vector<int>& edge_pairs,
                                    const std::vector<double>& edge_weights,
                                    const double* reference_distances,
                                    const std::atomic<bool>& cancelled) {
    std::vector<double> pair_distances;
    const int num_pairs = num_node_pairs(num_nodes);
    const double normaliser = static_cast<double>(2 * num_pairs);
    switch (floyd_warshall_distances(edge_pairs, edge_weights, pair_distances)) {
        case FloydWarshallOutcome::NEGATIVE_CYCLE:
            return -1.0;
        case FloydWarshallOutcome::PAIR_UNREACHABLE:
            return -1.0;
        case FloydWarshallOutcome::ALL_REACHED:
            break;
    }
    return efficiency_sum_of_distances(pair_distances, normaliser) /
           reference_sum(reference_distances, num_pairs, normaliser, cancelled);
}

double efficiency_by_searches(const EfficiencyPlan& plan, int num_nodes,
                              const std::vector<int>& edge_pairs,
                              const std::vector<double>& edge_weights,
                              const double* reference_distances,
                              const std::atomic<bool>& cancelled) {
    if (plan.kinds.negative) {
        // Every undirected edge walks both ways: a negative one is a cycle.
        std::cerr << "Error - Negative cycle in matrix" << std::endl;
        return -1.0;
    }
    if (plan.num_vertices > std::numeric_limits<int>::max()) {
        throw std::length_error("global efficiency: more vertices than an int counts");
    }
    const int num_vertices = static_cast<int>(plan.num_vertices);
    const int num_pairs = num_node_pairs(num_nodes);
    const double normaliser = static_cast<double>(2 * num_pairs);
    const EfficiencyNetwork network = build_efficiency_network(
        num_vertices, normaliser, edge_pairs, edge_weights, plan.kinds.infinite_edge);
    if (has_pair_without_path(network)) {
        return -1.0;
    }
    const int threads = std::max(1, std::min(plan.num_threads, num_vertices));
    double reference = 0.0;
    const auto reference_task = [&] {
        reference = reference_sum(reference_distances, num_pairs, normaliser, cancelled);
    };
    RowsResult rows{RowsOutcome::REFUSED, 0.0};
    if (network.equal_weights) {
        const std::size_t num_batches =
            (static_cast<std::size_t>(num_vertices) + rows_per_batch - 1) / rows_per_batch;
        const std::size_t num_slots = hop_batch_slots(threads);
        std::vector<BitParallelSpace> spaces(static_cast<std::size_t>(threads));
        RowBuffers buffers = make_row_buffers(network, num_slots);
        const RowTasks tasks{
            [&](int worker, std::size_t batch, std::size_t slot) {
                BitParallelSpace& space = spaces[static_cast<std::size_t>(worker)];
                if (space.seen.empty()) {
                    prepare_bit_parallel_space(num_vertices, space);  // by its own thread
                }
                return fill_hop_batch(network, batch, space, buffers, slot);
            },
            [&](double sum, std::size_t batch, std::size_t slot) {
                return add_hop_batch(network, sum, buffers, batch, slot);
            }};
        rows = sum_rows_in_order(num_batches, threads, tasks, cancelled, reference_task,
                                 num_slots);
    } else {
        std::vector<SearchSpace> spaces(static_cast<std::size_t>(threads));
        RowBuffers buffers = make_row_buffers(network, ordered_row_slots(threads));
        const RowTasks tasks{
            [&](int worker, std::size_t row, std::size_t slot) {
                SearchSpace& space = spaces[static_cast<std::size_t>(worker)];
                if (space.queue.empty()) {
                    prepare_search_space(num_vertices, space);  // by the thread that uses it
                }
                return fill_row(network, static_cast<int>(row), space, buffers, slot);
            },
            [&](double sum, std::size_t row, std::size_t slot) {
                return add_row(network, sum, buffers, row, slot);
            }};
        rows = sum_rows_in_order(static_cast<std::size_t>(num_vertices), threads, tasks,
                                 cancelled, reference_task);
    }
    switch (rows.outcome) {
        case RowsOutcome::REFUSED:
            return -1.0;
        case RowsOutcome::CANCELLED:
            return std::numeric_limits<double>::quiet_NaN();
        case RowsOutcome::SUMMED:
            break;
    }
    return rows.sum / reference;
}

}  // namespace

double planned_global_efficiency(const EfficiencyPlan& plan, int num_nodes,
                                 const std::vector<int>& edge_pairs,
                                 const std::vector<double>& edge_weights,
                                 const double* reference_distances,
                                 const std::atomic<bool>& cancelled) {
    if (plan.engine == EfficiencyEngine::FLOYD_WARSHALL) {
        return efficiency_by_floyd_warshall(num_nodes, edge_pairs, edge_weights,
                                            reference_distances, cancelled);
    }
    return efficiency_by_searches(plan, num_nodes, edge_pairs, edge_weights,
                                  reference_distances, cancelled);
}

}  // namespace netstrain
