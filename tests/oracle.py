"""An independent robustness oracle: orders from the C library's own
srand/rand through ctypes, components from networkx, stopping rule and
aggregation written out from their definitions.

It shares no code with the module, so agreement to the last bit on many
inputs is strong evidence that both are right. bench/bench.py takes its
orders and its run score from here too; networkx is imported only where the
components are counted, so the bench runs without it.
"""
import ctypes
import ctypes.util

_libc = ctypes.CDLL(ctypes.util.find_library("c"))
_libc.srand.argtypes = [ctypes.c_uint]
_libc.rand.restype = ctypes.c_int


def run_seed(random_seed, run, multiplier):
    return (multiplier * random_seed * run) % 2**32


def shuffled(n, draw):
    seq = list(range(n))
    for i in range(1, n):
        j = draw() % (i + 1)
        if j != i:
            seq[i], seq[j] = seq[j], seq[i]
    return seq


def seeded_shuffle(n, seed):
    """The upward shuffle of 0 ... n-1 drawn after srand(seed)."""
    _libc.srand(seed)
    return shuffled(n, _libc.rand)


def removal_order(strategy, n, degrees, seed, draw=None):
    """The removal order of one run; strategy is "random" or "targeted"."""
    if draw is None:
        _libc.srand(seed)
        draw = _libc.rand
    if strategy == "random":
        return shuffled(n, draw)
    ranks = shuffled(n, draw)
    return sorted(range(n), key=lambda x: (degrees[x], ranks[x]), reverse=True)


def network(num_nodes, rows):
    import networkx as nx

    graph = nx.MultiGraph()
    graph.add_nodes_from(range(num_nodes))
    graph.add_edges_from((int(u), int(v)) for u, v in rows)
    return graph


def step_values(measure, graph, order, num_nodes):
    """Measure value after each of the first num_nodes - 1 removals, where
    removed nodes stay as isolated nodes (components of one)."""
    import networkx as nx

    damaged = graph.copy()
    values = []
    for removed, node in enumerate(order[: max(num_nodes - 1, 0)], start=1):
        damaged.remove_edges_from(list(damaged.edges(node, keys=True)))
        components = list(nx.connected_components(damaged))
        if measure == "critical_fraction":
            values.append(len(components) - removed)
        else:
            values.append(max(len(c) for c in components))
    return values


def stop_step(measure, values, num_nodes):
    """The step (1, 2, ...) that ends a run with these step values: the first
    that meets the stopping rule, else the last."""
    for step, value in enumerate(values, start=1):
        if measure == "critical_fraction":
            if value > 1 or step == num_nodes - 1:
                return step
        else:
            threshold = max(1.0 / num_nodes, 0.01)
            if threshold >= value / num_nodes:
                return step
    return len(values)


def run_score(measure, values, num_nodes):
    """Score of one run from all its step values: the first step that meets
    the stopping rule ends it."""
    stop = stop_step(measure, values, num_nodes)
    if measure == "critical_fraction":
        removed = num_nodes if stop == num_nodes - 1 else stop
        return removed / num_nodes if num_nodes else float("nan")
    recorded = values[:stop] + [1] * (num_nodes - stop)
    total = 0.0
    for value in recorded:
        total += value / num_nodes
    return total / num_nodes if num_nodes else float("nan")


def robustness(strategy, measure, num_nodes, rows, num_simulations, random_seed,
               multiplier):
    graph = network(num_nodes, rows)
    degrees = [graph.degree(x) for x in range(num_nodes)]
    total = 0.0
    for run in range(1, num_simulations + 1):
        order = removal_order(strategy, num_nodes, degrees,
                              run_seed(random_seed, run, multiplier))
        total += run_score(measure, step_values(measure, graph, order, num_nodes),
                           num_nodes)
    return total / num_simulations if num_simulations else float("nan")
