"""The dismantling measures of dismantle_nodes / dismantle_edges against the
plain-Python model of tests/dismantling_measures_model.py, bit for bit, on
generated multigraphs under every strategy and both normalisations; the
same bits on any thread count; the normalise argument; the measures in
netstrain_tools' record and in `netstrain dismantle`'s table, CSV and
JSON."""
import csv
import json
import math
import re

import numpy as np
import pytest

import dismantling_measures_model as measures_model
import netstrain_tools.cli as cli
from conftest import DATA, edges_of, load_edges
from netstrain_tools import dismantle, dismantle_edges, read_network
from netstrain_tools.uncertainty import format_estimate, interval
from test_dismantling import EDGE_STRATEGIES, generated

CURVES = ["largest", "second_largest", "pairwise_connectivity", "susceptibility"]
VALUES = ["robustness", "dismantling_fraction", "largest_auc_to_threshold", "largest_jump"]
NODE_ONLY = ["edge_cost", "dcfe", "dcfe_stderr"]


def same(a, b):
    return a == b or (math.isnan(a) and math.isnan(b))


def assert_matches(result, expected, node_attack):
    curves = CURVES + (["edge_cost"] if node_attack else [])
    values = VALUES + (["dcfe"] if node_attack else [])
    for name in curves:
        got = list(result[name])
        assert len(got) == len(expected[name]), name
        assert all(same(a, b) for a, b in zip(got, expected[name])), (name, got,
                                                                      expected[name])
    for name in values + [v + "_stderr" for v in values] + ["second_largest_peak",
                                                            "second_largest_peak_at"]:
        assert same(result[name], expected[name]), (name, result[name], expected[name])
    if not node_attack:
        assert not set(NODE_ONLY) & set(result)


CASES = range(16)
NORMALISATIONS = ["nodes", "largest_component"]


@pytest.mark.parametrize("case", CASES)
@pytest.mark.parametrize("normalise", NORMALISATIONS)
@pytest.mark.parametrize("strategy,options", [
    ("random", {}), ("degree", {}), ("adaptive_degree", {}), ("coreHD", {}),
    ("collective_influence", {"radius": 1}), ("collective_influence", {"radius": 3}),
    ("betweenness", {}), ("adaptive_betweenness", {"recompute_every": 2}),
])
def test_node_measures_match_the_model(ns, strategy, options, normalise, case):
    n, rows = generated(300 + case)
    runs, seed, multiplier, threshold = 3, 500 + case, 1 + case % 3, [0.01, 0.3][case % 2]
    result = ns.dismantle_nodes(strategy, n, len(rows), rows, runs, seed, multiplier,
                                threshold, options.get("radius", 2),
                                options.get("recompute_every", 1), None, normalise=normalise)
    expected = measures_model.dismantle_nodes(strategy, n, rows.tolist(), runs, seed,
                                              multiplier, threshold, normalise=normalise,
                                              **options)
    assert_matches(result, expected, True)


@pytest.mark.parametrize("case", CASES)
@pytest.mark.parametrize("normalise", NORMALISATIONS)
@pytest.mark.parametrize("strategy", EDGE_STRATEGIES)
def test_edge_measures_match_the_model(ns, strategy, normalise, case):
    n, rows = generated(400 + case)
    runs, seed, multiplier, threshold = 3, 600 + case, 1 + case % 2, [0.0, 0.4][case % 2]
    result = ns.dismantle_edges(strategy, n, len(rows), rows, runs, seed, multiplier,
                                threshold, None, normalise=normalise)
    expected = measures_model.dismantle_edges(strategy, n, rows.tolist(), runs, seed,
                                              multiplier, threshold, normalise=normalise)
    assert_matches(result, expected, False)


