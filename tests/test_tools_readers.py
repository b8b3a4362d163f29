"""Network readers of netstrain_tools: edge-list text, .npy arrays, networkx
graphs and node coordinates."""
import itertools
import math
import re

import numpy as np
import pytest
from hypothesis import given, settings, strategies as st

from conftest import DATA, load_edges
from netstrain_tools import (Network, NetworkFormatError, euclidean_edge_lengths,
                             euclidean_reference, from_networkx, network_from_array,
                             parse_edge_list, read_coordinates, read_edge_list,
                             read_network, read_npy)
from netstrain_tools.readers.names import invisible_problem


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
    # Integer ids in the first column need key="label" (or dimensions): by
    # default such a file is refused as ambiguous, never read as 3-D points.
    network = read_edge_list(write(tmp_path, "7 3\n"))
    path = write(tmp_path, "3 30 31\n7 70 71\n", "net.pos")
    assert read_coordinates(path, network, key="label").tolist() == [[70, 71], [30, 31]]
    assert read_coordinates(path, network, dimensions=2).tolist() == [[70, 71], [30, 31]]
    with pytest.raises(NetworkFormatError, match="every row starts with an integer"):
        read_coordinates(path)
    assert read_coordinates(path, dimensions=3).shape == (2, 3)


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
    with pytest.raises(TypeError, match="got list"):
        as_network([[0, 1]])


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
    assert read_coordinates(path, dimensions=3).shape == (3, 3)
    with pytest.raises(NetworkFormatError, match="every row starts with an integer: are the "
                       r"rows node ids and 2 coordinates \(key='label' or dimensions=2\)"):
        read_coordinates(path, network)
    assert read_coordinates(path, network, key="label").tolist() == [[1, 2], [3, 4], [5, 6]]
    # x y z rows are no positions in the plane: their first column names no node.
    path = write(tmp_path, "0.5 5 6\n1.5 1 2\n2.5 3 4\n", "xyz.pos")
    with pytest.raises(NetworkFormatError, match=r"no row for node '0' \(rows of 3 fields are "
                       "read as a node label and 2 coordinates"):
        read_coordinates(path, network, dimensions=2)
