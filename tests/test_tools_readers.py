"""Network readers of netstrain_tools: edge-list text, .npy arrays, networkx
graphs and node coordinates."""
import itertools
import math
import re

import numpy as np
import pytest
from hypothesis import given, settings, strategies as st

from conftest import DATA, load_edges
from netstrain_tools.readers.edgelist import invisible_problem
from netstrain_tools import (Network, NetworkFormatError, euclidean_edge_lengths,
                             euclidean_reference, from_networkx, network_from_array,
                             parse_edge_list, read_coordinates, read_edge_list,
                             read_network, read_npy)


def write(tmp_path, text, name="net.edges", mode="w"):
    path = tmp_path / name
    if mode == "w":
        path.write_text(text)
    else:
        path.write_bytes(text)
    return path


# --------------------------------------------------------------------------
# Edge-list text

GOOD_EDGE_LISTS = [
    # text, num_nodes, expected nodes, edges, weights, labels
    ("0 1\n1 2\n", None, 3, [[0, 1], [1, 2]], None, ("0", "1", "2")),
    ("a,b\nb, c\n  c\t,a  \n", None, 3, [[0, 1], [1, 2], [2, 0]], None, ("a", "b", "c")),
    ("# header\n\n5 3 # inline\n\n3 9\n", None, 3, [[0, 1], [1, 2]], None, ("5", "3", "9")),
    ("x y 0.5\ny z 2\n", None, 3, [[0, 1], [1, 2]], [0.5, 2.0], ("x", "y", "z")),
    ("a,b,1e-3\n", None, 2, [[0, 1]], [0.001], ("a", "b")),
    # self-loop and repeated edge kept as given
    ("1 1\n1 2\n2 1\n1 2\n", None, 2, [[0, 0], [0, 1], [1, 0], [0, 1]], None, ("1", "2")),
    # a node count keeps the ids and adds isolated nodes
    ("3 1\n", 5, 5, [[3, 1]], None, ("0", "1", "2", "3", "4")),
    ("2 0 1.5\n", 3, 3, [[2, 0]], [1.5], ("0", "1", "2")),
    ("# only comments\n", 4, 4, [], None, ("0", "1", "2", "3")),
    ("\r\n0 1\r\n", None, 2, [[0, 1]], None, ("0", "1")),
]


@pytest.mark.parametrize("text, num_nodes, nodes, edges, weights, labels", GOOD_EDGE_LISTS)
def test_read_edge_list_good(tmp_path, text, num_nodes, nodes, edges, weights, labels):
    network = read_edge_list(write(tmp_path, text), num_nodes)
    assert network.num_nodes == nodes
    assert network.edges.dtype == np.int32 and network.edges.shape == (len(edges), 2)
    assert network.edges.tolist() == edges
    if weights is None:
        assert network.weights is None
    else:
        assert network.weights.dtype == np.float64
        assert network.weights.tolist() == weights
    assert network.labels == labels


MALFORMED_EDGE_LISTS = [
    # text, num_nodes, line at fault, words of the message
    ("0 1\n2\n", None, 2, "found 1"),
    ("a,b,-1e-3\n", None, 1, "weight '-1e-3' is negative"),
    ("0 1 2 3\n", None, 1, "found 4"),
    ("# c\n\n0 1 2 3 4\n", None, 3, "found 5"),
    ("0 1 heavy\n", None, 1, "'heavy' is not a number"),
    ("0 1 nan\n", None, 1, "not finite"),
    ("0 1 inf\n", None, 1, "not finite"),
    ("0 1\n1 2 0.5\n", None, 2, "first edge (line 1) has none"),
    ("0 1 0.5\n\n1 2\n", None, 3, "first edge (line 1) has one"),
    ("0,,1\n", None, 1, "empty field"),
    ("0 1,2\n", None, 1, "inner spaces"),
    ("0,1,\n", None, 1, "empty field"),
    ("a b\n", 3, 1, "'a' is not a non-negative integer id"),
    ("0 -1\n", 3, 1, "'-1' is not a non-negative integer id"),
    ("0 1\n0 3\n", 3, 2, "out of range for 3 nodes"),
]


