// Fast weighted global efficiency: one single-source shortest-path pass per
// vertex instead of Floyd–Warshall, O(V) memory per worker instead of V².
//
// The result must be the reference's. Three things make that hold:
// - Pairs are scanned i < j row-major and each term is (1 / d) / normaliser,
//   added into one running sum from the first pair to the last. Threads
//   fill rows out of order; one thread at a time adds them up in order.
// - Floyd–Warshall's distance cells follow from its initialisation rules:
//   the largest finite double marks "no path" (an edge of that weight joins
//   nothing), an edge of weight +inf gives its two ends the distance +inf
//   when nothing shorter joins them (yet a path through it stays "no path"),
//   and a parallel edge replaces the cell only when strictly lighter, or when
//   the cell reads "no path".
// - Inputs whose Floyd–Warshall outcome depends on its visiting order (NaN
//   edge weights, -0.0 edge weights, negative weights next to +inf ones) and
//   small graphs, where Floyd–Warshall is cheap, go to the reference itself.
//
// Dijkstra's path sums associate differently from Floyd–Warshall's, so with
// real-valued weights the result may differ in its last bits (relative error
// far below 1e-12); with exact path sums (integer or dyadic weights) it is
// identical. Breadth-first search replaces Dijkstra when every edge has the
// same weight and every hop multiple of it is exact.
#include "netstrain.hpp"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <exception>
#include <functional>
#include <iostream>
#include <limits>
#include <memory>
#include <mutex>
#include <numeric>
#include <stdexcept>
#include <thread>
#include <tuple>

