#include "paths/betweenness.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <stdexcept>
#include <system_error>

#include "threads/threads.hpp"

namespace netstrain {

Adjacency simple_adjacency(int num_nodes, const std::vector<int>& edge_pairs) {
    // Arcs grouped by tail in row order, then regrouped by head while the
    // tails are visited in increasing order: each list of the second
    // adjacency comes out sorted, and, the arcs being symmetric, it is the
    // sorted list of the vertex's neighbours; duplicates are then adjacent.
    const Adjacency rows = build_adjacency(num_nodes, edge_pairs);
    const auto n = static_cast<std::size_t>(num_nodes);
    Adjacency sorted;
    sorted.offsets.assign(n + 1, 0);
    for (int target : rows.targets) {
        ++sorted.offsets[static_cast<std::size_t>(target) + 1];
    }
    for (std::size_t v = 0; v < n; ++v) {
        sorted.offsets[v + 1] += sorted.offsets[v];
    }
    sorted.targets.resize(rows.targets.size());
    std::vector<int> next(sorted.offsets.begin(), sorted.offsets.end() - 1);
    for (int u = 0; u < num_nodes; ++u) {
        for (int a = rows.offsets[u]; a < rows.offsets[u + 1]; ++a) {
            sorted.targets[static_cast<std::size_t>(next[rows.targets[a]]++)] = u;
        }
    }
    Adjacency simple;
    simple.offsets.assign(n + 1, 0);
    simple.targets.reserve(sorted.targets.size());
    for (int v = 0; v < num_nodes; ++v) {
        for (int a = sorted.offsets[v]; a < sorted.offsets[v + 1]; ++a) {
            if (a == sorted.offsets[v] || sorted.targets[a] != sorted.targets[a - 1]) {
                simple.targets.push_back(sorted.targets[a]);
            }
        }
        simple.offsets[static_cast<std::size_t>(v) + 1] =
            static_cast<int>(simple.targets.size());
    }
    simple.targets.shrink_to_fit();
    return simple;
}

namespace {

// Chunks of sources: at most this many, so that the last chunks to finish
// leave few workers idle on up to a few dozen threads.
constexpr long long max_source_chunks = 128;
// The partial rows of all chunks together take at most this many doubles
// (256 MiB), or one row when a single row is larger.
constexpr long long partial_row_budget = 1LL << 25;

long long source_chunk_count(long long num_sources, std::size_t row_length) {
    const long long by_memory =
        std::max(1LL, partial_row_budget / std::max<long long>(1, row_length));
    return std::max(1LL, std::min({num_sources, max_source_chunks, by_memory}));
}

// Sum over all sources of row contributions: the sources 0 .. num_sources-1
// are cut into contiguous chunks (their number fixed by num_sources and
// row_length); each worker has its own Space; add_source(space, source,
// partial) adds one source's contribution to its chunk's partial row; the
// partial rows are then added in chunk order. O(chunks * row_length) on top
// of the sources.
template <class Space, class MakeSpace, class AddSource>
std::vector<double> sum_over_sources(long long num_sources, std::size_t row_length,
                                     long long work_per_source, int num_threads,
                                     const std::atomic<bool>& cancelled,
                                     MakeSpace&& make_space, AddSource&& add_source) {
    std::vector<double> total(row_length, 0.0);
    if (num_sources <= 0 || row_length == 0) {
        return total;
    }
    const long long chunks = source_chunk_count(num_sources, row_length);
    std::vector<std::vector<double>> partial(static_cast<std::size_t>(chunks));
    const long long per_chunk = (num_sources + chunks - 1) / chunks;
    const int workers = worker_count(chunks, total_work(per_chunk, work_per_source),
                                     num_threads);
    std::vector<Space> spaces(static_cast<std::size_t>(workers));
    std::vector<char> prepared(static_cast<std::size_t>(workers), 0);
    parallel_for_items(chunks, workers, cancelled, [&](int worker, long long chunk) {
        Space& space = spaces[static_cast<std::size_t>(worker)];
        if (!prepared[static_cast<std::size_t>(worker)]) {
            make_space(space);
            prepared[static_cast<std::size_t>(worker)] = 1;
        }
        std::vector<double>& row = partial[static_cast<std::size_t>(chunk)];
        row.assign(row_length, 0.0);
        const long long begin = chunk * num_sources / chunks;
        const long long end = (chunk + 1) * num_sources / chunks;
        for (long long s = begin; s < end; ++s) {
            if (cancelled.load(std::memory_order_relaxed)) {
                return;
            }
            add_source(space, s, row.data());
        }
    });
    if (cancelled.load(std::memory_order_relaxed)) {
        return total;
    }
    for (const std::vector<double>& row : partial) {
        for (std::size_t i = 0; i < row_length; ++i) {
            total[i] += row[i];
        }
    }
    return total;
}

// Per-worker storage of one search: hops (-1 unreached), shortest-path
// counts, the dependency coefficients (1 + delta[w]) / sigma[w] and the
// vertices in the order they were reached.
struct BrandesSpace {
    std::vector<int> hops;
    std::vector<double> sigma;
    std::vector<double> coefficient;
    std::vector<int> order;

