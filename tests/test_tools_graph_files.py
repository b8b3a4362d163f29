"""GraphML, GML, Pajek and DOT files as graph-tool, igraph and networkx write
them: the checked-in fixtures of tests/data/formats (made by its
make_fixtures.py) and files networkx writes at run time, compared with the
graph they were written from."""
import gzip
import random

import numpy as np
import pytest

from conftest import ROOT
from netstrain_tools import NetworkFormatError, efficiency, read_network

FIXTURES = ROOT / "tests" / "data" / "formats"


def truth():
    rows = np.loadtxt(FIXTURES / "small.edges", ndmin=2)
    return sorted((tuple(sorted((int(u), int(v)))), w) for u, v, w in rows.tolist())


def vertex_index(label):
    """The vertex index behind a fixture's node name: graph-tool's and
    igraph's GraphML ids n0, n1, ...; GML ids; DOT names; Pajek numbers."""
    if isinstance(label, int):
        return label
    return int(label[1:]) if label.startswith("n") else int(label)


def pairs(network, pajek=False):
    shift = 1 if pajek else 0
    index = [vertex_index(label) - shift for label in network.labels]
    weights = network.weights.tolist() if network.weighted else [None] * network.num_edges
    return sorted((tuple(sorted((index[u], index[v]))), w)
                  for (u, v), w in zip(network.edges.tolist(), weights))


@pytest.mark.parametrize("name, attribute", [
    ("gt.graphml", "value"), ("gt.gml", "value"), ("gt.dot", "value"),
    ("ig.graphml", "weight"), ("ig.graphml", "cost"), ("ig.gml", "cost"),
    ("ig.dot", "cost"), ("ig.net", "weight"),
    ("gt-directed.graphml", "value"), ("gt-directed.gml", "value"),
    ("gt-directed.dot", "value"), ("ig-directed.gml", "weight"),
    ("ig-directed.net", "weight"), ("ig-directed.dot", "cost"),
])
def test_fixtures_read_as_written(name, attribute, capsys):
    path = FIXTURES / name
    directed = "directed" in name
    if directed:
        with pytest.raises(NetworkFormatError) as caught:
            read_network(path, weight_attribute=attribute)
        assert str(caught.value).startswith(f"{path}: ") and "a directed" in str(caught.value)
        assert "\n" not in str(caught.value)
    network = read_network(path, weight_attribute=attribute, undirected=directed)
    assert network.num_nodes == 24 and network.weight_attribute == attribute
    assert pairs(network, pajek=name.endswith(".net")) == truth()
    if attribute != "weight":
        assert f"note: edge weights from the attribute {attribute!r}" in capsys.readouterr().err


@pytest.mark.parametrize("name, others", [
    ("gt.graphml", "'value'"), ("gt.gml", "'value'"), ("gt.dot", "'value'"),
])
def test_other_numeric_attributes_are_named_when_no_weight(name, others, capsys):
    network = read_network(FIXTURES / name)
    assert not network.weighted and pairs(network) == [(p, None) for p, _ in truth()]
    err = capsys.readouterr().err
    assert err.count(f"numeric edge attributes: {others} (") == 1
    assert "--weight-attribute" in err


def test_weight_attribute_no_edge_has_is_refused():
    with pytest.raises(NetworkFormatError, match="no edge has the attribute 'cost'"):
        read_network(FIXTURES / "gt.graphml", weight_attribute="cost")
    with pytest.raises(ValueError, match="weight_attribute: applies to GraphML"):
        read_network(ROOT / "examples" / "data" / "karate.edges", weight_attribute="cost")


@pytest.mark.parametrize("prefix", [b"", b"# Les Miserables, from graph-tool\n#\n"])
def test_graph_tool_lesmis_gml(tmp_path, prefix):
    # graph-tool writes its descriptions as strings with \" escapes and line
    # breaks; '#' starts a comment line.
    path = tmp_path / "lesmis.gml.gz"
    path.write_bytes(gzip.compress(prefix + (FIXTURES / "gt-lesmis.gml").read_bytes()))
    network = read_network(path, weight_attribute="value")
    assert (network.num_nodes, network.num_edges) == (77, 254)
    assert network.labels[:3] == ("Myriel", "Napoleon", "MlleBaptistine")
    assert network.weights.sum() == 820.0 and network.weights.max() == 31.0
    assert round(efficiency(network).value, 3) == 0.276


