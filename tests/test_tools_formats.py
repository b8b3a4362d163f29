"""Network file formats of netstrain_tools: GraphML, GML, Pajek and DOT as
their formats define them, compressed files, refusal of binary data no
reader knows, and reading without networkx."""
import bz2
import gzip
import lzma
import sys

import numpy as np
import pytest

from conftest import DATA
from netstrain_tools import NetworkFormatError, from_networkx, read_edge_list, read_network

nx = pytest.importorskip("networkx")

COMPRESS = {"": lambda data: data, ".gz": gzip.compress, ".bz2": bz2.compress,
            ".xz": lzma.compress}


def karate_graph():
    graph = nx.Graph()
    for i, (u, v) in enumerate(np.loadtxt(DATA / "karate.edges", dtype=int).tolist()):
        graph.add_edge(str(u), str(v), weight=1.0 + i % 7)
    return graph


def as_pairs(network):
    """Edges as sorted label pairs with their weights: independent of numbering."""
    labels = [str(label) for label in network.labels]
    weights = network.weights if network.weighted else [None] * network.num_edges
    return sorted((tuple(sorted((labels[u], labels[v]))), w)
                  for (u, v), w in zip(network.edges.tolist(), weights))


def write_graph(tmp_path, graph, kind):
    path = tmp_path / f"net.{kind}"
    {"graphml": nx.write_graphml, "gml": nx.write_gml, "net": nx.write_pajek}[kind](graph, path)
    return path


@pytest.mark.parametrize("compression", list(COMPRESS))
@pytest.mark.parametrize("kind", ["graphml", "gml", "net"])
def test_read_network_graph_formats_agree_with_edge_list(tmp_path, kind, compression):
    graph = karate_graph()
    path = write_graph(tmp_path, graph, kind)
    expected = sorted((tuple(sorted((u, v))), d["weight"]) for u, v, d in graph.edges(data=True))
    if compression:
        packed = path.with_name(path.name + compression)
        packed.write_bytes(COMPRESS[compression](path.read_bytes()))
        path = packed
    network = read_network(path)
    assert network.num_nodes == 34 and as_pairs(network) == expected
    assert network.weight_attribute == "weight"
    by_ids = read_network(path, 40)
    assert by_ids.num_nodes == 40 and as_pairs(by_ids) == expected


@pytest.mark.parametrize("compression", list(COMPRESS))
@pytest.mark.parametrize("name", ["net.edges", "net.txt", "net"])
def test_read_network_compressed_edge_lists(tmp_path, name, compression):
    path = tmp_path / (name + compression)
    path.write_bytes(COMPRESS[compression]((DATA / "karate.edges").read_bytes()))
    network = read_network(path)
    expected = read_edge_list(DATA / "karate.edges")
    assert np.array_equal(network.edges, expected.edges) and network.labels == expected.labels


def test_read_network_compressed_npy(tmp_path):
    import io
    buffer = io.BytesIO()
    np.save(buffer, np.array([[0, 1], [1, 2]]))
    path = tmp_path / "net.npy.gz"
    path.write_bytes(gzip.compress(buffer.getvalue()))
    assert read_network(path).edges.tolist() == [[0, 1], [1, 2]]


@pytest.mark.parametrize("name, data, words", [
    ("net.edges", gzip.compress(b"0 1\n"), "holds gzip-compressed data"),
    ("net.txt", bz2.compress(b"0 1\n"), "holds bzip2-compressed data"),
    ("net.dat", lzma.compress(b"0 1\n"), "holds xz-compressed data"),
    ("net.edges", b"PK\x03\x04rest", "holds a zip archive"),
    ("net", b"\x93NUMPY\x01\x00", "holds a .npy array"),
    ("net.bin", b"\x01\x02\x00\x00\x10", "holds binary data"),
])
def test_read_network_refuses_binary_under_other_names(tmp_path, name, data, words):
    path = tmp_path / name
    path.write_bytes(data)
    with pytest.raises(NetworkFormatError) as caught:
        read_network(path)
    message = str(caught.value)
    assert message.startswith(f"{path}: {words}")
    for listed in (".npy", ".graphml", ".gml", ".net", ".pajek", ".gz", ".bz2", ".xz"):
        assert listed in message


