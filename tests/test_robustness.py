"""The four robustness functions: worked examples, mended inputs, and the
independent oracle of tests/oracle.py on generated networks."""
import math

import numpy as np
import pytest

import oracle
from conftest import edges_of
from helpers import ROBUSTNESS

# name -> (strategy, measure) as the oracle names them.
FUNCTIONS = {name: tuple(reversed(name.rsplit("_", 1))) for name in ROBUSTNESS}

K4 = edges_of((0, 1), (0, 2), (0, 3), (1, 2), (1, 3), (2, 3))
STAR5 = edges_of((0, 1), (0, 2), (0, 3), (0, 4))
PATH3 = edges_of((0, 1), (1, 2))
PATH5 = edges_of((0, 1), (1, 2), (2, 3), (3, 4))
TWO_PAIRS = edges_of((0, 1), (2, 3))


def call(ns, name, num_nodes, edges, runs=1, seed=7, multiplier=1):
    return getattr(ns, name)(num_nodes, len(edges), edges, runs, seed, multiplier)


# Networks whose scores do not depend on the removal order drawn.
@pytest.mark.parametrize("name, num_nodes, edges, expected", [
    ("critical_fraction_random", 4, K4, 1.0),
    ("critical_fraction_targeted", 4, K4, 1.0),
    ("size_largest_component_random", 4, K4, 0.4375),
    ("size_largest_component_targeted", 4, K4, 0.4375),
    ("critical_fraction_targeted", 5, STAR5, 0.2),       # centre goes first
    ("size_largest_component_targeted", 5, STAR5, 0.2),
    ("critical_fraction_random", 4, TWO_PAIRS, 0.25),    # split from the start
    ("critical_fraction_targeted", 4, TWO_PAIRS, 0.25),
    ("critical_fraction_targeted", 3, PATH3, 1 / 3),     # middle goes first
    ("critical_fraction_random", 2, edges_of((0, 1)), 1.0),
    ("size_largest_component_random", 2, edges_of((0, 1)), 0.5),
    ("critical_fraction_random", 1, edges_of(), 1.0),    # one node never splits
    ("size_largest_component_targeted", 1, edges_of(), 1.0),
    ("critical_fraction_random", 2, edges_of(), 1.0),    # two isolated nodes
])
def test_robustness_order_free_scores(ns, name, num_nodes, edges, expected):
    for runs in (1, 5):
        assert call(ns, name, num_nodes, edges, runs=runs) == expected


@pytest.mark.parametrize("name", FUNCTIONS)
def test_robustness_matches_oracle_on_small_examples(ns, name):
    strategy, measure = FUNCTIONS[name]
    for num_nodes, edges in [(5, PATH5), (4, TWO_PAIRS), (3, PATH3), (5, STAR5),
                             (3, edges_of((0, 2))), (3, edges_of((0, 1)))]:
        for seed in (0, 1, 7, 2**32 - 1):
            expected = oracle.robustness(strategy, measure, num_nodes, edges, 3, seed, 1)
            assert call(ns, name, num_nodes, edges, 3, seed).hex() == expected.hex()


def test_size_largest_component_targeted_on_a_path(ns):
    # Three targeted runs on the 5-path, seeds 7, 14, 21.
    result = ns.size_largest_component_targeted(5, 4, PATH5, 3, 7, 1)
    assert result == oracle.robustness("targeted", "size_largest_component", 5,
                                       PATH5, 3, 7, 1)


def random_network(rng):
    num_nodes = int(rng.integers(1, 40))
    num_edges = int(rng.integers(0, 3 * num_nodes))
    edges = rng.integers(0, num_nodes, size=(num_edges, 2)).astype(np.int32)
    return num_nodes, edges


