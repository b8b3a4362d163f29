"""Greedy reinsertion against the literal model of
tests/dismantling_methods_model.py, bit for bit (the same nodes in the same
order) on generated multigraphs, with every returned set checked by
removing it in networkx."""
import numpy as np
import pytest

import dismantling_methods_model as model
import dismantling_model
from helpers import random_network

methods = pytest.importorskip("netstrain_dismantling_methods")

THRESHOLDS = [0.0, 0.1, 0.25, 0.5]


def random_order(rng, n, rows):
    """Random, or by degree, so that runs reach their step at any k."""
    if rng.random() < 0.5:
        return rng.permutation(n).astype(np.int32)
    degree = np.bincount(rows.reshape(-1), minlength=n)
    return np.argsort(-degree, kind="stable").astype(np.int32)


@pytest.mark.parametrize("threshold", THRESHOLDS)
@pytest.mark.parametrize("case,max_nodes", [(case, 14) for case in range(40)]
                         + [(case, 40) for case in range(40, 60)])
def test_reinsertion_matches_the_model(case, max_nodes, threshold):
    rng = np.random.default_rng(case)
    n, rows = random_network(rng, max_nodes)
    order = random_order(rng, n, rows)
    step, kept = methods.reinserted_set(n, rows, order, threshold)
    listed = [int(x) for x in order]
    assert step == model.dismantling_step(n, rows.tolist(), listed, threshold)
    cap = model.limit(threshold, n)
    assert kept.dtype == np.int32
    assert kept.tolist() == model.reinsert(n, rows.tolist(), listed, step, cap)
    assert model.largest_after_removal(n, rows.tolist(), kept.tolist()) <= cap


@pytest.mark.parametrize("strategy", ["adaptive_degree", "coreHD"])
def test_reinsertion_of_strategy_orders_on_karate(karate, strategy):
    n, rows = karate
    order = dismantling_model.node_order(strategy, n, rows.tolist(), 1)
    step, kept = methods.reinserted_set(n, rows, np.array(order, np.int32), 0.1)
    assert kept.tolist() == model.reinsert(n, rows.tolist(), order, step, model.limit(0.1, n))
    assert len(kept) < step
    assert model.largest_after_removal(n, rows.tolist(), kept.tolist()) <= 3


@pytest.mark.parametrize("order,message", [
    ([0, 1], "num_nodes values"),
    ([0, 0, 1], "twice"),
    ([0, 1, 3], "outside"),
])
def test_reinsertion_refuses_bad_orders(order, message):
    with pytest.raises(ValueError, match=message):
        methods.reinserted_set(3, np.array([[0, 1]], np.int32), np.array(order, np.int32), 0.5)