@pytest.mark.parametrize("text, num_nodes, line, words", MALFORMED_EDGE_LISTS)
def test_read_edge_list_malformed(tmp_path, text, num_nodes, line, words):
    path = write(tmp_path, text)
    with pytest.raises(NetworkFormatError) as caught:
        read_edge_list(path, num_nodes)
    assert isinstance(caught.value, ValueError)
    assert caught.value.line == line
    assert str(caught.value).startswith(f"{path}: line {line}: ")
    assert words in str(caught.value)


def test_read_edge_list_rejects_non_utf8(tmp_path):
    path = write(tmp_path, b"0 1\n\xff\xfe 2\n", mode="wb")
    with pytest.raises(NetworkFormatError, match=r"line 2: not UTF-8"):
        read_edge_list(path)


def test_read_edge_list_missing_file(tmp_path):
    with pytest.raises(FileNotFoundError):
        read_edge_list(tmp_path / "absent.edges")


@pytest.mark.parametrize("name, nodes, edges", [("karate.edges", 34, 78),
                                                ("power.edges", 4941, 6594)])
def test_read_edge_list_shipped_files(name, nodes, edges):
    rows = load_edges(name)
    by_ids = read_edge_list(DATA / name, nodes)
    assert (by_ids.num_nodes, by_ids.num_edges) == (nodes, edges)
    assert np.array_equal(by_ids.edges, rows)
    relabelled = read_edge_list(DATA / name)
    assert relabelled.num_nodes == nodes
    # Mapping the indices back through the labels restores the file's ids.
    ids = np.array([int(label) for label in relabelled.labels])
    assert np.array_equal(ids[relabelled.edges], rows)


# Labels: no separators, no controls and nothing invisible, which are refused.
label_text = st.text(st.characters(blacklist_categories=("Cs", "Z", "Cc"),
                                   blacklist_characters="#,;"),
                     min_size=1, max_size=4).filter(lambda label: invisible_problem(label) is None)


@settings(max_examples=150, deadline=None)
@given(pairs=st.lists(st.tuples(label_text, label_text), max_size=30),
       comma=st.booleans(), weighted=st.booleans())
def test_parse_edge_list_restores_labels(pairs, comma, weighted):
    """Whatever the labels, labels[edges] gives back the rows as written,
    and indices follow first appearance."""
    separator = ", " if comma else " \t"
    lines = [separator.join([u, v] + ([str((i + 1) / 3)] if weighted else [])) + "\n"
             for i, (u, v) in enumerate(pairs)]
    if not pairs:
        with pytest.raises(NetworkFormatError, match="no edges"):
            parse_edge_list(lines, "generated", header=False)
        return
    # header=False: a first row of names above numeric rows is a header by default.
    network = parse_edge_list(lines, "generated", header=False)
    labels = np.array(network.labels + ("",), dtype=object)
    assert [tuple(row) for row in labels[network.edges]] == pairs
    first_seen = list(dict.fromkeys(itertools.chain.from_iterable(pairs)))
    assert list(network.labels) == first_seen
    if weighted:
        assert network.weights.tolist() == [(i + 1) / 3 for i in range(len(pairs))]
    else:
        assert network.weights is None


def test_network_checks_its_fields():
    with pytest.raises(ValueError, match="node indices"):
        Network(2, np.array([[0, 2]]), None, ("a", "b"))
    with pytest.raises(ValueError, match="weights"):
        Network(2, np.array([[0, 1]]), np.ones(2), ("a", "b"))
    with pytest.raises(ValueError, match="labels"):
        Network(2, np.array([[0, 1]]), None, ("a",))


# --------------------------------------------------------------------------
# .npy arrays

@pytest.mark.parametrize("array, num_nodes, nodes, weights", [
    (np.array([[0, 1], [1, 3]], dtype=np.int64), None, 4, None),
    (np.array([[0, 1], [1, 3]], dtype=np.uint8), 6, 6, None),
    (np.array([[0, 1, 0.5], [2, 1, 3.0]]), None, 3, [0.5, 3.0]),
    (np.array([[0, 1, 7], [2, 1, 1]], dtype=np.int16), None, 3, [7.0, 1.0]),
    (np.zeros((0, 2), dtype=np.int32), None, 0, None),
])
def test_read_npy_good(tmp_path, array, num_nodes, nodes, weights):
    path = tmp_path / "net.npy"
    np.save(path, array)
    network = read_network(path, num_nodes)
    assert network.num_nodes == nodes
    assert network.edges.dtype == np.int32
    assert np.array_equal(network.edges, array[:, :2])
    assert network.labels == tuple(range(nodes))
    assert (network.weights is None if weights is None
            else network.weights.tolist() == weights)


