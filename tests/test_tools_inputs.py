"""Every input of the readers and commands read once, as one bounded stream:
the size limit of each format, the hash of the stored bytes, named pipes,
/dev/stdin and process substitution, Ctrl-C while parsing, and the
one-line refusals of --order, --coordinates and option values."""
import bz2
import gzip
import hashlib
import io
import json
import lzma
import os
import shutil
import signal
import subprocess
import sys
import threading

import numpy as np
import pytest

from conftest import DATA
from helpers import CHILD_PREAMBLE, child_environment
from netstrain_tools import NetworkFormatError, read_coordinates, read_network
from netstrain_tools.readers.opening import (InputTooLargeError, open_binary,
                                             recording_digests)


def write(tmp_path, data, name):
    path = tmp_path / name
    path.write_bytes(data)
    return path


# --------------------------------------------------------------------------
# One bounded stream per input: size limit, hash of the stored bytes

def _compressed(suffix, data):
    return {"": lambda d: d, ".gz": gzip.compress, ".bz2": bz2.compress,
            ".xz": lzma.compress}[suffix](data)


def _npy_bytes(array):
    buffer = io.BytesIO()
    np.save(buffer, array)
    return buffer.getvalue()


GRAPHML = (b'<?xml version="1.0"?><graphml xmlns="http://graphml.graphdrawing.org/xmlns">'
           b'<graph edgedefault="undirected"><node id="a"/><node id="b"/>'
           b'<edge source="a" target="b"/></graph></graphml>')

INPUTS = [
    # name, bytes after decompression, reader
    ("net.edges", b"0 1\n1 2\n2 0\n" * 50, read_network),
    ("net.npy", _npy_bytes(np.array([[0, 1], [1, 2]] * 40, dtype=np.int64)), read_network),
    ("net.graphml", GRAPHML, read_network),
    ("net.pos", b"0 0\n1 1\n" * 80, lambda path, **kw: read_coordinates(path, **kw)),
]


@pytest.mark.parametrize("suffix", ["", ".gz", ".bz2", ".xz"])
@pytest.mark.parametrize("name, data, reader", INPUTS, ids=[row[0] for row in INPUTS])
def test_every_reader_is_bounded_and_hashes_the_stored_bytes(tmp_path, name, data, reader,
                                                             suffix):
    if name == "net.graphml":
        pytest.importorskip("networkx")
    stored = _compressed(suffix, data)
    path = write(tmp_path, stored, name + suffix)
    with recording_digests() as digests:
        reader(path, max_input_size=len(data))
    assert digests == [(str(path), hashlib.sha256(stored).hexdigest())]
    with pytest.raises(InputTooLargeError) as caught:
        reader(path, max_input_size=len(data) - 1)
    assert f"the input size limit of {len(data) - 1} bytes" in str(caught.value)
    assert "--max-input-size" in str(caught.value) and "\n" not in str(caught.value)


def test_decompression_stops_at_the_limit(tmp_path):
    path = tmp_path / "bomb.edges.gz"
    with gzip.open(path, "wb", compresslevel=9) as handle:
        for _ in range(256):
            handle.write(b"0" * (1 << 20))
    stored = path.stat().st_size
    with open_binary(path, 1 << 20) as handle:
        with pytest.raises(InputTooLargeError, match="decompressed data larger than"):
            while handle.read(1 << 16):
                pass
        raw = handle._raw.count
    # 256 MiB of zeros are about 250 KB stored; 1 MiB of them much less.
    assert raw < stored / 8


def test_npy_header_larger_than_the_input_is_refused(tmp_path):
    # A header that declares 16 GB of data is refused before any allocation.
    data = _npy_bytes(np.zeros((4, 2), dtype=np.int64))
    data = data.replace(b"'shape': (4, 2), ", b"'shape': (999999999, 2), ")
    path = write(tmp_path, data, "net.npy")
    with pytest.raises(NetworkFormatError, match="would pass the input size limit of 1048576"):
        read_network(path, max_input_size=1 << 20)


@pytest.mark.parametrize("value, error", [(0, ValueError), (-1, ValueError),
                                          (True, TypeError), (1.5, TypeError)])
def test_read_network_checks_max_input_size(value, error):
    with pytest.raises(error, match="max_input_size"):
        read_network(DATA / "karate.edges", max_input_size=value)


# --------------------------------------------------------------------------
# The command line: every input read once, pipes, standard input, Ctrl-C

def _netstrain(*args, stdin=None, timeout=120):

    return subprocess.run([sys.executable, "-m", "netstrain_tools", *map(str, args)],
                          input=stdin, capture_output=True, timeout=timeout,
                          env=child_environment(None))


