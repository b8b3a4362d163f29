"""The efficiency family (global, normalised, nodal, vulnerability, under
attack, sampled) against independent models: networkx distances, exact
rational sums (fractions), brute-force isolation and the C library's rand
for the orders and the sampled sources."""
import math
import os
import subprocess
import sys
from fractions import Fraction

import networkx as nx
import numpy as np
import pytest

import oracle
from conftest import DATA, edges_of, load_edges
from netstrain_tools import (Network, efficiency, efficiency_under_attack, nodal_efficiency,
                             read_network, vulnerability)
from netstrain_tools.efficiency import edge_lengths


def random_rows(n, m, seed, lengths=False):
    """m rows on n nodes, self-loops and parallel rows included; integer
    lengths 1 .. 9 when asked (sums of them are exact)."""
    rng = np.random.default_rng(seed)
    rows = rng.integers(0, n, size=(m, 2)).astype(np.int32)
    weights = rng.integers(1, 10, size=m).astype(np.float64) if lengths else None
    return rows, weights


def simple_graph(n, rows, weights=None, removed=()):
    """networkx graph of the rows: self-loops dropped, parallel rows by their
    shortest length, removed nodes kept but isolated."""
    graph = nx.Graph()
    graph.add_nodes_from(range(n))
    for r, (u, v) in enumerate(rows):
        u, v = int(u), int(v)
        if u == v or u in removed or v in removed:
            continue
        w = 1 if weights is None else int(weights[r])
        if not graph.has_edge(u, v) or graph[u][v]["w"] > w:
            graph.add_edge(u, v, w=w)
    return graph


def exact_harmonic(graph):
    """Harmonic sum of every node as a Fraction (integer distances)."""
    sums = {}
    for x, lengths in nx.all_pairs_dijkstra_path_length(graph, weight="w"):
        sums[x] = sum((Fraction(1, d) for y, d in lengths.items() if y != x), Fraction(0))
    return sums


def exact_efficiency(graph):
    n = graph.number_of_nodes()
    return sum(exact_harmonic(graph).values(), Fraction(0)) / (n * (n - 1))


def make(n, rows, weights=None):
    return Network(n, rows, weights, tuple(range(n)))


# Connected, sparse and disconnected, dense, with isolated nodes.
SHAPES = [(2, 1), (12, 30), (40, 30), (60, 45), (90, 400), (150, 160), (200, 600)]


@pytest.mark.parametrize("n,m", SHAPES)
@pytest.mark.parametrize("with_lengths", [False, True], ids=["hops", "lengths"])
def test_efficiency_against_networkx(n, m, with_lengths):
    for seed in range(3):
        rows, weights = random_rows(n, m, seed * 1000 + n, with_lengths)
        network = make(n, rows, weights)
        graph = simple_graph(n, rows, weights)
        record = efficiency(network)
        want = float(exact_efficiency(graph))
        assert record.raw == pytest.approx(want, rel=1e-14, abs=0)
        assert record.value == record.raw and record.ideal == 1.0
        assert record.sources == n and record.stderr == 0.0
        assert record.interval == (record.value, record.value)
        if not with_lengths:
            assert record.raw == pytest.approx(nx.global_efficiency(graph), rel=1e-12)
        harmonic = nx.harmonic_centrality(graph, distance="w" if with_lengths else None)
        nodal = nodal_efficiency(network)
        assert nodal.dtype == np.float64 and nodal.shape == (n,)
        np.testing.assert_allclose(nodal * (n - 1), [harmonic[x] for x in range(n)],
                                   rtol=1e-13, atol=0)


