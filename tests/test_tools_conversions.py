"""Networks from in-memory objects (NumPy arrays, igraph and graph-tool
graphs, SciPy sparse matrices) agree with the networkx path on generated
graphs, and each library is imported only when its object is given."""
import random
import subprocess
import sys

import numpy as np
import pytest

from conftest import ROOT
from netstrain_tools import NetworkFormatError, as_network, from_networkx, score_network

nx = pytest.importorskip("networkx")


def generated(seed, loops=True, multi=True):
    """(n, edges, weights) of a random multigraph with isolated nodes."""
    rng = random.Random(seed)
    n = rng.randrange(1, 40)
    edges = []
    for _ in range(rng.randrange(0, 3 * n)):
        u, v = rng.randrange(n), rng.randrange(n)
        if (u == v and not loops) or (not multi and ({u, v} in [set(e) for e in edges])):
            continue
        edges.append((u, v))
    weights = [rng.choice([0.5, 1.0, 2.0, 3.5]) for _ in edges]
    return n, edges, weights


def networkx_of(n, edges, weights, directed=False):
    graph = nx.MultiDiGraph() if directed else nx.MultiGraph()
    graph.add_nodes_from(range(n))
    for (u, v), w in zip(edges, weights):
        graph.add_edge(u, v, weight=w, cost=2 * w)
    return graph


def canonical(network):
    weights = network.weights.tolist() if network.weighted else [None] * network.num_edges
    labels = list(network.labels)
    return (network.num_nodes, labels, network.weight_attribute,
            sorted((tuple(sorted((u, v))), w)
                   for (u, v), w in zip(network.edges.tolist(), weights)))


def igraph_of(n, edges, weights, directed=False):
    igraph = pytest.importorskip("igraph")
    graph = igraph.Graph(n=n, edges=edges, directed=directed)
    graph.es["weight"] = weights
    graph.es["cost"] = [2 * w for w in weights]
    return graph


def graph_tool_of(n, edges, weights, directed=False):
    gt = pytest.importorskip("graph_tool")
    graph = gt.Graph(directed=directed)
    graph.add_vertex(n)
    weight, cost = graph.new_ep("double"), graph.new_ep("double")
    for (u, v), w in zip(edges, weights):
        edge = graph.add_edge(u, v)
        weight[edge], cost[edge] = w, 2 * w
    graph.ep["weight"], graph.ep["cost"] = weight, cost
    return graph


BUILDERS = {"igraph": igraph_of, "graph-tool": graph_tool_of}


@pytest.mark.parametrize("seed", range(15))
@pytest.mark.parametrize("library", list(BUILDERS))
@pytest.mark.parametrize("options", [{}, {"weight_attribute": "cost"},
                                     {"weights": "strengths"}, {"weights": "ignore"},
                                     {"simplify": True}])
def test_graphs_agree_with_networkx(library, seed, options):
    n, edges, weights = generated(seed)
    if options.get("simplify"):
        # Which of a pair's parallel edges comes first differs between the
        # libraries; let them weigh the same.
        weights = [1.0 + (u + v) % 3 + abs(u - v) % 2 for u, v in edges]
    expected = canonical(from_networkx(networkx_of(n, edges, weights), **options))
    got = canonical(as_network(BUILDERS[library](n, edges, weights), **options))
    # igraph and graph-tool label vertices by their indices, as networkx_of.
    assert got == expected


@pytest.mark.parametrize("seed", range(15))
def test_numpy_arrays_agree_with_networkx(seed):
    n, edges, weights = generated(seed)
    if not edges:
        return
    array = np.array(edges, dtype=np.int64)
    graph = networkx_of(int(array.max()) + 1, edges, weights)
    assert canonical(as_network(array)) == canonical(from_networkx(graph, None))
    wider = canonical(as_network(array, num_nodes=n + 3))
    assert wider == canonical(from_networkx(networkx_of(n + 3, edges, weights), None))


