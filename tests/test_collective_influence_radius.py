"""Collective influence at radius 1 to 4 on generated networks, the removal
orders against the literal model of tests/dismantling_model.py: an update
that reaches too short or too far from the removed node shows only where
spheres of radius l have room to change (long paths), and a shortcut once
every CI_l is 0 only where removals lengthen distances again (short cycles
whose every CI_l is 0), which the small networks of test_dismantling.py
seldom give; and around hubs of more neighbours than one 64-source search
holds."""
import random

import numpy as np
import pytest

import dismantling_model as model
import oracle


def long_paths(case):
    """A tree grown mostly from its newest nodes (so paths run long), with a
    few chords, leaves, self-loops and parallel rows."""
    rng = random.Random(case)
    n = rng.randint(20, 60)
    rows = []
    for v in range(1, n):
        reach = rng.choice([1, 2, 3, v])                 # mostly a recent parent
        rows.append((v, rng.randrange(max(0, v - reach), v)))
    for _ in range(rng.randint(0, n // 5)):
        rows.append((rng.randrange(n), rng.randrange(n)))  # a chord or a self-loop
    for _ in range(rng.randint(0, 3)):
        rows.append(rows[rng.randrange(len(rows))])       # a parallel row
    rng.shuffle(rows)
    return n, np.array(rows, dtype=np.int32).reshape(-1, 2)


def short_cycles(case, radius):
    """Components that are cycles of l + 2 ... 2 l - 1 nodes with leaves:
    every CI_l is 0 (the nodes at distance l are leaves) until a cycle
    opens into a path long enough for spheres of radius l."""
    rng = random.Random(case)
    rows, n = [], 0
    for _ in range(rng.randint(1, 3)):
        length = rng.randint(radius + 2, 2 * radius - 1)
        rows += [(n + i, n + (i + 1) % length) for i in range(length)]
        n += length
        for _ in range(rng.randint(1, length)):
            rows.append((rng.randrange(n - length, n), n))  # a leaf
            n += 1
    rng.shuffle(rows)
    return n, np.array(rows, dtype=np.int32).reshape(-1, 2)


def hubs(case):
    """Two or three hubs of 65 to 90 neighbours each, more than the 64 that
    one search serves at once, sharing some of them, over a tree of long
    paths: a node reached from the hub's neighbours of both searches must
    take its distance and its neighbours at distance l from both."""
    rng = random.Random(case)
    n = rng.randint(120, 200)
    rows = [(v, rng.randrange(max(0, v - 3), v)) for v in range(1, n)]
    for hub in rng.sample(range(n), rng.randint(2, 3)):
        rows += [(hub, y) for y in rng.sample(range(n), rng.randint(65, 90)) if y != hub]
    rng.shuffle(rows)
    return n, np.array(rows, dtype=np.int32).reshape(-1, 2)


@pytest.mark.parametrize("case", range(5))
@pytest.mark.parametrize("radius", [1, 2, 3, 4])
def test_collective_influence_orders_around_hubs_match_model(ns, radius, case):
    n, rows = hubs(case)
    seed, multiplier = 700 + case, 1
    order = ns.removal_orders("collective_influence", n, len(rows), rows, 1, 1, seed,
                              multiplier, radius)[0]
    assert order.tolist() == model.node_order("collective_influence", n, rows.tolist(),
                                              oracle.run_seed(seed, 1, multiplier), radius)


@pytest.mark.parametrize("case", range(40))
@pytest.mark.parametrize("family", ["long_paths", "short_cycles"])
@pytest.mark.parametrize("radius", [3, 4])
def test_collective_influence_orders_match_model(ns, radius, family, case):
    n, rows = long_paths(case) if family == "long_paths" else short_cycles(case, radius)
    seed, multiplier, runs = 500 + case, 1 + case % 3, 2
    orders = ns.removal_orders("collective_influence", n, len(rows), rows, 1, runs, seed,
                               multiplier, radius)
    for run in range(1, runs + 1):
        expected = model.node_order("collective_influence", n, rows.tolist(),
                                    oracle.run_seed(seed, run, multiplier), radius)
        assert orders[run - 1].tolist() == expected, run