def test_efficiency_exact_on_many_hop_distances():
    # A long path and a cycle with chords: harmonic terms of many sizes, where
    # a plain running sum loses digits; the exact rational value decides.
    n = 1200
    rows = [(v, v + 1) for v in range(n - 1)] + [(v, (v * 7 + 3) % n) for v in range(0, n, 97)]
    rows = np.array(rows, dtype=np.int32)
    graph = simple_graph(n, rows)
    counts = {}
    for x, lengths in nx.all_pairs_shortest_path_length(graph):
        for y, d in lengths.items():
            if d:
                counts[d] = counts.get(d, 0) + 1
    exact = sum((Fraction(c, d) for d, c in counts.items()), Fraction(0)) / (n * (n - 1))
    assert abs(Fraction(efficiency(make(n, rows)).raw) - exact) <= exact * Fraction(1, 10**14)


def as_graph_exact():
    """Exact E of the AS graph from igraph's pair counts per hop distance
    (tests/data/as-22july06.hop-counts, made once by igraph: 25 s)."""
    counts = np.loadtxt(DATA.parent.parent / "tests" / "data" / "as-22july06.hop-counts",
                        dtype=np.int64, comments="#")
    n = 22963
    return sum((Fraction(2 * int(c), int(h)) for h, c in counts), Fraction(0)) / (n * (n - 1))


def test_efficiency_exact_on_the_as_graph():
    edges = load_edges("as-22july06.edges")
    exact = as_graph_exact()
    got = efficiency(make(int(edges.max()) + 1, edges))
    assert abs(Fraction(got.raw) - exact) <= exact * Fraction(1, 10**14)
    assert float(exact) == 0.27568730599373553


def test_efficiency_accurate_with_real_lengths():
    # Real lengths of many magnitudes: the reference adds networkx's terms
    # with math.fsum (exactly rounded), so only the terms' own roundings
    # separate it from the exact sum of the computed distances.
    n, m = 400, 900
    rows, _ = random_rows(n, m, 31)
    lengths = np.exp(np.random.default_rng(31).normal(0, 3, size=m))
    graph = nx.Graph()
    graph.add_nodes_from(range(n))
    for r, (u, v) in enumerate(rows):
        if u != v and (not graph.has_edge(u, v) or graph[u][v]["w"] > lengths[r]):
            graph.add_edge(int(u), int(v), w=lengths[r])
    terms = [1 / d for x, row in nx.all_pairs_dijkstra_path_length(graph, weight="w")
             for y, d in row.items() if y != x]
    want = math.fsum(terms) / (n * (n - 1))
    got = efficiency(make(n, rows), lengths=lengths).raw
    assert got == pytest.approx(want, rel=1e-14, abs=0)


def test_efficiency_accurate_with_terms_of_many_magnitudes():
    # A hub 0 with one neighbour at 1e-8 and 600 at 1e8: rows 0 and 1 start
    # with a term 1e8 and go on with terms 1e-8 that a plain running sum drops,
    # and the rows' sums join a total of 2e8: a plain sum is 1e-13 off.
    n = 602
    rows = np.array([(0, 1)] + [(0, y) for y in range(2, n)], dtype=np.int32)
    lengths = np.array([1e-8] + [1e8] * (n - 2))
    graph = nx.Graph()
    graph.add_weighted_edges_from((int(u), int(v), w) for (u, v), w in zip(rows, lengths))
    terms = [1 / d for x, row in nx.all_pairs_dijkstra_path_length(graph)
             for y, d in row.items() if y != x]
    want = math.fsum(terms) / (n * (n - 1))
    got = efficiency(make(n, rows), lengths=lengths).raw
    assert got == pytest.approx(want, rel=1e-14, abs=0)


@pytest.mark.parametrize("n,m", [(25, 40), (30, 24), (40, 90)])
@pytest.mark.parametrize("with_lengths", [False, True], ids=["hops", "lengths"])
def test_vulnerability_against_isolation(n, m, with_lengths):
    rows, weights = random_rows(n, m, n + m, with_lengths)
    full = exact_efficiency(simple_graph(n, rows, weights))
    got = vulnerability(make(n, rows, weights))
    want = [float((full - exact_efficiency(simple_graph(n, rows, weights, {x}))) / full)
            for x in range(n)]
    np.testing.assert_allclose(got, want, rtol=1e-12, atol=1e-15)


