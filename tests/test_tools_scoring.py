"""score_network, robustness_curves and the curve writers of netstrain_tools."""
import csv
import dataclasses
import itertools
import math

import numpy as np
import pytest

import netstrain
import netstrain_tools.robustness as robustness
import netstrain_tools.runs as run_blocks
from conftest import DATA
from netstrain_tools import (Curves, Network, read_edge_list,
                             robustness_curves, score_network)
from netstrain_tools.outputs import write_curves_csv
from netstrain_tools.plotting import plot_curves

PNG_MAGIC = b"\x89PNG\r\n\x1a\n"
CURVE_NAMES = ("largest_component_curve_random", "largest_component_curve_targeted")


def random_network(seed, n=12, m=20, weighted=False):
    rng = np.random.default_rng(seed)
    edges = rng.integers(0, n, size=(m, 2))
    weights = rng.uniform(0.5, 2.0, size=m) if weighted else None
    return Network(n, edges, weights, range(n))


@pytest.mark.parametrize("network", [
    read_edge_list(DATA / "karate.edges", 34),
    read_edge_list(DATA / "karate.edges"),
    random_network(1),
    random_network(2, weighted=True),
    Network(3, np.zeros((0, 2)), None, "abc"),
], ids=["karate-ids", "karate-relabelled", "random", "random-weighted", "no-edges"])
@pytest.mark.parametrize("simulations, seed, multiplier", [(7, 12345, 1), (3, 2**32 - 1, -5)])
def test_score_network_matches_direct_calls(network, simulations, seed, multiplier):
    scores = score_network(network, simulations, seed, multiplier)
    n, m, edges = network.num_nodes, network.num_edges, network.edges
    for name in robustness.ROBUSTNESS_FUNCTIONS:
        direct = getattr(netstrain, name)(n, m, edges, simulations, seed, multiplier)
        assert getattr(scores, name) == direct, name
    weights = network.weights if network.weighted else np.ones(m)
    legacy = score_network(network, simulations, seed, multiplier, reference_efficiency=True)
    if m and edges.max() == n - 1:
        assert legacy.global_efficiency == netstrain.global_efficiency(
            n, m, edges, weights, np.ones(n * (n - 1) // 2))
    else:
        # Node n-1 is in no edge, so some pair is unreachable.
        assert legacy.global_efficiency == -1.0
    lengths = network.weights if network.weighted else None
    np.testing.assert_equal(scores.global_efficiency,
                            netstrain.efficiency(n, m, edges, lengths)[0])
    assert (scores.num_nodes, scores.num_edges) == (n, m)
    assert (scores.simulations, scores.seed, scores.multiplier) == (simulations, seed,
                                                                    multiplier)
    assert scores.weighted == network.weighted and scores.reference == "complete graph"


def test_score_network_efficiency_against_networkx(karate):
    nx = pytest.importorskip("networkx")
    n, edges = karate
    network = read_edge_list(DATA / "karate.edges")
    graph = nx.Graph(edges.tolist())
    assert score_network(network, 1).global_efficiency == pytest.approx(
        nx.global_efficiency(graph), rel=1e-12)


@pytest.mark.parametrize("seed", range(5))
def test_score_network_euclidean_against_networkx(seed):
    """With coordinates: shortest paths along straight edges, divided by the
    straight-line distances; checked with networkx's Dijkstra."""
    nx = pytest.importorskip("networkx")
    rng = np.random.default_rng(seed)
    n = 15
    points = rng.uniform(size=(n, 2))
    graph = nx.random_geometric_graph(n, 0.45, pos=dict(enumerate(points)), seed=seed)
    graph.add_edges_from(zip(range(n - 1), range(1, n)))  # keep it connected
    edges = np.array(list(graph.edges), dtype=np.int32)
    network = Network(n, edges, None, range(n))
    lengths = {(u, v): math.dist(points[u], points[v]) for u, v in graph.edges}
    nx.set_edge_attributes(graph, lengths, "length")
    distance = dict(nx.all_pairs_dijkstra_path_length(graph, weight="length"))
    pairs = list(itertools.combinations(range(n), 2))
    expected = (sum(1 / distance[i][j] for i, j in pairs)
                / sum(1 / math.dist(points[i], points[j]) for i, j in pairs))
    scores = score_network(network, 1, coordinates=points)
    assert scores.reference == "euclidean"
    assert scores.global_efficiency == pytest.approx(expected, rel=1e-12)


def test_score_network_given_reference_and_weights():
    network = Network(3, np.array([[0, 1], [1, 2]]), np.array([2.0, 2.0]), range(3))
    # d = 2, 4, 2 against the reference 1, 1, 1: (1/2 + 1/4 + 1/2) / 3
    assert score_network(network, 1).global_efficiency == pytest.approx(1.25 / 3)
    # Own weights win over the coordinates' edge lengths.
    coordinates = np.array([[0.0, 0.0], [1.0, 0.0], [2.0, 0.0]])
    assert score_network(network, 1, coordinates=coordinates).global_efficiency == \
        pytest.approx(1.25 / (1 + 0.5 + 1))
    scores = score_network(network, 1, reference=[4, 8, 4])
    assert scores.reference == "given" and scores.global_efficiency == pytest.approx(1.25 / 0.625)


@pytest.mark.parametrize("reference_efficiency, expected", [
    (True, -1.0),       # the legacy function: some pair unreachable
    (False, 4 / 12),    # unreachable pairs add 0: 4 of 12 ordered pairs at 1 hop
])
def test_score_network_disconnected_efficiency(reference_efficiency, expected):
    network = Network(4, np.array([[0, 1], [2, 3]]), None, range(4))
    scores = score_network(network, 1, reference_efficiency=reference_efficiency)
    assert scores.global_efficiency == expected


@pytest.mark.parametrize("kwargs, words", [
    (dict(simulations=-1), "simulations"),
    (dict(seed=-1), "seed"),
    (dict(seed=2**32), "seed"),
    (dict(multiplier=2**31), "multiplier"),
    (dict(reference=[1.0, 1.0]), "expected 3 distances"),
    (dict(reference=[1, 1, 1], coordinates=[[0, 0], [1, 0], [2, 0]]), "not both"),
    (dict(coordinates=[[0, 0], [1, 0]]), "expected 3 rows"),
    (dict(coordinates=[[0, 0], [1, 0], [0, 0]]), "share a position"),
])
def test_score_network_refuses(kwargs, words):
    network = Network(3, np.array([[0, 1], [1, 2]]), None, range(3))
    with pytest.raises(ValueError, match=words):
        score_network(network, **kwargs)


# --------------------------------------------------------------------------
# Curves

def fake_curves(n=4):
    return Curves(random=np.linspace(1, 0, n + 1), targeted=np.linspace(1, 0, n + 1) ** 2,
                  critical_fraction_random=0.5, critical_fraction_targeted=0.25,
                  num_nodes=n, num_edges=3, simulations=2, seed=1, multiplier=1)


def test_write_curves_csv(tmp_path):
    curves = fake_curves()
    path = tmp_path / "curves.csv"
    write_curves_csv(curves, path)
    rows = list(csv.reader(path.open()))
    assert rows[0] == ["removed", "fraction_removed", "largest_component_random",
                       "largest_component_targeted"]
    table = np.array(rows[1:], dtype=float)
    assert table[:, 0].tolist() == [0, 1, 2, 3, 4]
    assert np.array_equal(table[:, 1], curves.fraction_removed)
    # Written at full precision: reading back gives the same doubles.
    assert np.array_equal(table[:, 2], curves.random)
    assert np.array_equal(table[:, 3], curves.targeted)


@pytest.mark.parametrize("name, magic", [("plot.png", PNG_MAGIC), ("plot.pdf", b"%PDF"),
                                         ("plot.svg", b"<?xml")])
def test_plot_curves_writes_file(tmp_path, name, magic):
    pytest.importorskip("matplotlib")
    path = tmp_path / name
    plot_curves(fake_curves(), path)
    assert path.read_bytes().startswith(magic)


@pytest.mark.parametrize("network", [random_network(3), random_network(4, n=40, m=45),
                                     read_edge_list(DATA / "karate.edges")],
                         ids=["random-12", "random-40", "karate"])
@pytest.mark.parametrize("simulations, seed, multiplier", [(4, 99, 3), (9, 2**32 - 1, -1)])
def test_robustness_curves_match_compiled_functions(network, simulations, seed, multiplier):
    """Curves and critical fractions have the bits of the compiled functions
    called with the same six arguments; the band holds the 10% and 90%
    quantiles of the per-run curves."""
    curves = robustness_curves(network, simulations, seed, multiplier)
    args = (network.num_nodes, network.num_edges, network.edges, simulations, seed,
            multiplier)
    assert np.array_equal(curves.random, netstrain.largest_component_curve_random(*args))
    assert np.array_equal(curves.targeted, netstrain.largest_component_curve_targeted(*args))
    assert curves.critical_fraction_random == netstrain.critical_fraction_random(*args)
    assert curves.critical_fraction_targeted == netstrain.critical_fraction_targeted(*args)
    n = network.num_nodes
    for strategy, band in (("random", curves.random_band), ("targeted", curves.targeted_band)):
        runs = np.array([netstrain.run_curves(strategy, *args[:3], run, run, seed, multiplier)[0]
                         for run in range(1, simulations + 1)])
        for k in range(n + 1):
            column = sorted(runs[:, k])
            for row, q in enumerate((0.1, 0.9)):
                position = q * (simulations - 1)   # linear interpolation between order statistics
                low = int(position)
                high = min(low + 1, simulations - 1)
                expected = column[low] + (column[high] - column[low]) * (position - low)
                assert band[row, k] == pytest.approx(expected, abs=1e-12), (strategy, k, q)
    assert curves.robustness_random == pytest.approx(np.mean(curves.random[1:]), rel=1e-12)
    assert curves.fraction_removed[-1] == 1.0


def test_robustness_curves_karate():
    network = read_edge_list(DATA / "karate.edges", 34)
    curves = robustness_curves(network, 5, 12345, 1)
    for values in (curves.random, curves.targeted):
        assert values.dtype == np.float64 and values.shape == (35,)
        assert values[0] == 1.0 and values[-1] == 0.0
    args = (34, network.num_edges, network.edges, 5, 12345, 1)
    assert curves.critical_fraction_random == netstrain.critical_fraction_random(*args)
    assert curves.critical_fraction_targeted == netstrain.critical_fraction_targeted(*args)


def test_score_network_takes_path_and_graph():
    nx = pytest.importorskip("networkx")
    path = DATA / "karate.edges"
    expected = score_network(read_edge_list(path), 3)
    assert score_network(path, 3) == expected
    assert score_network(str(path), 3) == expected
    graph = nx.Graph()
    for u, v in np.loadtxt(path, dtype=int).tolist():
        graph.add_edge(str(u), str(v))
    assert score_network(graph, 3) == expected
    assert robustness_curves(path, 3).num_nodes == 34


@pytest.mark.parametrize("n, rows", [
    (5, [[0, 1]]),                                   # nodes 2, 3, 4 isolated
    (6, [[0, 1], [1, 2], [2, 0], [3, 4]]),
    (4, []),
    (8, [[0, 1], [1, 2], [2, 3], [3, 4], [4, 5], [5, 6], [6, 7], [0, 7], [2, 5]]),
])
@pytest.mark.parametrize("weighted", [False, True])
@pytest.mark.parametrize("legacy", [False, True])
def test_score_network_efficiency_ignores_node_labels(n, rows, weighted, legacy):
    """Efficiency is a property of the graph: every relabelling of the nodes
    gives it, and the legacy one of a disconnected graph is -1 wherever its
    isolated nodes are."""
    rng = np.random.default_rng(n)
    edges = np.array(rows, dtype=np.int32).reshape(-1, 2)
    weights = rng.uniform(0.5, 2.0, len(edges)) if weighted else None
    reference = score_network(Network(n, edges, weights, range(n)), 1,
                              reference_efficiency=legacy).global_efficiency
    connected = len(rows) and len({v for row in rows for v in row}) == n
    nx = pytest.importorskip("networkx")
    graph = nx.Graph()
    graph.add_nodes_from(range(n))
    graph.add_edges_from(rows)
    assert connected == (nx.is_connected(graph) if n else True)
    if not connected and legacy:
        assert reference == -1.0
    for seed in range(6):
        order = np.random.default_rng(seed).permutation(n).astype(np.int32)
        relabelled = Network(n, order[edges] if len(edges) else edges, weights, range(n))
        value = score_network(relabelled, 1, reference_efficiency=legacy).global_efficiency
        assert value == pytest.approx(reference, rel=1e-13), order


# --------------------------------------------------------------------------
# Error bars, precision, choosing scores, largest component

@pytest.mark.parametrize("network, simulations", [
    (read_edge_list(DATA / "karate.edges"), 700),   # several blocks of runs
    (random_network(5, n=30, m=35), 37),
    (random_network(6), 1),
], ids=["karate-700", "random-37", "one-run"])
def test_score_network_stderr_and_interval(network, simulations, monkeypatch):
    monkeypatch.setattr(run_blocks, "BLOCK_WORK", 1 << 12)   # force blocks of a few runs
    scores = score_network(network, simulations, 3, 1)
    import statistics
    for name in robustness.ROBUSTNESS_FUNCTIONS:
        runs = netstrain.run_scores(name, network.num_nodes, network.num_edges, network.edges,
                                    1, simulations, 3, 1).tolist()
        stderr = getattr(scores, f"{name}_stderr")
        if simulations == 1:
            assert math.isnan(stderr)
            continue
        expected = statistics.stdev(runs) / math.sqrt(simulations)
        assert stderr == pytest.approx(expected, rel=1e-9, abs=1e-15), name
        mean = getattr(scores, name)
        assert getattr(scores, f"{name}_interval") == pytest.approx(
            (mean - 1.96 * expected, mean + 1.96 * expected), rel=1e-9, abs=1e-15)


def test_score_network_equal_runs_have_zero_stderr():
    path = Network(5, np.array([[0, 1], [1, 2], [2, 3], [3, 4]]), None, range(5))
    assert score_network(path, 300).critical_fraction_targeted_stderr == 0.0


@pytest.mark.parametrize("precision", [0.02, 0.005])
def test_score_network_precision_runs_blocks_until_met(precision):
    network = read_edge_list(DATA / "karate.edges")
    scores = score_network(network, precision=precision)
    runs = scores.simulations
    assert runs in {100 * 2 ** k for k in range(15)} and scores.precision == precision
    for name in robustness.ROBUSTNESS_FUNCTIONS:
        assert 1.96 * getattr(scores, f"{name}_stderr") <= precision, name
        # The mean is that of the compiled function over the runs used.
        assert getattr(scores, name) == getattr(netstrain, name)(
            network.num_nodes, network.num_edges, network.edges, runs, 12345, 1)
    if runs > 100:
        fewer = score_network(network, runs // 2)
        assert max(1.96 * getattr(fewer, f"{name}_stderr")
                   for name in robustness.ROBUSTNESS_FUNCTIONS) > precision
    assert score_network(network, precision=precision) == scores


def test_score_network_precision_stops_at_max_simulations():
    network = read_edge_list(DATA / "karate.edges")
    scores = score_network(network, precision=1e-9, max_simulations=250)
    assert scores.simulations == 250


@pytest.mark.parametrize("names", [["global_efficiency"], ["critical_fraction_targeted"],
                                   ["size_largest_component_random", "global_efficiency"]])
def test_score_network_computes_only_the_named_scores(names):
    network = random_network(7)
    scores = score_network(network, 5, scores=names)
    full = score_network(network, 5)
    assert scores.computed == tuple(names)
    for name in robustness.SCORE_NAMES:
        assert getattr(scores, name) == (getattr(full, name) if name in names else None)


def test_score_network_refuses_unknown_score():
    with pytest.raises(ValueError, match="unknown score 'efficiency'; use one or more of"):
        score_network(random_network(1), 2, scores=["efficiency"])


@pytest.mark.parametrize("seed", [*range(6), "tie"])
def test_largest_component_against_networkx(seed):
    nx = pytest.importorskip("networkx")
    from netstrain_tools import largest_component
    rng = np.random.default_rng(7 if seed == "tie" else seed)
    n = 25
    # Two paths of three nodes, the later-numbered one listed first: a tie.
    edges = (np.array([[20, 21], [21, 22], [5, 6], [6, 7]]) if seed == "tie"
             else rng.integers(0, n, size=(18, 2)))
    weights = rng.uniform(size=len(edges))
    network = Network(n, edges, weights, [f"v{i}" for i in range(n)])
    part = largest_component(network)
    graph = nx.MultiGraph()
    graph.add_nodes_from(range(n))
    graph.add_edges_from((int(u), int(v), {"w": w}) for (u, v), w in zip(edges, weights))
    components = sorted(nx.connected_components(graph), key=lambda c: (-len(c), min(c)))
    nodes = sorted(components[0])
    assert part.labels == tuple(f"v{i}" for i in nodes)
    expected = sorted((nodes.index(u), nodes.index(v), w) for u, v, w in graph.edges(data="w")
                      if u in components[0])
    got = sorted((min(u, v), max(u, v), w) for (u, v), w in zip(part.edges.tolist(), part.weights))
    assert [(min(u, v), max(u, v), w) for u, v, w in expected] == got


def test_score_network_largest_component_scores_the_component():
    from netstrain_tools import largest_component
    network = Network(8, np.array([[0, 1], [1, 2], [2, 0], [3, 4], [4, 5], [5, 6], [6, 3]]),
                      None, range(8))
    reference = np.arange(1, 29, dtype=float)   # pairs of the 8 nodes, in pair order
    scores = score_network(network, 6, largest_component=True, reference=reference)
    part = largest_component(network)
    assert (scores.num_nodes, scores.component_nodes, scores.component_edges) == (8, 4, 4)
    # Pairs among nodes 3, 4, 5, 6 of the 8: (3,4) (3,5) (3,6) (4,5) (4,6) (5,6)
    pair = {(a, b): i for i, (a, b) in enumerate(itertools.combinations(range(8), 2))}
    own = [reference[pair[p]] for p in itertools.combinations(range(3, 7), 2)]
    assert scores == score_network(part, 6, reference=own).__class__(
        **{**dataclasses.asdict(score_network(part, 6, reference=own)), "num_nodes": 8,
           "num_edges": 7, "component_nodes": 4, "component_edges": 4})
