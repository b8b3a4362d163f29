"""An independent model of the dismantling strategies and measures: ranks
from the C library's srand/rand (through tests/oracle.py), graphs and
components from networkx, each strategy written from its literal
definition (remove one node, recompute everything, pick the next).

It shares no code with the module; it is slow (a full recomputation per
removal) and meant for networks of a few dozen nodes.
"""
import math

import networkx as nx

import oracle


def ranks(count, seed):
    """P: the upward shuffle of 0 ... count-1 drawn after srand(seed)."""
    return oracle.seeded_shuffle(count, seed)


def multigraph(n, rows):
    graph = nx.MultiGraph()
    graph.add_nodes_from(range(n))
    graph.add_edges_from((int(u), int(v)) for u, v in rows)
    return graph


def simple_graph(n, rows):
    graph = nx.Graph()
    graph.add_nodes_from(range(n))
    graph.add_edges_from((int(u), int(v)) for u, v in rows if u != v)
    return graph


def rounded(value):
    return float(f"{value:.9g}")


def collective_influence(graph, x, radius):
    k = graph.degree(x)
    distances = nx.single_source_shortest_path_length(graph, x, cutoff=radius)
    sphere = [y for y, d in distances.items() if d == radius]
    return (k - 1) * sum(graph.degree(y) - 1 for y in sphere)


def node_order(strategy, n, rows, seed, radius=2, recompute_every=1):
    """The removal order of one run seeded with seed."""
    rank = ranks(n, seed)
    if strategy == "random":
        return rank
    if strategy == "degree":
        degrees = dict(multigraph(n, rows).degree())
        return sorted(range(n), key=lambda x: (degrees[x], rank[x]), reverse=True)
    if strategy == "betweenness":
        values = nx.betweenness_centrality(simple_graph(n, rows), normalized=False)
        return sorted(range(n), key=lambda x: (rounded(values[x]), rank[x]), reverse=True)
    order = []
    if strategy == "adaptive_degree":
        graph = multigraph(n, rows)
        while graph:
            x = max(graph, key=lambda y: (graph.degree(y), rank[y]))
            order.append(x)
            graph.remove_node(x)
        return order
    if strategy == "coreHD":
        graph = simple_graph(n, rows)
        while graph:
            core = nx.k_core(graph, 2)
            pool = core if len(core) else graph
            x = max(pool, key=lambda y: (pool.degree(y), rank[y]))
            order.append(x)
            graph.remove_node(x)
        return order
    if strategy == "collective_influence":
        graph = simple_graph(n, rows)
        while graph:
            x = max(graph, key=lambda y: (collective_influence(graph, y, radius),
                                          graph.degree(y), rank[y]))
            order.append(x)
            graph.remove_node(x)
        return order
    if strategy == "adaptive_betweenness":
        graph = simple_graph(n, rows)
        while graph:
            values = nx.betweenness_centrality(graph, normalized=False)
            block = sorted(graph, key=lambda y: (rounded(values[y]), rank[y]), reverse=True)
            for x in block[:recompute_every]:
                order.append(x)
                graph.remove_node(x)
        return order
    raise ValueError(strategy)


def edge_order(strategy, n, rows, seed):
    m = len(rows)
    rank = ranks(m, seed)
    if strategy == "random":
        return rank
    if strategy == "degree_product":
        degrees = dict(multigraph(n, rows).degree())
        key = [degrees[int(u)] * degrees[int(v)] for u, v in rows]
    elif strategy == "betweenness":
        values = nx.edge_betweenness_centrality(simple_graph(n, rows), normalized=False)
        key = [0.0 if u == v else rounded(values.get((int(u), int(v)),
                                                     values.get((int(v), int(u)))))
               for u, v in rows]
    else:
        raise ValueError(strategy)
    return sorted(range(m), key=lambda r: (key[r], rank[r]), reverse=True)


def two_largest(graph):
    sizes = sorted((len(c) for c in nx.connected_components(graph)), reverse=True) + [0, 0]
    return sizes[0], sizes[1]


def node_sizes(n, rows, order):
    """L_k and S_k, k = 0 ... n, the removed nodes deleted."""
    graph = multigraph(n, rows)
    largest, second = [], []
    for k in range(n + 1):
        if k:
            graph.remove_node(order[k - 1])
        a, b = two_largest(graph)
        largest.append(a)
        second.append(b)
    return largest, second


def edge_sizes(n, rows, order):
    """L_k and S_k, k = 0 ... m, rows order[:k] deleted, every node kept."""
    largest, second = [], []
    for k in range(len(rows) + 1):
        graph = multigraph(n, [rows[r] for r in order[k:]])
        a, b = two_largest(graph)
        largest.append(a)
        second.append(b)
    return largest, second


def mean_and_stderr(values):
    runs = len(values)
    total = 0.0
    for value in values:
        total += value
    mean = total / runs if runs else math.nan
    if runs < 2:
        return mean, math.nan
    if all(value == values[0] for value in values):
        # Equal runs have no spread, whatever the rounding of their mean.
        return mean, 0.0
    squares = 0.0
    for value in values:
        squares += (value - mean) * (value - mean)
    return mean, math.sqrt(squares / (runs - 1)) / math.sqrt(runs)


def measures(n, runs_sizes, threshold):
    """The record of the runs' (L, S) lists, computed as defined."""
    runs = len(runs_sizes)
    K = len(runs_sizes[0][0]) - 1
    largest = [sum(s[0][k] for s in runs_sizes) / n / runs for k in range(K + 1)]
    second = [sum(s[1][k] for s in runs_sizes) / n / runs for k in range(K + 1)]
    robustness, fraction = [], []
    for L, _ in runs_sizes:
        robustness.append(sum(L[1:]) / n / K if K else math.nan)
        hit = [k for k in range(K + 1) if L[k] <= threshold * n]
        # No removal to make (K = 0): no fraction of them, as no robustness.
        fraction.append((hit[0] / K if hit else 1.0) if K else math.nan)
    peak = max(second)
    at = second.index(peak)
    r, r_err = mean_and_stderr(robustness)
    d, d_err = mean_and_stderr(fraction)
    return dict(largest=largest, second_largest=second, robustness=r,
                robustness_stderr=r_err, dismantling_fraction=d,
                dismantling_fraction_stderr=d_err, second_largest_peak=peak,
                second_largest_peak_at=at / K if K else math.nan)


def dismantle_nodes(strategy, n, rows, runs, seed, multiplier, threshold=0.01, radius=2,
                    recompute_every=1, orders=None):
    sizes = []
    for run in range(1, runs + 1):
        if strategy == "order":
            order = list(orders[run - 1] if len(orders) and hasattr(orders[0], "__len__")
                         else orders)
        else:
            order = node_order(strategy, n, rows, oracle.run_seed(seed, run, multiplier),
                               radius, recompute_every)
        sizes.append(node_sizes(n, rows, order))
    return measures(n, sizes, threshold)


def dismantle_edges(strategy, n, rows, runs, seed, multiplier, threshold=0.01, orders=None):
    sizes = []
    for run in range(1, runs + 1):
        if strategy == "order":
            order = list(orders[run - 1] if len(orders) and hasattr(orders[0], "__len__")
                         else orders)
        else:
            order = edge_order(strategy, n, rows, oracle.run_seed(seed, run, multiplier))
        sizes.append(edge_sizes(n, rows, order))
    return measures(n, sizes, threshold)
