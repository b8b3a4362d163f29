"""The netstrain command, run as `/usr/bin/python3 -m netstrain_tools`."""
import json
import os
import pathlib
import re
import subprocess
import sys

import numpy as np
import pytest

import netstrain
import netstrain_tools.cli as cli
from conftest import DATA, ROOT
from netstrain_tools import read_edge_list, robustness_curves, score_network
from netstrain_tools.robustness import SCORE_NAMES
from netstrain_tools.uncertainty import format_estimate

PYTHON = "/usr/bin/python3" if os.path.exists("/usr/bin/python3") else sys.executable
PNG_MAGIC = b"\x89PNG\r\n\x1a\n"
KARATE = str(DATA / "karate.edges")


def run(*args, cwd=None):
    """The command in a fresh interpreter that finds this checkout's modules."""
    module_dir = str(pathlib.Path(netstrain.__file__).resolve().parent)
    path = os.pathsep.join([module_dir, str(ROOT), os.environ.get("PYTHONPATH", "")])
    env = dict(os.environ, PYTHONPATH=path, MPLBACKEND="")
    env.pop("MPLBACKEND")
    return subprocess.run([PYTHON, "-m", "netstrain_tools", *map(str, args)],
                          capture_output=True, text=True, env=env, cwd=cwd, timeout=120)


@pytest.fixture(scope="module")
def karate_pos(tmp_path_factory):
    """Positions for the karate nodes: a circle, so no two coincide."""
    path = tmp_path_factory.mktemp("pos") / "karate.pos"
    angles = np.arange(34) * 2 * np.pi / 34
    np.savetxt(path, np.column_stack([np.cos(angles), np.sin(angles)]), header="x y")
    return path


@pytest.mark.parametrize("extra, kwargs", [
    ([], dict()),
    (["--simulations", 7, "--seed", 4294967295, "--multiplier", -3],
     dict(simulations=7, seed=4294967295, multiplier=-3)),
    (["--simulations", 5, "--nodes", 40], dict(simulations=5, num_nodes=40)),
])
def test_score_json_matches_score_network(extra, kwargs):
    result = run("score", KARATE, "--json", *extra)
    assert result.returncode == 0, result.stderr
    record = json.loads(result.stdout)
    network = read_edge_list(KARATE, kwargs.pop("num_nodes", None))
    expected = score_network(network, **kwargs)
    robustness = SCORE_NAMES[:4]
    assert set(record) == set(SCORE_NAMES) | {f"{name}_stderr" for name in robustness} | {
        f"{name}_interval" for name in robustness} | {
        "num_nodes", "num_edges", "simulations", "seed", "multiplier", "weighted",
        "reference", "file", "precision", "largest_component", "notes", "version", "sha256",
        "arguments"}
    assert record["notes"] == list(expected.notes)
    for name in SCORE_NAMES:
        assert record[name] == getattr(expected, name), name
    for name in robustness:
        assert record[f"{name}_stderr"] == getattr(expected, f"{name}_stderr"), name
        assert record[f"{name}_interval"] == list(getattr(expected, f"{name}_interval")), name
    for name in ("num_nodes", "num_edges", "simulations", "seed", "multiplier"):
        assert record[name] == getattr(expected, name), name
    assert record["file"] == KARATE and record["reference"] == "complete graph"


def test_score_json_coordinates(karate_pos):
    result = run("score", KARATE, "--json", "--simulations", 2, "--coordinates", karate_pos)
    assert result.returncode == 0, result.stderr
    record = json.loads(result.stdout)
    network = read_edge_list(KARATE)
    from netstrain_tools import read_coordinates
    expected = score_network(network, 2, coordinates=read_coordinates(karate_pos, network))
    assert record["reference"] == "euclidean"
    assert record["global_efficiency"] == expected.global_efficiency


def test_score_coordinates_short_file_exits_2(tmp_path):
    path = tmp_path / "short.pos"
    path.write_text("0 0\n1 1\n")
    result = run("score", KARATE, "--coordinates", path)
    assert result.returncode == 2
    assert result.stderr.count("\n") == 1 and "no row for node '2'" in result.stderr


