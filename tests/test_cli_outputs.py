"""The netstrain command's outputs: files written whole, standard output,
closed pipes, memory errors, repeated seeds, progress, several files and
the provenance of JSON records."""
import hashlib
import io
import json
import os
import re
import stat
import subprocess

import numpy as np
import pytest

import netstrain
import netstrain_tools.cli as cli
import netstrain_tools.outputs as outputs
import netstrain_tools.plotting as plotting
from conftest import DATA, ROOT
from helpers import pty_script
from netstrain_tools import __version__, read_edge_list, robustness_curves, score_network
from netstrain_tools.robustness import SCORE_NAMES
from netstrain_tools.uncertainty import format_estimate
from test_cli import PYTHON, run

KARATE = str(DATA / "karate.edges")
POWER = str(DATA / "power.edges")


def env_for_child():
    module_dir = os.path.dirname(os.path.abspath(netstrain.__file__))
    return dict(os.environ, PYTHONPATH=os.pathsep.join(
        [module_dir, str(ROOT), os.environ.get("PYTHONPATH", "")]))


# --------------------------------------------------------------------------
# Output files

@pytest.mark.parametrize("option, name", [("--csv", "k.csv"), ("--plot", "k.png"),
                                          ("--npz", "k.npz")])
def test_curve_output_failure_keeps_old_file(tmp_path, monkeypatch, capsys, option, name):
    """A write that fails half-way (a full disk) leaves the old file and no
    temporary file behind."""
    target = tmp_path / name
    target.write_bytes(b"old contents\n")

    def fail():
        raise OSError(28, "No space left on device")

    def half_csv(curves, handle):
        handle.write("removed,fraction_removed\n0,0.0\n")
        raise OSError(28, "No space left on device")

    monkeypatch.setattr(outputs, "_write_curve_rows", half_csv)
    monkeypatch.setattr(np, "savez", lambda handle, **arrays: (handle.write(b"PK"), fail())[1])
    from matplotlib.figure import Figure
    monkeypatch.setattr(Figure, "savefig", lambda self, handle, **kw: (handle.write(b"\x89P"),
                                                                       fail())[1])
    assert cli.main(["curve", KARATE, "--simulations", "2", option, str(target)]) == 2
    err = capsys.readouterr().err
    assert err.count("\n") == 1 and str(target) in err and "No space left" in err
    assert target.read_bytes() == b"old contents\n"
    assert os.listdir(tmp_path) == [name]


def test_curve_outputs_replace_old_files_whole(tmp_path):
    table, arrays = tmp_path / "k.csv", tmp_path / "k.npz"
    table.write_text("x" * 100000)
    os.chmod(table, 0o640)
    result = run("curve", KARATE, "--simulations", 3, "--csv", table, "--npz", arrays)
    assert result.returncode == 0, result.stderr
    assert (os.stat(table).st_mode & 0o777) == 0o640   # the old file's permissions
    rows = np.loadtxt(table, delimiter=",", skiprows=1)
    saved = np.load(arrays)
    assert np.array_equal(rows[:, 2], saved["largest_component_random"])
    assert np.array_equal(rows[:, 4:6].T, saved["random_band"])
    assert sorted(os.listdir(tmp_path)) == ["k.csv", "k.npz"]


@pytest.mark.parametrize("args, words", [
    (["--csv", KARATE], f"refusing to write the CSV over the input file {KARATE}"),
    (["--plot", "/proc/k.png"], "cannot write plot /proc/k.png"),
    (["--csv", "/proc/k.csv"], "cannot write CSV /proc/k.csv"),
    (["--npz", str(DATA)], f"cannot write NumPy arrays {DATA}: it is a folder"),
    (["--csv", "-", "--json"], "would both go to standard output"),
    (["--plot", "-"], "only --csv and --json write to standard output"),
    (["--csv", "k.csv", "--npz", "k.csv"], "would both go to k.csv"),
])
def test_curve_bad_outputs_found_before_work(args, words, monkeypatch, capsys):
    def no_work(*args, **kwargs):
        raise AssertionError("the curves were computed")

    monkeypatch.setattr(netstrain, "run_curves", no_work)
    assert cli.main(["curve", KARATE, *args]) == 2
    err = capsys.readouterr().err
    assert err.count("\n") == 1 and words in err, err


