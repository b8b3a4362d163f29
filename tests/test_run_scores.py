"""run_scores and run_curves: per-run results of the robustness functions.

Checked against the independent oracle (C library srand/rand and networkx)
run by run, and against the compiled mean functions bit for bit.
"""

import networkx as nx
import numpy as np
import pytest

import oracle
from conftest import edges_of
from netstrain_tools import distinct_run_seeds

SCORES = ("critical_fraction_random", "critical_fraction_targeted",
          "size_largest_component_random", "size_largest_component_targeted")


def random_rows(seed, n, m):
    return np.random.default_rng(seed).integers(0, n, size=(m, 2)).astype(np.int32)


NETWORKS = {
    "path": (5, edges_of((0, 1), (1, 2), (2, 3), (3, 4))),
    "two-triangles": (7, edges_of((0, 1), (1, 2), (2, 0), (3, 4), (4, 5), (5, 3))),
    "random-12": (12, random_rows(1, 12, 18)),
    "random-30-loops": (30, random_rows(2, 30, 40)),
}


@pytest.mark.parametrize("network", NETWORKS.values(), ids=NETWORKS.keys())
@pytest.mark.parametrize("name", SCORES)
@pytest.mark.parametrize("seed, multiplier", [(12345, 1), (2**32 - 1, -7)])
def test_run_scores_match_oracle_runs_and_mean_bits(ns, network, name, seed, multiplier):
    n, rows = network
    scores = ns.run_scores(name, n, len(rows), rows, 1, 6, seed, multiplier)
    assert scores.dtype == np.float64 and scores.shape == (6,)
    strategy, measure = name.rsplit("_", 1)[1], name.rsplit("_", 1)[0]
    graph = oracle.network(n, rows)
    degrees = [graph.degree(x) for x in range(n)]
    for run, score in enumerate(scores, start=1):
        order = oracle.removal_order(strategy, n, degrees,
                                     oracle.run_seed(seed, run, multiplier))
        assert score == oracle.run_score(measure, oracle.step_values(measure, graph, order, n),
                                         n), run
    total = 0.0
    for score in scores:
        total += score
    assert total / 6 == getattr(ns, name)(n, len(rows), rows, 6, seed, multiplier)


@pytest.mark.parametrize("name", SCORES)
def test_run_scores_ranges_join_into_one_range(ns, karate, name):
    n, rows = karate
    whole = ns.run_scores(name, n, len(rows), rows, 1, 50, 99, 3)
    parts = [ns.run_scores(name, n, len(rows), rows, a, b, 99, 3)
             for a, b in [(1, 7), (8, 8), (9, 8), (9, 50)]]
    assert np.array_equal(np.concatenate(parts), whole)


def test_run_scores_same_bits_on_any_thread_count(ns, karate, monkeypatch):
    n, rows = karate
    results = []
    for threads in ("1", "3", "8"):
        monkeypatch.setenv("NETSTRAIN_NUM_THREADS", threads)
        results.append(ns.run_scores("size_largest_component_random", n, len(rows), rows,
                                     1, 3000, 5, 1))
    assert all(np.array_equal(results[0], other) for other in results[1:])


def oracle_curve(graph, order):
    """Largest component among the survivors after k removals, k = 0 ... n."""
    n = len(order)
    sizes = []
    for k in range(n + 1):
        survivors = graph.subgraph(order[k:])
        sizes.append(max((len(c) for c in nx.connected_components(survivors)), default=0))
    return sizes


@pytest.mark.parametrize("network", NETWORKS.values(), ids=NETWORKS.keys())
@pytest.mark.parametrize("strategy", ["random", "targeted"])
def test_run_curves_match_oracle_and_curve_bits(ns, network, strategy):
    n, rows = network
    curves = ns.run_curves(strategy, n, len(rows), rows, 1, 5, 777, 1)
    assert curves.dtype == np.float64 and curves.shape == (5, n + 1)
    graph = oracle.network(n, rows)
    degrees = [graph.degree(x) for x in range(n)]
    for run, row in enumerate(curves, start=1):
        order = oracle.removal_order(strategy, n, degrees, oracle.run_seed(777, run, 1))
        assert row.tolist() == [size / n for size in oracle_curve(graph, order)], run
    # The mean curve is the exact integer sum of the run curves over n and runs.
    sizes = np.rint(curves * n).astype(np.int64).sum(axis=0)
    mean = getattr(ns, f"largest_component_curve_{strategy}")(n, len(rows), rows, 5, 777, 1)
    assert np.array_equal(sizes / n / 5, mean)
    whole = ns.run_curves(strategy, n, len(rows), rows, 1, 5, 777, 1)
    parts = [ns.run_curves(strategy, n, len(rows), rows, a, b, 777, 1) for a, b in [(1, 2), (3, 5)]]
    assert np.array_equal(np.vstack(parts), whole)


