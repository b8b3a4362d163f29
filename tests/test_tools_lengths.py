"""One length rule for every distance-based result of the tools: a
self-loop's length is ignored whatever it is; a zero, negative, NaN or
infinite length on any other row is refused, naming the row."""
import numpy as np
import pytest

from netstrain_tools import (Network, efficiency, efficiency_under_attack, local_efficiency,
                             nodal_efficiency, vulnerability)

# A triangle with a pendant node and a self-loop (row 4) on the pendant.
EDGES = [[0, 1], [1, 2], [2, 0], [0, 3], [3, 3]]
LENGTHS = [1.5, 2.0, 0.5, 3.0, 1.0]

MEASURES = {
    "efficiency": lambda network, lengths: efficiency(network, lengths).value,
    "nodal_efficiency": lambda network, lengths: nodal_efficiency(network, lengths).tolist(),
    "vulnerability": lambda network, lengths: vulnerability(network, lengths).tolist(),
    "local_efficiency": lambda network, lengths: local_efficiency(network, lengths)[1].tolist(),
    "efficiency_under_attack": lambda network, lengths: efficiency_under_attack(
        network, "degree", [0.0, 0.25], 2, lengths=lengths).value.tolist(),
}


@pytest.mark.parametrize("measure", sorted(MEASURES))
@pytest.mark.parametrize("loop_length", [0.0, -1.0, np.nan, np.inf, -np.inf, 7.0])
@pytest.mark.parametrize("given", ["array", "weights"])
def test_self_loop_length_is_ignored(measure, loop_length, given):
    lengths = np.array(LENGTHS)
    lengths[4] = loop_length
    expected = MEASURES[measure](Network(4, EDGES, LENGTHS, range(4)), None)
    if given == "array":
        got = MEASURES[measure](Network(4, EDGES, None, range(4)), lengths)
    else:
        got = MEASURES[measure](Network(4, EDGES, lengths, range(4)), None)
    assert got == expected


@pytest.mark.parametrize("measure", sorted(MEASURES))
@pytest.mark.parametrize("row, bad", [(0, 0.0), (1, -2.0), (2, np.nan), (3, np.inf),
                                      (3, -np.inf), (2, -0.0)])
@pytest.mark.parametrize("given, prefix", [("array", "lengths"),
                                           ("weights", "network weights used as lengths")])
def test_other_rows_need_positive_finite_lengths(measure, row, bad, given, prefix):
    lengths = np.array(LENGTHS)
    lengths[row] = bad
    if given == "array":
        network, argument = Network(4, EDGES, None, range(4)), lengths
    else:
        network, argument = Network(4, EDGES, lengths, range(4)), None
    with pytest.raises(ValueError, match=rf"^{prefix}: row {row} has length"):
        MEASURES[measure](network, argument)
