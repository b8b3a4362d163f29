"""The engine's node and edge betweenness (through the test-only module
netstrain_reference) against networkx's unnormalised betweenness on many
generated graphs, and its significant-digit rounding against Python's own
formatting."""
import math
import struct

import numpy as np
import pytest

nx = pytest.importorskip("networkx")
netstrain_reference = pytest.importorskip("netstrain_reference")


def messy_rows(rng, n, m):
    """m random rows on n nodes: self-loops and parallel rows included."""
    return rng.integers(0, n, size=(m, 2))


def tree_with_leaves(rng, n):
    """A random tree, then leaves hung on some vertices: chains, leaves on
    leaves, leaves on the tree's own leaves."""
    parents = [int(rng.integers(0, v)) for v in range(1, n)]
    rows = [[v, p] for v, p in zip(range(1, n), parents)]
    return np.array(rows).reshape(-1, 2)


def components(rng, n):
    """Several dense and sparse parts, lone edges and isolated vertices."""
    rows, base = [], 0
    while base < n - 2:
        size = int(rng.integers(2, 9))
        size = min(size, n - base)
        m = int(rng.integers(size - 1, 3 * size))
        rows.extend((messy_rows(rng, size, m) + base).tolist())
        base += size + int(rng.integers(0, 2))  # sometimes an isolated vertex
    return np.array(rows).reshape(-1, 2)


def grid(rng, n):
    """A grid with random holes: many shortest paths of equal length."""
    side = max(2, int(math.isqrt(n)))
    g = nx.grid_2d_graph(side, side)
    rows = [[a[0] * side + a[1], b[0] * side + b[1]] for a, b in g.edges()
            if rng.random() < 0.85]
    return np.array(rows).reshape(-1, 2)


def stars_of_stars(rng, n):
    """Hubs joined in a ring, each with a crowd of leaves: leaf folding's
    common case, with leaves on adjacent hubs."""
    hubs = max(1, n // 8)
    rows = [[h, (h + 1) % hubs] for h in range(hubs) if hubs > 1]
    rows += [[v, int(rng.integers(0, hubs))] for v in range(hubs, n)]
    return np.array(rows).reshape(-1, 2)


FAMILIES = {
    "messy multigraph": lambda rng, n: messy_rows(rng, n, int(rng.integers(0, 3 * n))),
    "tree with leaves": tree_with_leaves,
    "components": components,
    "grid": grid,
    "stars of stars": stars_of_stars,
}
REMOVED = {"none": 0.0, "a few": 0.1, "many": 0.4}


def networkx_graph(n, rows, removed):
    g = nx.Graph()
    g.add_nodes_from(range(n))
    g.add_edges_from((int(u), int(v)) for u, v in rows if u != v)
    return g.subgraph(v for v in range(n) if not removed[v])


def assert_close(got, expected, what):
    assert abs(got - expected) <= 1e-9 * abs(expected) + 1e-12, (what, got, expected)


@pytest.mark.parametrize("removed_share", REMOVED.values(), ids=REMOVED.keys())
@pytest.mark.parametrize("family", FAMILIES)
def test_node_betweenness_agrees_with_networkx(family, removed_share):
    rng = np.random.default_rng([len(family), int(removed_share * 10)])
    for trial in range(25):
        n = int(rng.integers(1, 60))
        rows = FAMILIES[family](rng, n).astype(np.int32)
        n = max(n, int(rows.max()) + 1 if len(rows) else 0)
        removed = (rng.random(n) < removed_share).astype(np.int8)
        mask = removed if removed_share else np.zeros(0, dtype=np.int8)
        got = netstrain_reference.node_betweenness(n, rows, mask, int(rng.integers(1, 5)))
        expected = nx.betweenness_centrality(networkx_graph(n, rows, removed),
                                             normalized=False)
        assert got.shape == (n,)
        for v in range(n):
            assert_close(got[v], expected.get(v, 0.0), (trial, v))


@pytest.mark.parametrize("family", FAMILIES)
def test_edge_betweenness_agrees_with_networkx(family):
    rng = np.random.default_rng([len(family), 99])
    for trial in range(25):
        n = int(rng.integers(1, 60))
        rows = FAMILIES[family](rng, n).astype(np.int32)
        n = max(n, int(rows.max()) + 1 if len(rows) else 0)
        arcs, got = netstrain_reference.edge_betweenness(n, rows, int(rng.integers(1, 5)))
        g = networkx_graph(n, rows, np.zeros(n, dtype=bool))
        expected = nx.edge_betweenness_centrality(g, normalized=False)
        assert len(arcs) == 2 * g.number_of_edges()
        assert {tuple(sorted(a)) for a in arcs.tolist()} == {
            tuple(sorted(e)) for e in g.edges()}
        for (u, v), value in zip(arcs.tolist(), got):
            want = expected[(u, v)] if (u, v) in expected else expected[(v, u)]
            assert_close(value, want, (trial, u, v))


def test_node_betweenness_same_bits_on_any_thread_count():
    rng = np.random.default_rng(5)
    n = 1500
    rows = np.vstack([tree_with_leaves(rng, n), messy_rows(rng, n, n)]).astype(np.int32)
    mask = (rng.random(n) < 0.05).astype(np.int8)
    one = netstrain_reference.node_betweenness(n, rows, mask, 1)
    for threads in (2, 3, 8):
        assert netstrain_reference.node_betweenness(n, rows, mask, threads).tobytes() \
            == one.tobytes()


def random_doubles(rng, count):
    """Doubles of every magnitude: random bit patterns (finite ones), short
    decimals and exact binary ties such as 0.125."""
    bits = rng.integers(0, 2 ** 63, size=count, dtype=np.int64)
    values = [struct.unpack("<d", struct.pack("<q", int(b)))[0] for b in bits]
    values = [v for v in values if math.isfinite(v)]
    values += [float(x) for x in rng.integers(-10 ** 6, 10 ** 6, count) / 8.0]
    values += [float(x) / 10 ** int(rng.integers(0, 12))
               for x in rng.integers(0, 10 ** 12, count)]
    return values


@pytest.mark.parametrize("digits", [0, 1, 2, 3, 6, 9, 12, 15, 16, 17, 25])
def test_round_significant_matches_python_format(digits):
    rng = np.random.default_rng(digits)
    for value in random_doubles(rng, 2000):
        for signed in (value, -value):
            expected = float(f"{signed:.{digits}g}")
            got = netstrain_reference.round_significant(signed, digits)
            assert got.hex() == expected.hex(), (signed, digits)