@pytest.mark.parametrize("call, words", [
    (lambda ns, r: ns.run_scores("critical_fraction", 5, 4, r, 1, 2, 1, 1),
     "unknown score 'critical_fraction'; use one of critical_fraction_random, "
     "critical_fraction_targeted, size_largest_component_random, "
     "size_largest_component_targeted"),
    (lambda ns, r: ns.run_curves("adaptive_degree", 5, 4, r, 1, 2, 1, 1),
     "strategy_name: unknown strategy 'adaptive_degree'; use one of random, degree"),
    (lambda ns, r: ns.run_scores("critical_fraction_random", 5, 4, r, 0, 2, 1, 1),
     "first_run: 0 is below 1"),
    (lambda ns, r: ns.run_curves("random", 5, 4, r, 3, 1, 1, 1), "last_run: 1 is below"),
    (lambda ns, r: ns.run_scores("critical_fraction_random", 3, 4, r, 1, 2, 1, 1),
     "edge_pairs"),
])
def test_run_scores_and_curves_refuse(ns, call, words):
    rows = NETWORKS["path"][1]
    with pytest.raises(ValueError, match=words):
        call(ns, rows)


def test_run_scores_empty_range(ns):
    n, rows = NETWORKS["path"]
    assert ns.run_scores("critical_fraction_random", n, 4, rows, 4, 3, 1, 1).shape == (0,)
    assert ns.run_curves("random", n, 4, rows, 4, 3, 1, 1).shape == (0, 6)


def test_run_curves_memory_error_names_size(ns):
    # 2^31 - 1 runs of 10^6 + 1 values: far beyond any machine.
    with pytest.raises(MemoryError,
                       match=r"the curves of 2147483647 runs needs about [0-9.e+]+ GB"):
        ns.run_curves("random", 10**6, 0, np.zeros((0, 2), np.int32), 1, 2**31 - 1, 1, 1)


# --------------------------------------------------------------------------
# Seeds that repeat

@pytest.mark.parametrize("seed, multiplier, runs", [
    (0, 1, 50), (5, 0, 50), (2**31, 1, 50), (2**30, 1, 50), (2**30, 3, 50), (12345, 1, 50),
    (2**28 * 3, 1, 40), (2**29, -2, 30), (1, 2**31 - 1, 50), (6, 2**30, 20),
])
def test_distinct_run_seeds_count_and_runs_repeat(ns, seed, multiplier, runs):
    """The count is that of the distinct seeds (0 taken as 1), and runs with
    the same srand seed repeat each other's curve exactly."""
    seeds = [(multiplier * seed * i) % 2**32 or 1 for i in range(1, runs + 1)]
    assert distinct_run_seeds(seed, multiplier, runs) == len(set(seeds))
    n, rows = NETWORKS["random-30-loops"]
    curves = ns.run_curves("random", n, len(rows), rows, 1, runs, seed, multiplier)
    assert len({row.tobytes() for row in curves}) == len(set(seeds))


def test_distinct_run_seeds_against_brute_force():
    rng = np.random.default_rng(0)
    for _ in range(300):
        seed = int(rng.integers(0, 2**32)) >> int(rng.integers(0, 33)) << int(rng.integers(0, 33))
        seed %= 2**32
        multiplier = int(rng.integers(-2**31, 2**31)) >> int(rng.integers(0, 31))
        runs = int(rng.integers(1, 3000))
        seeds = {(multiplier * seed * i) % 2**32 or 1 for i in range(1, runs + 1)}
        assert distinct_run_seeds(seed, multiplier, runs) == len(seeds), (seed, multiplier, runs)