def test_vulnerability_without_edges_is_nan():
    got = vulnerability(make(4, edges_of()))
    assert got.shape == (4,) and np.isnan(got).all()


def attack_oracle(n, rows, weights, strategy, fractions, simulations, seed, multiplier,
                  points=None):
    degrees = [oracle.network(n, rows).degree(x) for x in range(n)]
    if points is None:
        ideal = Fraction(n * (n - 1))
    else:
        ideal = sum(1 / math.dist(points[x], points[y]) for x in range(n) for y in range(n)
                    if x != y)
    values = []
    for run in range(1, simulations + 1):
        order = oracle.removal_order(strategy, n, degrees,
                                     oracle.run_seed(seed, run, multiplier))
        row = []
        for f in fractions:
            removed = set(order[:math.floor(f * n + 0.5)])
            graph = simple_graph(n, rows, weights, removed)
            row.append(float(sum(exact_harmonic(graph).values(), Fraction(0)) / ideal)
                       if points is None else
                       float(sum(exact_harmonic(graph).values(), Fraction(0))) / ideal)
        values.append(row)
    values = np.array(values)
    mean = [sum(values[:, f]) / simulations for f in range(len(fractions))]
    return np.array(mean), values.std(axis=0, ddof=1) / math.sqrt(simulations)


@pytest.mark.parametrize("strategy,oracle_strategy", [("random", "random"),
                                                      ("degree", "targeted")])
@pytest.mark.parametrize("with_lengths", [False, True], ids=["hops", "lengths"])
def test_efficiency_under_attack_against_isolation(strategy, oracle_strategy, with_lengths):
    n, m = 30, 45
    rows, weights = random_rows(n, m, 77, with_lengths)
    fractions = [0.0, 0.05, 0.1, 0.25, 0.5, 1.0]
    got = efficiency_under_attack(make(n, rows, weights), strategy, fractions,
                                  simulations=5, seed=99, multiplier=3)
    mean, stderr = attack_oracle(n, rows, weights, oracle_strategy, fractions, 5, 99, 3)
    np.testing.assert_allclose(got.value, mean, rtol=1e-13, atol=0)
    np.testing.assert_allclose(got.stderr, stderr, rtol=1e-9, atol=1e-15)
    assert got.value[-1] == 0.0


@pytest.mark.parametrize("strategy", ["adaptive_degree", "coreHD", "collective_influence",
                                      "betweenness"])
def test_efficiency_under_attack_follows_the_dismantling_orders(strategy, ns):
    """A dismantling strategy's runs remove the nodes in the orders of the
    independent dismantling model, run i seeded as the robustness runs."""
    import dismantling_model

    n, m = 24, 40
    rows, _ = random_rows(n, m, 31)
    network = make(n, rows)
    orders = np.array([dismantling_model.node_order(strategy, n, rows.tolist(),
                                                    oracle.run_seed(12345, run, 1))
                       for run in (1, 2, 3)], dtype=np.int32)
    np.testing.assert_array_equal(
        ns.removal_orders(strategy, n, m, network.edges, 1, 3, 12345, 1), orders)
    fractions = [0.0, 0.2, 0.5]
    got = efficiency_under_attack(network, strategy, fractions, simulations=3)
    expected = efficiency_under_attack(network, orders, fractions)
    assert got.value.tobytes() == expected.value.tobytes()
    assert got.strategy == strategy