# What each output option writes: its file name and the bytes it starts with.
WRITTEN = {"--csv": ("out.csv", b"removed,"), "--npz": ("out.npz", b"PK"),
           "--plot": ("out.png", b"\x89PNG"), "--nodal": ("out.csv", b"node,label,nodal"),
           "--vulnerability": ("out.csv", b"node,label,vulnerability"),
           "--attack-csv": ("out.csv", b"fraction,removed,")}
COMMANDS = {"curve": ["curve", KARATE, "--simulations", "3"],
            "efficiency": ["efficiency", KARATE],
            "dismantle": ["dismantle", KARATE, "--strategy", "degree", "--simulations", "2"],
            # 41 fractions: a CSV of more than 30 lines
            "attack": ["efficiency", KARATE, "--attack", "degree", "--simulations", "2",
                       "--fractions", ",".join(str(k / 40) for k in range(41))]}


def make_target(kind, folder, name):
    """An output path of the given kind: 'device' a character device like
    /dev/null, 'fifo', 'symlink' to an old file, 'dangling' symlink to a file
    not yet there, 'stdout' a symlink to /proc/self/fd/1. Returns the path
    and the file the data should end up in (None: standard output or
    the FIFO's reader)."""
    path = folder / name
    if kind == "device":
        try:
            os.mknod(path, 0o666 | stat.S_IFCHR, os.makedev(1, 3))
            os.close(os.open(path, os.O_WRONLY))
        except PermissionError:
            pytest.skip("no device nodes here (needs root and a mount without nodev)")
        return path, None
    if kind == "fifo":
        os.mkfifo(path)
        return path, None
    if kind == "stdout":
        os.symlink("/proc/self/fd/1", path)
        return path, None
    target = folder / "data" / f"target-{name}"
    target.parent.mkdir()
    if kind == "symlink":
        target.write_bytes(b"old contents\n")
    os.symlink(os.path.relpath(target, folder), path)
    return path, target


@pytest.mark.parametrize("command, option, kind", [
    ("curve", "--csv", "device"),
    ("curve", "--npz", "device"),
    ("efficiency", "--nodal", "device"),
    ("curve", "--csv", "fifo"),
    ("curve", "--plot", "fifo"),
    ("dismantle", "--csv", "fifo"),
    ("curve", "--csv", "stdout"),
    ("efficiency", "--vulnerability", "stdout"),
    ("curve", "--csv", "symlink"),
    ("curve", "--npz", "symlink"),
    ("efficiency", "--nodal", "symlink"),
    ("dismantle", "--plot", "symlink"),
    ("curve", "--plot", "dangling"),
    ("efficiency", "--vulnerability", "dangling"),
    ("attack", "--attack-csv", "device"),
    ("attack", "--attack-csv", "fifo"),
    ("attack", "--attack-csv", "symlink"),
    ("attack", "--attack-csv", "dangling"),
])
def test_outputs_replace_regular_files_only(tmp_path, command, option, kind):
    """A device, a FIFO or standard output is written through and stays what
    it was; a symlink stays a symlink and the file it names is replaced."""
    if command not in ("efficiency", "attack") or option != "--nodal":
        pytest.importorskip("matplotlib")
    name, magic = WRITTEN[option]
    path, target = make_target(kind, tmp_path, name)
    before = os.lstat(path)
    reader = subprocess.Popen(["cat", str(path)], stdout=subprocess.PIPE) \
        if kind == "fifo" else None
    try:
        result = subprocess.run([PYTHON, "-m", "netstrain_tools", *COMMANDS[command], option,
                                 str(path)], capture_output=True, env=env_for_child(),
                                timeout=120)
        received = reader.communicate(timeout=60)[0] if reader else None
    finally:
        if reader and reader.poll() is None:
            reader.kill()
            reader.wait()
    assert result.returncode == 0, result.stderr
    after = os.lstat(path)
    assert stat.S_IFMT(after.st_mode) == stat.S_IFMT(before.st_mode)
    assert (after.st_dev, after.st_ino) == (before.st_dev, before.st_ino)
    if kind == "fifo":
        assert received.startswith(magic)
    elif kind == "stdout":
        assert result.stdout.startswith(magic)
    elif target is not None:
        assert target.read_bytes().startswith(magic)
        assert sorted(os.listdir(target.parent)) == [target.name]   # no temporary left
    assert sorted(os.listdir(tmp_path)) == sorted([name] + (["data"] if target else []))