@pytest.mark.parametrize("seed", range(15))
@pytest.mark.parametrize("fmt", ["csr", "coo", "lil"])
def test_sparse_matrices_agree_with_networkx(seed, fmt):
    pytest.importorskip("scipy")
    n, edges, weights = generated(seed, multi=False)
    graph = nx.Graph()
    graph.add_nodes_from(range(n))
    graph.add_weighted_edges_from((u, v, w) for (u, v), w in zip(edges, weights))
    matrix = nx.to_scipy_sparse_array(graph, nodelist=range(n), format=fmt)
    got = canonical(as_network(matrix))
    expected = canonical(from_networkx(graph))
    assert got[:2] == expected[:2] and got[3] == expected[3]


@pytest.mark.parametrize("make", [
    lambda n, e, w: networkx_of(n, e, w, directed=True),
    lambda n, e, w: igraph_of(n, e, w, directed=True),
    lambda n, e, w: graph_tool_of(n, e, w, directed=True),
])
def test_directed_graphs_refused_unless_undirected(make):
    n, edges, weights = generated(3)
    graph = make(n, edges, weights)
    with pytest.raises(NetworkFormatError, match="directed graphs are not supported"):
        as_network(graph)
    expected = canonical(from_networkx(networkx_of(n, edges, weights)))
    assert canonical(as_network(graph, undirected=True)) == expected


def test_asymmetric_matrix_refused_unless_undirected():
    scipy_sparse = pytest.importorskip("scipy.sparse")
    matrix = scipy_sparse.csr_matrix(np.array([[0, 2.0], [0, 0]]))
    with pytest.raises(NetworkFormatError, match="not symmetric"):
        as_network(matrix)
    network = as_network(matrix, undirected=True)
    assert network.edges.tolist() == [[0, 1]] and network.weights.tolist() == [2.0]
    with pytest.raises(NetworkFormatError, match="must be square"):
        as_network(scipy_sparse.csr_matrix(np.ones((2, 3))))


@pytest.mark.parametrize("library", list(BUILDERS))
def test_weight_attribute_some_edges_lack_or_not_numbers(library):
    if library == "igraph":
        graph = igraph_of(3, [(0, 1), (1, 2)], [1.0, 2.0])
        graph.es["part"] = [1.0, None]
        graph.es["tag"] = ["a", "b"]
        with pytest.raises(NetworkFormatError, match="1 of 2 edges have a 'part'"):
            as_network(graph, weight_attribute="part")
    else:
        graph = graph_tool_of(3, [(0, 1), (1, 2)], [1.0, 2.0])
        graph.ep["tag"] = graph.new_ep("string")
    with pytest.raises(NetworkFormatError, match="not a number|not numbers"):
        as_network(graph, weight_attribute="tag")


def test_scores_are_the_same_through_every_object():
    n, edges, weights = generated(11, loops=False)
    graph = networkx_of(n, edges, weights)
    reference = score_network(graph, simulations=20, seed=5)
    for obj in (igraph_of(n, edges, weights), graph_tool_of(n, edges, weights)):
        scores = score_network(obj, simulations=20, seed=5)
        assert scores == reference


def test_no_graph_library_imported_with_the_package():
    code = ("import sys; import netstrain_tools, netstrain_tools.conversions; "
            "print(sorted(m for m in ('networkx', 'igraph', 'graph_tool', 'scipy') "
            "if m in sys.modules))")
    result = subprocess.run([sys.executable, "-c", code], capture_output=True, text=True,
                            timeout=60, env={"PYTHONPATH": f"{ROOT / 'build'}:{ROOT}"})
    assert result.stdout == "[]\n", result.stderr


@pytest.mark.parametrize("seed", range(5))
def test_graph_tool_filtered_view_keeps_vertex_indices(seed):
    gt = pytest.importorskip("graph_tool")
    n, edges, weights = generated(seed)
    graph = graph_tool_of(n, edges, weights)
    kept = [v for v in range(n) if (v * 7 + seed) % 3]
    mask = graph.new_vp("bool")
    mask.a[kept] = True
    view = gt.GraphView(graph, vfilt=mask)
    expected = from_networkx(networkx_of(n, edges, weights).subgraph(kept))
    assert canonical(as_network(view)) == canonical(expected)