namespace netstrain {

namespace {

constexpr double no_path = std::numeric_limits<double>::max();
constexpr double positive_infinity = std::numeric_limits<double>::infinity();

// Compressed adjacency: the arcs of vertex v are offsets[v] .. offsets[v+1]-1.
struct Adjacency {
    std::vector<std::size_t> offsets;
    std::vector<int> targets;
    std::vector<double> weights;
};

// Everything a worker reads; built once per call.
struct EfficiencyNetwork {
    int num_vertices = 0;
    double normaliser = 0.0;
    Adjacency finite;        // edges of finite weight below no_path, no self-loops
    Adjacency infinite;      // j > i where cell (i, j) starts at +inf
    std::vector<char> leaf;  // every finite arc goes to one neighbour
    bool equal_weights = false;
    std::vector<double> hop_terms;  // term of a pair h hops apart (equal weights)
};

struct WeightKinds {
    bool nan_edge = false;           // NaN on an edge between two vertices
    bool negative = false;           // any weight below zero, self-loops included
    bool infinite_edge = false;      // +inf on an edge between two vertices
    bool negative_zero_edge = false; // -0.0 on an edge between two vertices
};

std::size_t num_rows_read(const std::vector<int>& edge_pairs) {
    return edge_pairs.size() / 2;
}


WeightKinds classify_weights(const std::vector<int>& edge_pairs,
                             const std::vector<double>& edge_weights) {
    WeightKinds kinds;
    for (std::size_t r = 0; r < num_rows_read(edge_pairs); ++r) {
        const double w = edge_weights[r];
        const bool self_loop = edge_pairs[2 * r] == edge_pairs[2 * r + 1];
        kinds.negative = kinds.negative || w < 0.0;
        if (self_loop) {
            continue;  // Floyd–Warshall keeps a vertex at zero unless w < 0
        }
        kinds.nan_edge = kinds.nan_edge || std::isnan(w);
        kinds.infinite_edge = kinds.infinite_edge || w == positive_infinity;
        kinds.negative_zero_edge =
            kinds.negative_zero_edge || (w == 0.0 && std::signbit(w));
    }
    return kinds;
}

// Where Floyd–Warshall's result hangs on its visiting order, only running
// it gives the same bits: a NaN cell can spread or be overwritten, the sign
// of a zero distance decides a term of +inf or -inf, and a negative cycle's
// sums can reach -inf and meet a +inf cell.
bool needs_reference(const WeightKinds& kinds) {
    return kinds.nan_edge || kinds.negative_zero_edge ||
           (kinds.negative && kinds.infinite_edge);
}

bool is_finite_edge_weight(double w) {
    return w < no_path;  // excludes no_path, +inf (and NaN, handled before)
}

Adjacency build_adjacency(int num_vertices,
                          const std::vector<std::pair<int, int>>& arcs,
                          const std::vector<double>& arc_weights) {
    Adjacency adjacency;
    adjacency.offsets.assign(static_cast<std::size_t>(num_vertices) + 1, 0);
    for (const auto& arc : arcs) {
        ++adjacency.offsets[static_cast<std::size_t>(arc.first) + 1];
    }
    std::partial_sum(adjacency.offsets.begin(), adjacency.offsets.end(),
                     adjacency.offsets.begin());
    adjacency.targets.resize(arcs.size());
    adjacency.weights.resize(arc_weights.empty() ? 0 : arcs.size());
    std::vector<std::size_t> next(adjacency.offsets.begin(),
                                  adjacency.offsets.end() - 1);
    for (std::size_t a = 0; a < arcs.size(); ++a) {
        const std::size_t slot = next[static_cast<std::size_t>(arcs[a].first)]++;
        adjacency.targets[slot] = arcs[a].second;
        if (!arc_weights.empty()) {
            adjacency.weights[slot] = arc_weights[a];
        }
    }
    return adjacency;
}

// Both directions of every edge of finite weight; parallel edges stay, the
// lightest wins in the search.
Adjacency build_finite_adjacency(int num_vertices, const std::vector<int>& edge_pairs,
                                 const std::vector<double>& edge_weights) {
    std::vector<std::pair<int, int>> arcs;
    std::vector<double> arc_weights;
    for (std::size_t r = 0; r < num_rows_read(edge_pairs); ++r) {
        const int u = edge_pairs[2 * r];
        const int v = edge_pairs[2 * r + 1];
        const double w = edge_weights[r];
        if (u == v || !is_finite_edge_weight(w)) {
            continue;
        }
        arcs.emplace_back(u, v);
        arc_weights.push_back(w);
        arcs.emplace_back(v, u);
        arc_weights.push_back(w);
    }
    return build_adjacency(num_vertices, arcs, arc_weights);
}

// Pairs i < j whose Floyd–Warshall cell (i, j) starts at +inf. The cell is
// set from the rows (i, j) in row order, then the rows (j, i); with only +inf
// and no_path weights each one overwrites it, so the last row decides. (A
// finite row between i and j makes the cell finite, and then this list does
// not matter.)
Adjacency build_infinite_adjacency(int num_vertices, const std::vector<int>& edge_pairs,
                                   const std::vector<double>& edge_weights) {
    // (low, high, reversed, row) of every +inf or no_path row.
    std::vector<std::tuple<int, int, int, std::size_t>> rows;
    for (std::size_t r = 0; r < num_rows_read(edge_pairs); ++r) {
        const int u = edge_pairs[2 * r];
        const int v = edge_pairs[2 * r + 1];
        if (u != v && !is_finite_edge_weight(edge_weights[r])) {
            rows.emplace_back(std::min(u, v), std::max(u, v), u > v ? 1 : 0, r);
        }
    }
    std::sort(rows.begin(), rows.end());
    std::vector<std::pair<int, int>> arcs;
    for (std::size_t k = 0; k < rows.size(); ++k) {
        const bool last_of_pair =
            k + 1 == rows.size() || std::get<0>(rows[k + 1]) != std::get<0>(rows[k]) ||
            std::get<1>(rows[k + 1]) != std::get<1>(rows[k]);
        if (last_of_pair && edge_weights[std::get<3>(rows[k])] == positive_infinity) {
            arcs.emplace_back(std::get<0>(rows[k]), std::get<1>(rows[k]));
        }
    }
    return build_adjacency(num_vertices, arcs, {});
}

// leaf[v]: v has arcs, all of them to the same neighbour. O(V + m).
std::vector<char> find_leaves(const Adjacency& finite, int num_vertices) {
    std::vector<char> leaf(static_cast<std::size_t>(num_vertices), 0);
    for (std::size_t v = 0; v < leaf.size(); ++v) {
        const std::size_t begin = finite.offsets[v];
        const std::size_t end = finite.offsets[v + 1];
        bool one_neighbour = begin < end;
        for (std::size_t a = begin; a < end && one_neighbour; ++a) {
            one_neighbour = finite.targets[a] == finite.targets[begin];
        }
        leaf[v] = one_neighbour ? 1 : 0;
    }
    return leaf;
}

// True when h * w is exact for every hop count h the graph allows, and so is
// every sum of two such multiples: then any association of a path's sum, as
// Floyd–Warshall forms it, gives exactly hops * w.
bool hop_multiples_exact(double w, int num_vertices) {
    if (w == 0.0) {
        return true;
    }
    const double max_hops = static_cast<double>(num_vertices - 1);
    if (!(2.0 * max_hops * w < 0x1p1022)) {
        return false;
    }
    int exponent = 0;
    auto odd_part = static_cast<std::uint64_t>(std::ldexp(std::frexp(w, &exponent), 53));
    while (odd_part % 2 == 0) {
        odd_part /= 2;
    }
    return static_cast<double>(odd_part) * 2.0 * max_hops <= 0x1p53;
}

// The common weight of every finite edge, when all are equal and the hop
// multiples exact; else NaN.
double common_exact_weight(const Adjacency& finite, int num_vertices) {
    if (finite.weights.empty()) {
        return std::numeric_limits<double>::quiet_NaN();
    }
    const double w = finite.weights.front();
    for (double other : finite.weights) {
        if (other != w) {
            return std::numeric_limits<double>::quiet_NaN();
        }
    }
    return hop_multiples_exact(w, num_vertices) ? w
                                                : std::numeric_limits<double>::quiet_NaN();
}

// The reference's term of one pair, same operations in the same order.
double pair_term(double distance, double normaliser) {
    double term = 1.0 / distance;
    term = term / normaliser;
    return term;
}

std::size_t find_root(std::vector<std::size_t>& parent, std::size_t x) {
    while (parent[x] != x) {
        parent[x] = parent[parent[x]];
        x = parent[x];
    }
    return x;
}

// True when some pair i < j has neither a finite path nor a +inf cell, so
// the reference returns -1.0. O((V + m) α(V)).
bool has_pair_without_path(const EfficiencyNetwork& network) {
    const auto n = static_cast<std::size_t>(network.num_vertices);
    std::vector<std::size_t> parent(n);
    std::iota(parent.begin(), parent.end(), std::size_t{0});
    for (std::size_t u = 0; u < n; ++u) {
        for (std::size_t a = network.finite.offsets[u]; a < network.finite.offsets[u + 1]; ++a) {
            const std::size_t ru = find_root(parent, u);
            const std::size_t rv = find_root(parent, static_cast<std::size_t>(network.finite.targets[a]));
            if (ru != rv) {
                parent[std::max(ru, rv)] = std::min(ru, rv);
            }
        }
    }
    std::vector<std::uint64_t> sizes(n, 0);
    for (std::size_t u = 0; u < n; ++u) {
        ++sizes[find_root(parent, u)];
    }
    std::uint64_t same_piece_pairs = 0;
    for (std::uint64_t s : sizes) {
        same_piece_pairs += s * (s - (s > 0 ? 1 : 0)) / 2;
    }
    const std::uint64_t all_pairs = static_cast<std::uint64_t>(n) * (n - (n > 0 ? 1 : 0)) / 2;
    std::uint64_t infinite_cross_pairs = 0;
    for (std::size_t u = 0; u < n; ++u) {
        for (std::size_t a = network.infinite.offsets[u]; a < network.infinite.offsets[u + 1]; ++a) {
            const auto v = static_cast<std::size_t>(network.infinite.targets[a]);
            infinite_cross_pairs += find_root(parent, u) != find_root(parent, v) ? 1 : 0;
        }
    }
    return all_pairs - same_piece_pairs > infinite_cross_pairs;
}

// Binary min-heap of (distance, vertex) entries with lazy deletion: a vertex
// reached again more cheaply gets a second entry, and the stale one is
// skipped on pop. The pop walks the hole down to a leaf choosing children
// without branches, then lifts the last entry into it: few mispredicted
// branches, which dominate the cost of a Dijkstra step on sparse graphs.
struct HeapEntry {
    double distance;
    int vertex;
};

void heap_push(std::vector<HeapEntry>& heap, HeapEntry entry) {
    std::size_t slot = heap.size();
    heap.push_back(entry);
    while (slot > 0) {
        const std::size_t parent = (slot - 1) / 2;
        if (!(entry.distance < heap[parent].distance)) {
            break;
        }
        heap[slot] = heap[parent];
        slot = parent;
    }
    heap[slot] = entry;
}

HeapEntry heap_pop(std::vector<HeapEntry>& heap) {
    const HeapEntry top = heap.front();
    const HeapEntry last = heap.back();
    heap.pop_back();
    const std::size_t size = heap.size();
    if (size == 0) {
        return top;
    }
    std::size_t slot = 0;
    for (;;) {
        std::size_t child = 2 * slot + 1;
        if (child + 1 < size) {
            child += heap[child + 1].distance < heap[child].distance ? 1 : 0;
        } else if (child >= size) {
            break;
        }
        heap[slot] = heap[child];
        slot = child;
    }
    while (slot > 0) {
        const std::size_t parent = (slot - 1) / 2;
        if (!(last.distance < heap[parent].distance)) {
            break;
        }
        heap[slot] = heap[parent];
        slot = parent;
    }
    heap[slot] = last;
    return top;
}

// Per-worker scratch space: the search queue, O(V), and the heap, at most
// one entry per successful relaxation (O(m)). Distances and hop counts go
// straight into the row slot that the adding thread reads.
struct SearchSpace {
    std::vector<int> queue;
    std::vector<HeapEntry> heap;
};

void resize_search_space(SearchSpace& space, int num_vertices) {
    const auto n = static_cast<std::size_t>(num_vertices);
    space.queue.resize(n + 1);  // one spare: the search writes before it counts
    space.heap.reserve(n);
}

// Dijkstra from source over the finite edges into distance[0 .. V-1];
// unreached vertices keep no_path. Weights are finite and non-negative, so
// closed_plus is a plain sum here. A leaf (every arc to one neighbour) is
// reached only from that neighbour, so its distance is final when the
// neighbour's arcs are done: it never enters the heap. O(m log V).
void dijkstra_distances(const EfficiencyNetwork& network, int source, SearchSpace& space,
                        double* distance) {
    std::fill(distance, distance + network.num_vertices, no_path);
    space.heap.clear();
    distance[static_cast<std::size_t>(source)] = 0.0;
    heap_push(space.heap, {0.0, source});
    const Adjacency& finite = network.finite;
    while (!space.heap.empty()) {
        const HeapEntry top = heap_pop(space.heap);
        const auto u = static_cast<std::size_t>(top.vertex);
        const double du = distance[u];
        if (top.distance != du) {
            continue;  // stale: u was reached more cheaply since
        }
        for (std::size_t a = finite.offsets[u]; a < finite.offsets[u + 1]; ++a) {
            const auto v = static_cast<std::size_t>(finite.targets[a]);
            const double candidate = du + finite.weights[a];
            if (candidate < distance[v]) {
                distance[v] = candidate;
                if (!network.leaf[v]) {
                    heap_push(space.heap, {candidate, static_cast<int>(v)});
                }
            }
        }
    }
}

// Hop counts from source over the finite edges into hops[0 .. V-1]; -1 when
// unreached. Whether a neighbour is new is a coin flip the branch predictor
// loses, so the step is written without a branch: the neighbour is always
// written to the queue, and the queue grows only when it was new. O(V + m).
void breadth_first_hops(const EfficiencyNetwork& network, int source, SearchSpace& space,
                        int* hops) {
    std::fill(hops, hops + network.num_vertices, -1);
    const Adjacency& finite = network.finite;
    const std::size_t* offsets = finite.offsets.data();
    const int* targets = finite.targets.data();
    int* queue = space.queue.data();
    const char* leaf = network.leaf.data();
    std::size_t head = 0;
    std::size_t tail = 0;
    hops[static_cast<std::size_t>(source)] = 0;
    queue[tail++] = source;
    while (head < tail) {
        const auto u = static_cast<std::size_t>(queue[head++]);
        const int next_hops = hops[u] + 1;
        for (std::size_t a = offsets[u]; a < offsets[u + 1]; ++a) {
            const int v = targets[a];
            const int seen = hops[v];
            const int unseen_mask = seen >> 31;  // all ones when seen == -1
            hops[v] = (next_hops & unseen_mask) | (seen & ~unseen_mask);
            // A leaf's only neighbour is the one that found it: nothing to
            // expand, so it never enters the queue.
            queue[tail] = v;
            tail += static_cast<std::size_t>(unseen_mask & 1 & (leaf[v] ^ 1));
        }
    }
}

// One row in flight, as the adding thread reads it: with equal weights the
// index into hop_terms of every pair's term, else the terms themselves.
struct RowSlot {
    double* terms;
    int* codes;
};

// Fills the slot with row `source`: the reference's terms of the pairs
// (source, j), j = source+1 .. V-1 (entries below are scratch). Returns false
// when one of these pairs has no path. O(m log V) with Dijkstra, O(V + m)
// with equal weights.
bool fill_row(const EfficiencyNetwork& network, int source, SearchSpace& space,
              RowSlot slot) {
    const auto n = static_cast<std::size_t>(network.num_vertices);
    const auto first = static_cast<std::size_t>(source) + 1;
    const Adjacency& infinite = network.infinite;
    const auto s = static_cast<std::size_t>(source);
    if (network.equal_weights) {
        int* codes = slot.codes;
        breadth_first_hops(network, source, space, codes);
        const int infinite_code = network.num_vertices;  // hop_terms' +inf entry
        for (std::size_t a = infinite.offsets[s]; a < infinite.offsets[s + 1]; ++a) {
            const auto v = static_cast<std::size_t>(infinite.targets[a]);
            if (codes[v] < 0) {
                codes[v] = infinite_code;
            }
        }
        return std::find(codes + first, codes + n, -1) == codes + n;
    }
    double* terms = slot.terms;
    dijkstra_distances(network, source, space, terms);
    for (std::size_t a = infinite.offsets[s]; a < infinite.offsets[s + 1]; ++a) {
        const auto v = static_cast<std::size_t>(infinite.targets[a]);
        if (terms[v] == no_path) {
            terms[v] = positive_infinity;
        }
    }
    if (std::find(terms + first, terms + n, no_path) != terms + n) {
        return false;
    }
    const double normaliser = network.normaliser;
    for (std::size_t j = first; j < n; ++j) {
        terms[j] = pair_term(terms[j], normaliser);
    }
    return true;
}

// Adds the terms of row `row` in scan order.
double add_row(const EfficiencyNetwork& network, double sum, RowSlot slot,
               std::size_t row) {
    const auto n = static_cast<std::size_t>(network.num_vertices);
    if (network.equal_weights) {
        const double* hop_terms = network.hop_terms.data();
        for (std::size_t j = row + 1; j < n; ++j) {
            sum = sum + hop_terms[slot.codes[j]];
        }
        return sum;
    }
    for (std::size_t j = row + 1; j < n; ++j) {
        sum = sum + slot.terms[j];
    }
    return sum;
}

// Row buffers for num_slots rows of V entries, of the kind the weights need.
struct RowBuffers {
    std::vector<double> terms;
    std::vector<int> codes;
    std::size_t num_vertices = 0;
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

RowSlot slot_of(RowBuffers& buffers, std::size_t slot) {
    const std::size_t offset = slot * buffers.num_vertices;
    return {buffers.terms.empty() ? nullptr : buffers.terms.data() + offset,
            buffers.codes.empty() ? nullptr : buffers.codes.data() + offset};
}

enum class RowsOutcome { SUMMED, NO_PATH, CANCELLED };

struct RowsResult {
    RowsOutcome outcome;
    double sum;
};

RowsResult sum_rows_on_calling_thread(const EfficiencyNetwork& network,
                                      const std::atomic<bool>& cancelled) {
    const auto n = static_cast<std::size_t>(network.num_vertices);
    SearchSpace space;
    resize_search_space(space, network.num_vertices);
    RowBuffers buffers = make_row_buffers(network, 1);
    const RowSlot slot = slot_of(buffers, 0);
    double sum = 0.0;
    for (std::size_t i = 0; i < n; ++i) {
        if (cancelled.load(std::memory_order_relaxed)) {
            return {RowsOutcome::CANCELLED, 0.0};
        }
        if (!fill_row(network, static_cast<int>(i), space, slot)) {
            return {RowsOutcome::NO_PATH, 0.0};
        }
        sum = add_row(network, sum, slot, i);
    }
    return {RowsOutcome::SUMMED, sum};
}

// Rows in flight. Workers claim rows in increasing order and fill each into
// slot row % num_slots, free once the row num_slots before it is added. A
// worker that publishes a row then adds every ready row that extends the
// added prefix, one thread at a time (the `adding` flag), so the sum stays
// one chain in row order, and no thread waits just to add. Rows are handed
// over with atomics only; memory is O(num_slots · V).
struct RowRing {
    RowRing(const EfficiencyNetwork& network_, std::size_t num_slots_)
        : network(network_),
          num_rows(static_cast<std::size_t>(network_.num_vertices)),
          num_slots(num_slots_),
          buffers(make_row_buffers(network_, num_slots_)),
          filled(new std::atomic<std::size_t>[num_slots_]) {
        for (std::size_t k = 0; k < num_slots; ++k) {
            filled[k].store(0, std::memory_order_relaxed);
        }
    }

