"""Notes on numbers the network decides alone, on the records and from the
commands; --largest-component on every command; the stop-rule mean and R
named apart."""
import json
import math

import networkx as nx
import numpy as np
import pytest

import netstrain
from netstrain_tools import (Network, dismantle, dismantle_edges, efficiency,
                             efficiency_under_attack, largest_component, robustness_curves,
                             score_network)
from netstrain_tools.dismantling import NODE_STRATEGIES
from netstrain_tools.notes import component_roots
from test_cli import KARATE, run, run_input

CRITICAL = ("critical_fraction_random", "critical_fraction_targeted")


def network(n, rows):
    return Network(n, np.array(rows, dtype=np.int32).reshape(-1, 2), None, range(n))


def two_triangles():
    return network(6, [[0, 1], [1, 2], [2, 0], [3, 4], [4, 5], [5, 3]])


@pytest.mark.parametrize("net, words, critical", [
    # disconnected from the start: every run is in pieces after one removal
    (two_triangles(), ["disconnected", "2 components", "of every run is 1/6"], 1 / 6),
    (network(7, [[0, 1], [2, 3], [4, 5]]),
     ["disconnected", "4 components", "of every run is 1/7"], 1 / 7),
    (network(5, []), ["disconnected", "5 components", "no edges", "of every run is 1/5"],
     1 / 5),
    # self-loops join nothing
    (network(4, [[0, 0], [1, 1]]), ["disconnected", "no edges", "of every run is 1/4"],
     1 / 4),
    # an isolated node beside a connected part: only some runs
    (network(4, [[0, 1], [1, 2], [2, 0]]), ["disconnected", "isolated node"], None),
    (network(2, [[0, 1]]), ["two nodes", "1.0"], 1.0),
    (network(1, []), ["one node"], 1.0),
    (network(3, [[0, 1], [1, 2]]), [], None),
])
def test_score_notes_on_the_critical_fraction(net, words, critical):
    scores = score_network(net, 20, scores=list(CRITICAL))
    text = " ".join(scores.notes)
    for word in words:
        assert word in text, scores.notes
    if not words:
        assert scores.notes == ()
    if critical is not None:
        for name in CRITICAL:
            runs = netstrain.run_scores(name, net.num_nodes, net.num_edges, net.edges, 1, 20,
                                        12345, 1)
            assert set(runs.tolist()) == {critical}
            assert getattr(scores, f"{name}_stderr") == 0.0


@pytest.mark.parametrize("seed", range(30))
def test_disconnected_note_against_networkx(seed):
    """The note appears exactly when networkx finds the network disconnected
    (three nodes or more), and when it says every run gives 1/n, every run does."""
    rng = np.random.default_rng(seed)
    n = int(rng.integers(3, 14))
    rows = rng.integers(0, n, size=(int(rng.integers(0, 2 * n)), 2))
    net = network(n, rows)
    graph = nx.Graph()
    graph.add_nodes_from(range(n))
    graph.add_edges_from(rows.tolist())
    notes = score_network(net, 10, scores=list(CRITICAL), seed=seed).notes
    disconnected = [note for note in notes if note.startswith("disconnected")]
    assert bool(disconnected) == (not nx.is_connected(graph))
    assert component_roots(net).tolist() == [min(c) for x in range(n) for c in
                                             [nx.node_connected_component(graph, x)]]
    parts = [len(part) for part in nx.connected_components(graph)]
    every = len(parts) > 2 or (len(parts) == 2 and min(parts) > 1)
    assert bool(disconnected and "of every run is" in disconnected[0]) == every
    for name in CRITICAL:
        runs = netstrain.run_scores(name, n, len(rows), net.edges, 1, 10, seed, 1).tolist()
        assert (set(runs) == {1 / n}) >= every


def test_stop_rule_note_when_the_largest_component_is_already_small():
    # 150 separate edges: largest component 2 <= max(1, 300/100) = 3.
    net = network(300, [[2 * i, 2 * i + 1] for i in range(150)])
    scores = score_network(net, 5, scores=["size_largest_component_random"])
    assert any("stops after its first removal" in note for note in scores.notes)
    assert score_network(two_triangles(), 5).notes[-1].startswith("disconnected")


