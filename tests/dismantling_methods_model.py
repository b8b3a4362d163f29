"""Independent models of the dismantling methods of
netstrain_dismantling_methods, written from their definitions: networkx
components recomputed at every step, no heap, no union-find.

It shares no code with the module and is meant for networks of a few dozen
nodes.
"""
import math

import networkx as nx

import dismantling_model


def limit(threshold, n):
    """L: the largest component a run may leave."""
    return math.floor(threshold * n)


def dismantling_step(n, rows, order, threshold):
    """k*: the first k with L_k <= threshold n, n when none is."""
    largest, _ = dismantling_model.node_sizes(n, rows, order)
    return next((k for k, size in enumerate(largest) if size <= threshold * n), n)


def largest_after_removal(n, rows, removed):
    graph = dismantling_model.multigraph(n, rows)
    graph.remove_nodes_from(removed)
    return max((len(c) for c in nx.connected_components(graph)), default=0)


def reinsert(n, rows, order, removed_count, cap):
    """S' of S = order[:removed_count]: the removed node of least cost
    (1 + the sizes of the distinct components next to it), then fewer such
    components, then the later position, goes back while its cost <= cap."""
    graph = dismantling_model.simple_graph(n, rows)
    position = {v: k for k, v in enumerate(order[:removed_count])}
    present = graph.subgraph(set(range(n)) - set(position)).copy()
    while position:
        component_of = {}
        for component in nx.connected_components(present):
            for x in component:
                component_of[x] = frozenset(component)

        def key(v):
            touched = {component_of[w] for w in graph.neighbors(v) if w in component_of}
            return (1 + sum(len(c) for c in touched), len(touched), -position[v])

        best = min(position, key=key)
        if key(best)[0] > cap:
            break
        present.add_node(best)
        present.add_edges_from((best, w) for w in graph.neighbors(best) if w in present)
        del position[best]
    return sorted(position, key=position.get)


def run_ranks(n, seed):
    """P of run 1 with multiplier 1: every strategy's tie-break."""
    return dismantling_model.ranks(n, seed)


def simple_degree(n, rows):
    return dict(dismantling_model.simple_graph(n, rows).degree())


def _branch_sizes(graph, root):
    parent = {root: None}
    reached = [root]
    for x in reached:
        for w in graph[x]:
            if w not in parent:
                parent[w] = x
                reached.append(w)
    size = dict.fromkeys(reached, 1)
    for x in reversed(reached[1:]):
        size[parent[x]] += size[x]
    return parent, size


def centroid(graph, tree, rank):
    """From the highest-ranked node, into the largest branch (ties by rank)
    while it holds more than half the tree."""
    root = max(tree, key=lambda y: rank[y])
    parent, size = _branch_sizes(graph, root)
    u = root
    while True:
        children = [w for w in graph[u] if w != parent[u]]
        if not children:
            return u
        w = max(children, key=lambda w: (size[w], rank[w]))
        if size[w] <= len(tree) // 2:
            return u
        u = w


def decycling_order(n, rows, rank, first, cap):
    """first, then CoreHD on the 2-core, then centroids of the largest tree
    (ties by the highest rank in it) while a tree exceeds cap, then the
    highest current degree (ties by rank)."""
    graph = dismantling_model.simple_graph(n, rows)
    order = []

    def take(x):
        order.append(x)
        graph.remove_node(x)

    for x in first:
        take(x)
    while True:
        core = nx.k_core(graph, 2)
        if not len(core):
            break
        take(max(core, key=lambda y: (core.degree(y), rank[y])))
    while True:
        trees = [c for c in nx.connected_components(graph) if len(c) > cap]
        if not trees:
            break
        tree = max(trees, key=lambda c: (len(c), max(rank[y] for y in c)))
        take(centroid(graph, tree, rank))
    while len(graph):
        take(max(graph, key=lambda y: (graph.degree(y), rank[y])))
    return order