def test_efficiency_under_attack_with_coordinates_and_given_orders():
    n, m = 20, 35
    rows, _ = random_rows(n, m, 5)
    points = np.random.default_rng(5).random((n, 2))
    network = make(n, rows)
    orders = np.array([np.random.default_rng(r).permutation(n) for r in range(3)])
    got = efficiency_under_attack(network, orders, [0.0, 0.3], coordinates=points)
    lengths = edge_lengths(network, None, points)
    ideal = sum(1 / math.dist(points[x], points[y]) for x in range(n) for y in range(n)
                if x != y)
    for f, fraction in enumerate([0.0, 0.3]):
        runs = []
        for order in orders:
            removed = set(order[:round(fraction * n)].tolist())
            graph = nx.Graph()
            graph.add_nodes_from(range(n))
            graph.add_weighted_edges_from(
                (int(u), int(v), lengths[r]) for r, (u, v) in enumerate(rows)
                if u != v and u not in removed and v not in removed)
            runs.append(sum(nx.harmonic_centrality(graph, distance="weight").values()) / ideal)
        assert got.value[f] == pytest.approx(np.mean(runs), rel=1e-12)
    assert got.strategy == "given" and got.simulations == 3
    intact = efficiency(network, coordinates=points)
    assert got.value[0] == pytest.approx(intact.value, rel=1e-14)


def test_efficiency_with_coordinates_ideal():
    n, m = 50, 80
    rows, _ = random_rows(n, m, 11)
    points = np.random.default_rng(11).random((n, 2)) * 100
    network = make(n, rows)
    record = efficiency(network, coordinates=points)
    delta = points[rows[:, 0]] - points[rows[:, 1]]
    graph = nx.Graph()
    graph.add_nodes_from(range(n))
    for r, (u, v) in enumerate(rows):
        if u != v:
            graph.add_edge(int(u), int(v), weight=float(np.hypot(*delta[r])))
    raw = sum(nx.harmonic_centrality(graph, distance="weight").values()) / (n * (n - 1))
    ideal = sum(1 / math.dist(points[x], points[y]) for x in range(n) for y in range(n)
                if x != y) / (n * (n - 1))
    assert record.raw == pytest.approx(raw, rel=1e-12)
    assert record.ideal == pytest.approx(ideal, rel=1e-13)
    assert record.value == pytest.approx(raw / ideal, rel=1e-12)
    # Hops with the same coordinates: the ideal stays Euclidean.
    hops = efficiency(network, lengths="hops", coordinates=points)
    assert hops.ideal == record.ideal
    assert hops.raw == efficiency(network).raw


def sampled_oracle(n, rows, k, seed):
    sources = oracle.seeded_shuffle(n, seed)[:k]
    graph = simple_graph(n, rows)
    nodal = np.array([sum(1 / d for y, d in nx.single_source_shortest_path_length(graph, s)
                          .items() if y != s) / (n - 1) for s in sources])
    return nodal.mean(), math.sqrt((1 - k / n) / k) * nodal.std(ddof=1)


@pytest.mark.parametrize("n,m,k,seed", [(300, 350, 40, 1), (300, 350, 299, 2),
                                        (500, 2000, 64, 12345), (500, 2000, 65, 7)])
def test_efficiency_sampled_against_oracle(n, m, k, seed):
    rows, _ = random_rows(n, m, n + k)
    record = efficiency(make(n, rows), sources=k, seed=seed)
    value, stderr = sampled_oracle(n, rows, k, seed)
    assert record.sources == k
    assert record.value == pytest.approx(value, rel=1e-13)
    assert record.raw == record.value and record.ideal == 1.0
    assert record.stderr == pytest.approx(stderr, rel=1e-9)
    low, high = record.interval
    assert low == pytest.approx(value - 1.96 * stderr, rel=1e-9)
    assert high == pytest.approx(value + 1.96 * stderr, rel=1e-9)


@pytest.mark.parametrize("k", [1000, 5000])
def test_efficiency_sampled_every_node_is_exact(k):
    rows, _ = random_rows(1000, 1500, 3)
    network = make(1000, rows)
    assert efficiency(network, sources=k) == efficiency(network)


def test_efficiency_sampled_interval_coverage():
    # Over 200 seeds the 95% interval should hold the exact value about 190
    # times; fewer than 180 means the standard error is too small.
    n = 2000
    rows, _ = random_rows(n, 2600, 21)
    network = make(n, rows)
    exact = efficiency(network).value
    covered = 0
    for seed in range(200):
        low, high = efficiency(network, sources=60, seed=seed).interval
        covered += low <= exact <= high
    assert 180 <= covered <= 200