@pytest.mark.parametrize("name, data, words", [
    ("net.edges.gz", b"not gzip at all", "cannot decompress .gz data"),
    ("net.edges.xz", lzma.compress(b"0 1\n1 2\n")[:-8], "cannot decompress .xz data"),
    ("net.graphml", b"<graphml><graph", "not a readable GraphML file"),
    ("net.graphml.gz", gzip.compress(b'<graphml><graph edgedefault="undirected">'
                                     b'<node id="a"/></graph></graphml>')[:-12],
     "cannot decompress .gz data"),
    ("net.gml.bz2", b"graph [ node [ id 0 ] ]", "cannot decompress .bz2 data"),
    ("net.dot.xz", lzma.compress(b"graph { a -- b }")[:-6], "cannot decompress .xz data"),
    ("net.net.gz", gzip.compress(b"*Vertices 2\n*Edges\n1 2\n") + b"junk",
     "cannot decompress .gz data"),
    ("net.gml", gzip.compress(b"graph [ ]"), "not UTF-8 text"),
    ("net.gml", b"graph [ node [ id 0 ", "the file ends inside a list"),
    ("net.pajek", b"\xff\xfe", "not UTF-8 text"),
    ("net.graphml", b'<graphml xmlns="http://graphml.graphdrawing.org/xmlns">'
     b'<graph edgedefault="directed"><node id="a"/><node id="b"/>'
     b'<edge source="a" target="b"/></graph></graphml>', "directed GraphML graph"),
    ("net.gml", b"graph [ node [ id 0 ] node [ id 1 ] ]", "no edges"),
    ("net.net", b"*Vertices 2\n1 \"a\"\n2 \"b\"\n*Edges\n1 2 -3\n",
     "edge ('a', 'b'): weight -3.0 is negative"),
    ("net.gml", b'graph [ node [ id 0 label "a" ] node [ id 1 label "b" ] '
     b'edge [ source 0 target 1 weight "heavy" ] ]', "weight 'heavy' is not a number"),
])
def test_read_network_refuses_malformed_files(tmp_path, name, data, words):
    path = tmp_path / name
    path.write_bytes(data)
    with pytest.raises(NetworkFormatError) as caught:
        read_network(path)
    assert str(caught.value).startswith(str(path)) and words in str(caught.value)


def test_read_network_graph_formats_take_reader_options(tmp_path):
    graph = nx.MultiGraph()
    graph.add_edge("a", "b", weight=2.0)
    graph.add_edge("b", "a", weight=4.0)
    graph.add_edge("b", "c", weight=0.5)
    path = tmp_path / "net.graphml"
    nx.write_graphml(graph, path)
    assert read_network(path, weights="strengths", simplify=True).weights.tolist() == [0.5, 2.0]
    assert read_network(path, weights="ignore").weights is None
    with pytest.raises(ValueError, match="delimiter: applies to edge-list text only"):
        read_network(path, delimiter="tab")
    with pytest.raises(NetworkFormatError, match="node 'a' is not an integer id"):
        read_network(path, 5)


def test_read_network_without_networkx(tmp_path, monkeypatch):
    graph = karate_graph()
    paths = [write_graph(tmp_path, graph, kind) for kind in ("graphml", "gml", "net")]
    expected = [as_pairs(read_network(path)) for path in paths]
    monkeypatch.setitem(sys.modules, "networkx", None)
    assert [as_pairs(read_network(path)) for path in paths] == expected


# --------------------------------------------------------------------------
# from_networkx: which attribute, and the weight modes

def test_from_networkx_weight_modes():
    graph = nx.Graph()
    graph.add_edge("a", "b", cost=4.0, weight=1.0)
    graph.add_edge("b", "c", cost=0.5, weight=1.0)
    network = from_networkx(graph, "cost", weights="strengths")
    assert network.weights.tolist() == [0.25, 2.0] and network.weight_attribute == "cost"
    assert from_networkx(graph).weight_attribute == "weight"
    assert from_networkx(graph, None).weight_attribute is None
    assert from_networkx(graph, weights="ignore").weights is None
    graph.add_edge("c", "d", cost=0, weight=1.0)
    with pytest.raises(NetworkFormatError, match=r"edge \('c', 'd'\): strength 0.0 is zero"):
        from_networkx(graph, "cost", weights="strengths")
    graph["c"]["d"]["cost"] = "7"
    with pytest.raises(NetworkFormatError, match="cost '7' is not a number"):
        from_networkx(graph, "cost")