@pytest.mark.parametrize("command, args, refused", [
    # An option's input file given again as an output, by name, symlink or hard link.
    ("efficiency", ["--coordinates", "{pos}", "--nodal", "{pos}"], "{pos}"),
    ("efficiency", ["--coordinates", "{pos}", "--vulnerability", "{pos_link}"], "{pos}"),
    ("dismantle", ["--strategy", "order", "--order", "{order}", "--csv", "{order}"],
     "{order}"),
    ("dismantle", ["--strategy", "order", "--order", "{order}", "--plot", "{order_png}"],
     "{order}"),
    ("curve", ["--npz", "{edges_link}"], "{edges}"),
    ("efficiency", ["--attack", "order", "--order", "{order}", "--attack-csv", "{order}"],
     "{order}"),
    ("efficiency", ["--coordinates", "{pos}", "--attack", "degree", "--attack-csv",
                    "{pos_link}"], "{pos}"),
    ("efficiency", ["--attack", "degree", "--attack-csv", "{edges_link}"], "{edges}"),
    # Two outputs that are one file.
    ("curve", ["--csv", "{old_csv}", "--npz", "{old_npz}"], "{old_csv}"),
    ("efficiency", ["--nodal", "{old_csv}", "--attack", "degree", "--attack-csv",
                    "{old_npz}"], "{old_csv}"),
])
def test_no_output_over_an_input_or_another_output(tmp_path, command, args, refused):
    """Refused before any work, with the files left as they were."""
    edges = tmp_path / "k.edges"
    edges.write_bytes((DATA / "karate.edges").read_bytes())
    pos = tmp_path / "k.pos"
    np.savetxt(pos, np.column_stack([np.cos(np.arange(34)), np.sin(np.arange(34))]))
    order = tmp_path / "order.npy"
    np.save(order, np.arange(34))
    old_csv = tmp_path / "old.csv"
    old_csv.write_text("old\n")
    names = dict(edges=edges, pos=pos, order=order, old_csv=old_csv,
                 pos_link=tmp_path / "link.csv", edges_link=tmp_path / "k.npz",
                 order_png=tmp_path / "order.png", old_npz=tmp_path / "old.npz")
    os.symlink(pos, names["pos_link"])
    os.link(edges, names["edges_link"])
    os.link(order, names["order_png"])
    os.link(old_csv, names["old_npz"])
    saved = {path: path.read_bytes() for path in (edges, pos, order, old_csv)}
    result = run(command, edges, "--simulations" if command != "efficiency" else "--seed",
                 "2", *[arg.format(**names) for arg in args])
    assert result.returncode == 2 and result.stderr.count("\n") == 1, result.stderr
    assert "would both go to" in result.stderr or \
        f"over the input file {refused.format(**names)}" in result.stderr, result.stderr
    assert {path: path.read_bytes() for path in saved} == saved


def test_no_output_over_standard_input(tmp_path):
    """'-' reads a file the shell opened: that file is an input too."""
    edges = tmp_path / "k.edges"
    edges.write_bytes((DATA / "karate.edges").read_bytes())
    with open(edges, "rb") as stdin:
        result = subprocess.run([PYTHON, "-m", "netstrain_tools", "curve", "-", "--csv",
                                 str(edges)], stdin=stdin, capture_output=True, text=True,
                                env=env_for_child(), timeout=120)
    assert result.returncode == 2
    assert result.stderr == (f"netstrain: error: refusing to write the CSV {edges} over "
                             "the input standard input\n")
    assert edges.read_bytes() == (DATA / "karate.edges").read_bytes()


