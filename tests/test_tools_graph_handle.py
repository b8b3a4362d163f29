"""netstrain_tools.Network holds the compiled Graph of its rows: the
result-family functions pass it to the module instead of the arrays, and
`netstrain efficiency FILE --local --nodal --vulnerability` builds it once,
with the bits of the array calls."""
import json

import numpy as np
import pytest

import netstrain
from conftest import DATA
from helpers import bits
from netstrain_tools import Network, efficiency, local_efficiency, nodal_efficiency
from netstrain_tools import read_network, vulnerability
from test_cli import run_in_process

KARATE = str(DATA / "karate.edges")


@pytest.fixture
def graphs_built(monkeypatch):
    """The Graphs constructed while the test runs, by their arguments."""
    built = []
    real = netstrain.Graph

    def counting(*args, **kwargs):
        built.append(args)
        return real(*args, **kwargs)

    monkeypatch.setattr(netstrain, "Graph", counting)
    return built


def test_the_efficiency_command_builds_the_graph_once(graphs_built, tmp_path, capsys):
    nodal, fragile = tmp_path / "nodal.csv", tmp_path / "v.csv"
    code, out, err = run_in_process(["efficiency", KARATE, "--local", "--nodal", nodal,
                                     "--vulnerability", fragile, "--json"], capsys)
    assert code == 0, err
    assert len(graphs_built) == 1
    record = json.loads(out)
    network = read_network(KARATE)
    n, m, edges = network.num_nodes, network.num_edges, network.edges
    assert record["value"] == netstrain.efficiency(n, m, edges)[0]
    assert record["local_efficiency"] == netstrain.local_efficiency(n, m, edges)[0]
    assert nodal.stat().st_size and fragile.stat().st_size


def test_results_on_the_kept_graph_are_the_array_calls(graphs_built):
    rng = np.random.default_rng(4)
    edges = rng.integers(0, 30, size=(70, 2))
    lengths = rng.uniform(1.0, 2.0, 70)
    network = Network(30, edges, lengths, range(30))
    n, m, rows = 30, 70, network.edges
    first = (efficiency(network).raw, local_efficiency(network)[0],
             bits(nodal_efficiency(network)), bits(vulnerability(network)))
    assert first == (netstrain.efficiency(n, m, rows, lengths)[1],
                     netstrain.local_efficiency(n, m, rows, lengths)[0],
                     bits(netstrain.nodal_efficiency(n, m, rows, lengths)),
                     bits(netstrain.node_vulnerability(n, m, rows, lengths)))
    assert (efficiency(network).raw, local_efficiency(network)[0],
            bits(nodal_efficiency(network)), bits(vulnerability(network))) == first
    assert len(graphs_built) == 1
    assert efficiency(network, lengths="hops").raw == netstrain.efficiency(n, m, rows)[1]
    assert len(graphs_built) == 2  # the hops Graph beside the weighted one


def test_a_network_is_immutable():
    edges = np.array([[0, 1], [1, 2]], dtype=np.int32)
    network = Network(3, edges, np.array([1.0, 2.0]), range(3))
    for array in (network.edges, network.weights):
        with pytest.raises(ValueError):
            array[0] = 0
    edges[0] = 2  # the caller's own array stays writeable
    assert edges[0, 0] == 2
