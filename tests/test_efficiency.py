"""global_efficiency: the values and failure results of the Floyd–Warshall
definition, bit for bit, and agreement with networkx on generated graphs."""
import math

import networkx as nx
import numpy as np
import pytest

from conftest import edges_of

BIG = np.finfo(np.float64).max


def efficiency(ns, num_nodes, rows, weights, reference=None):
    edges = edges_of(*rows)
    if reference is None:
        reference = np.ones(num_nodes * (num_nodes - 1) // 2)
    return ns.global_efficiency(num_nodes, len(edges), edges,
                                np.asarray(weights, dtype=np.float64),
                                np.asarray(reference, dtype=np.float64))


@pytest.mark.parametrize("num_nodes, rows, weights, reference, expected", [
    (2, [(0, 1)], [2.0], [1.0], 0.5),
    # The scan order and (1/d)/normaliser per term decide the last bit:
    # 2.5 / 3 would give 0.8333333333333334.
    (3, [(0, 1), (1, 2)], [1.0, 1.0], None, 0.8333333333333333),
    (4, [(0, 1), (1, 2), (2, 3)], [1.0] * 3, None, 0.7222222222222223),
    # (0,2) goes through 1 at distance 2; then 1/1, 1/2, 1/1 over 3.
    (3, [(0, 1), (1, 2), (0, 2)], [1.0, 1.0, 3.0], None, 0.8333333333333333),
    (2, [(0, 1), (0, 1)], [5.0, 2.0], [1.0], 0.5),           # lightest parallel edge
    (4, [(0, 1)], [1.0], None, 0.16666666666666669),          # nodes 2, 3 are no vertices
    (3, [(0, 1), (1, 2), (1, 1)], [1.0, 1.0, 0.0], None, 0.8333333333333333),
    (3, [(0, 2)], [1.0], None, -1.0),                         # vertex 1 unreachable
    (3, [(0, 1), (1, 2)], [1.0, BIG], None, -1.0),            # infinity joins nothing
    (4, [], [], None, 0.0),                                   # no vertices, no pairs
    (0, [(0, 1)], [1.0], [], math.inf),                       # normaliser 0
    (1, [(0, 1)], [1.0], [], math.inf),
    (3, [(0, 1), (1, 2)], [1.0, 0.0], None, math.inf),        # zero distance
    (3, [(0, 1), (1, 2)], [1.0, 1.0], [1.0, 0.0, 1.0], 0.0),  # zero reference
])
def test_global_efficiency_values(ns, num_nodes, rows, weights, reference, expected):
    assert efficiency(ns, num_nodes, rows, weights, reference) == expected


@pytest.mark.parametrize("num_nodes, rows, weights, reference", [
    (0, [], [], []),
    (1, [], [], []),
    (3, [(0, 1), (1, 2)], [1.0, 0.0], [1.0, 0.0, 1.0]),  # inf / inf
])
def test_global_efficiency_nan_results(ns, num_nodes, rows, weights, reference):
    assert math.isnan(efficiency(ns, num_nodes, rows, weights, reference))


@pytest.mark.parametrize("rows, weights", [
    ([(0, 1), (1, 2)], [1.0, -0.5]),
    ([(0, 1), (1, 2), (2, 2)], [1.0, 1.0, -1e-300]),  # negative self-loop
])
def test_global_efficiency_negative_weight_reports_cycle(ns, capfd, rows, weights):
    assert efficiency(ns, 3, rows, weights) == -1.0
    captured = capfd.readouterr()
    assert captured.err == "Error - Negative cycle in matrix\n"
    assert captured.out == ""


def test_global_efficiency_unreachable_pair_is_silent(ns, capfd):
    assert efficiency(ns, 3, [(0, 2)], [1.0]) == -1.0
    assert capfd.readouterr().err == ""


def test_global_efficiency_endpoints_beyond_num_nodes_grow_the_graph(ns):
    # Three vertices, but only num_nodes = 2 sets the normaliser and the
    # one reference value.
    got = efficiency(ns, 2, [(0, 1), (1, 2)], [1.0, 1.0], [1.0])
    assert got == ((1.0 / 1.0) / 2 + (1.0 / 2.0) / 2 + (1.0 / 1.0) / 2) / (1.0 / 2)


def harmonic_ratio(num_nodes, rows, weights, reference):
    graph = nx.Graph()
    for (u, v), w in zip(rows, weights):
        if graph.has_edge(u, v):
            w = min(w, graph[u][v]["weight"])
        graph.add_edge(int(u), int(v), weight=float(w))
    vertices = range(max(max(r) for r in rows) + 1)
    graph.add_nodes_from(vertices)
    lengths = dict(nx.all_pairs_dijkstra_path_length(graph))
    total = 0.0
    for i in vertices:
        for j in vertices:
            if i < j:
                if j not in lengths[i]:
                    return -1.0
                total += 1.0 / lengths[i][j]
    return total / float(np.sum(1.0 / np.asarray(reference)))


@pytest.mark.parametrize("weighted", [False, True])
def test_global_efficiency_agrees_with_networkx(ns, weighted):
    rng = np.random.default_rng(17 + weighted)
    for _ in range(40):
        num_nodes = int(rng.integers(2, 30))
        # A spanning path keeps most graphs connected; some are left split.
        order = rng.permutation(num_nodes)
        rows = [(int(order[k]), int(order[k + 1])) for k in range(num_nodes - 1)
                if rng.random() > 0.03]
        rows += [tuple(int(x) for x in rng.integers(0, num_nodes, 2))
                 for _ in range(int(rng.integers(0, 2 * num_nodes)))]
        rows = [r for r in rows if r[0] != r[1]] or [(0, 1)]
        weights = rng.uniform(0.1, 5.0, len(rows)) if weighted else np.ones(len(rows))
        reference = rng.uniform(0.5, 2.0, num_nodes * (num_nodes - 1) // 2)
        got = efficiency(ns, num_nodes, rows, weights, reference)
        expected = harmonic_ratio(num_nodes, rows, weights, reference)
        if expected == -1.0 or got == -1.0:
            assert got == expected
        else:
            assert got == pytest.approx(expected, rel=1e-12)


def test_global_efficiency_of_karate_matches_networkx(ns, karate):
    num_nodes, edges = karate
    graph = nx.Graph(edges.tolist())
    got = ns.global_efficiency(num_nodes, len(edges), edges, np.ones(len(edges)),
                               np.ones(num_nodes * (num_nodes - 1) // 2))
    assert got == pytest.approx(nx.global_efficiency(graph), rel=1e-13)
