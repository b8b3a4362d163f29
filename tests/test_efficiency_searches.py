"""global_efficiency on the search engine against the Floyd–Warshall reference
module: the same bits up to 500 vertices and whenever path sums are exact,
within 1e-12 otherwise; and the same bits for any thread count."""
import math

import numpy as np
import pytest

netstrain_reference = pytest.importorskip("netstrain_reference")

LARGEST = np.finfo(np.float64).max


def connected_network(rng, num_vertices, extra_edges):
    order = rng.permutation(num_vertices)
    tree = np.column_stack([order[1:], order[rng.integers(0, np.arange(1, num_vertices))]])
    extra = rng.integers(0, num_vertices, size=(extra_edges, 2))
    return np.vstack([tree, extra]).astype(np.int32)


WEIGHTS = {
    "unit": lambda rng, m: np.ones(m),
    "equal dyadic": lambda rng, m: np.full(m, 0.375),
    "integer": lambda rng, m: rng.integers(1, 20, m).astype(float),
    "dyadic": lambda rng, m: rng.integers(1, 64, m) / 16.0,
    "real": lambda rng, m: rng.uniform(0.1, 3.0, m),
    "equal real": lambda rng, m: np.full(m, 0.1),
}
EXACT = {"unit", "equal dyadic", "integer", "dyadic"}


def both(ns, num_nodes, edges, weights, reference):
    args = (num_nodes, len(edges), edges, weights, reference)
    return ns.global_efficiency(*args), netstrain_reference.global_efficiency(*args)


@pytest.mark.parametrize("kind", WEIGHTS)
def test_global_efficiency_searches_agree_with_floyd_warshall(ns, monkeypatch, kind):
    rng = np.random.default_rng(len(kind))
    for trial in range(4):
        num_vertices = int(rng.integers(501, 620))
        edges = connected_network(rng, num_vertices, int(rng.integers(0, 3 * num_vertices)))
        weights = WEIGHTS[kind](rng, len(edges))
        reference = rng.uniform(0.5, 2.0, num_vertices * (num_vertices - 1) // 2)
        for threads in ("1", "4"):
            monkeypatch.setenv("NETSTRAIN_NUM_THREADS", threads)
            engine, exact = both(ns, num_vertices, edges, weights, reference)
            if kind in EXACT:
                assert engine.hex() == exact.hex()
            else:
                assert engine == pytest.approx(exact, rel=1e-12)


@pytest.mark.parametrize("kind", WEIGHTS)
def test_global_efficiency_small_networks_keep_floyd_warshall_bits(ns, kind):
    rng = np.random.default_rng(100 + len(kind))
    for _ in range(30):
        num_vertices = int(rng.integers(2, 60))
        edges = connected_network(rng, num_vertices, int(rng.integers(0, 2 * num_vertices)))
        weights = WEIGHTS[kind](rng, len(edges))
        reference = np.ones(num_vertices * (num_vertices - 1) // 2)
        engine, exact = both(ns, num_vertices, edges, weights, reference)
        assert engine.hex() == exact.hex()


@pytest.mark.parametrize("change, expected", [
    ("split", -1.0),
    ("largest double bridge", -1.0),
    ("negative weight", -1.0),
    ("nan weight", None),        # whatever Floyd–Warshall makes of it
    ("negative zero weight", None),
    ("inf weight", None),
])
def test_global_efficiency_searches_special_weights(ns, capfd, change, expected):
    rng = np.random.default_rng(7)
    num_vertices = 600
    half = num_vertices // 2
    left = connected_network(rng, half, 200)
    right = connected_network(rng, half, 200) + half
    bridge = np.array([[0, half]], dtype=np.int32)
    edges = np.vstack([left, bridge, right])
    weights = rng.integers(1, 5, len(edges)).astype(float)
    bridge_row = len(left)
    if change == "split":
        edges = np.vstack([left, right])
        weights = np.delete(weights, bridge_row)
    elif change == "largest double bridge":
        weights[bridge_row] = LARGEST
    elif change == "negative weight":
        weights[17] = -0.25
    elif change == "nan weight":
        weights[17] = math.nan
    elif change == "negative zero weight":
        weights[17] = -0.0
    elif change == "inf weight":
        weights[bridge_row] = math.inf
    reference = np.ones(num_vertices * (num_vertices - 1) // 2)
    engine, exact = both(ns, num_vertices, edges, weights, reference)
    assert engine.hex() == exact.hex()
    if expected is not None:
        assert engine == expected
    err = capfd.readouterr().err
    negative = "Error - Negative cycle in matrix\n"
    assert err == (2 * negative if change == "negative weight" else "")


def test_global_efficiency_is_the_same_for_any_thread_count(ns, monkeypatch):
    rng = np.random.default_rng(11)
    edges = connected_network(rng, 1500, 3000)
    weights = rng.uniform(0.5, 2.0, len(edges))
    reference = np.ones(1500 * 1499 // 2)
    results = set()
    for threads in ("1", "2", "3", "8"):
        monkeypatch.setenv("NETSTRAIN_NUM_THREADS", threads)
        results.add(ns.global_efficiency(1500, len(edges), edges, weights, reference).hex())
    assert len(results) == 1
