// The reverse union-find sweep of one removal order (Newman and Ziff 2000).
#include <algorithm>
#include <limits>

#include "graph/union_find.hpp"
#include "robustness/robustness.hpp"

namespace netstrain {

namespace {

// Cancellation is checked once per this many nodes added.
constexpr int sweep_cancel_interval = 1 << 16;

}  // namespace

SweepNetwork build_sweep_network(int num_nodes, const std::vector<int>& edge_pairs) {
    SweepNetwork network;
    network.num_nodes = num_nodes;
    network.adjacency = build_adjacency(num_nodes, edge_pairs);
    network.classes = group_by_degree(count_node_degrees(num_nodes, edge_pairs));
    return network;
}

const SweepNetwork& sweep_network_of(const Network& network) {
    return network.part<SweepNetwork>([](const Network& built) {
        return build_sweep_network(built.num_nodes(), built.edge_pairs());
    });
}

double sweep_network_bytes(int num_nodes, long long num_edge_rows) {
    return 12.0 * num_nodes + 8.0 * static_cast<double>(num_edge_rows);
}

void count_components(SweepNetwork& network, const std::atomic<bool>* cancelled) {
    // Every arc joins its ends, each edge once (from its smaller end): n
    // less the unions that join two trees. The arcs are read in storage
    // order, so the far ends' forest entries are fetched a few arcs ahead.
    constexpr int arcs_ahead = 16;
    const int n = network.num_nodes;
    const int* offsets = network.adjacency.offsets.data();
    const int* neighbours = network.adjacency.targets.data();
    const int num_arcs = n > 0 ? offsets[n] : 0;
    std::vector<int> forest_storage(static_cast<std::size_t>(n), -1);
    int* forest = forest_storage.data();
    int num_components = n;
    for (int v = 0; v < n; ++v) {
        if ((v & (sweep_cancel_interval - 1)) == 0 && cancelled != nullptr &&
            cancelled->load(std::memory_order_relaxed)) {
            network.num_components = 0;  // not counted
            return;
        }
        for (int e = offsets[v]; e < offsets[v + 1]; ++e) {
            if (e + arcs_ahead < num_arcs) {
                __builtin_prefetch(forest + neighbours[e + arcs_ahead], 1);
            }
            const int w = neighbours[e];
            if (w < v) {
                continue;
            }
            const int a = find_root(forest, v);
            const int b = find_root(forest, w);
            if (a != b) {
                union_roots(forest, a, b);
                --num_components;
            }
        }
    }
    network.num_components = num_components;
}

void prepare_critical_fraction(SweepNetwork& network, long long num_simulations,
                               const std::atomic<bool>* cancelled) {
    count_components(network, cancelled);
    if (network.num_components == 1 && num_simulations >= 8) {
        find_cut_nodes(network, cancelled);
    }
}

void find_cut_nodes(SweepNetwork& network, const std::atomic<bool>* cancelled) {
    const int n = network.num_nodes;
    const int* offsets = network.adjacency.offsets.data();
    const int* neighbours = network.adjacency.targets.data();
    network.cut_nodes.assign(static_cast<std::size_t>(n), 0);
    network.num_components = 0;
    // discovered[x]: 1 + x's place in the search, 0 before; low[x]: the
    // earliest place reachable from x's subtree by one arc back. The stack
    // holds the path from the root; next_arc[x] is x's next arc to follow.
    std::vector<int> discovered(static_cast<std::size_t>(n), 0);
    std::vector<int> low(static_cast<std::size_t>(n), 0);
    std::vector<int> next_arc(offsets, offsets + n);
    std::vector<int> stack;
    stack.reserve(static_cast<std::size_t>(n));
    int time = 0;
    long long steps = 0;
    for (int root = 0; root < n; ++root) {
        if (discovered[root] != 0) {
            continue;
        }
        ++network.num_components;
        int root_children = 0;
        discovered[root] = low[root] = ++time;
        stack.push_back(root);
        while (!stack.empty()) {
            if ((++steps & (sweep_cancel_interval - 1)) == 0 && cancelled != nullptr &&
                cancelled->load(std::memory_order_relaxed)) {
                return;
            }
            const int v = stack.back();
            if (next_arc[v] < offsets[v + 1]) {
                const int w = neighbours[next_arc[v]++];
                if (discovered[w] == 0) {
                    discovered[w] = low[w] = ++time;
                    stack.push_back(w);
                    root_children += v == root;
                } else {
                    // The arc back to v's parent counts too: harmless, the
                    // test below is low >= the parent's place.
                    low[v] = std::min(low[v], discovered[w]);
                }
                continue;
            }
            stack.pop_back();
            if (!stack.empty()) {
                const int parent = stack.back();
                low[parent] = std::min(low[parent], low[v]);
                if (parent != root && low[v] >= discovered[parent]) {
                    network.cut_nodes[static_cast<std::size_t>(parent)] = 1;
                }
            }
        }
        if (root_children >= 2) {
            network.cut_nodes[static_cast<std::size_t>(root)] = 1;
        }
    }
}

void prepare_sweep_scratch_for(NodeStrategy strategy, int num_nodes, std::size_t num_classes,
                               SweepScratch& scratch) {
    const std::size_t n = static_cast<std::size_t>(num_nodes);
    scratch.orders.order.assign(n, 0);
    if (strategy == NodeStrategy::DEGREE) {
        scratch.orders.ranks.assign(n, 0);
        scratch.orders.cursor.assign(num_classes, 0);
    }
    scratch.forest.assign(n, 0);
    scratch.step_measure.assign(n + 1, 0);
    scratch.stamp = num_nodes;
}

void prepare_sweep_scratch(int num_nodes, std::size_t num_classes, SweepScratch& scratch) {
    prepare_sweep_scratch_for(NodeStrategy::DEGREE, num_nodes, num_classes, scratch);
}

namespace {

// The sweep proper. With Prefetch, the three memory levels of a node's
// turn are fetched ahead along the known order, furthest first: its
// adjacency offsets, then its row of neighbours and its own forest entry,
// then its neighbours' forest entries. On networks larger than the core's
// caches every one of them is a miss otherwise, and the out-of-order window
// holds too few nodes to overlap them.
template <bool Prefetch>
void sweep_order(const int* offsets, const int* neighbours, const int* order, int n,
                 int* forest, int* largest, int* components,
                 const std::atomic<bool>& cancelled) {
    constexpr int offsets_ahead = 48;
    constexpr int row_ahead = 24;
    constexpr int neighbours_ahead = 12;
    int num_components = 0;
    int largest_size = 0;
    for (int k = n - 1; k >= 0; --k) {
        if ((k & (sweep_cancel_interval - 1)) == 0 &&
            cancelled.load(std::memory_order_relaxed)) {
            return;
        }
        if (Prefetch) {
            if (k >= offsets_ahead) {
                __builtin_prefetch(offsets + order[k - offsets_ahead]);
            }
            if (k >= row_ahead) {
                const int u = order[k - row_ahead];
                __builtin_prefetch(neighbours + offsets[u]);
                __builtin_prefetch(forest + u, 1);
            }
            if (k >= neighbours_ahead) {
                const int u = order[k - neighbours_ahead];
                for (int e = offsets[u]; e < offsets[u + 1]; ++e) {
                    __builtin_prefetch(forest + neighbours[e], 1);
                }
            }
        }
        ++num_components;
        const int root = add_back_node(forest, offsets, neighbours, order[k],
                                       [&](int, int) { --num_components; });
        largest_size = std::max(largest_size, tree_size(forest, root));
        if (largest != nullptr) {
            largest[k] = largest_size;
        }
        if (components != nullptr) {
            components[k] = num_components;
        }
    }
}

// Below this many bytes of adjacency and forest the network stays in the
// core's own cache, where fetching ahead only adds work.
constexpr double prefetched_network_bytes = 1 << 20;

}  // namespace

bool sweep_prefetches(int num_nodes, std::size_t num_arcs) {
    return 8.0 * num_nodes + 4.0 * static_cast<double>(num_arcs) >= prefetched_network_bytes;
}

void sweep_components(const Adjacency& adjacency, const std::vector<int>& order,
                      std::vector<int>& forest_storage, int* largest, int* components,
                      const std::atomic<bool>& cancelled) {
    const int n = static_cast<int>(order.size());
    int* forest = forest_storage.data();
    std::fill(forest, forest + n, not_added);
    if (largest != nullptr) {
        largest[n] = 0;
    }
    if (components != nullptr) {
        components[n] = 0;
    }
    if (sweep_prefetches(n, adjacency.targets.size())) {
        sweep_order<true>(adjacency.offsets.data(), adjacency.targets.data(), order.data(), n,
                          forest, largest, components, cancelled);
    } else {
        sweep_order<false>(adjacency.offsets.data(), adjacency.targets.data(), order.data(), n,
                           forest, largest, components, cancelled);
    }
}

}  // namespace netstrain
