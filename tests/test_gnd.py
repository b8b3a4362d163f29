"""GND against the literal model of tests/dismantling_methods_model.py bit
for bit (the same power iteration in plain Python floats, the cover taken
by recounting every cut), the sets left by reinsertion checked in networkx,
and its spectral split against numpy's eigenvectors."""
import networkx as nx
import numpy as np
import pytest

import dismantling_methods_model as model
from helpers import random_network

methods = pytest.importorskip("netstrain_dismantling_methods")


@pytest.mark.parametrize("cost", ["unit", "degree"])
@pytest.mark.parametrize("threshold", [0.0, 0.1, 0.3])
@pytest.mark.parametrize("case,max_nodes", [(case, 16) for case in range(24)]
                         + [(case, 40) for case in range(24, 30)])
def test_gnd_matches_the_model(case, max_nodes, threshold, cost):
    rng = np.random.default_rng(case)
    n, rows = random_network(rng, max_nodes)
    seed = int(rng.integers(0, 2**32))
    result = methods.gnd(n, rows, seed, threshold, cost)
    listed = rows.tolist()
    order = model.gnd_order(n, listed, seed, cost, model.limit(threshold, n))
    assert result["order"].tolist() == order
    step = model.dismantling_step(n, listed, order, threshold)
    assert result["step"] == step
    cap = model.limit(threshold, n)
    assert result["reinserted"].tolist() == model.reinsert(n, listed, order, step, cap)
    assert model.largest_after_removal(n, listed, result["reinserted"].tolist()) <= cap


def laplacian_fiedler(graph, cost):
    a = nx.to_numpy_array(graph, nodelist=sorted(graph))
    if cost == "degree":
        w = np.diag(a.sum(axis=1))
        a = a @ w + w @ a - a
    values, vectors = np.linalg.eigh(np.diag(a.sum(axis=1)) - a)
    return vectors[:, 1]


@pytest.mark.parametrize("cost", ["unit", "degree"])
@pytest.mark.parametrize("name,graph", [
    ("barbell", nx.barbell_graph(8, 0)),
    ("grid", nx.convert_node_labels_to_integers(nx.grid_2d_graph(6, 3))),
    ("path", nx.path_graph(20)),
])
def test_gnd_split_follows_the_fiedler_vector(name, graph, cost):
    rows = np.array(list(graph.edges()), np.int32)
    x = methods.gnd_fiedler(graph.number_of_nodes(), rows, 5, cost)
    exact = laplacian_fiedler(graph, cost)
    assert np.all(np.sign(x) == np.sign(exact)) or np.all(np.sign(x) == -np.sign(exact))
    assert abs(np.sum(x)) < 1e-9 and abs(np.linalg.norm(x) - 1.0) < 1e-12


def test_gnd_cuts_a_barbell_at_its_bridge():
    graph = nx.barbell_graph(10, 0)  # cliques 0 .. 9 and 10 .. 19, bridge 9-10
    rows = np.array(list(graph.edges()), np.int32)
    for cost in ("unit", "degree"):
        result = methods.gnd(20, rows, 3, 0.5, cost)
        assert result["order"][0] in (9, 10)
        assert result["step"] == 1


def test_gnd_refuses_an_unknown_cost():
    with pytest.raises(ValueError, match="cost"):
        methods.gnd(3, np.array([[0, 1]], np.int32), 1, 0.1, "weight")
