"""Independent models of the dismantling methods of
netstrain_dismantling_methods, written from their definitions: networkx
components recomputed at every step, no heap, no union-find.

It shares no code with the module and is meant for networks of a few dozen
nodes.
"""
import math

import networkx as nx

import dismantling_model
import oracle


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


def gnd_iterations(size):
    ln = math.log(size)
    return max(0, math.ceil(30.0 * ln * math.sqrt(ln)))


def fiedler_vector(graph, nodes, cost, draw):
    """Power iteration on c I - L, c twice the largest row sum of L's
    matrix, as GND runs it: x uniform in [-1, 1)
    from draw, two products per step, then x off the constant vector and
    normalised; every sum in the order of the sorted neighbour lists."""
    local = {v: a for a, v in enumerate(nodes)}
    neighbours = [sorted(local[w] for w in graph[v] if w in local) for v in nodes]
    degree = [float(len(row)) for row in neighbours]
    row_sum = []
    for a, row in enumerate(neighbours):
        total = degree[a] * (degree[a] - 1.0)
        for b in row:
            total += degree[b]
        row_sum.append(degree[a] if cost == "unit" else total)
    shift = 2.0 * max(row_sum)

    def multiply(vector):
        out = []
        for a, row in enumerate(neighbours):
            total = 0.0
            for b in row:
                total += vector[b]
            if cost == "degree":
                total *= degree[a] - 1.0
                for b in row:
                    total += vector[b] * degree[b]
            out.append(total + (shift - row_sum[a]) * vector[a])
        return out

    x = [2.0 * (draw() / 2147483648.0) - 1.0 for _ in nodes]
    root = math.sqrt(len(nodes))
    for _ in range(gnd_iterations(len(nodes))):
        x = multiply(multiply(x))
        inner = 0.0
        for value in x:
            inner += value / root
        x = [value - inner / root for value in x]
        norm = math.sqrt(sum_in_order(value * value for value in x))
        if norm == 0.0:
            return x
        x = [value / norm for value in x]
    return x


def sum_in_order(values):
    total = 0.0
    for value in values:
        total += value
    return total


def gnd_order(n, rows, seed, cost, cap):
    """GND from its definition: the largest component (ties by its highest
    rank) split by the sign of its Fiedler vector, the cut covered by the
    node of least cost per uncovered cut edge (cost 1 or its current degree
    in the component; ties by rank), each removed as taken; a component
    without a cut edge loses its highest-degree node; then the rest by
    current degree."""
    oracle._libc.srand(seed)
    rank = oracle.shuffled(n, oracle._libc.rand)
    graph = dismantling_model.simple_graph(n, rows)
    order = []

    def take(x):
        order.append(x)
        graph.remove_node(x)

    while True:
        pieces = [c for c in nx.connected_components(graph) if len(c) > cap]
        if not pieces:
            break
        piece = max(pieces, key=lambda c: (len(c), max(rank[y] for y in c)))
        nodes = sorted(piece)
        x = dict(zip(nodes, fiedler_vector(graph, nodes, cost, oracle._libc.rand)))
        took = False
        while True:
            best, best_key = None, None
            for v in nodes:
                if v not in graph:
                    continue
                cut = sum(1 for w in graph[v] if x[v] * x[w] < 0.0)
                if cut == 0:
                    continue
                weight = 1 if cost == "unit" else graph.degree(v)
                if best is None or weight * best_key[1] < best_key[0] * cut or (
                        weight * best_key[1] == best_key[0] * cut and rank[v] > rank[best]):
                    best, best_key = v, (weight, cut)
            if best is None:
                break
            take(best)
            took = True
        if not took:
            take(max(piece, key=lambda y: (graph.degree(y), rank[y])))
    while len(graph):
        take(max(graph, key=lambda y: (graph.degree(y), rank[y])))
    return order