@pytest.mark.parametrize("array, num_nodes, words", [
    (np.array([0, 1, 2, 3]), None, "shape (m, 2) or (m, 3), got shape (4,)"),
    (np.zeros((2, 4), dtype=int), None, "got shape (2, 4)"),
    (np.array([[0.0, 1.0]]), None, "integer dtype"),
    (np.array([[0, 1.5, 1.0]]), None, "row 0: node id 1.5 is not a whole number"),
    (np.array([[0, 1, 1.0], [np.nan, 1, 1.0]]), None, "row 1"),
    (np.array([[0, 1], [-1, 2]]), None, "row 1: node id -1 is outside"),
    (np.array([[0, 1], [4, 2]]), 3, "row 1: node id 4 is outside 0 ... 2"),
    (np.array([[0, 1], [2**40, 2]]), None, "row 1"),
    (np.array([[0, 1, 1.0], [1, 2, np.inf]]), None, "row 1: weight inf is not finite"),
    (np.array([["a", "b"]]), None, "integer dtype"),
    (np.array([[True, False]]), None, "integer dtype"),
])
def test_read_npy_malformed(tmp_path, array, num_nodes, words):
    path = tmp_path / "net.npy"
    np.save(path, array)
    with pytest.raises(NetworkFormatError) as caught:
        read_npy(path, num_nodes)
    assert str(caught.value).startswith(str(path))
    assert words in str(caught.value)


@pytest.mark.parametrize("make", [
    lambda p: np.save(p, np.array([{"edge": 1}], dtype=object)),   # would need unpickling
    lambda p: p.write_bytes(b"0 1\n1 2\n"),                         # text, not .npy
    lambda p: p.write_bytes(b""),
])
def test_read_npy_refuses_non_arrays(tmp_path, make):
    path = tmp_path / "net.npy"
    make(path)
    with pytest.raises(NetworkFormatError, match="not a readable .npy array"):
        read_npy(path)


def test_read_npy_refuses_archive(tmp_path):
    path = tmp_path / "net.npy"
    with open(path, "wb") as handle:
        np.savez(handle, edges=np.array([[0, 1]]))
    with pytest.raises(NetworkFormatError, match="archive"):
        read_npy(path)


def test_network_from_array_matches_text(karate):
    n, edges = karate
    assert np.array_equal(network_from_array(edges.astype(np.int64)).edges,
                          read_edge_list(DATA / "karate.edges", n).edges)


# --------------------------------------------------------------------------
# networkx

def test_from_networkx_numbers_nodes_in_graph_order():
    nx = pytest.importorskip("networkx")
    graph = nx.Graph()
    graph.add_nodes_from(["hub", "lonely"])
    graph.add_edges_from([("hub", "a"), ("a", "b"), ("b", "b")])
    network = from_networkx(graph)
    assert network.labels == ("hub", "lonely", "a", "b")
    assert network.num_nodes == 4
    assert sorted(map(sorted, network.edges.tolist())) == [[0, 2], [2, 3], [3, 3]]
    assert network.weights is None


def test_from_networkx_weights_and_parallel_edges():
    nx = pytest.importorskip("networkx")
    graph = nx.MultiGraph()
    graph.add_edge(1, 2, weight=0.5)
    graph.add_edge(1, 2, weight=2.0)
    graph.add_edge(2, 3, weight=1.0)
    network = from_networkx(graph)
    assert network.edges.tolist() == [[0, 1], [0, 1], [1, 2]]
    assert network.weights.tolist() == [0.5, 2.0, 1.0]
    assert from_networkx(graph, weight=None).weights is None


@pytest.mark.parametrize("build, words", [
    (lambda nx: nx.DiGraph([(0, 1)]), "directed"),
    (lambda nx: nx.Graph([(0, 1, {"weight": 1.0}), (1, 2)]), "1 of 2 edges"),
])
def test_from_networkx_refuses(build, words):
    nx = pytest.importorskip("networkx")
    with pytest.raises(ValueError, match=words):
        from_networkx(build(nx))