@pytest.mark.parametrize("args", [
    ["score", KARATE, "--simulations", "2"],
    ["score", KARATE, "--simulations", "2", "--json"],
    ["curve", KARATE, "--simulations", "2", "--json"],
    ["curve", KARATE, "--simulations", "2", "--csv", "-"],
    ["efficiency", KARATE],
    ["efficiency", KARATE, "--nodal", "-"],
    # threshold * n >= 1: no note on standard error beside the error
    ["dismantle", KARATE, "--strategy", "degree", "--simulations", "2", "--threshold", "0.1"],
    ["efficiency", KARATE, "--attack", "degree", "--simulations", "2"],
    ["efficiency", KARATE, "--attack", "degree", "--simulations", "2", "--attack-csv", "-"],
])
def test_full_standard_output_is_one_line_and_exit_2(args):
    if not os.path.exists("/dev/full"):
        pytest.skip("no /dev/full")
    with open("/dev/full", "w") as full:
        result = subprocess.run([PYTHON, "-m", "netstrain_tools", *args], stdout=full,
                                stderr=subprocess.PIPE, text=True, env=env_for_child(),
                                timeout=120)
    assert result.returncode == cli.EXIT_USAGE
    assert result.stderr == ("netstrain: error: cannot write standard output: No space left "
                             "on device\n")


@pytest.mark.parametrize("extra", [["--nodal", "-", "--local"],
                                   ["--nodal", "-", "--vulnerability", "/dev/stdout"],
                                   ["--nodal", "-", "--attack", "degree"],
                                   ["--attack", "degree", "--attack-csv", "-", "--local"],
                                   ["--attack", "degree", "--attack-csv", "-", "--json"],
                                   ["--attack", "degree", "--attack-csv", "/dev/stdout",
                                    "--vulnerability", "-"]])
def test_efficiency_two_outputs_on_standard_output_refused(extra, monkeypatch, capsys):
    def no_work(*args, **kwargs):
        raise AssertionError("the efficiency was computed")

    monkeypatch.setattr(netstrain, "efficiency", no_work)
    assert cli.main(["efficiency", KARATE, *extra]) == 2
    err = capsys.readouterr().err
    assert err.count("\n") == 1 and "would both go to standard output" in err, err


@pytest.mark.parametrize("command, option", [("curve", "--csv"), ("dismantle", "--csv"),
                                             ("efficiency", "--nodal"),
                                             ("efficiency", "--vulnerability"),
                                             ("attack", "--attack-csv")])
def test_csv_lines_end_with_line_feed(tmp_path, command, option):
    path = tmp_path / "out.csv"
    assert cli.main([*COMMANDS[command], "--quiet", option, str(path)]) == 0
    data = path.read_bytes()
    assert b"\r" not in data and data.endswith(b"\n") and data.count(b"\n") > 30


def test_curve_csv_to_standard_output_alone():
    result = run("curve", KARATE, "--simulations", 4, "--csv", "-")
    assert result.returncode == 0, result.stderr
    rows = np.loadtxt(io.StringIO(result.stdout), delimiter=",", skiprows=1)
    expected = robustness_curves(read_edge_list(KARATE), 4)
    assert rows.shape == (35, 8)
    assert np.array_equal(rows[:, 3], expected.targeted)
    assert "critical fraction" in result.stderr


def test_curve_csv_closed_pipe_ends_quietly():
    """The reader of standard output is gone before anything is written."""
    read_end, write_end = os.pipe()
    os.close(read_end)
    try:
        result = subprocess.run([PYTHON, "-m", "netstrain_tools", "curve", KARATE,
                                 "--simulations", "2", "--csv", "-"],
                                stdout=write_end, stderr=subprocess.PIPE, text=True,
                                env=env_for_child(), timeout=120)
    finally:
        os.close(write_end)
    assert result.stderr.count("Traceback") == 0 and "BrokenPipe" not in result.stderr
    assert result.returncode == cli.EXIT_BROKEN_PIPE


def test_score_piped_into_head():
    result = subprocess.run(f"{PYTHON} -m netstrain_tools score --simulations 2 "
                            + " ".join([KARATE] * 40) + " --json | head -1",
                            shell=True, capture_output=True, text=True, env=env_for_child(),
                            timeout=120)
    assert result.stderr == "" and json.loads(result.stdout)["num_nodes"] == 34


# --------------------------------------------------------------------------
# Memory errors

