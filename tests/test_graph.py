"""netstrain.Graph: a network read once and passed in the place of
num_nodes, num_edges, edge_pairs and lengths. A call on a Graph gives the
bits of the same call on the arrays, on the first call and on every later
one (the structures it keeps), whatever the caller does to the arrays
afterwards and however many threads use it at once; bad arrays are refused
at construction with the messages a call gives."""
import re
import threading

import numpy as np
import pytest

from helpers import bits, random_network, run_python
from test_binding_limits import LIMITED, address_space_limit

FRACTIONS = np.array([0.0, 0.25, 0.5])


def references(n):
    return np.linspace(1.0, 2.0, n * (n - 1) // 2)


# Each entry point: call(ns, network_args, network_keywords), its network
# given either as (n, m, edges) with lengths= (edge_weights= for the legacy
# function) or as (graph,) with no keyword.
ENTRIES = {
    "exact_global_efficiency": lambda ns, net, kw, n: ns.exact_global_efficiency(
        *net, reference_distances=references(n), threads=2, **kw),
    "run_scores": lambda ns, net, kw, n: ns.run_scores(
        "critical_fraction_targeted", *net, 1, 6, 11, 3, threads=2, **kw),
    "run_curves": lambda ns, net, kw, n: ns.run_curves("random", *net, 2, 5, 11, -7, **kw),
    "local_efficiency": lambda ns, net, kw, n: ns.local_efficiency(*net, threads=2, **kw),
    "efficiency": lambda ns, net, kw, n: ns.efficiency(*net, num_sources=3, seed=5, **kw),
    "efficiency exact": lambda ns, net, kw, n: ns.efficiency(*net, threads=3, **kw),
    "nodal_efficiency": lambda ns, net, kw, n: ns.nodal_efficiency(*net, **kw),
    "node_vulnerability": lambda ns, net, kw, n: ns.node_vulnerability(*net, threads=2, **kw),
    "efficiency_under_attack": lambda ns, net, kw, n: ns.efficiency_under_attack(
        *net, coordinates=None, strategy="degree", fractions=FRACTIONS, num_simulations=3,
        **({"lengths": None} | kw if len(net) == 3 else kw)),
    "removal_orders": lambda ns, net, kw, n: ns.removal_orders("coreHD", *net, 1, 3, 9, 1, **kw),
    "dismantle_nodes": lambda ns, net, kw, n: ns.dismantle_nodes(
        "adaptive_degree", *net, 3, 9, 1, threads=2, **kw),
    "dismantle_edges": lambda ns, net, kw, n: ns.dismantle_edges("random", *net, 3, 9, 1, **kw),
}
NETWORK_SEEDS = range(8)


def generated(seed):
    """A generated network (parallel rows, self-loops, isolated nodes) and,
    for odd seeds, lengths; a self-loop's length is anything."""
    rng = np.random.default_rng(seed)
    n, edges = random_network(rng, 12)
    if seed % 2 == 0:
        return n, edges, None
    lengths = rng.uniform(0.5, 3.0, len(edges))
    lengths[edges[:, 0] == edges[:, 1]] = -1.0
    return n, edges, lengths


def array_form(name, n, edges, lengths):
    if name == "exact_global_efficiency":
        weights = np.ones(len(edges)) if lengths is None else lengths
        return (n, len(edges), edges), {"edge_weights": weights}
    return (n, len(edges), edges), {"lengths": lengths}


def result_bits(result):
    if isinstance(result, dict):
        return sorted((key, bits(value)) for key, value in result.items())
    if isinstance(result, tuple):
        return [bits(value) if isinstance(value, (np.ndarray, float)) else repr(value)
                for value in result]
    return bits(result)


def takes_lengths(name):
    return "efficiency" in name or name == "node_vulnerability"


@pytest.mark.parametrize("seed", NETWORK_SEEDS)
@pytest.mark.parametrize("name", sorted(ENTRIES))
def test_graph_call_has_the_bits_of_the_array_call(ns, name, seed):
    n, edges, lengths = generated(seed)
    if not takes_lengths(name):
        lengths = None if seed % 4 == 1 else lengths  # the rows alone, lengths kept or not
    call = ENTRIES[name]
    net, kw = array_form(name, n, edges, lengths if takes_lengths(name) else None)
    if not takes_lengths(name):
        kw = {}
    expected = result_bits(call(ns, net, kw, n))
    graph = ns.Graph(n, len(edges), edges, lengths)
    assert result_bits(call(ns, (graph,), {}, n)) == expected
    assert result_bits(call(ns, (graph,), {}, n)) == expected  # its kept structures


@pytest.mark.parametrize("name", sorted(ENTRIES))
def test_changing_the_arrays_after_construction_changes_nothing(ns, name):
    n, edges, lengths = generated(3)
    call = ENTRIES[name]
    net, kw = array_form(name, n, edges, lengths)
    expected = result_bits(call(ns, net, kw if takes_lengths(name) else {}, n))
    edges, lengths = edges.copy(), lengths.copy()
    graph = ns.Graph(n, len(edges), edges, lengths)
    edges[:] = edges[::-1] if len(edges) else edges
    edges[: len(edges) // 2] = 0
    lengths *= 3.0
    assert result_bits(call(ns, (graph,), {}, n)) == expected


def test_threads_sharing_one_graph_get_their_bits(ns):
    """Every entry point at once on a Graph not yet used: the structures
    are built while the others wait for them or build their own."""
    rng = np.random.default_rng(77)
    n = 120
    edges = rng.integers(0, n, size=(360, 2)).astype(np.int32)
    lengths = rng.uniform(0.5, 2.0, len(edges))
    expected = {}
    for name, call in ENTRIES.items():
        net, kw = array_form(name, n, edges, lengths)
        expected[name] = result_bits(call(ns, net, kw if takes_lengths(name) else {}, n))
    for _ in range(3):
        graph = ns.Graph(n, len(edges), edges, lengths)
        names = sorted(ENTRIES) * 2
        barrier = threading.Barrier(len(names))
        got, errors = {}, []

        def run(index, name):
            try:
                barrier.wait()
                got[index] = result_bits(ENTRIES[name](ns, (graph,), {}, n))
            except Exception as error:  # reported below
                errors.append(error)

        workers = [threading.Thread(target=run, args=(i, name)) for i, name in enumerate(names)]
        for worker in workers:
            worker.start()
        for worker in workers:
            worker.join()
        assert not errors
        assert all(got[i] == expected[name] for i, name in enumerate(names))


def test_graph_by_keyword_and_by_position_agree(ns):
    n, edges, lengths = generated(5)
    graph = ns.Graph(n, len(edges), edges, lengths)
    assert repr(ns.nodal_efficiency(graph=graph)) == repr(ns.nodal_efficiency(graph))
    by_keyword = ns.run_scores(score_name="size_largest_component_random", graph=graph,
                               first_run=1, last_run=4, random_seed=3, seed_multiplier=1)
    assert bits(by_keyword) == bits(ns.run_scores("size_largest_component_random", graph,
                                                  1, 4, 3, 1))


def test_graph_properties(ns):
    edges = np.array([[0, 1], [1, 2], [2, 2]], dtype=np.int64)
    graph = ns.Graph(5, 3, edges)
    assert (graph.num_nodes, graph.num_edges, graph.weighted) == (5, 3, False)
    assert repr(graph) == "netstrain.Graph(num_nodes=5, num_edges=3, weighted=False)"
    weighted = ns.Graph(num_nodes=5, num_edges=2, edge_pairs=edges, lengths=np.ones(3))
    assert (weighted.num_edges, weighted.weighted) == (2, True)
    for attribute in ("num_nodes", "num_edges", "weighted"):
        with pytest.raises(AttributeError):
            setattr(graph, attribute, 1)


K3 = np.array([[0, 1], [1, 2], [2, 0]], dtype=np.int32)
BAD_NETWORKS = {
    "node above num_nodes": (3, 3, np.array([[0, 1], [1, 3], [2, 0]]), None),
    "negative node": (3, 3, np.array([[0, 1], [-1, 2], [2, 0]]), None),
    "node outside int32": (3, 3, np.array([[0, 1], [2**31, 2], [2, 0]]), None),
    "float rows": (3, 3, K3.astype(float), None),
    "wrong shape": (3, 1, np.zeros((2, 3), dtype=np.int32), None),
    "too few rows": (3, 4, K3, None),
    "too few flat values": (3, 2, K3.ravel()[:3], None),
    "negative num_nodes": (-1, 3, K3, None),
    "negative num_edges": (3, -1, K3, None),
    "num_nodes a float": (3.0, 3, K3, None),
    "num_edges outside int32": (3, 2**31, K3, None),
    "negative length": (3, 3, K3, np.array([1.0, -2.0, 1.0])),
    "zero length": (3, 3, K3, np.array([1.0, 0.0, 1.0])),
    "NaN length": (3, 3, K3, np.array([np.nan, 1.0, 1.0])),
    "length without a finite reciprocal": (3, 3, K3, np.array([1.0, 1.0, 1e-310])),
    "too few lengths": (3, 3, K3, np.ones(2)),
    "complex lengths": (3, 3, K3, np.ones(3, dtype=complex)),
    "lengths a list": (3, 3, K3, [1.0, 1.0, 1.0]),
}


@pytest.mark.parametrize("case", sorted(BAD_NETWORKS))
def test_bad_networks_are_refused_at_construction_as_calls_refuse_them(ns, case):
    n, m, edges, lengths = BAD_NETWORKS[case]
    with pytest.raises(Exception) as by_call:
        ns.nodal_efficiency(n, m, edges, lengths)
    with pytest.raises(Exception) as by_graph:
        ns.Graph(n, m, edges, lengths)
    assert by_graph.type is by_call.type
    assert str(by_graph.value) == str(by_call.value)


def test_edge_pairs_that_are_no_array_are_an_argument_error(ns):
    with pytest.raises(TypeError) as raised:
        ns.Graph(3, 3, K3.tolist())
    assert str(raised.value).startswith("edge_pairs: expected an integer NumPy array")


# Network arguments given alongside a Graph, by entry point.
TWICE = [("efficiency", "lengths", np.ones(3)), ("local_efficiency", "lengths", None),
         ("nodal_efficiency", "num_nodes", 3), ("node_vulnerability", "edge_pairs", K3),
         ("exact_global_efficiency", "edge_weights", np.ones(3)),
         ("efficiency_under_attack", "lengths", None), ("run_scores", "num_edges", 3)]


@pytest.mark.parametrize("name,argument,value", TWICE)
def test_network_arguments_given_with_a_graph_are_refused(ns, name, argument, value):
    graph = ns.Graph(3, 3, K3)
    with pytest.raises(TypeError) as raised:
        ENTRIES[name](ns, (graph,), {argument: value}, 3)
    assert str(raised.value).startswith(f"{argument}: given with a Graph, which holds")


def test_a_graph_goes_only_where_the_network_arguments_go(ns):
    graph = ns.Graph(3, 3, K3)
    with pytest.raises(TypeError, match="num_nodes: expected an integer, got"):
        ns.nodal_efficiency(num_nodes=graph, num_edges=3, edge_pairs=K3)
    with pytest.raises(TypeError, match="num_nodes: expected an integer, got"):
        ns.critical_fraction_random(graph, 3, K3, 1, 1, 1)
    with pytest.raises(TypeError, match="graph: expected a netstrain.Graph, got int"):
        ns.nodal_efficiency(graph=3)
    with pytest.raises(TypeError, match="graph: given by position and by keyword"):
        ns.nodal_efficiency(graph, graph=graph)


@address_space_limit
def test_a_graph_too_large_for_memory_is_refused_naming_its_size():
    result = run_python(LIMITED + """
rows = np.broadcast_to(np.int32(0), (2**31 - 1, 2))
limit_address_space(2 * 10**9)
before = peak_rss()
try:
    netstrain.Graph(2, 2**31 - 1, rows, np.broadcast_to(1.0, (2**31 - 1,)))
    print("built")
except MemoryError as error:
    print(repr(str(error)))
print((peak_rss() - before) // 2**20)
""", timeout=120)
    assert result.returncode == 0, result.stderr[-2000:]
    message, grown_mb = result.stdout.strip().rsplit("\n", 1)
    assert re.search(r"this Graph needs about 34.3\d* GB, more than the", message), message
    assert int(grown_mb) < 64
