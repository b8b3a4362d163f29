"""score_network, robustness_curves and the curve writers of netstrain_tools."""
import csv
import itertools
import math

import numpy as np
import pytest

import netstrain
import netstrain_tools.scoring as scoring
from conftest import DATA
from netstrain_tools import (Curves, Network, curves_available, read_edge_list,
                             robustness_curves, score_network)
from netstrain_tools.plotting import plot_curves, write_curves_csv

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
    for name in scoring.ROBUSTNESS_FUNCTIONS:
        direct = getattr(netstrain, name)(n, m, edges, simulations, seed, multiplier)
        assert getattr(scores, name) == direct, name
    weights = network.weights if network.weighted else np.ones(m)
    legacy = score_network(network, simulations, seed, multiplier, reference_efficiency=True)
    assert legacy.global_efficiency == netstrain.global_efficiency(
        n, m, edges, weights, np.ones(n * (n - 1) // 2))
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


def test_robustness_curves_passes_the_run_arguments(monkeypatch):
    """Curves and critical fractions come from the same six arguments."""
    calls = []

    def fake(name):
        def function(*args):
            calls.append((name, args[:2] + args[3:]))
            return np.full(args[0] + 1, 0.5) if "curve" in name else 0.1
        return function

    for name in CURVE_NAMES + ("critical_fraction_random", "critical_fraction_targeted"):
        monkeypatch.setattr(netstrain, name, fake(name), raising=False)
    network = random_network(3)
    curves = robustness_curves(network, 4, 99, 3)
    assert {args for _, args in calls} == {(12, 20, 4, 99, 3)}
    assert len(calls) == 4
    assert curves.random.shape == (13,) and curves.fraction_removed[-1] == 1.0


needs_curves = pytest.mark.skipif(not curves_available(),
                                  reason="module built without the curve functions")


@needs_curves
def test_robustness_curves_karate():
    network = read_edge_list(DATA / "karate.edges", 34)
    curves = robustness_curves(network, 5, 12345, 1)
    for values in (curves.random, curves.targeted):
        assert values.dtype == np.float64 and values.shape == (35,)
        assert values[0] == 1.0 and values[-1] == 0.0
    args = (34, network.num_edges, network.edges, 5, 12345, 1)
    assert curves.critical_fraction_random == netstrain.critical_fraction_random(*args)
    assert curves.critical_fraction_targeted == netstrain.critical_fraction_targeted(*args)