    void prepare(int num_vertices) {
        const auto n = static_cast<std::size_t>(num_vertices);
        hops.assign(n, -1);
        sigma.assign(n, 0.0);
        coefficient.assign(n, 0.0);
        order.resize(n + 1);  // one spare: the search writes before it counts
    }
};

// Breadth-first search from source counting shortest paths; returns the
// number of vertices reached, which are space.order[0 .. count-1] in
// non-decreasing hops. O(reached arcs).
int count_shortest_paths(const int* offsets, const int* targets, int source,
                         BrandesSpace& space) {
    int* hops = space.hops.data();
    double* sigma = space.sigma.data();
    int* order = space.order.data();
    int head = 0;
    int tail = 0;
    hops[source] = 0;
    sigma[source] = 1.0;
    order[tail++] = source;
    // Whether a neighbour is new, and whether it is one hop further, are
    // coin flips the branch predictor loses: both are written as selects.
    while (head < tail) {
        const int v = order[head++];
        const int next_hops = hops[v] + 1;
        const double paths = sigma[v];
        for (int a = offsets[v]; a < offsets[v + 1]; ++a) {
            const int w = targets[a];
            const int seen = hops[w];
            const int unseen = static_cast<int>(static_cast<unsigned>(seen) >> 31);
            const int reached = unseen != 0 ? next_hops : seen;
            hops[w] = reached;
            order[tail] = w;
            tail += unseen;
            sigma[w] += reached == next_hops ? paths : 0.0;
        }
    }
    return tail;
}

void forget_search(BrandesSpace& space, int reached) {
    for (int i = 0; i < reached; ++i) {
        const int v = space.order[static_cast<std::size_t>(i)];
        space.hops[static_cast<std::size_t>(v)] = -1;
        space.sigma[static_cast<std::size_t>(v)] = 0.0;
    }
}

// The graph on which the node searches run: the vertices that are neither
// removed nor leaves (those with one neighbour, itself not a leaf), renamed
// 0 .. V'-1 in increasing order, with the arcs among them. A leaf is folded
// into its neighbour (Baglioni, Geraci, Pellegrini and Lastres, "Fast exact
// computation of betweenness centrality in social networks", ASONAM 2012):
// as a target it adds exactly 1 to its neighbour's dependency, and as a
// source it has its neighbour's dependencies everywhere except at the
// neighbour, through which all of its paths pass. A vertex whose only
// neighbour is itself a leaf (a component of two) lies on no path.
struct FoldedGraph {
    std::vector<int> offsets;
    std::vector<int> targets;
    std::vector<int> original;    // original vertex of each core vertex
    std::vector<int> leaves;      // leaves folded into each core vertex
};

FoldedGraph fold_leaves(const Adjacency& simple, const std::vector<char>& removed) {
    const int n = simple.num_vertices();
    const auto is_removed = [&](int v) {
        return !removed.empty() && removed[static_cast<std::size_t>(v)] != 0;
    };
    std::vector<int> degree(static_cast<std::size_t>(n), 0);
    for (int v = 0; v < n; ++v) {
        if (is_removed(v)) {
            continue;
        }
        int count = 0;
        for (int a = simple.offsets[v]; a < simple.offsets[v + 1]; ++a) {
            count += is_removed(simple.targets[a]) ? 0 : 1;
        }
        degree[static_cast<std::size_t>(v)] = count;
    }
    FoldedGraph folded;
    std::vector<int> core_id(static_cast<std::size_t>(n), -1);
    for (int v = 0; v < n; ++v) {
        if (degree[static_cast<std::size_t>(v)] >= 2) {
            core_id[static_cast<std::size_t>(v)] = static_cast<int>(folded.original.size());
            folded.original.push_back(v);
        }
    }
    const std::size_t core = folded.original.size();
    folded.leaves.assign(core, 0);
    folded.offsets.assign(core + 1, 0);
    for (std::size_t c = 0; c < core; ++c) {
        const int v = folded.original[c];
        for (int a = simple.offsets[v]; a < simple.offsets[v + 1]; ++a) {
            const int w = simple.targets[a];
            if (is_removed(w)) {
                continue;
            }
            if (core_id[static_cast<std::size_t>(w)] >= 0) {
                folded.targets.push_back(core_id[static_cast<std::size_t>(w)]);
            } else {
                ++folded.leaves[c];  // degree 1, and its neighbour v is core
            }
        }
        folded.offsets[c + 1] = static_cast<int>(folded.targets.size());
    }
    return folded;
}

// x when keep holds, else +0.0, without a branch: whether a neighbour is one
// hop further is a coin flip the branch predictor loses.
inline double kept_or_zero(double x, bool keep) {
    std::uint64_t bits;
    std::memcpy(&bits, &x, sizeof bits);
    bits &= -static_cast<std::uint64_t>(keep);
    std::memcpy(&x, &bits, sizeof x);
    return x;
}

// One vertex of a node search: its hops from the source (-1 unreached) and
// one number, first its count of shortest paths sigma, then, once its
// dependency is known, the coefficient (1 + delta) / sigma its predecessors
// pull. Side by side, a neighbour costs one cache line, not two.
struct SearchSlot {
    double value;
    int hops;
};

struct NodeSearchSpace {
    std::vector<SearchSlot> slots;
    std::vector<int> order;       // vertices as reached; one spare entry
    std::vector<int> successors;  // successors of order[i], one spare entry
    std::vector<int> first_successor;  // of order[i] in successors