@pytest.mark.parametrize("net, threshold, edges, words, fraction", [
    (network(77, [[i, i + 1] for i in range(76)]), 0.01, False, "0.77 < 1", 1.0),
    (network(77, [[i, i + 1] for i in range(76)]), 0.01, True, "never dismantled", 1.0),
    (two_triangles(), 0.5, False, "already", 0.0),
    (two_triangles(), 0.5, True, "already", 0.0),
    (network(200, [[i, i + 1] for i in range(199)]), 0.01, False, None, None),
    # No rows to remove: no fraction of them, whatever the threshold.
    (network(5, []), 0.01, True, "the dismantling fraction and the peak position are NaN",
     math.nan),
    (network(5, []), 0.5, True, "the dismantling fraction and the peak position are NaN",
     math.nan),
])
def test_dismantling_notes_hold_for_every_strategy(net, threshold, edges, words, fraction):
    attack = dismantle_edges if edges else dismantle
    strategies = (("random", "degree_product", "betweenness") if edges else
                  [name for name in NODE_STRATEGIES if name != "order"])
    results = [attack(net, name, 4, threshold=threshold) for name in strategies]
    for result in results:
        if words is None:
            assert result.notes == ()
        else:
            assert words in " ".join(result.notes)
            assert np.array_equal(result.dismantling_fraction, fraction, equal_nan=True), \
                result.strategy


@pytest.mark.parametrize("net, words", [
    (network(3, []), "is 0"), (network(3, [[1, 1]]), "is 0"), (network(1, []), "NaN"),
    (two_triangles(), None),
])
def test_efficiency_notes(net, words):
    record = efficiency(net)
    assert len(record.notes) == (1 if words else 0)
    if words:
        assert words in record.notes[0]
        assert np.array_equal(record.value, float(words.split()[-1]), equal_nan=True)
    assert score_network(net, 2, scores=["global_efficiency"]).notes == record.notes


def test_curve_notes_no_edges():
    curves = robustness_curves(network(5, []), 5)
    assert "R is (n - 1)/n^2 = 4/25" in " ".join(curves.notes)
    assert curves.robustness_random == 4 / 25


DISCONNECTED = "0 1\n1 2\n2 0\n3 4\n4 5\n5 3\n"


@pytest.mark.parametrize("args, note", [
    (["score", "-", "--simulations", 5], "disconnected"),
    (["curve", "-", "--simulations", 5, "--csv", "{tmp}/c.csv"], "disconnected"),
    (["dismantle", "-", "--strategy", "degree", "--simulations", 5], "< 1"),
    (["efficiency", "-"], None),
])
def test_commands_print_notes_and_write_them_in_json(args, note, tmp_path):
    args = [str(arg).replace("{tmp}", str(tmp_path)) for arg in args]
    result = run_input(*args, stdin=DISCONNECTED)
    assert result.returncode == 0, result.stderr
    notes = [line for line in result.stderr.splitlines() if line.startswith("netstrain: note:")]
    assert bool(notes) == bool(note) and all(note in line for line in notes), result.stderr
    if "--csv" in args:
        args = args[:args.index("--csv")]
    result = run_input(*args, "--json", stdin=DISCONNECTED)
    assert result.returncode == 0, result.stderr
    written = json.loads(result.stdout)["notes"]
    assert [f"netstrain: note: {text}" for text in written] == notes


def test_several_files_name_the_file_in_their_notes(tmp_path):
    path = tmp_path / "two.edges"
    path.write_text(DISCONNECTED)
    result = run("score", path, KARATE, "--simulations", 3)
    assert result.returncode == 0, result.stderr
    assert f"netstrain: note: {path}: disconnected" in result.stderr
    assert f"{KARATE}: disconnected" not in result.stderr


# A triangle, a path of four nodes, an isolated node: the largest component
# is the path (nodes 3 ... 6).
SPLIT = "0 1\n1 2\n2 0\n3 4\n4 5\n5 6\n7 7\n"


@pytest.mark.parametrize("command, options, value", [
    ("score", ["--simulations", 7],
     lambda part: score_network(part, 7).critical_fraction_random),
    ("curve", ["--simulations", 7],
     lambda part: robustness_curves(part, 7).robustness_random),
    ("dismantle", ["--strategy", "coreHD", "--simulations", 7],
     lambda part: dismantle(part, "coreHD", 7).robustness),
    ("efficiency", [], lambda part: efficiency(part).value),
])
def test_largest_component_on_every_command(command, options, value, tmp_path):
    whole = network(8, [[0, 1], [1, 2], [2, 0], [3, 4], [4, 5], [5, 6], [7, 7]])
    part = largest_component(whole)
    assert part.num_nodes == 4
    result = run_input(command, "-", "--nodes", 8, "--largest-component", "--json", *options,
                       stdin=SPLIT)
    assert result.returncode == 0, result.stderr
    record = json.loads(result.stdout)
    assert (record["largest_component"], record["component_nodes"],
            record["component_edges"]) == (True, 4, 3)
    assert (record["num_nodes"], record["num_edges"]) == (8, 7)
    got = {"score": lambda: record["critical_fraction_random"],
           "curve": lambda: record["robustness_random"],
           "dismantle": lambda: record["results"][0]["robustness"],
           "efficiency": lambda: record["value"]}[command]()
    assert got == value(part)
    assert "disconnected" not in " ".join(record["notes"])
    table = run_input(command, "-", "--nodes", 8, "--largest-component", *options,
                      *(["--npz", tmp_path / "c.npz"] if command == "curve" else []),
                      stdin=SPLIT)
    assert table.returncode == 0, table.stderr
    assert "largest component 4 nodes, 3 edges" in table.stdout


