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
// and every hop multiple of it is exact.
#include <algorithm>
#include <iostream>
#include <limits>
#include <stdexcept>

#include "efficiency/efficiency.hpp"
#include "netstrain.hpp"
#include "paths/searches.hpp"
#include "sums/ordered_rows.hpp"

namespace netstrain {

namespace {

constexpr double positive_infinity = std::numeric_limits<double>::infinity();

// Rows in flight, as the adding thread reads them: with equal weights the
// index into hop_terms of every pair's term, else the terms themselves.
struct RowBuffers {
    std::vector<double> terms;
    std::vector<int> codes;
    std::size_t num_vertices = 0;

    double* terms_of(std::size_t slot) { return terms.data() + slot * num_vertices; }
    int* codes_of(std::size_t slot) { return codes.data() + slot * num_vertices; }
};

RowBuffers make_row_buffers(const EfficiencyNetwork& network, std::size_t num_slots) {
    RowBuffers buffers;
    buffers.num_vertices = static_cast<std::size_t>(network.num_vertices);
    if (network.equal_weights) {
        buffers.codes.resize(num_slots * buffers.num_vertices);
    } else {
        buffers.terms.resize(num_slots * buffers.num_vertices);
    }
    return buffers;
}

// Fills a slot with row `source`: the reference's terms of the pairs
// (source, j), j = source+1 .. V-1 (entries below are scratch). Returns false
// when one of these pairs has no path. O(m log V) with Dijkstra, O(V + m)
// with equal weights.
bool fill_row(const EfficiencyNetwork& network, int source, SearchSpace& space,
              RowBuffers& buffers, std::size_t slot) {
    const auto n = static_cast<std::size_t>(network.num_vertices);
    const auto first = static_cast<std::size_t>(source) + 1;
    const Adjacency& infinite = network.infinite;
    if (network.equal_weights) {
        int* codes = buffers.codes_of(slot);
        breadth_first_hops(network.finite, network.leaf, source, space, codes);
        const int infinite_code = network.num_vertices;  // hop_terms' +inf entry
        for (int a = infinite.offsets[source]; a < infinite.offsets[source + 1]; ++a) {
            const int v = infinite.targets[a];
            if (codes[v] < 0) {
                codes[v] = infinite_code;
            }
        }
        return std::find(codes + first, codes + n, -1) == codes + n;
    }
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

// Adds the terms of row `row` in scan order.
double add_row(const EfficiencyNetwork& network, double sum, RowBuffers& buffers,
               std::size_t row, std::size_t slot) {
    const auto n = static_cast<std::size_t>(network.num_vertices);
    if (network.equal_weights) {
        const double* hop_terms = network.hop_terms.data();
        const int* codes = buffers.codes_of(slot);
        for (std::size_t j = row + 1; j < n; ++j) {
            sum = sum + hop_terms[codes[j]];
        }
        return sum;
    }
    const double* terms = buffers.terms_of(slot);
    for (std::size_t j = row + 1; j < n; ++j) {
        sum = sum + terms[j];
    }
    return sum;
}

// eff_from_distances over the first count values, without a copy. The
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
    const int num_pairs = efficiency_num_pairs(num_nodes);
    const double normaliser = static_cast<double>(2 * num_pairs);
    switch (floyd_warshall_pair_distances(edge_pairs, edge_weights, pair_distances)) {
        case PairDistances::NEGATIVE_CYCLE:
            return -1.0;
        case PairDistances::PAIR_UNREACHABLE:
            return -1.0;
        case PairDistances::ALL_REACHED:
            break;
    }
    return eff_from_distances(pair_distances, normaliser) /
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
    const int num_pairs = efficiency_num_pairs(num_nodes);
    const double normaliser = static_cast<double>(2 * num_pairs);
    const EfficiencyNetwork network = build_efficiency_network(
        num_vertices, normaliser, edge_pairs, edge_weights, plan.kinds.infinite_edge);
    if (has_pair_without_path(network)) {
        return -1.0;
    }
    const int threads = std::max(1, std::min(plan.num_threads, num_vertices));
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
    double reference = 0.0;
    const RowsResult rows = sum_rows_in_order(
        static_cast<std::size_t>(num_vertices), threads, tasks, cancelled,
        [&] {
            reference = reference_sum(reference_distances, num_pairs, normaliser, cancelled);
        });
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