def test_module_memory_error_is_one_line(monkeypatch, capsys):
    def too_big(*args, **kwargs):
        raise MemoryError("this network needs about 12.5 GB, more than the 3.1 GB of memory "
                          "available")

    monkeypatch.setattr(netstrain, "run_scores", too_big)
    assert cli.main(["score", KARATE]) == 2
    err = capsys.readouterr().err
    assert err == ("netstrain: error: out of memory: this network needs about 12.5 GB, "
                   "more than the 3.1 GB of memory available\n")


def test_python_memory_error_names_what_was_built(monkeypatch, capsys):
    real_empty = np.empty

    def refuse_big(shape, dtype=float, *args, **kwargs):
        if np.prod(shape) > 1000:
            raise MemoryError()
        return real_empty(shape, dtype, *args, **kwargs)

    monkeypatch.setattr(np, "empty", refuse_big)
    assert cli.main(["curve", KARATE, "--simulations", "100", "--csv", "-"]) == 2
    err = capsys.readouterr().err
    assert err.count("\n") == 1
    assert "out of memory: the per-run curves of 100 runs need 1.4e-05 GB (100 x 35 int32" in err


def test_memory_error_while_reading_names_the_file(monkeypatch, capsys):
    def no_memory(args):
        raise MemoryError()

    monkeypatch.setattr("netstrain_tools.cli.inputs.read_network_of", no_memory)
    assert cli.main(["score", KARATE]) == 2
    size = os.path.getsize(KARATE) / 1e6
    assert capsys.readouterr().err == (f"netstrain: error: out of memory: reading the network "
                                       f"in {KARATE} (a file of {size:.3g} MB)\n")


# --------------------------------------------------------------------------
# Seeds that repeat

@pytest.mark.parametrize("seed, multiplier, distinct", [
    (0, 1, 1), (12345, 0, 1), (2147483648, 1, 2), (1073741824, 1, 4), (12345, 1, None)])
def test_score_warns_of_repeated_run_seeds(seed, multiplier, distinct):
    result = run("score", KARATE, "--simulations", 50, "--seed", seed, "--multiplier",
                 multiplier, "--json")
    assert result.returncode == 0
    if distinct is None:
        assert result.stderr == ""
        return
    assert result.stderr.count("\n") == 1
    assert f"only {distinct} distinct run seeds for 50 runs" in result.stderr
    record = json.loads(result.stdout)
    if distinct == 1:
        # Every run is the same run: no spread.
        assert all(record[f"{name}_stderr"] == 0 for name in SCORE_NAMES[:4])


# --------------------------------------------------------------------------
# Choosing what to compute

def test_score_scores_threads_and_largest_component(tmp_path):
    path = tmp_path / "two.edges"
    path.write_text("a b\nb c\nc a\nc d\nx y\n")
    result = run("score", path, "--json", "--scores", "global_efficiency,critical_fraction_random",
                 "--threads", 2, "--largest-component", "--simulations", 9)
    assert result.returncode == 0, result.stderr
    record = json.loads(result.stdout)
    assert [key for key in record if key.startswith(("critical", "size", "global"))] == [
        "critical_fraction_random", "critical_fraction_random_stderr",
        "critical_fraction_random_interval", "global_efficiency"]
    assert (record["num_nodes"], record["component_nodes"], record["component_edges"]) == (6, 4, 4)
    from netstrain_tools import largest_component
    part = largest_component(read_edge_list(path))
    expected = score_network(part, 9)
    assert record["critical_fraction_random"] == expected.critical_fraction_random
    assert record["global_efficiency"] == expected.global_efficiency
    assert record["arguments"]["threads"] == 2
    table = run("score", path, "--largest-component", "--simulations", 9)
    assert "6 nodes, 5 edges; largest component 4 nodes, 4 edges" in table.stdout


