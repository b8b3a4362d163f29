"""local_efficiency against networkx (hops) and a plain-Python model with
Dijkstra on each induced subgraph (lengths), against exact rational sums for
the accuracy, for any thread count, and its argument checks."""
import heapq
import os
import subprocess
import sys
from fractions import Fraction

import numpy as np
import pytest

from conftest import edges_of, load_edges
from helpers import UNDER_ASAN
from netstrain_tools import Network, local_efficiency

nx = pytest.importorskip("networkx")


# --------------------------------------------------------------------------
# Independent models

def networkx_values(num_nodes, edges):
    """networkx's local efficiency per node, self-loops removed first (a node
    is no neighbour of itself here; networkx would count it)."""
    graph = nx.Graph()
    graph.add_nodes_from(range(num_nodes))
    graph.add_edges_from(edges.tolist())
    graph.remove_edges_from(list(nx.selfloop_edges(graph)))
    return [nx.global_efficiency(graph.subgraph(graph[v])) for v in range(num_nodes)]


def model_values(num_nodes, edges, lengths, number=float):
    """Per node: Dijkstra from every neighbour inside the induced subgraph,
    sum of 1/d over ordered pairs over k (k - 1), in `number` arithmetic
    (Fraction: exact). Parallel edges keep their shortest length."""
    length_of = {}
    for (u, v), length in zip(edges.tolist(), lengths):
        if u != v:
            key = (min(u, v), max(u, v))
            length = number(length)
            length_of[key] = min(length, length_of.get(key, length))
    neighbours = [set() for _ in range(num_nodes)]
    for u, v in length_of:
        neighbours[u].add(v)
        neighbours[v].add(u)
    values = []
    for v in range(num_nodes):
        inside = neighbours[v]
        k = len(inside)
        if k < 2:
            values.append(number(0))
            continue
        total = number(0)
        for source in inside:
            distance = {source: number(0)}
            heap = [(number(0), source)]
            while heap:
                d, x = heapq.heappop(heap)
                if d > distance[x]:
                    continue
                for y in neighbours[x] & inside:
                    candidate = d + length_of[(min(x, y), max(x, y))]
                    if y not in distance or candidate < distance[y]:
                        distance[y] = candidate
                        heapq.heappush(heap, (candidate, y))
            total += sum((1 / d for y, d in distance.items() if y != source), number(0))
        values.append(total / (k * (k - 1)))
    return values


