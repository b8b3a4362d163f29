"""Collective-influence picks on mid-size networks, checked by brute force:
at sampled steps of a run's order the CI of every surviving node is
recomputed from its definition, each by its own breadth-first search in
plain Python, and the node the order takes next must be the one of highest
(CI, current simple degree, rank). The module updates CI only around each
removed node and computes the intact values on many threads; the
literal model of tests/dismantling_model.py checks whole orders, but only
on networks of a few dozen nodes."""
import pytest

import dismantling_model as model
import oracle
from conftest import load_edges
from test_determinism import pieces


def simple_neighbours(n, rows):
    neighbours = [set() for _ in range(n)]
    for u, v in rows.tolist():
        if u != v:
            neighbours[u].add(v)
            neighbours[v].add(u)
    return [sorted(s) for s in neighbours]


def influence_of_every_survivor(neighbours, alive, radius):
    """(CI_radius, current degree) of each survivor: CI(x) = (k_x - 1) times
    the sum of k_y - 1 over the survivors y at distance exactly radius."""
    degree = {x: sum(alive[y] for y in neighbours[x])
              for x in range(len(neighbours)) if alive[x]}
    values = {}
    for x, k in degree.items():
        if k <= 1:
            values[x] = (0, k)
            continue
        seen = {x}
        frontier = [x]
        for _ in range(radius):
            reached = []
            for u in frontier:
                for w in neighbours[u]:
                    if alive[w] and w not in seen:
                        seen.add(w)
                        reached.append(w)
            frontier = reached
        values[x] = ((k - 1) * sum(degree[y] - 1 for y in frontier), k)
    return values


def wrong_picks(ns, n, rows, radius, run, steps, seed=12345, multiplier=1):
    order = ns.removal_orders("collective_influence", n, len(rows), rows, run, run,
                              seed, multiplier, radius)[0].tolist()
    rank = model.ranks(n, oracle.run_seed(seed, run, multiplier))
    neighbours = simple_neighbours(n, rows)
    alive = [True] * n
    removed = 0
    wrong = []
    for step in steps:
        for x in order[removed:step]:
            alive[x] = False
        removed = step
        values = influence_of_every_survivor(neighbours, alive, radius)
        best = max(values, key=lambda x: (values[x], rank[x]))
        taken = order[step]
        if taken != best:
            wrong.append((step, taken, values[taken], best, values[best]))
    return wrong


def enron():
    rows = load_edges("email-Enron.edges")
    return int(rows.max()) + 1, rows


CASES = [
    # network, radius, run, steps
    (enron, 1, 1, [0, 1, 500, 3000, 9000]),
    (enron, 2, 1, [0, 1, 2171, 6000]),
    (lambda: pieces(7, 30000, 0, 1), 2, 2, [0, 1, 10, 300, 1000, 3000, 6000]),
    (lambda: pieces(8, 30000, 0, 1), 3, 1, [0, 1, 10, 300, 1000, 3000, 6000]),
    (lambda: pieces(9, 8000, 22000, 40), 4, 3, [0, 1, 10, 300, 1000, 3000, 8000]),
    (lambda: pieces(10, 8000, 22000, 40), 6, 1, [0, 1, 2000]),
]


@pytest.mark.parametrize("network,radius,run,steps", CASES)
def test_collective_influence_takes_the_highest_survivor(ns, network, radius, run, steps):
    n, rows = network()
    assert wrong_picks(ns, n, rows, radius, run, steps) == []
