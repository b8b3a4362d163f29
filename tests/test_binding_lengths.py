"""One rule for edge lengths on every entry point that takes them: a row
that joins two nodes needs a positive finite length with a finite
reciprocal, refused otherwise with one message naming the row; a
self-loop's length is ignored, whatever it is."""
import numpy as np
import pytest

from conftest import edges_of
from test_binding_arguments import argument_error

# A triangle with a tail, a self-loop (row 2) and a parallel row (row 5).
EDGES = edges_of((0, 1), (1, 2), (2, 2), (2, 0), (2, 3), (1, 0))
LOOP = 2
LENGTHS = np.array([1.5, 2.0, 1.0, 0.75, 3.0, 1.25])
FRACTIONS = np.array([0.0, 0.25, 0.5])
ENTRIES = {
    "local_efficiency": lambda ns, lengths: ns.local_efficiency(4, 6, EDGES, lengths),
    "efficiency": lambda ns, lengths: ns.efficiency(4, 6, EDGES, lengths),
    "nodal_efficiency": lambda ns, lengths: ns.nodal_efficiency(4, 6, EDGES, lengths),
    "node_vulnerability": lambda ns, lengths: ns.node_vulnerability(4, 6, EDGES, lengths),
    "efficiency_under_attack": lambda ns, lengths: ns.efficiency_under_attack(
        4, 6, EDGES, lengths, None, "degree", FRACTIONS, num_simulations=3),
}
BAD = [(0.0, "0"), (-0.0, "-0"), (-2.0, "-2"), (np.nan, "nan"), (np.inf, "inf"),
       (-np.inf, "-inf")]


def with_length(row, value):
    lengths = LENGTHS.copy()
    lengths[row] = value
    return lengths


@pytest.mark.parametrize("entry", sorted(ENTRIES))
@pytest.mark.parametrize("value", [v for v, _ in BAD] + [1e-320, 1e300])
def test_a_self_loops_length_is_ignored(ns, entry, value):
    expected = repr(ENTRIES[entry](ns, LENGTHS))
    assert repr(ENTRIES[entry](ns, with_length(LOOP, value))) == expected


@pytest.mark.parametrize("entry", sorted(ENTRIES))
@pytest.mark.parametrize("row", [0, 3, 5])
@pytest.mark.parametrize("value,text", BAD)
def test_other_rows_need_positive_finite_lengths(ns, entry, row, value, text):
    with pytest.raises(ValueError) as raised:
        ENTRIES[entry](ns, with_length(row, value))
    assert str(raised.value) == (f"lengths: row {row} has length {text}; lengths must be "
                                 "positive and finite")


@pytest.mark.parametrize("entry", sorted(ENTRIES))
def test_lengths_whose_reciprocal_overflows_are_refused(ns, entry):
    with pytest.raises(ValueError) as raised:
        ENTRIES[entry](ns, with_length(4, 1e-320))
    assert str(raised.value) == ("lengths: row 4 has length 9.9998886718268301e-321, too "
                                 "small for its reciprocal to be finite")


@pytest.mark.parametrize("entry", sorted(ENTRIES))
def test_lengths_that_are_no_array_raise_argument_error(ns, entry):
    with pytest.raises(TypeError) as raised:
        ENTRIES[entry](ns, LENGTHS.tolist())
    assert raised.type is argument_error(ns)
    assert str(raised.value).startswith("lengths: expected a real array")