def test_from_networkx_agrees_with_file(karate):
    nx = pytest.importorskip("networkx")
    n, edges = karate
    graph = nx.Graph()
    graph.add_nodes_from(range(n))
    graph.add_edges_from(edges.tolist())
    network = from_networkx(graph)
    assert network.labels == tuple(range(n))
    assert sorted(map(sorted, network.edges.tolist())) == sorted(map(sorted, edges.tolist()))


# --------------------------------------------------------------------------
# Coordinates and Euclidean distances

def test_read_coordinates_power_grid():
    points = read_coordinates(DATA / "power.pos")
    assert points.shape == (4941, 2)
    assert points[0].tolist() == [-42.198451, -93.870271]
    network = read_edge_list(DATA / "power.edges")
    aligned = read_coordinates(DATA / "power.pos", network)
    ids = [int(label) for label in network.labels]
    assert np.array_equal(aligned, points[ids])


@pytest.mark.parametrize("text, line, words", [
    ("0 0\n1\n", 2, "expected 2 coordinates"),
    ("0 0\n1 east\n", 2, "not all numbers"),
    ("0 0 0\n1 1 nan\n", 2, "finite"),
    ("0,,1\n", 1, "empty field"),
])
def test_read_coordinates_malformed(tmp_path, text, line, words):
    path = write(tmp_path, text, "net.pos")
    with pytest.raises(NetworkFormatError) as caught:
        read_coordinates(path)
    assert caught.value.line == line and words in str(caught.value)


@pytest.mark.parametrize("edges, num_nodes, words", [
    ("0 3\n", 4, "no row for node '3'"),
    ("a b\n", None, "no row for node 'a'"),
])
def test_read_coordinates_needs_a_row_per_label(tmp_path, edges, num_nodes, words):
    network = read_edge_list(write(tmp_path, edges), num_nodes)
    with pytest.raises(NetworkFormatError, match=words):
        read_coordinates(write(tmp_path, "0 0\n1 1\n2 2\n", "net.pos"), network)


@pytest.mark.parametrize("dimensions", [1, 2, 3])
def test_euclidean_reference_pair_order(dimensions):
    points = np.random.default_rng(dimensions).normal(size=(9, dimensions))
    expected = [math.dist(points[i], points[j]) for i, j in itertools.combinations(range(9), 2)]
    assert np.allclose(euclidean_reference(points), expected, rtol=1e-15, atol=0)


def test_euclidean_reference_refuses_shared_position():
    with pytest.raises(ValueError, match="nodes 1 and 3 share a position"):
        euclidean_reference([[0, 0], [1, 1], [2, 0], [1, 1]])


def test_euclidean_edge_lengths():
    network = Network(3, np.array([[0, 1], [1, 2], [2, 2]]), None, "abc")
    lengths = euclidean_edge_lengths(network, [[0, 0], [3, 4], [3, 5]])
    assert lengths.tolist() == [5.0, 1.0, 0.0]
    with pytest.raises(ValueError, match="2 rows for 3 nodes"):
        euclidean_edge_lengths(network, [[0, 0], [1, 1]])


@pytest.mark.parametrize("text, key", [
    ("# label x y\nb 1 1\nc 2 2\na 0 0\nother 9 9\n", None),
    ("b\t1\t1\nc\t2\t2\na\t0\t0\n", "label"),
])
def test_read_coordinates_by_label(tmp_path, text, key):
    edges = write(tmp_path, "a b\nb c\n")
    points = read_coordinates(write(tmp_path, text, "net.pos"), read_edge_list(edges), key=key)
    assert points.tolist() == [[0, 0], [1, 1], [2, 2]]
    # The network may be given by its path.
    assert read_coordinates(tmp_path / "net.pos", edges, key=key).tolist() == points.tolist()


def test_read_coordinates_by_integer_label(tmp_path):
    # Integer ids in the first column need key="label": by default a number
    # there is a coordinate.
    network = read_edge_list(write(tmp_path, "7 3\n"))
    path = write(tmp_path, "3 30 31\n7 70 71\n", "net.pos")
    assert read_coordinates(path, network, key="label").tolist() == [[70, 71], [30, 31]]
    assert read_coordinates(path).shape == (2, 3)


@pytest.mark.parametrize("text, words", [
    ("a 0 0\nb 1 1\na 2 2\n", "line 3: label 'a' again (first on line 1)"),
    ("a 0 0\n", "no row for node 'b'"),
    ("a 0 0\nb 1\n", "line 2: expected 2 coordinates"),
    ("a 0 0\nb\n", "line 2: expected a label and coordinates"),
])
def test_read_coordinates_by_label_refuses(tmp_path, text, words):
    network = read_edge_list(write(tmp_path, "a b\n"))
    with pytest.raises(NetworkFormatError, match=re.escape(words)):
        read_coordinates(write(tmp_path, text, "net.pos"), network)