@pytest.mark.parametrize("command, calls", [
    (["score"], ["run_scores", "efficiency"]),
    (["score", "--reference-efficiency"], ["run_scores", "exact_global_efficiency"]),
    (["curve", "--json"], ["run_curves", "run_scores"]),
    (["dismantle", "--strategy", "random,coreHD", "--plot", "PLOT.png"],
     ["dismantle_nodes", "run_curves"]),
    (["dismantle", "--edges", "--strategy", "random"], ["dismantle_edges"]),
    (["efficiency", "--local", "--nodal", "NODAL", "--vulnerability", "VULNERABILITY", "--attack",
      "degree,coreHD", "--simulations", "2"],
     ["efficiency", "local_efficiency", "nodal_efficiency", "node_vulnerability",
      "efficiency_under_attack", "removal_orders"]),
])
def test_threads_reach_every_call_as_a_keyword(command, calls, monkeypatch, capsys, tmp_path):
    """--threads goes to each compiled call's threads keyword; the
    environment is neither read for it nor changed."""
    seen = []

    def spy(name, real):
        def call(*args, **kwargs):
            seen.append((name, kwargs.get("threads"), os.environ.get("NETSTRAIN_NUM_THREADS")))
            return real(*args, **kwargs)
        return call

    for name in calls:
        monkeypatch.setattr(netstrain, name, spy(name, getattr(netstrain, name)))
    monkeypatch.setenv("NETSTRAIN_NUM_THREADS", "5")
    argv = [command[0], KARATE, *(str(tmp_path / word) if word[:2].isupper() else word
                                  for word in command[1:]), "--threads", "3"]
    if command[0] != "efficiency":
        argv += ["--simulations", "2"]
    assert cli.main(argv) == 0, capsys.readouterr().err
    assert {name for name, _, _ in seen} == set(calls)
    assert {(threads, variable) for _, threads, variable in seen} == {(3, "5")}
    assert os.environ["NETSTRAIN_NUM_THREADS"] == "5"


@pytest.mark.parametrize("args, words", [
    (["--scores", "efficiency"], "--scores: unknown score 'efficiency'; use one or more of "
                                 "critical_fraction_random"),
    (["--threads", "0"], "--threads must lie in 1"),
    (["--precision", "0"], "--precision must be a positive number"),
    (["--precision", "x"], "--precision must be a number"),
])
def test_score_option_errors_exit_2(args, words):
    result = run("score", KARATE, *args)
    assert result.returncode == 2 and result.stderr.count("\n") == 1
    assert words in result.stderr, result.stderr


def test_score_precision_reports_runs_used():
    result = run("score", KARATE, "--precision", "0.01", "--json")
    record = json.loads(result.stdout)
    assert record["precision"] == 0.01 and record["simulations"] in (100, 200, 400, 800, 1600)
    again = json.loads(run("score", KARATE, "--precision", "0.01", "--json").stdout)
    assert again == record


# --------------------------------------------------------------------------
# Several files, JSON records

def test_score_many_files_table_rows_and_json_lines(tmp_path):
    other = tmp_path / "path.edges"
    other.write_text("0 1\n1 2\n2 3\n")
    table = run("score", KARATE, other, "--simulations", 5)
    assert table.returncode == 0, table.stderr
    lines = table.stdout.splitlines()
    assert lines[1].split()[:4] == ["file", "nodes", "edges", "runs"]
    assert lines[2].startswith(KARATE) and lines[3].startswith(str(other))
    assert len(lines) == 4
    records = [json.loads(line) for line in
               run("score", KARATE, other, "--simulations", 5, "--json").stdout.splitlines()]
    assert [record["file"] for record in records] == [KARATE, str(other)]
    assert records[1]["sha256"] == hashlib.sha256(other.read_bytes()).hexdigest()
    assert records[0]["version"] == __version__
    expected = score_network(read_edge_list(other), 5)
    assert records[1]["critical_fraction_random"] == expected.critical_fraction_random


def test_score_reads_standard_input():
    data = (DATA / "karate.edges").read_bytes()
    module_env = env_for_child()
    result = subprocess.run([PYTHON, "-m", "netstrain_tools", "score", "-", "--json",
                             "--simulations", "3"], input=data, capture_output=True,
                            env=module_env, timeout=120)
    record = json.loads(result.stdout)
    assert record["file"] == "-" and record["sha256"] == hashlib.sha256(data).hexdigest()
    assert record["critical_fraction_random"] == score_network(read_edge_list(KARATE),
                                                               3).critical_fraction_random
    bad = subprocess.run([PYTHON, "-m", "netstrain_tools", "score", "-"], input=b"0 1\n1\n",
                         capture_output=True, env=module_env, timeout=120)
    assert bad.returncode == 2 and bad.stderr == (
        b"netstrain: error: <stdin>: line 2: expected 2 or 3 fields (source target [weight]), "
        b"found 1 (separated by spaces or tabs, as chosen from line 1)\n")


