"""dismantle_nodes / dismantle_edges and netstrain_tools.dismantle: every
strategy against the literal remove-and-recompute model of
tests/dismantling_model.py, bit for bit; hand-checked fixtures; the
existing curves; threads; argument checks."""
import json
import math
import os
import pickle
import random
import subprocess
import sys

import numpy as np
import pytest

import dismantling_model as model
from conftest import ROOT, edges_of, load_edges

NODE_STRATEGIES = ["random", "degree", "adaptive_degree", "coreHD", "collective_influence",
                   "betweenness", "adaptive_betweenness"]
EDGE_STRATEGIES = ["random", "degree_product", "betweenness"]
MEASURES = ["robustness", "robustness_stderr", "dismantling_fraction",
            "dismantling_fraction_stderr", "second_largest_peak", "second_largest_peak_at"]


def generated(case):
    """A small multigraph with self-loops, parallel rows, isolated nodes and
    usually several components."""
    rng = random.Random(case)
    n = rng.randint(1, 13)
    rows = []
    for _ in range(rng.randint(0, 2 * n)):
        u = rng.randrange(n)
        kind = rng.random()
        if kind < 0.1:
            v = u                                    # self-loop
        elif kind < 0.2 and rows:
            u, v = rows[rng.randrange(len(rows))]    # parallel row
        else:
            v = rng.randrange(max(1, n - n // 4))    # leaves some nodes isolated
        rows.append((u, v))
    return n, edges_of(*rows) if rows else np.zeros((0, 2), np.int32)


def same(a, b):
    return a == b or (math.isnan(a) and math.isnan(b))


def assert_matches(result, expected):
    assert list(result["largest"]) == expected["largest"]
    assert list(result["second_largest"]) == expected["second_largest"]
    for name in MEASURES:
        assert same(result[name], expected[name]), (name, result[name], expected[name])


CASES = range(24)


@pytest.mark.parametrize("case", CASES)
@pytest.mark.parametrize("strategy,options", [
    ("random", {}), ("degree", {}), ("adaptive_degree", {}), ("coreHD", {}),
    ("collective_influence", {"radius": 1}), ("collective_influence", {"radius": 2}),
    ("collective_influence", {"radius": 3}), ("betweenness", {}),
    ("adaptive_betweenness", {"recompute_every": 1}),
    ("adaptive_betweenness", {"recompute_every": 3}),
])
def test_dismantle_nodes_matches_model(ns, strategy, options, case):
    n, rows = generated(case)
    runs, seed, multiplier, threshold = 3, 1000 + case, 1 + case % 3, [0.01, 0.3][case % 2]
    result = ns.dismantle_nodes(strategy, n, len(rows), rows, runs, seed, multiplier,
                                threshold, options.get("radius", 2),
                                options.get("recompute_every", 1), None)
    expected = model.dismantle_nodes(strategy, n, rows.tolist(), runs, seed, multiplier,
                                     threshold, **options)
    assert_matches(result, expected)


@pytest.mark.parametrize("case", CASES)
@pytest.mark.parametrize("strategy", EDGE_STRATEGIES)
def test_dismantle_edges_matches_model(ns, strategy, case):
    n, rows = generated(case)
    runs, seed, multiplier, threshold = 3, 2000 + case, 1 + case % 2, [0.01, 0.4][case % 2]
    result = ns.dismantle_edges(strategy, n, len(rows), rows, runs, seed, multiplier,
                                threshold, None)
    expected = model.dismantle_edges(strategy, n, rows.tolist(), runs, seed, multiplier,
                                     threshold)
    assert_matches(result, expected)


@pytest.mark.parametrize("case", range(8))
@pytest.mark.parametrize("edges", [False, True])
def test_dismantle_order_matches_model(ns, edges, case):
    n, rows = generated(100 + case)
    length = len(rows) if edges else n
    rng = np.random.default_rng(case)
    one_per_run = case % 2 == 0
    orders = (np.array([rng.permutation(length) for _ in range(3)]) if one_per_run
              else rng.permutation(length))
    if edges:
        result = ns.dismantle_edges("order", n, len(rows), rows, 3, 1, 1, 0.2, orders)
        expected = model.dismantle_edges("order", n, rows.tolist(), 3, 1, 1, 0.2,
                                         orders.tolist())
    else:
        result = ns.dismantle_nodes("order", n, len(rows), rows, 3, 1, 1, 0.2, 2, 1, orders)
        expected = model.dismantle_nodes("order", n, rows.tolist(), 3, 1, 1, 0.2,
                                         orders=orders.tolist())
    assert_matches(result, expected)


@pytest.mark.parametrize("name", ["karate.edges", "power.edges"])
@pytest.mark.parametrize("strategy,curve", [("random", "largest_component_curve_random"),
                                            ("degree", "largest_component_curve_targeted")])
def test_dismantle_nodes_random_and_degree_equal_the_curve_functions(ns, name, strategy,
                                                                     curve):
    edges = load_edges(name)
    n = int(edges.max()) + 1
    result = ns.dismantle_nodes(strategy, n, len(edges), edges, 7, 12345, 3)
    assert result["largest"].tobytes() == getattr(ns, curve)(n, len(edges), edges, 7, 12345,
                                                             3).tobytes()


def star(leaves):
    return leaves + 1, edges_of(*[(0, x) for x in range(1, leaves + 1)])


def two_cliques():
    """Two 4-cliques, nodes 0-3 and 4-7, joined by the bridge 3-4."""
    rows = [(a, b) for a in range(4) for b in range(a + 1, 4)]
    rows += [(a + 4, b + 4) for a, b in rows] + [(3, 4)]
    return 8, edges_of(*rows)


@pytest.mark.parametrize("strategy", ["degree", "adaptive_degree", "coreHD",
                                      "collective_influence", "betweenness",
                                      "adaptive_betweenness"])
def test_dismantle_nodes_takes_the_hub_of_a_star_first(ns, strategy):
    n, rows = star(6)
    result = ns.dismantle_nodes(strategy, n, len(rows), rows, 5, 7, 1)
    # Every run: the hub goes first and leaves isolated nodes.
    assert result["largest"][1] * n == 1
    assert result["second_largest"][0] == 0 and result["second_largest"][1] * n == 1


def test_dismantle_nodes_betweenness_of_a_path(ns):
    rows = edges_of((0, 1), (1, 2), (2, 3), (3, 4))
    result = ns.dismantle_nodes("betweenness", 5, 4, rows, 4, 3, 1)
    # Middle node (4 pairs) first, then the inner ones (3 pairs each).
    assert list(result["largest"] * 5) == [5, 2, 2, 1, 1, 0]
    assert result["robustness"] == 6 / 5 / 5 and math.isclose(result["robustness_stderr"], 0)


def test_dismantle_nodes_collective_influence_radius_3_can_grow_after_zero(ns):
    # A 5-cycle 0-1-2-3-4 with leaves 5 at 0, 6 and 7 at 1, 8 at 2: every
    # CI_3 is 0, node 1 (degree 4) goes first, and then the path 5-0-4-3-2-8
    # gives nodes 0 and 2 CI_3 = 1: one of them goes next, never 3 or 4.
    rows = edges_of((0, 1), (1, 2), (2, 3), (3, 4), (4, 0), (0, 5), (1, 6), (1, 7), (2, 8))
    result = ns.dismantle_nodes("collective_influence", 9, 9, rows, 8, 12345, 1, 0.01, 3)
    assert result["largest"][2] == 4 / 9


def test_dismantle_bridge_of_two_cliques(ns):
    n, rows = two_cliques()
    nodes = ns.dismantle_nodes("betweenness", n, len(rows), rows, 4, 3, 1)
    assert nodes["largest"][1] * n == 4 and nodes["second_largest"][1] * n == 3
    edges = ns.dismantle_edges("betweenness", n, len(rows), rows, 4, 3, 1)
    assert edges["largest"][1] * n == 4 and edges["second_largest"][1] * n == 4
    assert edges["second_largest_peak"] == 0.5 and edges["second_largest_peak_at"] == 1 / 13
    assert edges["largest"][-1] == 1 / n


def test_dismantle_edges_agrees_with_graph_tool_percolation(ns):
    gt = pytest.importorskip("graph_tool.all")
    edges = load_edges("power.edges")
    n = int(edges.max()) + 1
    rng = np.random.default_rng(5)
    order = rng.permutation(len(edges))
    result = ns.dismantle_edges("order", n, len(edges), edges, 1, 1, 1, 0.01, order)
    graph = gt.Graph(directed=False)
    graph.add_vertex(n)
    graph.add_edge_list(edges)
    largest, _ = gt.edge_percolation(graph, edges[order[::-1]])
    # graph-tool: sizes after adding back the first i + 1 rows of the reversed order.
    assert list(result["largest"][:-1]) == list(largest[::-1] / n / 1)
    # graph-tool's second-largest differs when the largest sizes tie (it gives
    # 3 where networkx finds components 4, 4, ...): networkx checks a sample.
    import networkx as nx
    for k in range(0, len(edges) + 1, 97):
        graph = nx.Graph()
        graph.add_nodes_from(range(n))
        graph.add_edges_from(edges[order[k:]].tolist())
        sizes = sorted(map(len, nx.connected_components(graph)), reverse=True) + [0]
        assert result["second_largest"][k] == sizes[1] / n / 1


def test_dismantle_edge_cases(ns):
    empty = np.zeros((0, 2), np.int32)
    result = ns.dismantle_nodes("adaptive_degree", 3, 0, empty, 2, 1, 1)
    assert list(result["largest"] * 3) == [1, 1, 1, 0]
    edges = ns.dismantle_edges("random", 3, 0, empty, 2, 1, 1)
    assert list(edges["largest"]) == [1 / 3] and math.isnan(edges["robustness"])
    one = ns.dismantle_nodes("coreHD", 4, 1, edges_of((0, 1)), 1, 1, 1)
    assert math.isnan(one["robustness_stderr"])
    nothing = ns.dismantle_nodes("degree", 0, 0, empty, 2, 1, 1)
    assert len(nothing["largest"]) == 1


THREADS_SCRIPT = r"""
import pickle, sys
import numpy as np
import netstrain
sys.path.insert(0, sys.argv[1])
from conftest import load_edges
power = load_edges("power.edges")
rng = np.random.default_rng(3)
generated = rng.integers(0, 300, size=(600, 2)).astype(np.int32)
results = []
for strategy in %r:
    rows, n = (generated, 300) if strategy == "adaptive_betweenness" else (power, 4941)
    results.append(netstrain.dismantle_nodes(strategy, n, len(rows), rows, 9, 77, 3,
                                             0.05, 2, 40, None))
for strategy in %r:
    results.append(netstrain.dismantle_edges(strategy, 4941, len(power), power, 9, 77, 3))
def raw(v):
    if isinstance(v, list):
        return [raw(x) for x in v]
    return v.tobytes() if hasattr(v, "tobytes") else v
sys.stdout.buffer.write(pickle.dumps([{k: raw(v) for k, v in r.items()} for r in results]))
""" % (NODE_STRATEGIES, EDGE_STRATEGIES)


def test_dismantle_same_bits_for_any_thread_count():
    outputs = []
    for threads in ("1", "7", "1"):
        env = dict(os.environ, NETSTRAIN_NUM_THREADS=threads)
        done = subprocess.run([sys.executable, "-c", THREADS_SCRIPT, str(ROOT / "tests")],
                              env=env, capture_output=True, timeout=600, check=True)
        outputs.append(pickle.loads(done.stdout))
    assert outputs[0] == outputs[1] == outputs[2]


@pytest.mark.parametrize("call,message", [
    (lambda ns, e: ns.dismantle_nodes("pagerank", 5, 2, e, 1, 1, 1),
     "strategy: 'pagerank' is no node strategy; use one of random, degree, adaptive_degree, "
     "coreHD, collective_influence, betweenness, adaptive_betweenness, order"),
    (lambda ns, e: ns.dismantle_edges("coreHD", 5, 2, e, 1, 1, 1),
     "use one of random, degree_product, betweenness, order"),
    (lambda ns, e: ns.dismantle_nodes("collective_influence", 5, 2, e, 1, 1, 1, 0.01, 0),
     "radius: 0 is below 1"),
    (lambda ns, e: ns.dismantle_nodes("adaptive_betweenness", 5, 2, e, 1, 1, 1, 0.01, 2, 0),
     "recompute_every: 0 is below 1"),
    (lambda ns, e: ns.dismantle_nodes("degree", 5, 2, e, 1, 1, 1, 1.5), "threshold: 1.5"),
    (lambda ns, e: ns.dismantle_edges("random", 5, 2, e, 1, 1, 1, float("nan")),
     "threshold: nan"),
    (lambda ns, e: ns.dismantle_nodes("degree", 5, 2, e, -1, 1, 1), "num_simulations"),
    (lambda ns, e: ns.dismantle_nodes("degree", 2, 2, e, 1, 1, 1), "below num_nodes = 2"),
    (lambda ns, e: ns.dismantle_nodes("order", 5, 2, e, 1, 1, 1), "needs the removal orders"),
    (lambda ns, e: ns.dismantle_nodes("degree", 5, 2, e, 1, 1, 1, 0.01, 2, 1, np.arange(5)),
     "only the 'order' strategy"),
    (lambda ns, e: ns.dismantle_nodes("order", 5, 2, e, 1, 1, 1, 0.01, 2, 1, np.arange(4)),
     "expected shape (5,) or (runs, 5)"),
    (lambda ns, e: ns.dismantle_nodes("order", 5, 2, e, 3, 1, 1, 0.01, 2, 1,
                                      np.array([np.arange(5)] * 2)),
     "2 rows, one per run, but num_simulations = 3"),
    (lambda ns, e: ns.dismantle_nodes("order", 5, 2, e, 2, 1, 1, 0.01, 2, 1,
                                      np.array([[0, 1, 2, 3, 4], [0, 1, 2, 2, 4]])),
     "row 1 is not a permutation of 0 ... 4: entry 3 is 2"),
    (lambda ns, e: ns.dismantle_edges("order", 5, 2, e, 1, 1, 1, 0.01, np.array([0, 2])),
     "row 0 is not a permutation of 0 ... 1: entry 1 is 2, outside"),
])
def test_dismantle_refuses_bad_arguments(ns, call, message):
    rows = edges_of((0, 1), (3, 4))
    before = rows.copy()
    with pytest.raises(ValueError) as error:
        call(ns, rows)
    assert message in str(error.value)
    assert np.array_equal(rows, before)


def test_dismantle_orders_must_be_integers(ns):
    with pytest.raises(TypeError, match="orders: dtype float64"):
        ns.dismantle_nodes("order", 3, 0, np.zeros((0, 2), np.int32), 1, 1, 1, 0.01, 2, 1,
                           np.arange(3.0))


def test_dismantle_leaves_the_orders_unchanged(ns):
    orders = np.array([[2, 0, 1], [1, 2, 0]])
    before = orders.copy()
    ns.dismantle_nodes("order", 3, 1, edges_of((0, 1)), 2, 1, 1, 0.01, 2, 1, orders)
    assert np.array_equal(orders, before)


# ---- netstrain_tools.dismantle and the netstrain dismantle command

KARATE = str(ROOT / "examples" / "data" / "karate.edges")


def test_dismantle_record_holds_the_measures_and_arguments(ns):
    from netstrain_tools import dismantle, dismantle_edges, read_network

    network = read_network(KARATE)
    result = dismantle(network, "collective_influence", simulations=4, seed=9, multiplier=2,
                       threshold=0.2, radius=3)
    raw = ns.dismantle_nodes("collective_influence", network.num_nodes, network.num_edges,
                             network.edges, 4, 9, 2, 0.2, 3, 1, None)
    assert result.largest.tobytes() == raw["largest"].tobytes()
    assert all(getattr(result, name) == raw[name] for name in MEASURES)
    assert (result.strategy, result.edges, result.simulations, result.seed, result.multiplier,
            result.threshold, result.radius, result.recompute_every) == (
        "collective_influence", False, 4, 9, 2, 0.2, 3, None)
    edges = dismantle_edges(network, "degree_product", simulations=2)
    assert edges.edges and len(edges.largest) == network.num_edges + 1
    assert json.dumps(edges.as_dict())


@pytest.mark.parametrize("call,error,message", [
    (lambda d, net: d.dismantle(net, "pagerank"), ValueError,
     "use one of random, degree, adaptive_degree, coreHD, collective_influence, "
     "betweenness, adaptive_betweenness, order"),
    (lambda d, net: d.dismantle_edges(net, "coreHD"), ValueError,
     "use one of random, degree_product, betweenness, order"),
    (lambda d, net: d.dismantle(net, "degree", simulations=2.5), TypeError, "simulations"),
    (lambda d, net: d.dismantle(net, "degree", threshold=2), ValueError, "threshold"),
    (lambda d, net: d.dismantle(net, "collective_influence", radius=0), ValueError, "radius"),
    (lambda d, net: d.dismantle(net, "order", order=[0, 1]), ValueError, "orders"),
    (lambda d, net: d.dismantle([[0, 1]], "degree"), TypeError, "network"),
])
def test_dismantle_refuses_bad_arguments_naming_them(call, error, message):
    import netstrain_tools as d

    network = d.read_network(KARATE)
    with pytest.raises(error, match=message):
        call(d, network)


def test_dismantle_command_prints_a_row_per_strategy_and_writes_outputs(tmp_path, capsys):
    from netstrain_tools import cli

    plot, table = tmp_path / "k.png", tmp_path / "k.csv"
    assert cli.main(["dismantle", KARATE, "--strategy", "degree,coreHD", "--simulations", "3",
                     "--plot", str(plot), "--csv", str(table)]) == 0
    out = capsys.readouterr().out
    rows = [line.split()[0] for line in out.splitlines()[2:4]]
    assert rows == ["degree", "coreHD"]
    assert plot.stat().st_size > 0
    assert table.read_text().splitlines()[0] == (
        "removed,fraction_removed,largest_degree,second_largest_degree,largest_coreHD,"
        "second_largest_coreHD,pairwise_connectivity_degree,susceptibility_degree,"
        "edge_cost_degree,pairwise_connectivity_coreHD,susceptibility_coreHD,edge_cost_coreHD")
    assert cli.main(["dismantle", KARATE, "--strategy", "random,betweenness", "--edges",
                     "--simulations", "2", "--json"]) == 0
    record = json.loads(capsys.readouterr().out)
    assert [r["strategy"] for r in record["results"]] == ["random", "betweenness"]
    assert record["edges"] is True and record["num_edges"] == 78


@pytest.mark.parametrize("argv,message", [
    (["--strategy", "pagerank"], "'pagerank' is no node strategy; use one of random"),
    (["--strategy", "coreHD", "--edges"], "is no edge strategy"),
    (["--strategy", "degree", "--threshold", "3"], "--threshold must lie in [0, 1]"),
    (["--strategy", "order"], "needs the removal orders"),
])
def test_dismantle_command_refuses_bad_arguments(argv, message, capsys):
    from netstrain_tools import cli

    try:
        status = cli.main(["dismantle", KARATE, "--simulations", "2", *argv])
    except SystemExit as exit:  # argparse's own checks
        status = exit.code
    assert status == 2
    assert message in capsys.readouterr().err


@pytest.mark.parametrize("call", [
    lambda ns, e: ns.dismantle_nodes("collective_influence", 2 ** 31 - 1, 0, e, 1, 1, 1),
    lambda ns, e: ns.dismantle_edges("random", 2 ** 31 - 1, 0, e, 1, 1, 1),
])
def test_dismantle_refuses_networks_beyond_memory(ns, call):
    # Hundreds of gigabytes of working storage: refused before any is taken.
    with pytest.raises(MemoryError, match="this network"):
        call(ns, np.zeros((0, 2), np.int32))


INTERRUPTED = r"""
import signal, sys, threading
import numpy as np
import netstrain
sys.path.insert(0, sys.argv[1])
from conftest import load_edges
power = load_edges("power.edges")
calls = {
    "adaptive_betweenness": lambda: netstrain.dismantle_nodes(
        "adaptive_betweenness", 4941, len(power), power, 1000, 1, 1),
    "collective_influence": lambda: netstrain.dismantle_nodes(
        "collective_influence", 4941, len(power), power, 10**6, 1, 1),
    "edges": lambda: netstrain.dismantle_edges("betweenness", 4941, len(power), power,
                                               10**6, 1, 1),
}
threading.Timer(0.5, signal.raise_signal, (signal.SIGINT,)).start()
try:
    calls[sys.argv[2]]()
    print("finished")
except KeyboardInterrupt:
    print("interrupted")
print(netstrain.dismantle_nodes("degree", 2, 1, np.array([[0, 1]]), 1, 1, 1)["largest"][1])
"""


@pytest.mark.parametrize("name", ["adaptive_betweenness", "collective_influence", "edges"])
def test_dismantle_ctrl_c_interrupts_a_long_call(name):
    # Each call would take many minutes; the timeout only guards against a
    # hang.
    env = dict(os.environ, NETSTRAIN_NUM_THREADS="2")
    result = subprocess.run([sys.executable, "-c", INTERRUPTED, str(ROOT / "tests"), name],
                            capture_output=True, text=True, env=env, timeout=300)
    assert result.stdout.split() == ["interrupted", "0.5"], result.stderr