def test_read_coordinates_by_label_needs_network(tmp_path):
    with pytest.raises(ValueError, match="network"):
        read_coordinates(write(tmp_path, "a 0 0\n", "net.pos"))
    with pytest.raises(ValueError, match="key"):
        read_coordinates(write(tmp_path, "0 0\n", "net.pos"), key="id")


# --------------------------------------------------------------------------
# as_network

def test_as_network_takes_path_graph_or_network(tmp_path):
    nx = pytest.importorskip("networkx")
    from netstrain_tools import as_network

    path = write(tmp_path, "a b 2\nb c 4\n")
    by_path = as_network(path, weights="strengths")
    assert by_path.weights.tolist() == [0.5, 0.25]
    assert as_network(str(path)).labels == ("a", "b", "c")
    assert as_network(by_path) is by_path
    graph = nx.Graph([("a", "b")])
    assert as_network(graph).labels == ("a", "b")
    with pytest.raises(TypeError, match="reader options"):
        as_network(by_path, simplify=True)
    with pytest.raises(TypeError, match="got ndarray"):
        as_network(np.array([[0, 1]]))


@pytest.mark.parametrize("rows, key", [
    ([(0, 0), (1e-320, 0), (5, 5)], "apart"),        # the square underflows
    ([(0, 0), (0, 1e-170), (5, 5)], "apart"),
    ([(0, 0), (0, 0), (5, 5)], "share a position"),
    ([(0, 0), (0, 2e154), (5, 5)], "lie so far apart that their .* overflows"),
])
def test_euclidean_distances_name_what_is_wrong(rows, key):
    network = Network(3, [[0, 1], [1, 2]], None, range(3))
    with pytest.raises(ValueError, match=f"nodes 0 and 1 .*{key}"):
        euclidean_reference(rows)
    if key != "apart":
        with pytest.raises(ValueError, match=f"row 0 joins nodes 0 and 1, which {key}"):
            euclidean_edge_lengths(network, rows)
    else:
        with pytest.raises(ValueError, match=f"row 0 joins nodes 0 and 1, which lie only "
                           f"{rows[1][0] or rows[1][1]!r} apart"):
            euclidean_edge_lengths(network, rows)


@pytest.mark.parametrize("text, dimensions, words, line", [
    ("7 1 2\n8 1 2 3\n", 2, "expected 2 coordinates per position, found 3", 2),
    ("1\n", 2, "found 1 fields, but positions are 2 coordinates: 'x y' rows", 1),
    ("1 2 3 4\n", 2, "'label x y' rows", 1),
    ("1 2\n3\n", 2, "expected 2 coordinates per position, found 1", 2),
    ("a 1 2\nb 1 2 3\n", 2, "expected 2 coordinates per position, found 3", 2),
])
def test_read_coordinates_column_count(tmp_path, text, dimensions, words, line):
    network = Network(2, [[0, 1]], None, ("7", "8"))
    path = write(tmp_path, text, "net.pos")
    with pytest.raises(NetworkFormatError) as caught:
        read_coordinates(path, network, dimensions=dimensions)
    assert caught.value.line == line and words in str(caught.value)


def test_read_coordinates_id_x_y_is_by_label_with_dimensions(tmp_path):
    # Ids listed out of order: matched to the labels, never read as 3-D.
    network = Network(3, [[0, 1], [1, 2]], None, ("0", "1", "2"))
    path = write(tmp_path, "2 5 6\n0 1 2\n1 3 4\n", "net.pos")
    assert read_coordinates(path, network, dimensions=2).tolist() == [[1, 2], [3, 4], [5, 6]]
    assert read_coordinates(path, dimensions=None).shape == (3, 3)


# --------------------------------------------------------------------------
# One bounded stream per input: size limit, hash of the stored bytes

def _compressed(suffix, data):
    import bz2
    import gzip
    import lzma
    return {"": lambda d: d, ".gz": gzip.compress, ".bz2": bz2.compress,
            ".xz": lzma.compress}[suffix](data)