# --------------------------------------------------------------------------
# Files networkx writes, on generated graphs

nx = pytest.importorskip("networkx")


def random_graph(seed):
    rng = random.Random(seed)
    graph = nx.MultiGraph() if seed % 2 else nx.Graph()
    n = rng.randrange(2, 30)
    graph.add_nodes_from(f"v{i}" for i in range(n))
    for _ in range(rng.randrange(1, 3 * n)):
        u, v = rng.randrange(n), rng.randrange(n)
        graph.add_edge(f"v{u}", f"v{v}", cost=rng.choice([0.25, 1.0, 2.5, 7.0]), w=1)
    return graph


def write_dot(graph, path):
    pydot = pytest.importorskip("pydot")
    del pydot
    from networkx.drawing.nx_pydot import write_dot

    write_dot(graph, path)


WRITERS = {"graphml": nx.write_graphml, "gml": nx.write_gml, "gv": write_dot}


@pytest.mark.filterwarnings("ignore::PendingDeprecationWarning")
@pytest.mark.parametrize("seed", range(12))
@pytest.mark.parametrize("ext", list(WRITERS))
def test_networkx_files_read_as_the_graph(tmp_path, ext, seed, capsys):
    graph = random_graph(seed)
    path = tmp_path / f"net.{ext}"
    WRITERS[ext](graph, path)
    network = read_network(path, weight_attribute="cost")
    labels = [str(label) for label in network.labels]
    got = sorted((tuple(sorted((labels[u], labels[v]))), w)
                 for (u, v), w in zip(network.edges.tolist(), network.weights.tolist()))
    expected = sorted((tuple(sorted((u, v))), d["cost"]) for u, v, d in graph.edges(data=True))
    assert got == expected
    assert set(labels) == set(graph.nodes) and network.num_nodes == graph.number_of_nodes()
    capsys.readouterr()


@pytest.mark.parametrize("seed", range(6))
def test_networkx_pajek_files_read_as_the_graph(tmp_path, seed):
    graph = nx.Graph(random_graph(seed))
    for _, _, data in graph.edges(data=True):
        data["weight"] = data.pop("cost")
        del data["w"]
    path = tmp_path / "net.net"
    nx.write_pajek(graph, path)
    network = read_network(path)
    labels = list(network.labels)
    got = sorted((tuple(sorted((labels[u], labels[v]))), w)
                 for (u, v), w in zip(network.edges.tolist(), network.weights.tolist()))
    assert got == sorted((tuple(sorted((u, v))), d["weight"])
                         for u, v, d in graph.edges(data=True))


# --------------------------------------------------------------------------
# The command's --weight-attribute and --undirected

@pytest.mark.parametrize("name, flags, words", [
    ("gt.graphml", ["--weight-attribute", "value"], "edge weights from the attribute 'value'"),
    ("gt.gml", [], "numeric edge attributes: 'value'"),
    ("gt-directed.dot", ["--undirected", "--weight-attribute", "value"],
     "edge weights from the attribute 'value'"),
])
def test_command_reads_weight_attribute_and_undirected(name, flags, words, capsys):
    import json

    import netstrain_tools.cli as cli

    path = FIXTURES / name
    assert cli.main(["efficiency", str(path), "--json", *flags]) == 0
    out, err = capsys.readouterr()
    attribute = flags[flags.index("--weight-attribute") + 1] if flags[-1:] == ["value"] else None
    network = read_network(path, weight_attribute=attribute, undirected="--undirected" in flags)
    capsys.readouterr()
    assert json.loads(out)["value"] == efficiency(network).value
    assert words in err


def test_command_refuses_a_directed_file_in_one_line(capsys):
    import netstrain_tools.cli as cli

    path = FIXTURES / "ig-directed.net"
    assert cli.main(["efficiency", str(path)]) == 2
    err = capsys.readouterr().err
    assert err.count("\n") == 1 and f"{path}: line 2: a directed Pajek graph" in err
