"""The Python call contract: argument matching, and how the caller's arrays
are read (dtype, shape, byte order, views), shared by the robustness
functions and global_efficiency."""
import numpy as np
import pytest

from conftest import edges_of
from helpers import ROBUSTNESS

K4 = edges_of((0, 1), (0, 2), (0, 3), (1, 2), (1, 3), (2, 3))


def efficiency_of(ns, edges, num_edges=None, weights=None, reference=None, num_nodes=4):
    num_edges = len(np.asarray(edges).reshape(-1, 2)) if num_edges is None else num_edges
    weights = np.ones(max(num_edges, 0)) if weights is None else weights
    reference = np.ones(num_nodes * (num_nodes - 1) // 2) if reference is None else reference
    return ns.global_efficiency(num_nodes, num_edges, edges, weights, reference)


@pytest.mark.parametrize("name", ROBUSTNESS)
def test_robustness_call_contract(ns, name):
    function = getattr(ns, name)
    assert isinstance(function(4, 6, K4, 2, 7, 1), float)
    for args in [(4, 6, K4, 2, 7), (4, 6, K4, 2, 7, 1, 0), (4, 6, K4.tolist(), 2, 7, 1),
                 (4.0, 6, K4, 2, 7, 1), ("4", 6, K4, 2, 7, 1)]:
        with pytest.raises(TypeError):  # Boost.Python.ArgumentError
            function(*args)
    with pytest.raises(TypeError):
        function(4, 6, K4, 2, 7, seed_multiplier=1)
    for seed in (-1, 2**32):
        with pytest.raises(OverflowError):
            function(4, 6, K4, 2, seed, 1)
    for seed in (0, 2**32 - 1, np.uint32(5)):
        assert isinstance(function(4, 6, K4, 2, seed, 1), float)
    with pytest.raises(OverflowError):
        function(2**31, 6, K4, 2, 7, 1)


def test_global_efficiency_call_contract(ns):
    ones = np.ones(6)
    assert isinstance(ns.global_efficiency(4, 6, K4, ones, ones), float)
    for args in [(4, 6, K4, ones), (4, 6, K4, ones, ones, ones), (4, 6, K4, [1.0] * 6, ones)]:
        with pytest.raises(TypeError):
            ns.global_efficiency(*args)


EQUIVALENT_EDGE_ARRAYS = {
    "int64": K4.astype(np.int64),
    "uint8": K4.astype(np.uint8),
    "int16 big-endian": K4.astype(">i2"),
    "flat": K4.ravel(),
    "fortran order": np.asfortranarray(K4),
    "strided view": np.repeat(K4, 2, axis=0)[::2],
    "transposed view": np.ascontiguousarray(K4.T).T,
    "read-only": np.require(K4, requirements="C").copy(),
    "extra rows": np.vstack([K4, [[-5, 2**31 - 1]]]),
}
EQUIVALENT_EDGE_ARRAYS["read-only"].setflags(write=False)


@pytest.mark.parametrize("label", EQUIVALENT_EDGE_ARRAYS)
def test_edge_arrays_are_read_by_their_values(ns, label):
    edges = EQUIVALENT_EDGE_ARRAYS[label]
    before = edges.copy()
    assert ns.critical_fraction_targeted(4, 6, edges, 3, 5, 1) == \
        ns.critical_fraction_targeted(4, 6, K4, 3, 5, 1)
    assert ns.size_largest_component_random(4, 6, edges, 3, 5, 1) == \
        ns.size_largest_component_random(4, 6, K4, 3, 5, 1)
    assert efficiency_of(ns, edges, 6) == efficiency_of(ns, K4)
    np.testing.assert_array_equal(edges, before)


@pytest.mark.parametrize("edges, num_edges, error, message", [
    (K4.astype(np.float64), 6, TypeError, "edge_pairs: dtype float64"),
    (K4.astype(bool), 6, TypeError, "edge_pairs: dtype bool"),
    (K4.astype(complex), 6, TypeError, "edge_pairs"),
    (K4.astype(object), 6, TypeError, "edge_pairs"),
    (np.zeros(3, dtype=[("a", "i4"), ("b", "i4")]), 1, TypeError, "edge_pairs"),
    (np.float64([]), 0, TypeError, "edge_pairs"),  # dtype checked at any count
    (K4.T.copy(), 2, ValueError, r"shape \(2, 6\)"),
    (K4.reshape(3, 2, 2), 2, ValueError, r"shape \(3, 2, 2\)"),
    (np.array(3, dtype=np.int32), 0, ValueError, r"shape \(\)"),
    (K4, 7, ValueError, "6 rows, fewer than num_edges = 7"),
    (K4.ravel()[:11], 6, ValueError, "11 values, fewer than 2 \\* num_edges = 12"),
    (np.array([[0, 2**31]]), 1, ValueError, "row 0 has node 2147483648, outside the int32"),
    (np.array([[0, 1], [2**64 - 1, 0]], dtype=np.uint64), 2, ValueError,
     "row 1 has node 18446744073709551615"),
    (np.array([[0, 1], [2, -1]]), 2, ValueError,
     "row 1 has node -1; node indices must be non-negative"),
])
def test_bad_edge_arrays_are_refused_by_every_function(ns, edges, num_edges, error, message):
    with pytest.raises(error, match=message):
        efficiency_of(ns, edges, num_edges)
    for name in ROBUSTNESS:
        with pytest.raises(error, match=message):
            getattr(ns, name)(4, num_edges, edges, 1, 1, 1)


@pytest.mark.parametrize("weights, reference, error, message", [
    (np.ones(5), np.ones(6), ValueError, "edge_weights: array has 5 values, fewer than the 6"),
    (np.ones(6), np.ones(5), ValueError, "reference_distances: array has 5 values"),
    (np.ones(6, dtype=bool), np.ones(6), TypeError, "edge_weights: dtype bool"),
    (np.ones(6), np.ones(6, dtype=complex), TypeError, "reference_distances: dtype complex"),
    (np.ones(6, dtype=object), np.ones(6), TypeError, "edge_weights"),
])
def test_bad_real_arrays_are_refused(ns, weights, reference, error, message):
    with pytest.raises(error, match=message):
        ns.global_efficiency(4, 6, K4, weights, reference)


@pytest.mark.parametrize("weights, reference", [
    (np.ones(6, dtype=np.int64), np.ones(6, dtype=np.uint8)),
    (np.ones(6, dtype=np.float16), np.ones(6, dtype=np.float32)),
    (np.ones((2, 3)), np.ones((3, 2)).T),            # flattened in C order
    (np.ones(12)[::2], np.ones(6, dtype=">f8")),
    (np.ones(9), np.ones(10)),                       # longer arrays: the head is read
])
def test_real_arrays_are_read_by_their_values(ns, weights, reference):
    assert ns.global_efficiency(4, 6, K4, weights, reference) == efficiency_of(ns, K4)


def test_reference_distances_are_read_in_c_order(ns):
    # Eight values, six read: which six depends on the logical C order.
    reference = np.arange(1.0, 9.0).reshape(2, 4)
    expected = ns.global_efficiency(4, 6, K4, np.ones(6), reference.ravel()[:6].copy())
    assert ns.global_efficiency(4, 6, K4, np.ones(6), np.asfortranarray(reference)) == expected
    assert ns.global_efficiency(4, 6, K4, np.ones(6), reference.T) != expected


@pytest.mark.parametrize("num_nodes", [-1, 46342, 2**31 - 1])
def test_global_efficiency_refuses_node_counts_out_of_range(ns, num_nodes):
    with pytest.raises(ValueError, match="num_nodes"):
        ns.global_efficiency(num_nodes, 0, edges_of(), np.ones(0), np.ones(0))