def test_efficiency_sampled_with_coordinates_estimates_the_ideal_from_the_sample():
    n = 400
    rows, _ = random_rows(n, 700, 8)
    points = np.random.default_rng(8).random((n, 2))
    network = make(n, rows)
    exact = efficiency(network, coordinates=points)
    sampled = efficiency(network, coordinates=points, sources=100, seed=3)
    assert sampled.ideal != exact.ideal
    assert sampled.value == pytest.approx(sampled.raw / sampled.ideal, rel=1e-14)
    assert sampled.interval[0] < sampled.value < sampled.interval[1]


def test_efficiency_beyond_the_legacy_node_limit():
    # 60000 nodes on a ring with chords: the legacy function refuses above
    # 46341 nodes; these run, exactly with lengths "hops" when sampled fully.
    n = 60000
    ring = np.array([(v, (v + 1) % n) for v in range(n)] +
                    [(v, (v * 31 + 7) % n) for v in range(0, n, 5)], dtype=np.int32)
    record = efficiency(make(n, ring), sources=200, seed=1)
    assert 0 < record.value < 1 and record.sources == 200


def run_with_threads(threads, code):
    env = dict(os.environ, NETSTRAIN_NUM_THREADS=str(threads))
    result = subprocess.run([sys.executable, "-c", code], env=env, capture_output=True,
                            text=True, timeout=300, check=True)
    return result.stdout


THREADS_CODE = """
import numpy as np
from netstrain_tools import *
rng = np.random.default_rng(4)
rows = rng.integers(0, 3000, size=(6000, 2)).astype(np.int32)
net = Network(3000, rows, None, range(3000))
lengths = rng.random(6000) + 0.1
print(efficiency(net).raw.hex(), efficiency(net, lengths=lengths).raw.hex())
print(efficiency(net, sources=300, seed=5).stderr.hex())
print(nodal_efficiency(net, lengths=lengths).tobytes().hex()[:2000])
small = Network(150, rows[:300] % 150, None, range(150))
print(vulnerability(small).tobytes().hex())
attack = efficiency_under_attack(small, "random", [0.1, 0.4], simulations=4)
print(attack.value.tobytes().hex())
"""


def test_efficiency_family_bits_do_not_depend_on_threads():
    outputs = {run_with_threads(t, THREADS_CODE) for t in (1, 3, 8)}
    assert len(outputs) == 1


@pytest.mark.parametrize("lengths,message", [
    (np.array([1.0, 0.0, 1.0]), "row 1 has length 0"),
    (np.array([1.0, 1.0, -2.0]), "row 2 has length -2"),
    (np.array([np.nan, 1.0, 1.0]), "row 0 has length nan"),
    (np.array([1.0, np.inf, 1.0]), "row 1 has length inf"),
    (np.array([1.0, 1.0]), "expected 3 values"),
    ("metres", "not 'hops'"),
])
def test_efficiency_refuses_bad_lengths(lengths, message):
    network = make(4, edges_of(0, 1, 1, 2, 2, 3))
    for call in (efficiency, nodal_efficiency, vulnerability):
        with pytest.raises(ValueError, match=message):
            call(network, lengths=lengths)


def test_efficiency_ignores_self_loop_lengths():
    network = make(3, edges_of(0, 1, 1, 1, 1, 2))
    assert efficiency(network, lengths=np.array([1.0, 0.0, 1.0])).raw == \
        efficiency(make(3, edges_of(0, 1, 1, 2))).raw


@pytest.mark.parametrize("points,message", [
    ([[0, 0], [1, 1], [0, 0], [2, 5]], "nodes 0 and 2 share a position"),
    ([[0, 0], [1, 1], [3, 3], [1, 1]], "nodes 1 and 3 share a position"),
    ([[0, 0], [1, np.nan], [3, 3], [2, 2]], "node 1 has a value that is not finite"),
    ([[0, 0], [1, 1]], r"expected shape \(4, 2\)"),
])
def test_efficiency_refuses_bad_coordinates(points, message):
    network = make(4, edges_of(0, 1, 1, 2, 2, 3))
    with pytest.raises(ValueError, match=message):
        efficiency(network, coordinates=np.array(points, dtype=float))
    with pytest.raises(ValueError, match=message):
        efficiency_under_attack(network, "random", [0.5], coordinates=np.array(points, float))


