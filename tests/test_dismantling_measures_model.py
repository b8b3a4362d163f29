"""The model of the dismantling measures (tests/dismantling_measures_model.py)
on hand-worked fixtures, and its component curves against the older model
of tests/dismantling_model.py on generated multigraphs."""
import math
import random

import pytest

import dismantling_measures_model as measures_model
import dismantling_model as model

# Path 0-1-2-3 and isolated node 4, orders 1 0 2 3 4 and 4 3 2 1 0:
# L = 4 2 2 1 1 0 and 4 4 3 2 1 0, rows removed 0 2 2 3 3 3 and 0 0 1 2 3 3.
PATH_ROWS = [(0, 1), (1, 2), (2, 3)]
PATH_ORDERS = [[1, 0, 2, 3, 4], [4, 3, 2, 1, 0]]


def path_record(normalise):
    return measures_model.dismantle_nodes("order", 5, PATH_ROWS, 2, 1, 1, 0.3,
                                          orders=PATH_ORDERS, normalise=normalise)


@pytest.mark.parametrize("normalise,size", [("nodes", 5), ("largest_component", 4)])
@pytest.mark.parametrize("name,expected", [
    ("largest", lambda s: [8 / s / 2, 6 / s / 2, 5 / s / 2, 3 / s / 2, 2 / s / 2, 0.0]),
    ("second_largest", lambda s: [2 / s / 2, 1 / s / 2, 1 / s / 2, 1 / s / 2, 0.0, 0.0]),
    # Pairs 6 1 1 0 0 0 and 6 6 3 1 0 0 of 10: not normalised by the size.
    ("pairwise_connectivity", lambda s: [12 / 10 / 2, 7 / 10 / 2, 4 / 10 / 2, 1 / 10 / 2,
                                         0.0, 0.0]),
    # Squares beyond one largest: 1 2 1 1 0 0 and 1 0 0 0 0 0.
    ("susceptibility", lambda s: [2 / s / 2, 2 / s / 2, 1 / s / 2, 1 / s / 2, 0.0, 0.0]),
    ("edge_cost", lambda s: [0.0, 2 / 3 / 2, 3 / 3 / 2, 5 / 3 / 2, 6 / 3 / 2, 6 / 3 / 2]),
    ("robustness", lambda s: (6 / s / 5 + 10 / s / 5) / 2),
    # Threshold 0.3 n = 1.5: reached at k = 3 and 4; the areas and jumps
    # keep n.
    ("dismantling_fraction", lambda s: (3 / 5 + 4 / 5) / 2),
    ("largest_auc_to_threshold", lambda s: (13 / 50 + 23 / 50) / 2),
    ("largest_jump", lambda s: (2 / 5 + 1 / 5) / 2),
    # 2 * (4 + 2) + 1 * (2 + 1) and 1 * (4 + 3) + 1 * (3 + 2) + 1 * (2 + 1), over 2 n m.
    ("dcfe", lambda s: (15 / 30 + 15 / 30) / 2),
    ("largest_jump_stderr", lambda s: math.sqrt(2 * 0.1 ** 2) / math.sqrt(2)),
])
def test_node_attack_of_a_path(normalise, size, name, expected):
    assert path_record(normalise)[name] == expected(size)


# Triangle 0 1 2 with pendant 3, rows removed 3 0 1 2: L = 4 3 3 2 1.
@pytest.mark.parametrize("name,expected", [
    ("pairwise_connectivity", [1.0, 0.5, 0.5, 1 / 6, 0.0]),
    ("susceptibility", [0.0, 0.25, 0.25, 0.5, 0.75]),
    ("largest_auc_to_threshold", 21 / 32),
    ("largest_jump", 0.25),
    ("dismantling_fraction", 1.0),
    ("robustness", 9 / 4 / 4),
])
def test_edge_attack_of_a_triangle_with_a_pendant(name, expected):
    record = measures_model.dismantle_edges("order", 4, [(0, 1), (1, 2), (0, 2), (2, 3)], 1,
                                            1, 1, 0.3, orders=[3, 0, 1, 2])
    assert record[name] == expected
    assert "edge_cost" not in record and "dcfe" not in record


@pytest.mark.parametrize("edges,n,rows,names", [
    (False, 0, [], ["largest_auc_to_threshold", "largest_jump", "dcfe", "robustness"]),
    (False, 1, [], ["dcfe", "pairwise_connectivity"]),
    (True, 3, [], ["largest_auc_to_threshold", "largest_jump", "robustness"]),
])
def test_undefined_measures_are_nan(edges, n, rows, names):
    call = measures_model.dismantle_edges if edges else measures_model.dismantle_nodes
    record = call("random", n, rows, 2, 5, 1)
    for name in names:
        value = record[name]
        assert all(math.isnan(v) for v in (value if isinstance(value, list) else [value]))


def generated(case):
    rng = random.Random(case)
    n = rng.randint(1, 10)
    rows = [(rng.randrange(n), rng.randrange(n)) for _ in range(rng.randint(0, 2 * n))]
    return n, rows


@pytest.mark.parametrize("case", range(12))
@pytest.mark.parametrize("edges", [False, True])
def test_component_curves_agree_with_the_sweep_model(case, edges):
    n, rows = generated(case)
    if edges:
        ours = measures_model.dismantle_edges("random", n, rows, 3, 100 + case, 1, 0.2)
        theirs = model.dismantle_edges("random", n, rows, 3, 100 + case, 1, 0.2)
    else:
        ours = measures_model.dismantle_nodes("degree", n, rows, 3, 100 + case, 1, 0.2)
        theirs = model.dismantle_nodes("degree", n, rows, 3, 100 + case, 1, 0.2)
    for name, value in theirs.items():
        assert ours[name] == value or (math.isnan(ours[name]) and math.isnan(value)), name


def test_self_loops_and_parallel_rows_cost_one_row_each():
    # Order 1 2 0 removes the two rows 0-1, then the loop at 2, then that at 0:
    # g = 0 2 3 4 while L = 2 1 1 0.
    record = measures_model.dismantle_nodes("order", 3, [(0, 0), (0, 1), (1, 0), (2, 2)], 1,
                                            1, 1, orders=[1, 2, 0])
    assert record["edge_cost"] == [0.0, 2 / 4, 3 / 4, 1.0]
    assert record["dcfe"] == (2 * (2 + 1) + 1 * (1 + 1) + 1 * (1 + 0)) / 24