def _npy_bytes(array):
    import io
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
    import hashlib

    from netstrain_tools.readers.opening import InputTooLargeError, recording_digests

    if name == "net.graphml":
        pytest.importorskip("networkx")
    stored = _compressed(suffix, data)
    path = write(tmp_path, stored, name + suffix, mode="b")
    with recording_digests() as digests:
        reader(path, max_input_size=len(data))
    assert digests == [(str(path), hashlib.sha256(stored).hexdigest())]
    with pytest.raises(InputTooLargeError) as caught:
        reader(path, max_input_size=len(data) - 1)
    assert f"the input size limit of {len(data) - 1} bytes" in str(caught.value)
    assert "--max-input-size" in str(caught.value) and "\n" not in str(caught.value)


def test_decompression_stops_at_the_limit(tmp_path):
    import gzip

    from netstrain_tools.readers.opening import InputTooLargeError, open_binary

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
    path = write(tmp_path, data, "net.npy", mode="b")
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
    import subprocess
    import sys

    from helpers import child_environment
    return subprocess.run([sys.executable, "-m", "netstrain_tools", *map(str, args)],
                          input=stdin, capture_output=True, timeout=timeout,
                          env=child_environment(None))


def _sha256(path):
    import hashlib
    return hashlib.sha256(path.read_bytes()).hexdigest()


@pytest.mark.parametrize("how", ["fifo", "dev-stdin", "process-substitution"])
def test_score_reads_a_pipe_once_and_hashes_what_it_read(tmp_path, how):
    import json
    import os
    import shutil
    import subprocess
    import sys
    import threading

    from helpers import child_environment

    source = DATA / "karate.edges"
    args = ["score", "--json", "--simulations", "2", "--scores", "global_efficiency"]
    if how == "fifo":
        fifo = tmp_path / "net.fifo"
        os.mkfifo(fifo)

        def feed():
            with open(fifo, "wb") as handle:
                handle.write(source.read_bytes())
        writer = threading.Thread(target=feed, daemon=True)
        writer.start()
        result = _netstrain(*args, fifo, timeout=60)
        writer.join(timeout=10)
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
    import os
    import threading

    positions = tmp_path / "pos.fifo"
    order = tmp_path / "order.fifo"
    os.mkfifo(positions)
    os.mkfifo(order)
    buffer = _npy_bytes(np.arange(34, dtype=np.int64)[::-1].copy())

    def feed(path, data):
        with open(path, "wb") as handle:
            handle.write(data)
    threads = [threading.Thread(target=feed, args=(positions, (DATA / "power.pos")
                                                   .read_bytes()), daemon=True),
               threading.Thread(target=feed, args=(order, buffer), daemon=True)]
    for thread in threads:
        thread.start()
    power = _netstrain("efficiency", DATA / "power.edges", "--coordinates", positions,
                       timeout=60)
    dismantled = _netstrain("dismantle", DATA / "karate.edges", "--strategy", "order",
                            "--order", order, "--simulations", "1", timeout=60)
    for thread in threads:
        thread.join(timeout=10)
    assert power.returncode == 0 and b"ideal: euclidean" in power.stdout, power.stderr
    assert dismantled.returncode == 0 and b"order" in dismantled.stdout, dismantled.stderr


def test_ctrl_c_while_parsing_a_stream(tmp_path):
    """A reader fed without end by a pipe stops at Ctrl-C with exit 130."""
    import signal
    import subprocess
    import sys

    from helpers import CHILD_PREAMBLE, child_environment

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
def test_order_files_refused_in_one_line(tmp_path, make, words):
    path = tmp_path / "order.npy"
    make(path)
    if path.with_suffix(".npy.npz").exists():
        path.with_suffix(".npy.npz").rename(path)
    result = _netstrain("dismantle", DATA / "karate.edges", "--strategy", "order",
                        "--order", path)
    err = result.stderr.decode()
    assert result.returncode == 2 and err.count("\n") == 1, err
    assert err.startswith(f"netstrain: error: cannot read --order {path}: ") and words in err


@pytest.mark.parametrize("args, words", [
    (["efficiency", "-", "--coordinates", "-"], "given as FILE and as --coordinates"),
    (["score", "-", "--coordinates", "-"], "given as FILE and as --coordinates"),
    (["dismantle", "-", "--strategy", "order", "--order", "-"], "given as FILE and as --order"),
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