    const EfficiencyNetwork& network;
    const std::size_t num_rows;
    const std::size_t num_slots;
    RowBuffers buffers;
    std::unique_ptr<std::atomic<std::size_t>[]> filled;  // row + 1 once written
    std::atomic<std::size_t> next_row{0};
    std::atomic<std::size_t> rows_added{0};
    std::atomic<bool> adding{false};
    std::atomic<bool> stop{false};
    std::atomic<bool> no_path_found{false};
    double sum = 0.0;  // touched only by the thread holding `adding`
    std::mutex failure_mutex;
    std::exception_ptr failure;
};

// Sequentially consistent, like the flag: a row published while another
// thread gives up adding is seen either by that thread's second look or by
// the publisher's own attempt to add.
bool row_ready(const RowRing& ring, std::size_t row) {
    return ring.filled[row % ring.num_slots].load() == row + 1;
}

void add_ready_rows(RowRing& ring) {
    for (;;) {
        if (ring.adding.exchange(true)) {
            return;  // the thread that is adding looks again before it stops
        }
        std::size_t row = ring.rows_added.load(std::memory_order_relaxed);
        while (row < ring.num_rows && !ring.stop.load(std::memory_order_relaxed) &&
               row_ready(ring, row)) {
            ring.sum = add_row(ring.network, ring.sum,
                               slot_of(ring.buffers, row % ring.num_slots), row);
            ++row;
            ring.rows_added.store(row, std::memory_order_release);
        }
        ring.adding.store(false);
        if (row >= ring.num_rows || ring.stop.load(std::memory_order_relaxed) ||
            !row_ready(ring, row)) {
            return;
        }
    }
}

// Rarely needed: a slot stays taken only while a slower row before it runs.
void back_off(unsigned attempt) {
    if (attempt < 16) {
        std::this_thread::yield();
    } else {
        std::this_thread::sleep_for(std::chrono::microseconds(100));
    }
}

// Waits until the slot of `row` is free; false when the call stops first.
bool wait_for_slot(RowRing& ring, std::size_t row, const std::atomic<bool>& cancelled) {
    for (unsigned attempt = 0;
         row >= ring.rows_added.load(std::memory_order_acquire) + ring.num_slots; ++attempt) {
        if (cancelled.load(std::memory_order_relaxed)) {
            ring.stop.store(true);
        }
        if (ring.stop.load(std::memory_order_relaxed)) {
            return false;
        }
        back_off(attempt);
    }
    return true;
}

void run_row_worker(RowRing& ring, const std::atomic<bool>& cancelled) {
    try {
        SearchSpace space;
        resize_search_space(space, ring.network.num_vertices);
        for (;;) {
            if (cancelled.load(std::memory_order_relaxed)) {
                ring.stop.store(true);
            }
            if (ring.stop.load(std::memory_order_relaxed)) {
                return;
            }
            const std::size_t row = ring.next_row.fetch_add(1, std::memory_order_relaxed);
            if (row >= ring.num_rows || !wait_for_slot(ring, row, cancelled)) {
                return;
            }
            const std::size_t slot = row % ring.num_slots;
            if (!fill_row(ring.network, static_cast<int>(row), space,
                          slot_of(ring.buffers, slot))) {
                ring.no_path_found.store(true);
                ring.stop.store(true);
                return;
            }
            ring.filled[slot].store(row + 1);
            add_ready_rows(ring);
        }
    } catch (...) {
        {
            std::lock_guard<std::mutex> lock(ring.failure_mutex);
            if (!ring.failure) {
                ring.failure = std::current_exception();
            }
        }
        ring.stop.store(true);
    }
}

// Rows on num_threads threads, the calling thread one of them; it first runs
// calling_thread_task (work independent of the rows) while the others start.
RowsResult sum_rows_on_workers(const EfficiencyNetwork& network, int num_threads,
                               const std::atomic<bool>& cancelled,
                               const std::function<void()>& calling_thread_task) {
    // Several rows per thread absorb uneven row times.
    RowRing ring(network, 8 * static_cast<std::size_t>(num_threads));
    std::vector<std::thread> workers;
    auto stop_and_join = [&]() {
        ring.stop.store(true);
        for (std::thread& worker : workers) {
            worker.join();
        }
        workers.clear();
    };
    try {
        for (int t = 1; t < num_threads; ++t) {
            workers.emplace_back(run_row_worker, std::ref(ring), std::cref(cancelled));
        }
        calling_thread_task();
    } catch (...) {
        stop_and_join();
        throw;
    }
    run_row_worker(ring, cancelled);
    for (std::thread& worker : workers) {
        worker.join();
    }
    if (ring.failure) {
        std::rethrow_exception(ring.failure);
    }
    if (ring.no_path_found.load()) {
        return {RowsOutcome::NO_PATH, 0.0};
    }
    if (ring.stop.load()) {
        return {RowsOutcome::CANCELLED, 0.0};
    }
    add_ready_rows(ring);  // every row is added by now; this only confirms it
    if (ring.rows_added.load() != ring.num_rows) {
        throw std::logic_error("global efficiency: rows left unadded");
    }
    return {RowsOutcome::SUMMED, ring.sum};
}

EfficiencyNetwork build_efficiency_network(int num_vertices, double normaliser,
                                           const std::vector<int>& edge_pairs,
                                           const std::vector<double>& edge_weights,
                                           bool infinite_edge) {
    EfficiencyNetwork network;
    network.num_vertices = num_vertices;
    network.normaliser = normaliser;
    network.finite = build_finite_adjacency(num_vertices, edge_pairs, edge_weights);
    network.leaf = find_leaves(network.finite, num_vertices);
    network.infinite = infinite_edge
                           ? build_infinite_adjacency(num_vertices, edge_pairs, edge_weights)
                           : build_adjacency(num_vertices, {}, {});
    const double common = common_exact_weight(network.finite, num_vertices);
    network.equal_weights = !std::isnan(common);
    if (network.equal_weights) {
        // Hop counts 0 .. V-1, then the term of a +inf cell.
        network.hop_terms.resize(static_cast<std::size_t>(num_vertices) + 1);
        for (int h = 0; h < num_vertices; ++h) {
            network.hop_terms[static_cast<std::size_t>(h)] =
                pair_term(static_cast<double>(h) * common, normaliser);
        }
        network.hop_terms.back() = pair_term(positive_infinity, normaliser);
    }
    return network;
}

// eff_from_distances over the first count values, without a copy. The
// terms of a block are computed apart from the chain of additions, so the
// divisions run side by side; the additions keep their order. O(count).
double reference_sum(const double* distances, int count, double normaliser) {
    constexpr std::size_t block = 256;
    double terms[block];
    const std::size_t total = count > 0 ? static_cast<std::size_t>(count) : 0;
    double sum = 0.0;
    for (std::size_t start = 0; start < total; start += block) {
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

}  // namespace

int efficiency_vertex_count(const std::vector<int>& edge_pairs) {
    int largest = -1;
    for (std::size_t k = 0; k < 2 * num_rows_read(edge_pairs); ++k) {
        largest = std::max(largest, edge_pairs[k]);
    }
    return largest + 1;
}

bool runs_floyd_warshall(const std::vector<int>& edge_pairs,
                         const std::vector<double>& edge_weights,
                         int floyd_warshall_limit) {
    return efficiency_vertex_count(edge_pairs) <= floyd_warshall_limit ||
           needs_reference(classify_weights(edge_pairs, edge_weights));
}

double fast_global_efficiency(int num_nodes, const std::vector<int>& edge_pairs,
                              const std::vector<double>& edge_weights,
                              const double* reference_distances, int num_threads,
                              const std::atomic<bool>& cancelled, int floyd_warshall_limit) {
    const int num_vertices = efficiency_vertex_count(edge_pairs);
    const WeightKinds kinds = classify_weights(edge_pairs, edge_weights);
    if (num_vertices <= floyd_warshall_limit || needs_reference(kinds)) {
        const int num_pairs = std::max(efficiency_num_pairs(num_nodes), 0);
        const std::vector<double> distances(reference_distances,
                                            reference_distances + num_pairs);
        return global_efficiency(num_nodes, edge_pairs, edge_weights, distances);
    }
    if (kinds.negative) {
        // Every undirected edge walks both ways: a negative one is a cycle.
        std::cerr << "Error - Negative cycle in matrix" << std::endl;
        return -1.0;
    }
    const int num_pairs = efficiency_num_pairs(num_nodes);
    const double normaliser = static_cast<double>(2 * num_pairs);
    const EfficiencyNetwork network = build_efficiency_network(
        num_vertices, normaliser, edge_pairs, edge_weights, kinds.infinite_edge);
    if (has_pair_without_path(network)) {
        return -1.0;
    }
    const int threads = std::max(1, std::min(num_threads, num_vertices));
    double reference = 0.0;
    const auto add_reference = [&]() {
        reference = reference_sum(reference_distances, num_pairs, normaliser);
    };
    RowsResult rows{RowsOutcome::SUMMED, 0.0};
    if (threads == 1) {
        rows = sum_rows_on_calling_thread(network, cancelled);
        if (rows.outcome == RowsOutcome::SUMMED) {
            add_reference();
        }
    } else {
        rows = sum_rows_on_workers(network, threads, cancelled, add_reference);
    }
    switch (rows.outcome) {
        case RowsOutcome::NO_PATH:
            return -1.0;
        case RowsOutcome::CANCELLED:
            return std::numeric_limits<double>::quiet_NaN();
        case RowsOutcome::SUMMED:
            break;
    }
    return rows.sum / reference;
}

double fast_global_efficiency(int num_nodes, const std::vector<int>& edge_pairs,
                              const std::vector<double>& edge_weights,
                              const std::vector<double>& reference_distances,
                              int num_threads, const std::atomic<bool>& cancelled,
                              int floyd_warshall_limit) {
    return fast_global_efficiency(num_nodes, edge_pairs, edge_weights,
                                  reference_distances.data(), num_threads, cancelled,
                                  floyd_warshall_limit);
}

double fast_global_efficiency(int num_nodes, const std::vector<int>& edge_pairs,
                              const std::vector<double>& edge_weights,
                              const std::vector<double>& reference_distances,
                              int num_threads, const std::atomic<bool>& cancelled) {
    return fast_global_efficiency(num_nodes, edge_pairs, edge_weights,
                                  reference_distances.data(), num_threads, cancelled,
                                  floyd_warshall_vertex_limit);
}

}  // namespace netstrain