@pytest.mark.parametrize("kwargs,error,message", [
    ({"sources": 0}, ValueError, "sources: 0"),
    ({"sources": 2.5}, TypeError, "sources"),
    ({"seed": -1}, ValueError, "seed"),
])
def test_efficiency_refuses_bad_sampling(kwargs, error, message):
    with pytest.raises(error, match=message):
        efficiency(make(3, edges_of(0, 1)), **kwargs)


@pytest.mark.parametrize("strategy,fractions,simulations,message", [
    ("pagerank", [0.5], 3, "'pagerank' is unknown; use one of random, degree"),
    ("random", [1.5], 3, "entry 0 is 1.5"),
    ("random", [np.nan], 3, "entry 0 is nan"),
    ("random", [0.5], 0, "simulations: 0"),
    (np.array([[0, 1, 1]]), [0.5], 1, "not a permutation"),
    (np.array([[0, 1]]), [0.5], 1, r"shape \(runs, 3\)"),
])
def test_efficiency_under_attack_refuses_bad_arguments(strategy, fractions, simulations,
                                                       message):
    with pytest.raises(ValueError, match=message):
        efficiency_under_attack(make(3, edges_of(0, 1, 1, 2)), strategy, fractions,
                                simulations=simulations)


@pytest.mark.parametrize("n", [0, 1])
def test_efficiency_without_pairs(n):
    network = make(n, edges_of())
    record = efficiency(network)
    assert math.isnan(record.value) and math.isnan(record.raw)
    assert np.isnan(nodal_efficiency(network)).all() and len(nodal_efficiency(network)) == n


def test_efficiency_uses_weights_as_lengths():
    path = DATA / "karate.edges"
    network = read_network(path)
    weights = np.arange(1, network.num_edges + 1, dtype=float)
    weighted = make(network.num_nodes, network.edges, weights)
    assert efficiency(weighted).raw == efficiency(network, lengths=weights).raw
    assert efficiency(weighted, lengths="hops").raw == efficiency(network).raw
    ones = make(network.num_nodes, network.edges, np.ones(network.num_edges))
    assert efficiency(ones).raw == efficiency(network).raw


INTERRUPTED = """
import signal, threading
import numpy as np
from netstrain_tools import Network, efficiency_under_attack, vulnerability
rng = np.random.default_rng(1)
n = 20000
rows = rng.integers(0, n, (3 * n, 2)).astype(np.int32)
network = Network(n, rows, None, range(n))
calls = {{"vulnerability": lambda: vulnerability(network),
         "efficiency_under_attack": lambda: efficiency_under_attack(
             network, "random", np.linspace(0, 0.5, 50), simulations=1000,
             lengths=rng.random(len(rows)) + 0.5)}}
threading.Timer(0.5, signal.raise_signal, (signal.SIGINT,)).start()
try:
    calls[{name!r}]()
    print("finished")
except KeyboardInterrupt:
    print("interrupted")
print(vulnerability(Network(3, np.array([[0, 1], [1, 2]]), None, range(3))).tolist())
"""


@pytest.mark.parametrize("name", ["vulnerability", "efficiency_under_attack"])
def test_efficiency_family_ctrl_c_interrupts_a_long_call(name):
    # Each call would take hours; the timeout only guards against a hang.
    env = dict(os.environ, NETSTRAIN_NUM_THREADS="2")
    result = subprocess.run([sys.executable, "-c", INTERRUPTED.format(name=name)],
                            capture_output=True, text=True, env=env, timeout=120)
    assert result.stdout.split("\n")[:2] == ["interrupted", "[0.6, 1.0, 0.6]"], result.stderr