def _feed(fifo, data):
    try:
        with open(fifo, "wb") as handle:
            handle.write(data)
    except BrokenPipeError:
        pass            # the reader stopped early: the test says why


def _release(fifo, writer):
    """Let a writer still blocked on opening `fifo` (its reader died first)
    through, then wait for it."""
    if writer.is_alive():
        try:
            os.close(os.open(fifo, os.O_RDONLY | os.O_NONBLOCK))
        except OSError:
            pass
    writer.join(timeout=10)


def _sha256(path):
    return hashlib.sha256(path.read_bytes()).hexdigest()


@pytest.mark.parametrize("how", ["fifo", "dev-stdin", "process-substitution"])
def test_score_reads_a_pipe_once_and_hashes_what_it_read(tmp_path, how):
    source = DATA / "karate.edges"
    args = ["score", "--json", "--simulations", "2", "--scores", "global_efficiency"]
    if how == "fifo":
        fifo = tmp_path / "net.fifo"
        os.mkfifo(fifo)

        writer = threading.Thread(target=_feed, args=(fifo, source.read_bytes()),
                                  daemon=True)
        writer.start()
        result = _netstrain(*args, fifo, timeout=60)
        _release(fifo, writer)
    elif how == "dev-stdin":
        result = _netstrain(*args, "/dev/stdin", stdin=source.read_bytes(), timeout=60)
    else:
        bash = shutil.which("bash")
        if bash is None:
            pytest.skip("no bash for process substitution")
        command = (f"{sys.executable} -m netstrain_tools {' '.join(args)} "
                   f"<(cat {source})")
        result = subprocess.run([bash, "-c", command], capture_output=True, timeout=60,
                                env=child_environment(None))
    assert result.returncode == 0, result.stderr.decode()
    record = json.loads(result.stdout)
    assert record["sha256"] == _sha256(source) and record["num_nodes"] == 34


def test_coordinates_and_order_from_pipes(tmp_path):

    positions = tmp_path / "pos.fifo"
    order = tmp_path / "order.fifo"
    os.mkfifo(positions)
    os.mkfifo(order)
    buffer = _npy_bytes(np.arange(34, dtype=np.int64)[::-1].copy())

    threads = [threading.Thread(target=_feed, args=(positions, (DATA / "power.pos")
                                                    .read_bytes()), daemon=True),
               threading.Thread(target=_feed, args=(order, buffer), daemon=True)]
    for thread in threads:
        thread.start()
    power = _netstrain("efficiency", DATA / "power.edges", "--coordinates", positions,
                       timeout=60)
    dismantled = _netstrain("dismantle", DATA / "karate.edges", "--strategy", "order",
                            "--order", order, "--simulations", "1", timeout=60)
    for fifo, thread in zip((positions, order), threads):
        _release(fifo, thread)
    assert power.returncode == 0 and b"ideal: euclidean" in power.stdout, power.stderr
    assert dismantled.returncode == 0 and b"order" in dismantled.stdout, dismantled.stderr


def test_ctrl_c_while_parsing_a_stream(tmp_path):
    """A reader fed without end by a pipe stops at Ctrl-C with exit 130."""
    code = CHILD_PREAMBLE + ("import sys\nfrom netstrain_tools.cli import main\n"
                             "sys.exit(main(['score', '-', '--max-input-size', '1T']))\n")
    child = subprocess.Popen([sys.executable, "-c", code], stdin=subprocess.PIPE,
                             stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                             env=child_environment(None))
    block = b"".join(b"%d %d\n" % (i, i + 1) for i in range(100000))
    try:
        for _ in range(30):       # 30 blocks of 1.3 MB: the child is parsing
            child.stdin.write(block)
        child.send_signal(signal.SIGINT)
        for _ in range(30):
            child.stdin.write(block)
    except BrokenPipeError:
        pass
    try:
        child.stdin.close()
    except BrokenPipeError:
        pass
    try:
        child.wait(timeout=60)
    finally:
        child.kill()
        child.stdout.close()
        child.stderr.close()
    assert child.returncode == 130


@pytest.mark.parametrize("make, words", [
    (lambda path: np.save(path, np.array([0.5, 1.5])), "expected integer node (or row) "
     "indices of shape (K,) or (runs, K), got a float64 array"),
    (lambda path: np.savez(path, a=np.arange(3)), "not an archive (.npz)"),
    (lambda path: np.save(path, np.zeros((2, 2, 2), dtype=np.int64)), "of shape (2, 2, 2)"),
    (lambda path: path.write_text("0 1 2\n"), "not a readable .npy array"),
    (lambda path: np.save(path, np.array(["a", "b"])), "got a <U1 array"),
    (lambda path: None, "No such file"),
])
@pytest.mark.parametrize("command", [["dismantle", "--strategy", "order"],
                                     ["efficiency", "--attack", "order"]])