@pytest.mark.parametrize("name", FUNCTIONS)
def test_robustness_agrees_with_oracle_on_generated_networks(ns, name):
    strategy, measure = FUNCTIONS[name]
    # A fixed seed per function: the same networks in every process.
    rng = np.random.default_rng(7100 + ROBUSTNESS.index(name))
    for _ in range(60):
        num_nodes, edges = random_network(rng)
        runs = int(rng.integers(1, 4))
        seed = int(rng.integers(0, 2**32))
        multiplier = int(rng.choice([0, 1, -3, 2**31 - 1, int(rng.integers(-1000, 1000))]))
        expected = oracle.robustness(strategy, measure, num_nodes, edges, runs, seed,
                                     multiplier)
        got = call(ns, name, num_nodes, edges, runs, seed, multiplier)
        assert got.hex() == expected.hex(), (num_nodes, edges.tolist(), runs, seed,
                                             multiplier)


@pytest.mark.parametrize("name", FUNCTIONS)
def test_robustness_is_reproducible_and_leaves_no_state(ns, name):
    num_nodes, edges = 30, np.random.default_rng(3).integers(0, 30, (60, 2))
    before = edges.copy()
    first = call(ns, name, num_nodes, edges, 20, 99)
    call(ns, name, 4, K4, 20, 99)  # another network in between
    assert call(ns, name, num_nodes, edges, 20, 99) == first
    np.testing.assert_array_equal(edges, before)


@pytest.mark.parametrize("name", FUNCTIONS)
def test_robustness_mean_is_run_scores_in_order(ns, name):
    num_nodes, edges = 12, np.random.default_rng(5).integers(0, 12, (18, 2))
    # With seed factor 1, run i is seeded with i: a one-run call with seed i
    # reproduces run i.
    scores = [call(ns, name, num_nodes, edges, 1, i, 1) for i in (1, 2, 3)]
    assert call(ns, name, num_nodes, edges, 3, 1, 1) == (scores[0] + scores[1] + scores[2]) / 3


@pytest.mark.parametrize("seed, multiplier", [(0, 5), (9, 0)])
def test_robustness_zero_seed_factor_repeats_run_one(ns, seed, multiplier):
    num_nodes, edges = 15, np.random.default_rng(8).integers(0, 15, (25, 2))
    for name in FUNCTIONS:
        single = call(ns, name, num_nodes, edges, 1, seed, multiplier)
        assert call(ns, name, num_nodes, edges, 4, seed, multiplier) == single


def test_robustness_zero_runs_is_nan(ns):
    for name in FUNCTIONS:
        assert math.isnan(call(ns, name, 4, K4, 0))


@pytest.mark.parametrize("name", FUNCTIONS)
def test_robustness_without_nodes_is_nan(ns, name):
    assert math.isnan(call(ns, name, 0, edges_of()))


@pytest.mark.parametrize("num_nodes, edges, runs, message", [
    (-1, edges_of(), 1, "num_nodes"),
    (4, K4, -2, "num_simulations"),
    (3, edges_of((0, 3)), 1, "row 0 has node 3"),
    (3, edges_of((0, 1), (-1, 2)), 1, "row 1 has node -1"),
    (0, edges_of((0, 0)), 1, "row 0 has node 0"),
])
def test_robustness_rejects_bad_counts_and_nodes(ns, num_nodes, edges, runs, message):
    for name in FUNCTIONS:
        with pytest.raises(ValueError, match=message):
            call(ns, name, num_nodes, edges, runs)


def test_robustness_ignores_rows_beyond_num_edges(ns):
    edges = np.vstack([K4, [[0, 99]]])  # the bad row is not read
    for name in FUNCTIONS:
        assert getattr(ns, name)(4, 6, edges, 3, 7, 1) == call(ns, name, 4, K4, 3)
    for name in FUNCTIONS:
        assert getattr(ns, name)(4, 0, edges, 2, 7, 1) == call(ns, name, 4, edges_of(), 2)


def test_robustness_isolated_nodes_are_components(ns):
    # Node 2 is in no row: an isolated node of the network, not a missing one.
    for name, (strategy, measure) in FUNCTIONS.items():
        expected = oracle.robustness(strategy, measure, 3, edges_of((0, 1)), 4, 11, 1)
        assert call(ns, name, 3, edges_of((0, 1)), 4, 11) == expected
