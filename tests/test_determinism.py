"""The same bits on every thread count and on every call, on mid-size
networks: every node and edge strategy, the robustness and Monte Carlo
functions and the efficiency family, once on one thread and then repeatedly
on several counts up to the machine's cores, compared by the SHA-256 of
their orders and results. Small networks hide faults of the parallel parts
(a worker's state carried from one chunk of work to the next, a sum whose
order follows the scheduling): they fit in one chunk.

email-Enron (36 692 nodes) is the network where it is affordable. The
betweenness strategies and collective influence at radius 3 and more run on
a generated 30 000-node network whose largest piece has 8 000 nodes (on
email-Enron one betweenness takes about a minute on one thread, and the
collective-influence runs at radius 3 cost seconds each); vulnerability and the
all-source searches with lengths on smaller networks still (their cost
grows with n^2 and more)."""
import hashlib
import os
import struct

import numpy as np
import pytest

from conftest import load_edges

CORES = os.cpu_count() or 1
PARALLEL = sorted({2, max(2, CORES // 2), max(2, CORES)})
# Each count twice, the highest twice in a row: a fault that depends on the
# scheduling shows between two calls at one count as well.
SCHEDULE = PARALLEL + PARALLEL[::-1]
# For the calls that take seconds each.
SHORT_SCHEDULE = PARALLEL + PARALLEL[-1:]


def digest(value):
    """SHA-256 of a result: arrays by dtype, shape and bytes, floats by
    their IEEE bits, containers element by element."""
    sha = hashlib.sha256()

    def feed(item):
        if isinstance(item, np.ndarray):
            sha.update(f"a{item.dtype.str}{item.shape}".encode())
            sha.update(np.ascontiguousarray(item).tobytes())
        elif isinstance(item, (float, np.floating)):
            sha.update(b"f" + struct.pack("<d", float(item)))
        elif isinstance(item, (int, np.integer)):
            sha.update(f"i{int(item)}".encode())
        elif isinstance(item, dict):
            for key in sorted(item):
                sha.update(f"k{key}".encode())
                feed(item[key])
        elif isinstance(item, (tuple, list)):
            sha.update(f"t{len(item)}".encode())
            for part in item:
                feed(part)
        else:
            raise TypeError(type(item))

    feed(value)
    return sha.hexdigest()


def pieces(seed, giant, rest, size):
    """A random multigraph of `giant` nodes with 1.5 rows a node, then
    random ones of `size` nodes until `rest` more nodes, the labels
    shuffled so that every piece spreads over all chunks of work."""
    rng = np.random.default_rng(seed)
    rows = [rng.integers(0, giant, (giant * 3 // 2, 2))]
    start = giant
    while start < giant + rest:
        rows.append(start + rng.integers(0, size, (size * 3 // 2, 2)))
        start += size
    labels = rng.permutation(start)
    return start, labels[np.concatenate(rows)].astype(np.int32)


def shipped(name):
    edges = load_edges(name)
    return int(edges.max()) + 1, edges


NETWORKS = {
    "enron": lambda: shipped("email-Enron.edges"),
    "pieces": lambda: pieces(1, 8000, 22000, 40),
    "power": lambda: shipped("power.edges"),
    "small": lambda: pieces(2, 1000, 0, 1),
    "tiny": lambda: pieces(3, 300, 0, 1),
}


@pytest.fixture(scope="module")
def networks():
    built = {}

    def get(name):
        if name not in built:
            built[name] = NETWORKS[name]()
        return built[name]

    return get


def lengths_of(m, seed=4):
    return np.random.default_rng(seed).random(m) + 0.5


def orders(strategy, runs, **options):
    return lambda ns, n, m, e: ns.removal_orders(strategy, n, m, e, 1, runs, 12345, 1,
                                                 **options)


def nodes(strategy, runs, **options):
    return lambda ns, n, m, e: ns.dismantle_nodes(strategy, n, m, e, runs, 12345, 1,
                                                  **options)


def edges(strategy, runs, **options):
    return lambda ns, n, m, e: ns.dismantle_edges(strategy, n, m, e, runs, 12345, 1,
                                                  **options)


def given_orders(runs, length, seed=6):
    rng = np.random.default_rng(seed)
    return np.stack([rng.permutation(length) for _ in range(runs)]).astype(np.int32)


def under_attack(strategy, fractions, runs, lengths=False):
    def call(ns, n, m, e):
        chosen = strategy
        if strategy == "given":
            chosen = ns.removal_orders("adaptive_degree", n, m, e, 1, runs, 12345, 1)
        return ns.efficiency_under_attack(n, m, e, lengths_of(m) if lengths else None, None,
                                          chosen, np.array(fractions), runs, 12345, 1)
    return call


ROBUSTNESS = ["critical_fraction_random", "critical_fraction_targeted",
              "size_largest_component_random", "size_largest_component_targeted",
              "largest_component_curve_random", "largest_component_curve_targeted"]

# name: (network, call(ns, n, m, e), schedule)
CASES = {
    **{f"orders {s}": ("enron", orders(s, 8), SCHEDULE)
       for s in ["random", "degree", "adaptive_degree", "coreHD"]},
    **{f"dismantle_nodes {s}": ("enron", nodes(s, 16), SCHEDULE)
       for s in ["random", "degree", "adaptive_degree", "coreHD"]},
    "orders collective_influence radius 1": (
        "enron", orders("collective_influence", 2, radius=1), SCHEDULE),
    "dismantle_nodes collective_influence radius 1": (
        "enron", nodes("collective_influence", 2, radius=1), SCHEDULE),
    "orders collective_influence radius 2": (
        "enron", orders("collective_influence", 1), SHORT_SCHEDULE),
    **{f"orders collective_influence radius {r}": (
        "pieces", orders("collective_influence", 2, radius=r), SCHEDULE) for r in (3, 4, 5)},
    "dismantle_nodes collective_influence radius 3": (
        "pieces", nodes("collective_influence", 2, radius=3), SCHEDULE),
    "dismantle_nodes order": (
        "enron", lambda ns, n, m, e: ns.dismantle_nodes(
            "order", n, m, e, 4, 12345, 1, orders=given_orders(4, n)), SCHEDULE),
    "orders betweenness": ("pieces", orders("betweenness", 4), SHORT_SCHEDULE),
    "dismantle_nodes betweenness": ("pieces", nodes("betweenness", 4), SHORT_SCHEDULE),
    "orders adaptive_betweenness": (
        "pieces", orders("adaptive_betweenness", 2, recompute_every=6000), SHORT_SCHEDULE),
    **{f"dismantle_edges {s}": ("enron", edges(s, 16), SCHEDULE)
       for s in ["random", "degree_product"]},
    "dismantle_edges order": (
        "enron", lambda ns, n, m, e: ns.dismantle_edges(
            "order", n, m, e, 4, 12345, 1, orders=given_orders(4, m)), SCHEDULE),
    "dismantle_edges betweenness": ("pieces", edges("betweenness", 4), SHORT_SCHEDULE),
    **{name: ("enron", (lambda name: lambda ns, n, m, e: getattr(ns, name)(
        n, m, e, 40, 12345, 1))(name), SCHEDULE) for name in ROBUSTNESS},
    **{f"run_scores {name}": ("enron", (lambda name: lambda ns, n, m, e: ns.run_scores(
        name, n, m, e, 3, 30, 12345, 1))(name), SCHEDULE) for name in ROBUSTNESS[:4]},
    **{f"run_curves {s}": ("enron", (lambda s: lambda ns, n, m, e: ns.run_curves(
        s, n, m, e, 2, 9, 12345, 1))(s), SCHEDULE) for s in ["random", "targeted"]},
    "efficiency": ("enron", lambda ns, n, m, e: ns.efficiency(n, m, e), SCHEDULE),
    "efficiency sampled": (
        "enron", lambda ns, n, m, e: ns.efficiency(n, m, e, None, None, 500, 3), SCHEDULE),
    "efficiency lengths sampled": (
        "enron", lambda ns, n, m, e: ns.efficiency(n, m, e, lengths_of(m), None, 200, 3),
        SCHEDULE),
    "efficiency coordinates sampled": (
        "enron", lambda ns, n, m, e: ns.efficiency(
            n, m, e, None, np.random.default_rng(5).random((n, 2)), 200, 3), SCHEDULE),
    "nodal_efficiency": ("enron", lambda ns, n, m, e: ns.nodal_efficiency(n, m, e),
                         SCHEDULE),
    "nodal_efficiency lengths": (
        "power", lambda ns, n, m, e: ns.nodal_efficiency(n, m, e, lengths_of(m)), SCHEDULE),
    "local_efficiency": ("enron", lambda ns, n, m, e: ns.local_efficiency(n, m, e),
                         SCHEDULE),
    "local_efficiency lengths": (
        "enron", lambda ns, n, m, e: ns.local_efficiency(n, m, e, lengths_of(m)),
        SHORT_SCHEDULE),
    "node_vulnerability": ("small", lambda ns, n, m, e: ns.node_vulnerability(n, m, e),
                           SHORT_SCHEDULE),
    "node_vulnerability lengths": (
        "tiny", lambda ns, n, m, e: ns.node_vulnerability(n, m, e, lengths_of(m)),
        SHORT_SCHEDULE),
    "efficiency_under_attack random": ("enron", under_attack("random", [0.3], 2),
                                       SHORT_SCHEDULE),
    **{f"efficiency_under_attack {s}": ("pieces", under_attack(s, [0.05, 0.3], 2),
                                        SHORT_SCHEDULE) for s in ["degree", "given"]},
    "efficiency_under_attack lengths": (
        "power", under_attack("random", [0.1], 2, lengths=True), SHORT_SCHEDULE),
    "global_efficiency": (
        "power", lambda ns, n, m, e: ns.global_efficiency(
            n, m, e, lengths_of(m), np.ones(n * (n - 1) // 2)), SHORT_SCHEDULE),
}


@pytest.mark.parametrize("name", CASES)
def test_same_bits_on_every_thread_count_and_call(name, ns, networks, monkeypatch):
    network, call, schedule = CASES[name]
    n, e = networks(network)
    results = {}
    for threads in [1] + schedule:
        monkeypatch.setenv("NETSTRAIN_NUM_THREADS", str(threads))
        results.setdefault(threads, []).append(digest(call(ns, n, len(e), e)))
    expected = results[1][0]
    differing = [t for t, found in results.items() if any(d != expected for d in found)]
    assert differing == [], "differs from one thread at these thread counts"