def test_score_json_writes_null_for_nan(tmp_path):
    # One node: efficiency has no pairs to sum and is NaN, which JSON lacks.
    path = tmp_path / "one.edges"
    path.write_text("# no edges\n")
    result = run("score", path, "--json", "--nodes", 1)
    assert result.returncode == 0, result.stderr
    assert json.loads(result.stdout)["global_efficiency"] is None


def test_score_table_is_aligned():
    result = run("score", KARATE, "--simulations", 3)
    assert result.returncode == 0, result.stderr
    header, columns, *rows = result.stdout.splitlines()
    assert "34 nodes, 78 edges" in header and "3 runs" in header
    assert columns.split()[:2] == ["score", "estimate"] and "± stderr" in columns
    assert [row.split()[0] for row in rows] == list(SCORE_NAMES)
    start = columns.index("estimate")
    assert all(row[start - 2:start] == "  " and row[start] != " " for row in rows)


USER_ERRORS = [
    # arguments, words of the one error line
    ([], "required: COMMAND"),
    (["frobnicate", KARATE], "invalid choice"),
    (["score"], "required: FILE"),
    (["score", KARATE, "--simulations", 0], "--simulations must lie in 1"),
    (["score", KARATE, "--simulations", "many"], "--simulations must be an integer"),
    (["score", KARATE, "--seed", -1], "--seed must lie in 0"),
    (["score", KARATE, "--seed", 2**32], "--seed must lie in 0"),
    (["score", KARATE, "--multiplier", 2**31], "--multiplier must lie in"),
    (["score", KARATE, "--bogus"], "unrecognized arguments: --bogus"),
    (["score", "/nonexistent/net.edges"], "cannot read /nonexistent/net.edges"),
    (["score", DATA], "cannot read"),
    (["score", KARATE, "--nodes", 10], "line 11: node 10 is out of range for 10 nodes"),
    (["score", KARATE, "--coordinates", "/nonexistent.pos"], "cannot read /nonexistent.pos"),
    (["curve", KARATE], "--plot OUT.png and/or --csv OUT.csv"),
    (["curve", KARATE, "--plot", "/nonexistent/dir/k.png"], "folder /nonexistent/dir"),
    (["curve", KARATE, "--csv", "/nonexistent/dir/k.csv"], "folder /nonexistent/dir"),
    (["curve", KARATE, "--plot", "k.xyz"], "unknown format 'xyz'"),
]


def run_in_process(args, capsys):
    """cli.main on args in this interpreter: (exit code, stdout, stderr);
    argparse's own errors leave through SystemExit."""
    try:
        code = cli.main([str(arg) for arg in args])
    except SystemExit as stop:
        code = stop.code
    out, err = capsys.readouterr()
    return code, out, err


@pytest.mark.parametrize("args, words", USER_ERRORS)
def test_user_errors_exit_2_with_one_line(args, words, capsys):
    code, out, err = run_in_process(args, capsys)
    assert code == 2
    assert out == ""
    lines = err.splitlines()
    assert len(lines) == 1, err
    assert lines[0].startswith("netstrain") and words in lines[0]


def test_user_error_exits_2_from_the_entry_point():
    # The table above runs in process; this checks the real process's exit
    # code and standard error.
    result = run("score", KARATE, "--simulations", 0)
    assert result.returncode == 2 and result.stdout == ""
    assert result.stderr.startswith("netstrain score: error: ")
    assert result.stderr.count("\n") == 1
    assert "--simulations must lie in 1" in result.stderr


@pytest.mark.parametrize("text, words", [
    ("0 1\n1\n", "bad.edges: line 2: expected 2 or 3 fields"),
    ("0 1\n1 2 3 4\n", "line 2: expected 2 or 3 fields (source target [weight]), found 4"),
    ("0 1 x\n", "line 1: weight 'x' is not a number"),
    ("0 1\n1 2 0.5\n", "line 2: edge has a weight"),
])
def test_malformed_file_exits_2_naming_the_line(tmp_path, text, words):
    path = tmp_path / "bad.edges"
    path.write_text(text)
    result = run("score", path)
    assert result.returncode == 2
    assert "Traceback" not in result.stderr
    assert result.stderr.count("\n") == 1 and words in result.stderr