@pytest.mark.parametrize("edges", [False, True])
def test_given_orders_match_the_model(ns, edges):
    n, rows = generated(7)
    rng = np.random.default_rng(3)
    orders = np.array([rng.permutation(len(rows) if edges else n) for _ in range(4)])
    if edges:
        result = ns.dismantle_edges("order", n, len(rows), rows, 4, 1, 1, 0.2, orders)
        expected = measures_model.dismantle_edges("order", n, rows.tolist(), 4, 1, 1, 0.2,
                                                  orders.tolist())
    else:
        result = ns.dismantle_nodes("order", n, len(rows), rows, 4, 1, 1, 0.2, 2, 1, orders)
        expected = measures_model.dismantle_nodes("order", n, rows.tolist(), 4, 1, 1, 0.2,
                                                  orders=orders.tolist())
    assert_matches(result, expected, not edges)


@pytest.mark.parametrize("n,rows", [(0, []), (1, []), (1, [(0, 0)]), (2, [(0, 1), (0, 1)]),
                                    (3, [(2, 2)])],
                         ids=["empty", "one node", "a self-loop", "parallel rows",
                              "a lone loop"])
@pytest.mark.parametrize("edges", [False, True])
def test_networks_without_pairs_or_rows_match_the_model(ns, n, rows, edges):
    array = np.array(rows, np.int32).reshape(-1, 2)
    if edges:
        result = ns.dismantle_edges("random", n, len(rows), array, 2, 3, 1)
        expected = measures_model.dismantle_edges("random", n, rows, 2, 3, 1)
    else:
        result = ns.dismantle_nodes("random", n, len(rows), array, 2, 3, 1)
        expected = measures_model.dismantle_nodes("random", n, rows, 2, 3, 1)
    assert_matches(result, expected, not edges)


ALL_FIELDS = CURVES + ["edge_cost"] + VALUES + ["dcfe"]


@pytest.mark.parametrize("call", [
    lambda ns, n, e, t: ns.dismantle_nodes("random", n, len(e), e, 37, 9, 1, threads=t),
    lambda ns, n, e, t: ns.dismantle_nodes("coreHD", n, len(e), e, 9, 9, 1,
                                           normalise="largest_component", threads=t),
    lambda ns, n, e, t: ns.dismantle_edges("random", n, len(e), e, 23, 9, 1, threads=t),
], ids=["nodes random", "nodes coreHD by L_0", "edges random"])
def test_measures_keep_their_bits_on_any_thread_count(ns, call):
    # Large enough for the runs to be spread over the threads.
    edges = load_edges("power.edges")
    n = int(edges.max()) + 1
    results = [call(ns, n, edges, threads) for threads in (1, 5, 16)]
    for name in ALL_FIELDS:
        if name in results[0]:
            bits = [np.float64(r[name]).tobytes() if np.ndim(r[name]) == 0
                    else r[name].tobytes() for r in results]
            assert bits[0] == bits[1] == bits[2], name


def test_normalising_by_the_largest_component_of_a_disconnected_network(ns):
    # A triangle and a lone node: L_0 = 3 of n = 4.
    rows = edges_of((0, 1), (1, 2), (2, 0))
    by_nodes = ns.dismantle_nodes("order", 4, 3, rows, 1, 1, 1, orders=[0, 1, 2, 3])
    by_largest = ns.dismantle_nodes("order", 4, 3, rows, 1, 1, 1, orders=[0, 1, 2, 3],
                                    normalise="largest_component")
    assert by_largest["largest"][0] == 1.0 and by_nodes["largest"][0] == 0.75
    assert by_largest["robustness"] == (2 + 1 + 1 + 0) / 3 / 4
    # The areas and jumps keep n, whatever the normalisation.
    for name in ("largest_auc_to_threshold", "largest_jump", "dcfe", "pairwise_connectivity",
                 "edge_cost"):
        assert np.array_equal(by_nodes[name], by_largest[name]), name


@pytest.mark.parametrize("edges", [False, True])
@pytest.mark.parametrize("value", ["components", "", None, 1])
def test_unknown_normalisations_are_refused(ns, edges, value):
    rows = edges_of((0, 1))
    call = ns.dismantle_edges if edges else ns.dismantle_nodes
    with pytest.raises((ValueError, TypeError), match="normalise"):
        call("random", 2, 1, rows, 1, 1, 1, normalise=value)