def test_curve_json_is_one_object_with_provenance():
    result = run("curve", KARATE, "--simulations", 6, "--json", "--seed", 8, "--title", "K")
    assert result.returncode == 0, result.stderr
    [line] = result.stdout.splitlines()
    record = json.loads(line)
    expected = robustness_curves(read_edge_list(KARATE), 6, 8)
    assert record["largest_component_random"] == expected.random.tolist()
    assert record["targeted_band"] == expected.targeted_band.tolist()
    assert record["robustness_targeted"] == expected.robustness_targeted
    assert record["critical_fraction_random"] == expected.critical_fraction_random
    assert record["sha256"] == hashlib.sha256((DATA / "karate.edges").read_bytes()).hexdigest()
    assert record["arguments"]["seed"] == 8 and record["arguments"]["title"] == "K"
    assert record["version"] == __version__


def test_plot_marks_critical_fractions_near_zero(tmp_path):
    """The critical-fraction markers are drawn unclipped over the axes, left
    of a small margin, and R is in the legend."""
    pytest.importorskip("matplotlib")
    from matplotlib.figure import Figure

    captured = {}
    real = Figure.savefig

    def keep(self, *args, **kwargs):
        captured["figure"] = self
        return real(self, *args, **kwargs)

    curves = robustness_curves(read_edge_list(POWER), 3)
    Figure.savefig = keep
    try:
        plotting.plot_curves(curves, tmp_path / "p.png", "t", 50)
    finally:
        Figure.savefig = real
    axes = captured["figure"].axes[0]
    assert axes.get_xlim()[0] < 0
    markers = [line for line in axes.lines if line.get_marker() == "o"]
    assert [line.get_xdata()[0] for line in markers] == [curves.critical_fraction_random,
                                                         curves.critical_fraction_targeted]
    assert all(not line.get_clip_on() for line in markers)
    labels = [text.get_text() for text in axes.get_legend().get_texts()]
    assert "random removal, R = " + format_estimate(
        curves.robustness_random, curves.robustness_random_stderr) in labels
    assert len(axes.collections) >= 2   # the two bands


# --------------------------------------------------------------------------
# Progress

PTY_CHILD = pty_script("""
    import netstrain_tools.cli.running as running
    running.PROGRESS_DELAY = 0.0
    from netstrain_tools.cli import main
    os._exit(main(sys.argv[1:]))
""")


@pytest.mark.parametrize("extra, shown", [([], True), (["--quiet"], False)])
def test_progress_bar_on_a_terminal_only(extra, shown):
    args = ["score", KARATE, "--simulations", "50", "--scores", "critical_fraction_random",
            *extra]
    result = subprocess.run([PYTHON, "-c", PTY_CHILD, *args], capture_output=True, text=True,
                            env=env_for_child(), timeout=120)
    assert ("/50 [" in result.stdout and "runs/s" in result.stdout) == shown, result.stdout
    assert "critical_fraction_random" in result.stdout
    piped = run(*args)
    assert "50/50" not in piped.stderr and "runs/s" not in piped.stderr


# --------------------------------------------------------------------------
# The quick start

def test_quick_start_says_how_to_reach_the_installed_command():
    """The demo installs into ./venv, whose bin/ is on no PATH: the README's
    quick start and the demo's last lines name the installed command or the
    activation that puts it on PATH."""
    script = (ROOT / "scripts" / "run-demo.sh").read_text()
    folder = re.search(r"-m venv --system-site-packages (\S+)", script).group(1)
    name = re.search(r"^\[project\.scripts\]\n(\S+) =", (ROOT / "pyproject.toml").read_text(),
                     flags=re.M).group(1)
    readme = (ROOT / "README.md").read_text()
    quick_start = readme.split("## Quick start", 1)[1].split("\n## ", 1)[0]
    printed = "\n".join(re.findall(r'^echo "(.*)"$', script, flags=re.M))
    for text in (quick_start, printed):
        assert f"{folder}/bin/{name}" in text and f". {folder}/bin/activate" in text, text