    void prepare(int num_vertices, std::size_t num_arcs) {
        slots.assign(static_cast<std::size_t>(num_vertices), SearchSlot{0.0, -1});
        order.resize(static_cast<std::size_t>(num_vertices) + 1);
        successors.resize(num_arcs + 1);
        first_successor.resize(static_cast<std::size_t>(num_vertices) + 1);
    }
};

// Adds the dependencies of source (standing for itself and its folded
// leaves) on every core vertex to partial. O(reached arcs).
void add_source_dependencies(const int* offsets, const int* targets, const int* leaves,
                             int source, NodeSearchSpace& space, double* partial) {
    SearchSlot* slot = space.slots.data();
    int* order = space.order.data();
    int* successors = space.successors.data();
    int* first_successor = space.first_successor.data();
    int head = 0;
    int tail = 0;
    int num_successors = 0;
    slot[source] = SearchSlot{1.0, 0};
    order[tail++] = source;
    // Whether a neighbour is new, and whether it is one hop further, are
    // coin flips the branch predictor loses: the neighbour is written to the
    // queue and to the successors whatever, and each grows only when it
    // should. The successors (the arcs of the shortest-path DAG) are kept so
    // that the dependency pass reads them alone.
    while (head < tail) {
        const int v = order[head];
        first_successor[head++] = num_successors;
        const int next_hops = slot[v].hops + 1;
        const double paths = slot[v].value;
        for (int a = offsets[v]; a < offsets[v + 1]; ++a) {
            const int w = targets[a];
            const int seen = slot[w].hops;
            const int unseen = static_cast<int>(static_cast<unsigned>(seen) >> 31);
            const int hops = unseen != 0 ? next_hops : seen;
            const bool successor = hops == next_hops;
            slot[w].hops = hops;
            order[tail] = w;
            tail += unseen;
            successors[num_successors] = w;
            num_successors += successor ? 1 : 0;
            slot[w].value += kept_or_zero(paths, successor);
        }
    }
    const int reached = tail;
    first_successor[reached] = num_successors;
    // The source stands for itself and for each of its leaves.
    const double weight = 1.0 + leaves[source];
    long long component = 1 + leaves[source];
    // Dependencies pulled from the successors (Brandes's recursion), which
    // come later in the order: theirs are known, and their value is already
    // the coefficient.
    for (int i = reached - 1; i >= 1; --i) {
        const int v = order[i];
        double pulled = 0.0;
        for (int k = first_successor[i]; k < first_successor[i + 1]; ++k) {
            pulled += slot[successors[k]].value;
        }
        const double sigma = slot[v].value;
        const double delta = sigma * pulled + leaves[v];
        slot[v].value = (1.0 + delta) / sigma;
        partial[v] += weight * delta;
        component += 1 + leaves[v];
    }
    // Paths from a leaf of the source to every other vertex of the
    // component but the source itself pass through the source.
    partial[source] +=
        static_cast<double>(leaves[source]) * static_cast<double>(component - 2);
    for (int i = 0; i < reached; ++i) {
        slot[order[i]] = SearchSlot{0.0, -1};
    }
}

}  // namespace

std::vector<double> node_betweenness(const Adjacency& simple,
                                     const std::vector<char>& removed, int num_threads,
                                     const std::atomic<bool>& cancelled) {
    const int n = simple.num_vertices();
    const FoldedGraph folded = fold_leaves(simple, removed);
    const int core = static_cast<int>(folded.original.size());
    const int* offsets = folded.offsets.data();
    const int* targets = folded.targets.data();
    const int* leaves = folded.leaves.data();
    const long long work_per_source =
        static_cast<long long>(core) + static_cast<long long>(folded.targets.size());
    const std::vector<double> core_total = sum_over_sources<NodeSearchSpace>(
        core, static_cast<std::size_t>(core), work_per_source, num_threads, cancelled,
        [&](NodeSearchSpace& space) { space.prepare(core, folded.targets.size()); },
        [&](NodeSearchSpace& space, long long s, double* partial) {
            add_source_dependencies(offsets, targets, leaves, static_cast<int>(s), space,
                                    partial);
        });
    std::vector<double> betweenness(static_cast<std::size_t>(n), 0.0);
    if (cancelled.load(std::memory_order_relaxed)) {
        return betweenness;
    }
    // Each unordered pair was counted from both of its ends.
    for (int c = 0; c < core; ++c) {
        betweenness[static_cast<std::size_t>(folded.original[c])] = core_total[c] / 2.0;
    }
    return betweenness;
}

std::vector<double> edge_betweenness(const Adjacency& simple, int num_threads,
                                     const std::atomic<bool>& cancelled) {
    const int n = simple.num_vertices();
    const std::size_t arcs = simple.targets.size();
    // Edge number of each arc, its two arcs sharing it: numbered at the arc
    // from the smaller end; the arc w -> v of v -> w is the k-th arc into w
    // when v is w's k-th neighbour, the lists being sorted.
    std::vector<int> edge_of_arc(arcs, 0);
    int num_edges = 0;
    {
        std::vector<int> next(simple.offsets.begin(), simple.offsets.end() - 1);
        for (int v = 0; v < n; ++v) {
            for (int a = simple.offsets[v]; a < simple.offsets[v + 1]; ++a) {
                const int w = simple.targets[a];
                const int back = next[static_cast<std::size_t>(w)]++;
                if (v < w) {
                    edge_of_arc[a] = num_edges;
                    edge_of_arc[static_cast<std::size_t>(back)] = num_edges;
                    ++num_edges;
                }
            }
        }
    }
    const int* offsets = simple.offsets.data();
    const int* targets = simple.targets.data();
    const int* edge_ids = edge_of_arc.data();
    const long long work_per_source =
        static_cast<long long>(n) + static_cast<long long>(arcs);
    const std::vector<double> edge_total = sum_over_sources<BrandesSpace>(
        n, static_cast<std::size_t>(num_edges), work_per_source, num_threads, cancelled,
        [&](BrandesSpace& space) { space.prepare(n); },
        [&](BrandesSpace& space, long long s, double* partial) {
            const int reached =
                count_shortest_paths(offsets, targets, static_cast<int>(s), space);
            const int* order = space.order.data();
            const int* hops = space.hops.data();
            const double* sigma = space.sigma.data();
            double* coefficient = space.coefficient.data();
            for (int i = reached - 1; i >= 0; --i) {
                const int v = order[i];
                const int next_hops = hops[v] + 1;
                double delta = 0.0;
                for (int a = offsets[v]; a < offsets[v + 1]; ++a) {
                    const int w = targets[a];
                    if (hops[w] == next_hops) {
                        const double share = sigma[v] * coefficient[w];
                        partial[edge_ids[a]] += share;
                        delta += share;
                    }
                }
                coefficient[v] = (1.0 + delta) / sigma[v];
            }
            forget_search(space, reached);
        });
    std::vector<double> betweenness(arcs, 0.0);
    if (cancelled.load(std::memory_order_relaxed)) {
        return betweenness;
    }
    for (std::size_t a = 0; a < arcs; ++a) {
        betweenness[a] = edge_total[static_cast<std::size_t>(edge_of_arc[a])] / 2.0;
    }
    return betweenness;
}

double round_significant(double value, int digits) {
    if (digits < 0) {
        throw std::invalid_argument("round_significant: digits must be at least 0");
    }
    // 17 significant digits name every double exactly, and the formatting
    // leaves infinities and NaN as they are.
    if (digits >= 17 || !std::isfinite(value)) {
        return value;
    }
    const int precision = std::max(digits, 1);
    // std::to_chars with a precision rounds correctly (ties to even on the
    // exact binary value, as Python's formatting does) and, unlike printf,
    // does not depend on the locale.
    char text[64];
    const std::to_chars_result printed = std::to_chars(
        text, text + sizeof(text), value, std::chars_format::general, precision);
    double rounded = value;
    const std::from_chars_result parsed = std::from_chars(text, printed.ptr, rounded);
    if (parsed.ec == std::errc::result_out_of_range) {
        // Only rounding up past the largest double gets here ("1.8e+308"),
        // which Python reads as infinity; no rounding falls below half the
        // smallest subnormal.
        return std::copysign(std::numeric_limits<double>::infinity(), value);
    }
    return rounded;
}

}  // namespace netstrain
