"""Results with nothing to measure, and lengths too small to invert, alike
in every function: no pair (n < 2) gives NaN efficiency, no removal to
make (K = 0) gives NaN measures over the removals, a length whose
reciprocal overflows is refused with the row, and whether an efficiency
is exact follows from the call, not from its values."""
import math

import numpy as np
import pytest

from conftest import edges_of
from netstrain_tools import Network, efficiency

PATH3 = edges_of((0, 1), (1, 2))
TINY = 1e-320  # positive, finite, and 1 / TINY overflows to inf


@pytest.mark.parametrize("call", [
    lambda ns, lengths: ns.efficiency(3, 2, PATH3, lengths),
    lambda ns, lengths: ns.efficiency(3, 2, PATH3, lengths, None, 2, 1),
    lambda ns, lengths: ns.nodal_efficiency(3, 2, PATH3, lengths),
    lambda ns, lengths: ns.node_vulnerability(3, 2, PATH3, lengths),
    lambda ns, lengths: ns.efficiency_under_attack(3, 2, PATH3, lengths, None, "random",
                                                   np.array([0.0]), 2),
    lambda ns, lengths: ns.local_efficiency(3, 2, PATH3, lengths),
], ids=["efficiency", "sampled", "nodal", "vulnerability", "under_attack", "local"])
def test_lengths_whose_reciprocal_overflows_are_refused(ns, call):
    with pytest.raises(ValueError, match=r"lengths: row 1 has length 9\.99.*e-321, too small "
                                         r"for its reciprocal to be finite"):
        call(ns, np.array([1.0, TINY]))
    # The smallest lengths that invert are fine, and give finite values.
    result = call(ns, np.array([1.0, 1e-300]))
    values = np.concatenate([np.ravel(np.asarray(part, dtype=float)) for part in result])
    assert np.isfinite(values[:1]).all()


def test_a_tiny_length_on_a_self_loop_is_ignored(ns):
    loop = edges_of((0, 1), (1, 2), (2, 2))
    assert ns.efficiency(3, 3, loop, np.array([1.0, 1.0, TINY]))[0] == \
        ns.efficiency(3, 2, PATH3)[0]


@pytest.mark.parametrize("n", [0, 1])
@pytest.mark.parametrize("strategy", ["random", "given"])
def test_attack_without_pairs_is_nan_as_efficiency(ns, n, strategy):
    orders = np.arange(n, dtype=np.int32).reshape(1, n).repeat(2, axis=0)
    value, stderr = ns.efficiency_under_attack(
        n, 0, edges_of(), None, None, "random" if strategy == "random" else orders,
        np.array([0.0, 1.0]), 2)
    assert math.isnan(ns.efficiency(n, 0, edges_of())[0])
    assert np.isnan(value).all() and np.isnan(stderr).all()


STEP_MEASURES = ("robustness", "dismantling_fraction", "second_largest_peak_at")


@pytest.mark.parametrize("n", [3, 200])
@pytest.mark.parametrize("strategy", ["random", "degree_product", "betweenness"])
def test_edge_attack_without_rows_has_no_step_measures(ns, n, strategy):
    result = ns.dismantle_edges(strategy, n, 0, edges_of(), 3, 1, 1)
    assert [math.isnan(result[name]) for name in STEP_MEASURES] == [True] * 3
    assert result["largest"].tolist() == [1 / n]


def test_node_attack_without_nodes_has_no_step_measures(ns):
    result = ns.dismantle_nodes("degree", 0, 0, edges_of(), 3, 1, 1)
    assert [math.isnan(result[name]) for name in STEP_MEASURES] == [True] * 3


@pytest.mark.parametrize("n,sources,exact", [
    (0, None, True), (1, None, True), (5, None, True), (5, 5, True), (5, 9, True),
    (5, 2, False), (5, 1, False),
])
def test_exact_follows_from_the_sources_asked_for(n, sources, exact):
    network = Network(n, edges_of(*[(i, i + 1) for i in range(n - 1)]), None, range(n))
    record = efficiency(network, sources=sources)
    assert record.exact is exact
    assert "_sampled" not in record.as_dict()
