"""largest_component_curve_random / _targeted: per-step values against
networkx on the reference engine's removal orders, agreement with the
score functions' runs, edge cases and thread-count independence."""
import math

import numpy as np
import pytest

from conftest import edges_of, load_edges
from helpers import bits, random_network, random_seed_and_multiplier

ref = pytest.importorskip("netstrain_reference")
nx = pytest.importorskip("networkx")

CURVES = {0: "largest_component_curve_random", 1: "largest_component_curve_targeted"}
SCORES = {0: "size_largest_component_random", 1: "size_largest_component_targeted"}


def curve_bits(values):
    return [bits(float(v)) for v in values]


def largest_survivor_sizes(n, edges, order):
    """Size of the largest component of the nodes order[k:], k = 0 .. n."""
    graph = nx.MultiGraph()
    graph.add_nodes_from(range(n))
    graph.add_edges_from(map(tuple, edges))
    sizes = []
    for k in range(n + 1):
        survivors = graph.subgraph(order[k:].tolist())
        sizes.append(max((len(c) for c in nx.connected_components(survivors)), default=0))
    return sizes


@pytest.mark.parametrize("strategy", [0, 1])
def test_curve_equals_networkx_on_reference_orders(ns, strategy):
    rng = np.random.default_rng(50 + strategy)
    for _ in range(150):
        n, edges = random_network(rng, 40)
        seed, multiplier = random_seed_and_multiplier(rng)
        runs = int(rng.integers(1, 5))
        args = (n, len(edges), edges, runs, seed, multiplier)
        orders = ref.removal_orders(strategy, *args)
        # Exact integer sums, then the same two divisions as the module.
        sums = np.sum([largest_survivor_sizes(n, edges, order) for order in orders], axis=0)
        expected = [int(s) / n / runs for s in sums]
        actual = getattr(ns, CURVES[strategy])(*args)
        assert curve_bits(actual) == curve_bits(expected), (args, actual, expected)


def score_from_curve(n, curve):
    """The size_largest_component score of one run, from its curve, by the
    reference's stopping rule and order of operations."""
    sizes = [round(v * n) for v in curve]
    threshold = max(1.0 / n, 0.01)
    step_values = []
    for removed in range(1, n):
        step_values.append(sizes[removed])
        if threshold >= sizes[removed] / n:
            break
    step_values += [1] * (n - len(step_values))
    total = 0.0
    for value in step_values:
        total += value / n
    return total / n


@pytest.mark.parametrize("strategy", [0, 1])
def test_curve_runs_are_the_score_runs(ns, strategy):
    # Run i of a call is seeded with multiplier * seed * i, so run i alone is
    # run 1 of a call whose seed is seed * i.
    edges = load_edges("karate.edges")
    n = int(edges.max()) + 1
    for seed in (0, 1, 77, 2**31, 2**32 - 1):
        for run in (1, 2, 5):
            run_seed = seed * run % 2**32
            curve = getattr(ns, CURVES[strategy])(n, len(edges), edges, 1, run_seed, 3)
            score = getattr(ns, SCORES[strategy])(n, len(edges), edges, 1, run_seed, 3)
            assert score_from_curve(n, curve) == score


@pytest.mark.parametrize("strategy", [0, 1])
@pytest.mark.parametrize("n, rows, runs, expected", [
    (4, [(0, 1), (1, 2), (2, 3), (0, 2), (0, 3), (1, 3)], 3, [1, 0.75, 0.5, 0.25, 0]),
    (3, [], 2, [1 / 3, 1 / 3, 1 / 3, 0]),
    (1, [(0, 0)], 1, [1, 0]),
    (0, [], 2, [math.nan]),
    (3, [(0, 1)], 0, [math.nan] * 4),
])
def test_curve_edge_cases(ns, strategy, n, rows, runs, expected):
    edges = edges_of(*rows) if rows else np.zeros((0, 2), dtype=np.int32)
    curve = getattr(ns, CURVES[strategy])(n, len(rows), edges, runs, 9, 1)
    assert curve.dtype == np.float64 and curve.shape == (n + 1,)
    np.testing.assert_array_equal(curve, expected)


@pytest.mark.parametrize("strategy", [0, 1])
def test_curve_checks_arguments_like_the_scores(ns, strategy):
    edges = edges_of((0, 1), (1, 5))
    curve = getattr(ns, CURVES[strategy])
    with pytest.raises(ValueError, match="row 1"):
        curve(3, 2, edges, 1, 1, 1)
    with pytest.raises(ValueError, match="num_simulations"):
        curve(6, 2, edges, -1, 1, 1)
    with pytest.raises(TypeError, match="integer"):
        curve(6, 2, edges.astype(float), 1, 1, 1)


@pytest.mark.parametrize("strategy", [0, 1])
def test_curve_is_the_same_for_any_thread_count(ns, monkeypatch, strategy):
    edges = load_edges("power.edges")
    n = int(edges.max()) + 1
    results = []
    for count in (1, 3, 8):
        monkeypatch.setenv("NETSTRAIN_NUM_THREADS", str(count))
        results.append(curve_bits(getattr(ns, CURVES[strategy])(n, len(edges), edges, 200, 5, 1)))
    assert results[0] == results[1] == results[2]