# --------------------------------------------------------------------------
# The record of netstrain_tools and the command

KARATE = str(DATA / "karate.edges")
RECORD_CURVES = ["largest", "second_largest", "pairwise_connectivity", "susceptibility"]
RECORD_VALUES = ["largest_auc_to_threshold", "largest_jump", "robustness"]


@pytest.mark.parametrize("edges", [False, True])
@pytest.mark.parametrize("normalise", NORMALISATIONS)
def test_record_holds_the_module_measures(ns, edges, normalise):
    network = read_network(KARATE)
    if edges:
        result = dismantle_edges(network, "random", 3, 7, normalise=normalise)
        raw = ns.dismantle_edges("random", network.num_nodes, network.num_edges,
                                 network.edges, 3, 7, 1, normalise=normalise)
    else:
        result = dismantle(network, "coreHD", 3, 7, normalise=normalise)
        raw = ns.dismantle_nodes("coreHD", network.num_nodes, network.num_edges,
                                 network.edges, 3, 7, 1, normalise=normalise)
    names = RECORD_CURVES + ([] if edges else ["edge_cost"])
    for name in names:
        assert getattr(result, name).tobytes() == raw[name].tobytes(), name
    for name in RECORD_VALUES + ([] if edges else ["dcfe"]):
        assert getattr(result, name) == raw[name]
        assert getattr(result, name + "_stderr") == raw[name + "_stderr"]
        assert result.interval(name) == interval(raw[name], raw[name + "_stderr"])
    assert result.normalise == normalise
    if edges:
        assert result.edge_cost is None and result.dcfe is None and result.dcfe_stderr is None
    record = json.loads(json.dumps(result.as_dict()))
    for name in names:
        assert record[name] == getattr(result, name).tolist()


@pytest.mark.parametrize("value", ["n", None, 2])
def test_record_refuses_unknown_normalisations(value):
    with pytest.raises(ValueError, match="normalise: .* use one of nodes, largest_component"):
        dismantle(read_network(KARATE), "degree", 2, normalise=value)


@pytest.mark.parametrize("edges", [False, True])
def test_command_prints_and_writes_the_measures(capsys, tmp_path, edges):
    table = tmp_path / "k.csv"
    flags = ["--edges"] if edges else []
    argv = ["dismantle", KARATE, "--strategy", "random,betweenness", "--simulations", "3",
            "--normalise", "largest_component"] + flags
    assert cli.main(argv + ["--csv", str(table)]) == 0
    lines = capsys.readouterr().out.splitlines()
    call = dismantle_edges if edges else dismantle
    results = [call(read_network(KARATE), name, 3, normalise="largest_component")
               for name in ("random", "betweenness")]
    assert ("DCFE ± stderr" in lines[1]) is not edges and "/ L_0" in lines[1]
    for line, result in zip(lines[2:4], results):
        cells = re.split(r"\s{2,}", line)
        assert cells[4:] == [format_estimate(getattr(result, name),
                                             getattr(result, name + "_stderr"),
                                             with_interval=False)
                             for name in ["largest_auc_to_threshold", "largest_jump"]
                             + ([] if edges else ["dcfe"])]
    with open(table) as handle:
        columns = list(zip(*csv.reader(handle)))
    curves = {column[0]: [float(x) for x in column[1:]] for column in columns}
    for result in results:
        for name in ["pairwise_connectivity", "susceptibility", "largest"] + (
                [] if edges else ["edge_cost"]):
            assert curves[f"{name}_{result.strategy}"] == getattr(result, name).tolist()
        assert (f"edge_cost_{result.strategy}" in curves) is not edges
    assert cli.main(argv + ["--json"]) == 0
    record = json.loads(capsys.readouterr().out)
    assert record["normalise"] == "largest_component"
    for got, result in zip(record["results"], results):
        assert got["pairwise_connectivity"] == result.pairwise_connectivity.tolist()
        assert got["largest_jump_interval"] == list(result.interval("largest_jump"))
        assert ("dcfe_interval" in got) is not edges
        assert got["dcfe"] == result.dcfe