def generated_network(rng, kind):
    """Random rows with self-loops and parallel rows; 'disconnected' joins
    two blocks by nothing, 'isolated' leaves nodes in no row, 'hubs' gives
    three nodes 30 or more neighbours (more than one batch of 64 sources)."""
    n = int(rng.integers(2, 40)) if kind != "hubs" else int(rng.integers(70, 160))
    m = int(rng.integers(0, 4 * n))
    if kind == "dense":
        m = n * (n - 1) // 3
    edges = rng.integers(0, n, (m, 2))
    if kind == "hubs":
        for hub in rng.choice(n, 3, replace=False):
            around = rng.choice(n, int(rng.integers(30, n)), replace=False)
            edges = np.vstack([edges, np.column_stack([np.full(len(around), hub), around])])
    if kind == "disconnected":
        half = n // 2 + 1
        edges = np.vstack([rng.integers(0, half, (m // 2, 2)),
                           rng.integers(half, n + half, (m - m // 2, 2))])
        n += half
    if kind == "isolated":
        n += int(rng.integers(1, 10))
    repeated = edges[rng.integers(0, len(edges), len(edges) // 5)] if len(edges) else edges
    loops = np.repeat(rng.integers(0, n, (3, 1)), 2, axis=1)
    edges = np.vstack([edges, repeated, loops]).astype(np.int32)
    return n, edges[rng.permutation(len(edges))]


LENGTHS = {
    "integer": lambda rng, m: rng.integers(1, 6, m).astype(float),
    "dyadic": lambda rng, m: rng.integers(1, 40, m) / 8.0,
    "real": lambda rng, m: rng.uniform(0.01, 3.0, m),
}
KINDS = ("sparse", "dense", "disconnected", "isolated", "hubs")


def raw_call(ns, num_nodes, edges, lengths=None):
    return ns.local_efficiency(num_nodes, len(edges), edges, lengths)


# --------------------------------------------------------------------------
# Agreement with the models

@pytest.mark.parametrize("kind", KINDS)
def test_local_efficiency_hops_agree_with_networkx(ns, kind):
    rng = np.random.default_rng(sum(map(ord, kind)))
    for _ in range(25):
        n, edges = generated_network(rng, kind)
        mean, values = raw_call(ns, n, edges)
        expected = networkx_values(n, edges)
        assert values.dtype == np.float64 and values.shape == (n,)
        assert values.tolist() == pytest.approx(expected, rel=1e-13)
        assert mean == pytest.approx(sum(expected) / n, rel=1e-13)


@pytest.mark.parametrize("kind", KINDS)
@pytest.mark.parametrize("lengths", LENGTHS)
def test_local_efficiency_lengths_agree_with_induced_dijkstra(ns, kind, lengths):
    rng = np.random.default_rng(sum(map(ord, kind + lengths)))
    for _ in range(15):
        n, edges = generated_network(rng, kind)
        w = LENGTHS[lengths](rng, len(edges))
        mean, values = raw_call(ns, n, edges, w)
        expected = model_values(n, edges, w)
        assert values.tolist() == pytest.approx(expected, rel=1e-13)
        assert mean == pytest.approx(sum(expected) / n, rel=1e-13)


def test_local_efficiency_karate_club_matches_networkx(ns):
    graph = nx.karate_club_graph()
    edges = np.array(graph.edges(), dtype=np.int32)
    mean, _ = raw_call(ns, graph.number_of_nodes(), edges)
    assert mean == pytest.approx(nx.local_efficiency(graph), rel=1e-14)


# Hand-made cases whose values show one fault each.
HAND_MADE = {
    # Neighbours 1, 2 of node 0 are joined inside N(0) by a 10; outside it
    # by 3 at 1 + 1, and through 0 itself at 1 + 1: only the 10 counts.
    "distance inside the neighbourhood": (
        4, [(0, 1), (0, 2), (1, 2), (1, 3), (3, 2)], [1, 1, 10, 1, 1],
        [0.1, 5 / 6, 5 / 6, 0.1]),
    # The parallel 1-2 rows count by the shorter; the self-loop at 1 makes 1
    # no neighbour of itself.
    "parallel rows and a self-loop": (
        3, [(0, 1), (0, 2), (1, 2), (2, 1), (1, 1)], [1, 1, 4, 0.5, 1], [2.0, 1.0, 1.0]),
    # A 4-cycle: the two neighbours of every node are apart inside N(v).
    "square": (4, [(0, 1), (1, 2), (2, 3), (3, 0)], [1, 1, 1, 1], [0.0] * 4),
    # Hub 0 with the path 1-2-3 around it: pairs at 1, 1 and 2 hops.
    "fan": (4, [(0, 1), (0, 2), (0, 3), (1, 2), (2, 3)], [1] * 5, [5 / 6, 1.0, 5 / 6, 1.0]),
}


@pytest.mark.parametrize("case", HAND_MADE)
def test_local_efficiency_hand_made_values(ns, case):
    n, rows, lengths, expected = HAND_MADE[case]
    edges = edges_of(*rows)
    mean, values = raw_call(ns, n, edges, np.array(lengths, dtype=float))
    assert values.tolist() == pytest.approx(expected, rel=1e-15)
    assert mean == pytest.approx(sum(expected) / n, rel=1e-15)
    if all(length == 1 for length in lengths):
        assert raw_call(ns, n, edges)[1].tolist() == values.tolist()


@pytest.mark.parametrize("num_nodes, rows, expected", [
    (0, [], []),
    (1, [], [0.0]),
    (3, [(0, 0), (1, 1)], [0.0, 0.0, 0.0]),
    (3, [(0, 1), (1, 2), (2, 0), (0, 1)], [1.0, 1.0, 1.0]),
    (5, [(0, 1), (0, 2), (0, 3), (0, 4)], [0.0] * 5),
])
def test_local_efficiency_edge_cases(ns, num_nodes, rows, expected):
    mean, values = raw_call(ns, num_nodes, edges_of(*rows))
    assert values.tolist() == expected
    assert mean == (sum(expected) / num_nodes if num_nodes else 0.0)


# --------------------------------------------------------------------------
# Accuracy: within 1e-14 of the exact rational value of the same distances

def assert_within(value, exact, rel=1e-14):
    assert abs(Fraction(value) - exact) <= Fraction(rel) * abs(exact), (value, float(exact))


@pytest.mark.parametrize("case", ["karate hops", "generated hops", "generated real",
                                  "generated dyadic"])
def test_local_efficiency_is_accurate_to_1e14(ns, case):
    rng = np.random.default_rng(sum(map(ord, case)))
    if case == "karate hops":
        edges = load_edges("karate.edges")
        n = int(edges.max()) + 1
    else:
        # Dense enough for long sums and paths of several edges.
        n = 45
        edges = rng.integers(0, n, (400, 2)).astype(np.int32)
    lengths = None if case.endswith("hops") else LENGTHS[case.split()[1]](rng, len(edges))
    mean, values = raw_call(ns, n, edges, lengths)
    exact = model_values(n, edges, np.ones(len(edges)) if lengths is None else lengths,
                         Fraction)
    for value, exact_value in zip(values.tolist(), exact):
        assert_within(value, exact_value)
    assert_within(mean, sum(exact) / n)


def test_local_efficiency_mean_is_accurate_over_many_nodes(ns):
    # 30000 copies of a 5-node gadget whose values are thirds and other
    # fractions no double holds: a plain running sum drifts past 1e-14.
    gadget = [(0, 1), (0, 2), (0, 3), (1, 2), (3, 4), (0, 4), (2, 4)]
    copies = 30000
    edges = (np.array(gadget)[None, :, :] + 5 * np.arange(copies)[:, None, None])
    edges = edges.reshape(-1, 2).astype(np.int32)
    exact_gadget = model_values(5, edges_of(*gadget), [1] * len(gadget), Fraction)
    mean, values = raw_call(ns, 5 * copies, edges)
    for node in (0, 1, 5 * copies - 1):
        assert_within(values[node], exact_gadget[node % 5])
    assert_within(mean, sum(exact_gadget) / 5)


@pytest.mark.parametrize("length", [None, 0.375, 3.0])
def test_local_efficiency_wheel_hub_is_accurate(ns, length):
    # The hub's neighbourhood is a cycle of k rim nodes: k^2 terms 1/d, far
    # too many for a plain running sum to stay within 1e-14.
    k = 3001
    rim = np.arange(1, k + 1)
    edges = np.vstack([np.column_stack([np.zeros(k, dtype=int), rim]),
                       np.column_stack([rim, rim % k + 1])]).astype(np.int32)
    lengths = None if length is None else np.full(len(edges), length)
    scale = Fraction(1) if length is None else 1 / Fraction(length)
    hub = k * 2 * sum(Fraction(1, d) for d in range(1, (k - 1) // 2 + 1)) * scale
    hub /= k * (k - 1)
    rim_value = Fraction(5, 6) * scale  # hub at 1 from both rim neighbours, those at 2
    mean, values = raw_call(ns, k + 1, edges, lengths)
    assert_within(values[0], hub)
    assert_within(values[1], rim_value)
    assert_within(mean, (hub + k * rim_value) / (k + 1))


# --------------------------------------------------------------------------
# Threads

@pytest.mark.parametrize("with_lengths", [False, True])
def test_local_efficiency_is_the_same_for_any_thread_count(ns, monkeypatch, with_lengths):
    edges = load_edges("as-22july06.edges")
    n = int(edges.max()) + 1
    lengths = np.random.default_rng(3).uniform(0.5, 2.0, len(edges)) if with_lengths else None
    results = set()
    for threads in ("1", "2", "3", "8"):
        monkeypatch.setenv("NETSTRAIN_NUM_THREADS", threads)
        mean, values = raw_call(ns, n, edges, lengths)
        results.add((mean.hex(), values.tobytes()))
    assert len(results) == 1


def test_local_efficiency_several_threads_agree_with_networkx(ns, monkeypatch):
    # Large enough to run on several threads, small enough for networkx.
    monkeypatch.setenv("NETSTRAIN_NUM_THREADS", "4")
    rng = np.random.default_rng(5)
    n = 600
    edges = rng.integers(0, n, (6000, 2)).astype(np.int32)
    _, values = raw_call(ns, n, edges)
    assert values.tolist() == pytest.approx(networkx_values(n, edges), rel=1e-13)


# --------------------------------------------------------------------------
# Arguments

@pytest.mark.parametrize("bad, row", [(0.0, 2), (-1.0, 0), (np.nan, 1), (np.inf, 3),
                                      (-np.inf, 1), (-0.0, 2)])
def test_local_efficiency_refuses_lengths_that_are_not_positive_and_finite(ns, bad, row):
    edges = edges_of((0, 1), (1, 2), (2, 0), (0, 3), (3, 3))
    lengths = np.ones(len(edges))
    lengths[row] = bad
    with pytest.raises(ValueError, match=rf"^lengths: row {row} has length"):
        raw_call(ns, 4, edges, lengths)
    network = Network(4, edges, lengths, range(4))
    with pytest.raises(ValueError, match=rf"^network weights used as lengths: .*row {row}"):
        local_efficiency(network)
    assert local_efficiency(network, "hops")[0] == raw_call(ns, 4, edges)[0]


@pytest.mark.parametrize("args, error, message", [
    ((-1, 0, edges_of(), None), ValueError, "num_nodes"),
    ((3, 2, edges_of((0, 1), (1, 3)), None), ValueError, "edge_pairs: row 1"),
    ((3, 2, edges_of((0, 1)), None), ValueError, "edge_pairs"),
    ((3, 1, edges_of((0, 1)).astype(float), None), TypeError, "edge_pairs"),
    ((3, 2, edges_of((0, 1), (1, 2)), np.ones(1)), ValueError, "lengths"),
    ((3, 2, edges_of((0, 1), (1, 2)), np.ones(2, dtype=bool)), TypeError, "lengths"),
    ((3, 2, edges_of((0, 1), (1, 2)), [1.0, 1.0]), TypeError, "lengths"),
])
def test_local_efficiency_module_checks_arguments(ns, args, error, message):
    with pytest.raises(error, match=message):
        ns.local_efficiency(*args)


def test_local_efficiency_tools_checks_arguments():
    network = Network(3, edges_of((0, 1), (1, 2)), None, range(3))
    with pytest.raises(TypeError, match="network"):
        local_efficiency((3, network.edges))
    with pytest.raises(ValueError, match="lengths: 'euclid'"):
        local_efficiency(network, "euclid")
    with pytest.raises(ValueError, match="expected 2 values"):
        local_efficiency(network, [1.0, 2.0, 3.0])


def test_local_efficiency_tools_lengths_choices(ns):
    edges = edges_of((0, 1), (0, 2), (1, 2), (1, 3), (3, 2))
    weights = np.array([1.0, 1.0, 10.0, 1.0, 1.0])
    weighted = Network(4, edges, weights, range(4))
    plain = Network(4, edges, None, range(4))
    by_weights = raw_call(ns, 4, edges, weights)
    by_hops = raw_call(ns, 4, edges)
    for network, lengths, expected in [(weighted, None, by_weights), (plain, None, by_hops),
                                       (weighted, "hops", by_hops),
                                       (plain, weights.tolist(), by_weights)]:
        mean, values = local_efficiency(network, lengths)
        assert isinstance(mean, float)
        assert (mean, values.tolist()) == (expected[0], expected[1].tolist())


# --------------------------------------------------------------------------
# Ctrl-C and the memory guard, each in a process of its own

INTERRUPTED = """
import signal, threading, numpy as np, netstrain
k = 300000  # a wheel: the hub alone needs k searches over a k-cycle, minutes
rim = np.arange(1, k + 1)
rows = np.vstack([np.column_stack([np.zeros(k, dtype=int), rim]),
                  np.column_stack([rim, rim % k + 1])]).astype(np.int32)
n = k + 1
lengths = None if {hops} else np.ones(len(rows))
threading.Timer(0.5, signal.raise_signal, (signal.SIGINT,)).start()
try:
    netstrain.local_efficiency(n, len(rows), rows, lengths)
    print("finished")
except KeyboardInterrupt:
    print("interrupted")
print(netstrain.local_efficiency(3, 3, np.array([[0, 1], [1, 2], [2, 0]]))[0])
"""


@pytest.mark.parametrize("hops", [True, False])
@pytest.mark.parametrize("threads", ["1", "4"])
def test_local_efficiency_ctrl_c_interrupts_a_long_call(hops, threads):
    env = dict(os.environ, NETSTRAIN_NUM_THREADS=threads)
    result = subprocess.run([sys.executable, "-c", INTERRUPTED.format(hops=hops)],
                            capture_output=True, text=True, env=env, timeout=120)
    assert result.stdout.split() == ["interrupted", "1.0"], result.stderr


MEMORY = """
import resource, numpy as np, netstrain
with open("/proc/self/statm") as statm:
    used = int(statm.read().split()[0]) * resource.getpagesize()
resource.setrlimit(resource.RLIMIT_AS, (used + 300 * 2**20, resource.RLIM_INFINITY))
try:
    netstrain.local_efficiency(40_000_000, 0, np.zeros((0, 2), dtype=np.int32), None)
    print("finished")
except MemoryError as error:
    print(error)
"""


@pytest.mark.skipif(UNDER_ASAN, reason="AddressSanitizer cannot run under the address-space "
                    "limit this test sets")
def test_local_efficiency_refuses_a_network_beyond_memory():
    result = subprocess.run([sys.executable, "-c", MEMORY], capture_output=True, text=True,
                            timeout=120)
    assert result.stdout.startswith("this network needs about"), result.stdout + result.stderr