def test_order_files_refused_in_one_line(tmp_path, make, words, command):
    path = tmp_path / "order.npy"
    make(path)
    if path.with_suffix(".npy.npz").exists():
        path.with_suffix(".npy.npz").rename(path)
    result = _netstrain(command[0], DATA / "karate.edges", *command[1:], "--order", path)
    err = result.stderr.decode()
    assert result.returncode == 2 and err.count("\n") == 1, err
    assert err.startswith(f"netstrain: error: cannot read --order {path}: ") and words in err


@pytest.mark.parametrize("args, words", [
    (["efficiency", "-", "--coordinates", "-"], "given as FILE and as --coordinates"),
    (["score", "-", "--coordinates", "-"], "given as FILE and as --coordinates"),
    (["dismantle", "-", "--strategy", "order", "--order", "-"], "given as FILE and as --order"),
    (["efficiency", "-", "--attack", "order", "--order", "-"], "given as FILE and as --order"),
    (["score", DATA / "karate.edges", "--max-input-size", "0"], "must be positive"),
    (["score", DATA / "karate.edges", "--max-input-size", "5X"], "a byte count such as"),
    (["score", DATA / "karate.edges", "--max-input-size=-1G"], "a byte count such as"),
    (["score", DATA / "karate.edges", "--max-input-size", "100"],
     "input larger than the input size limit of 100 bytes"),
    (["score", DATA / "karate.edges", "--delimiter", "pipe"], "invalid choice: 'pipe'"),
    (["score", DATA / "karate.edges", "--weights", "costs"], "invalid choice: 'costs'"),
    (["score", DATA / "karate.edges", "--nodes", "-1"], "--nodes must lie in"),
    (["score", DATA / "karate.edges", "--nodes", "x"], "--nodes must be an integer"),
    (["score", DATA / "karate.edges", "--coordinates", "-"],     # stdin: 0 1
     "<stdin>: no row for node '1': the file has rows for ids 0 ... 0"),
    (["efficiency", DATA / "karate.edges", "--coordinates", "-", "STDIN", b"0 1 2 3\n"],
     "<stdin>: line 1: found 4 fields, but positions are 2 coordinates: 'x y' rows"),
    (["score", DATA / "karate.edges", "--coordinates", "-", "STDIN", b"0 1\n0 1 2\n"],
     "<stdin>: line 2: expected 2 coordinates per position, found 3"),
])
def test_bad_inputs_and_option_values_exit_2_in_one_line(args, words):
    stdin = args[args.index("STDIN") + 1] if "STDIN" in args else b"0 1\n"
    args = args[:args.index("STDIN")] if "STDIN" in args else args
    result = _netstrain(*args, stdin=stdin)
    err = result.stderr.decode()
    assert result.returncode == 2 and err.count("\n") == 1 and words in err, err


def test_id_x_y_positions_give_the_x_y_efficiency(tmp_path):
    """The power grid with an `id x y` positions file (ids shuffled) scores
    as with its `x y` file, by either efficiency."""
    rows = [line for line in (DATA / "power.pos").read_text().splitlines()
            if line and not line.startswith("#")]
    order = np.random.default_rng(5).permutation(len(rows))
    labelled = tmp_path / "power_id.pos"
    labelled.write_text("".join(f"{i} {rows[i]}\n" for i in order))
    for extra in ([], ["--reference-efficiency"]):
        args = ["score", DATA / "power.edges", "--scores", "global_efficiency", *extra]
        plain = _netstrain(*args, "--coordinates", DATA / "power.pos")
        by_id = _netstrain(*args, "--coordinates", labelled)
        assert plain.returncode == by_id.returncode == 0, by_id.stderr
        assert plain.stdout == by_id.stdout and b"0.739252" in plain.stdout


@pytest.mark.parametrize("command", [["efficiency", "-"],
                                     ["dismantle", "-", "--strategy", "degree",
                                      "--simulations", "1"]])
def test_standard_input_is_named_stdin_in_the_first_line(command):
    result = _netstrain(*command, stdin=(DATA / "karate.edges").read_bytes())
    assert result.returncode == 0, result.stderr
    assert result.stdout.startswith(b"<stdin>: 34 nodes, 78 edges")


def test_hash_covers_bytes_the_reader_left_unread(tmp_path):
    # numpy's format ends with the array; bytes after it are still the file's.
    stored = _npy_bytes(np.array([[0, 1]], dtype=np.int32)) + b"trailing bytes"
    path = write(tmp_path, stored, "net.npy")
    with recording_digests() as digests:
        read_network(path)
    assert digests == [(str(path), hashlib.sha256(stored).hexdigest())]