@pytest.mark.parametrize("args, words", [
    ([], "netstrain score examples/data/power.edges"),
    (["score"], "--coordinates POSFILE"),
    (["curve"], "--plot OUT.png"),
])
def test_help(args, words):
    result = run(*args, "--help")
    assert result.returncode == 0 and result.stderr == ""
    assert words in result.stdout


def test_version():
    result = run("--version")
    assert result.returncode == 0 and result.stdout.startswith("netstrain ")


# --------------------------------------------------------------------------
# curve

def test_curve_writes_plot_and_csv(tmp_path, capsys):
    pytest.importorskip("matplotlib")
    plot, table = tmp_path / "k.png", tmp_path / "k.csv"
    assert cli.main(["curve", KARATE, "--simulations", "3", "--plot", str(plot),
                     "--csv", str(table)]) == 0
    assert plot.read_bytes().startswith(PNG_MAGIC)
    lines = table.read_text().splitlines()
    assert lines[0].startswith("removed,") and len(lines) == 1 + 35
    out = capsys.readouterr().out
    curves = robustness_curves(read_edge_list(KARATE), 3)
    assert curves.critical_fraction_random == netstrain.critical_fraction_random(
        34, 78, read_edge_list(KARATE).edges, 3, 12345, 1)
    for label, name in (("critical fraction, random", "critical_fraction_random"),
                        ("R (Schneider et al. 2011), targeted", "robustness_targeted")):
        shown = format_estimate(getattr(curves, name), getattr(curves, f"{name}_stderr"))
        assert re.search(rf"^{re.escape(label)} +{re.escape(shown)}$", out, re.M), label


def test_curve_command_writes_png(tmp_path):
    plot, table = tmp_path / "karate.png", tmp_path / "karate.csv"
    result = run("curve", KARATE, "--simulations", 5, "--plot", plot, "--csv", table)
    assert result.returncode == 0, result.stderr
    assert plot.read_bytes().startswith(PNG_MAGIC)
    rows = np.loadtxt(table, delimiter=",", skiprows=1)
    network = read_edge_list(KARATE)
    args = (34, 78, network.edges, 5, 12345, 1)
    assert np.array_equal(rows[:, 2], netstrain.largest_component_curve_random(*args))
    assert np.array_equal(rows[:, 3], netstrain.largest_component_curve_targeted(*args))


# --------------------------------------------------------------------------
# Reader options

def run_input(*args, stdin):
    module_dir = str(pathlib.Path(netstrain.__file__).resolve().parent)
    path = os.pathsep.join([module_dir, str(ROOT), os.environ.get("PYTHONPATH", "")])
    return subprocess.run([PYTHON, "-m", "netstrain_tools", *map(str, args)], input=stdin,
                          capture_output=True, text=True, env=dict(os.environ, PYTHONPATH=path),
                          timeout=120)


@pytest.mark.parametrize("text, args, nodes, edges, stderr_words", [
    ("source,target\n0,1\n1,2\n", [], 3, 2, ["header", "'source,target'"]),
    ("source,target\n0,1\n1,2\n", ["--no-header"], 5, 3, []),
    ("0 1\n1 2\n2 3\n", ["--header"], 3, 2, []),
    ("a b\nb a\nb b\nb c\n", [], 3, 4, ["1 repeated row", "1 self-loop"]),
    ("a b\nb a\nb b\nb c\n", ["--simplify"], 3, 2, ["dropped"]),
    ("x y;z;2\n", ["--delimiter", "semicolon"], 2, 1, []),
    ("a b 2\nb c 4\n", ["--weights", "strengths"], 3, 2, []),
])
def test_score_reader_options(text, args, nodes, edges, stderr_words):
    result = run_input("score", "-", "--json", "--simulations", 1, *args, stdin=text)
    assert result.returncode == 0, result.stderr
    record = json.loads(result.stdout)
    assert (record["num_nodes"], record["num_edges"], record["file"]) == (nodes, edges, "-")
    for words in stderr_words:
        assert words in result.stderr
    if not stderr_words:
        # Notes on what the network decides alone are no reader warnings.
        assert all(line.startswith("netstrain: note: ") for line in
                   result.stderr.splitlines()), result.stderr