def test_efficiency_largest_component_restricts_the_coordinates(tmp_path):
    positions = np.column_stack([np.arange(8.0), np.arange(8.0) ** 2])
    path = tmp_path / "pos"
    np.savetxt(path, positions)
    result = run_input("efficiency", "-", "--nodes", 8, "--coordinates", path,
                       "--largest-component", "--json", stdin=SPLIT)
    assert result.returncode == 0, result.stderr
    part = largest_component(network(8, [[0, 1], [1, 2], [2, 0], [3, 4], [4, 5], [5, 6]]))
    assert json.loads(result.stdout)["value"] == efficiency(
        part, coordinates=positions[3:7]).value


def test_dismantle_refuses_order_with_largest_component(tmp_path):
    order = tmp_path / "order.npy"
    np.save(order, np.arange(8))
    result = run_input("dismantle", "-", "--strategy", "order", "--order", order,
                       "--largest-component", stdin=SPLIT)
    assert result.returncode == 2 and "--largest-component" in result.stderr


def test_efficiency_attack_refuses_order_with_largest_component(tmp_path):
    order = tmp_path / "order.npy"
    np.save(order, np.arange(8))
    result = run_input("efficiency", "-", "--nodes", 8, "--attack", "order", "--order", order,
                       "--largest-component", stdin=SPLIT)
    assert result.returncode == 2 and "--largest-component" in result.stderr


def test_efficiency_attack_on_the_largest_component():
    part = largest_component(network(8, [[0, 1], [1, 2], [2, 0], [3, 4], [4, 5], [5, 6]]))
    result = run_input("efficiency", "-", "--nodes", 8, "--largest-component", "--json",
                       "--attack", "degree", "--fractions", "0,0.5", "--simulations", 3,
                       stdin=SPLIT)
    assert result.returncode == 0, result.stderr
    [record] = json.loads(result.stdout)["attack"]
    expected = efficiency_under_attack(part, "degree", [0, 0.5], simulations=3)
    assert record["removed"] == [0, 2]
    assert record["value"] == expected.value.tolist()
    assert record["stderr"] == expected.stderr.tolist()


@pytest.mark.parametrize("args, words", [
    (["score", KARATE, "--simulations", 3],
     ["size_largest_component_random (stop-rule mean)",
      "size_largest_component_targeted (stop-rule mean)"]),
    (["score", "--help"], ["stop-rule mean", "not R of Schneider et al. 2011"]),
    (["curve", "--help"], ["R of Schneider et al. 2011", "not the stop-rule mean"]),
    (["dismantle", "--help"], ["Schneider et al. 2011", "not the stop-rule mean"]),
    (["dismantle", KARATE, "--strategy", "degree", "--simulations", 3],
     ["R (Schneider et al. 2011) ± stderr"]),
])
def test_the_two_largest_component_scores_are_named_apart(args, words):
    result = run(*args)
    assert result.returncode == 0, result.stderr
    text = " ".join(result.stdout.split())
    for word in words:
        assert word in text, word


@pytest.mark.parametrize("net, disconnected", [(two_triangles(), True),
                                               (network(3, [[0, 1], [1, 2]]), False)])
def test_curve_plot_says_a_critical_fraction_comes_from_a_disconnected_network(
        net, disconnected, monkeypatch, tmp_path):
    pytest.importorskip("matplotlib")
    import io

    from matplotlib.figure import Figure

    from netstrain_tools.plotting import plot_curves

    figures = []
    real = Figure.savefig
    monkeypatch.setattr(Figure, "savefig",
                        lambda self, *a, **k: figures.append(self) or real(self, *a, **k))
    plot_curves(robustness_curves(net, 5), io.BytesIO(), format="png")
    labels = [text.get_text() for text in figures[0].axes[0].get_legend().get_texts()]
    critical = [label for label in labels if label.startswith("critical fraction")]
    assert len(critical) == 2
    assert all(label.endswith("(disconnected from the start)") == disconnected
               for label in critical), labels