def test_score_weights_modes_give_their_efficiency():
    lengths = run_input("score", "-", "--json", "--simulations", 1, stdin="a b 2\nb c 2\n")
    strengths = run_input("score", "-", "--json", "--simulations", 1, "--weights",
                          "strengths", stdin="a b 0.5\nb c 0.5\n")
    ignored = run_input("score", "-", "--json", "--simulations", 1, "--weights", "ignore",
                        stdin="a b 7\nb c 9\n")
    values = [json.loads(r.stdout)["global_efficiency"] for r in (lengths, strengths, ignored)]
    assert values[0] == values[1] and values[2] == pytest.approx(2 * values[0], rel=1e-15)
    assert json.loads(ignored.stdout)["weighted"] is False


@pytest.mark.parametrize("stdin, args, words", [
    ("", [], "<stdin>: no edges: the file is empty"),
    ("# nothing\n", [], "no edges"),
    ("0 1 -1\n", [], "<stdin>: line 1: weight '-1' is negative"),
    ("0 1 0\n", ["--weights", "strengths"], "line 1: strength '0' is zero"),
    ("0 1\x1c2\n", [], "line 1: control character U+001C"),
    ("0 1\n", ["--delimiter", "pipe"], "argument --delimiter: invalid choice"),
    ("0 1\n", ["--nodes", -1], "--nodes must lie in 0 ... 2147483647"),
])
def test_score_reader_errors_exit_2(stdin, args, words):
    result = run_input("score", "-", *args, stdin=stdin)
    assert result.returncode == 2 and result.stdout == ""
    assert result.stderr.count("\n") == 1 and words in result.stderr, result.stderr


@pytest.mark.parametrize("name", ["net.edges.gz", "net.gml", "net.graphml.xz"])
def test_score_reads_other_formats(tmp_path, name):
    nx = pytest.importorskip("networkx")
    import gzip
    import lzma
    graph = nx.Graph(np.loadtxt(KARATE, dtype=int).tolist())
    path = tmp_path / name
    if name.startswith("net.edges"):
        path.write_bytes(gzip.compress(pathlib.Path(KARATE).read_bytes()))
    elif name == "net.gml":
        nx.write_gml(graph, path)
    else:
        plain = tmp_path / "net.graphml"
        nx.write_graphml(graph, plain)
        path.write_bytes(lzma.compress(plain.read_bytes()))
    result = run("score", path, "--json", "--simulations", 2)
    assert result.returncode == 0, result.stderr
    record = json.loads(result.stdout)
    assert (record["num_nodes"], record["num_edges"]) == (34, 78)
    expected = score_network(read_edge_list(KARATE), 2).global_efficiency
    assert record["global_efficiency"] == pytest.approx(expected, rel=1e-13)


def test_score_binary_file_exits_2(tmp_path):
    import gzip
    path = tmp_path / "net.edges"
    path.write_bytes(gzip.compress(b"0 1\n"))
    result = run("score", path)
    assert result.returncode == 2 and result.stderr.count("\n") == 1
    assert "gzip-compressed" in result.stderr and ".graphml" in result.stderr


def test_score_graph_format_without_networkx(tmp_path, monkeypatch, capsys):
    path = tmp_path / "net.gml"
    path.write_text("graph [ node [ id 0 ] node [ id 1 ] edge [ source 0 target 1 ] ]\n")
    monkeypatch.setitem(sys.modules, "networkx", None)
    assert cli.main(["score", str(path), "--simulations", "10"]) == 0


@pytest.mark.parametrize("flags, expected", [([], 0.1), (["--reference-efficiency"], -1.0)])
def test_score_efficiency_does_not_depend_on_node_ids(tmp_path, flags, expected):
    # One edge among five nodes: 2 of the 20 ordered pairs at distance 1.
    values = []
    for text in ("0 1\n", "3 4\n", "1 3\n"):
        path = tmp_path / "one.edges"
        path.write_text(text)
        result = run("score", path, "--json", "--nodes", 5, "--simulations", 1, *flags)
        assert result.returncode == 0, result.stderr
        values.append(json.loads(result.stdout)["global_efficiency"])
    assert values == [expected] * 3
