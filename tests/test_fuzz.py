"""Property-based fuzzing of every Python entry point.

Whatever arrives, a call returns a float (or, for curves, an array) or
raises one of the documented exceptions, and the caller's arrays are left
byte for byte as they were. The default profile keeps the run short;
NETSTRAIN_FUZZ_PROFILE=long runs well over 100 000 calls (see README).
"""
import math
import os

import numpy as np
import pytest
from hypothesis import HealthCheck, given, settings, strategies as st
from hypothesis.extra import numpy as hnp

import netstrain
from helpers import CURVES, ROBUSTNESS

INT_MIN, INT_MAX = -2**31, 2**31 - 1
DOCUMENTED = (TypeError, ValueError, OverflowError, MemoryError)  # ArgumentError is a TypeError


settings.register_profile("netstrain", max_examples=150, deadline=None,
                          suppress_health_check=[HealthCheck.too_slow])
settings.register_profile("netstrain-long", max_examples=12000, deadline=None,
                          suppress_health_check=list(HealthCheck))
settings.load_profile("netstrain-long" if os.environ.get("NETSTRAIN_FUZZ_PROFILE") == "long"
                      else "netstrain")

CALLS = {"count": 0}

INTEGER_DTYPES = [np.dtype(o + c) for c in ("i1", "u1") for o in ("|",)] + \
    [np.dtype(o + c) for c in ("i2", "i4", "i8", "u2", "u4", "u8") for o in ("<", ">")]
REAL_DTYPES = [np.dtype("f2"), np.dtype("<f4"), np.dtype(">f4"), np.dtype("<f8"),
               np.dtype(">f8"), np.dtype(np.longdouble)]
OTHER_DTYPES = [np.dtype(bool), np.dtype("c8"), np.dtype(">c16"), np.dtype(object),
                np.dtype([("a", "<i4"), ("b", "<f8")]), np.dtype("U3"),
                np.dtype("datetime64[s]")]

shapes = hnp.array_shapes(min_dims=0, max_dims=3, min_side=0, max_side=6)
special_floats = st.sampled_from([0.0, -0.0, 1.0, 0.5, 2.0, math.nan, math.inf, -math.inf,
                                  5e-324, 2.2250738585072014e-308, 1.7976931348623157e308,
                                  -1.0, 3.0])


def integer_elements(dtype, num_nodes_hint=12):
    info = np.iinfo(dtype)
    small = st.integers(max(info.min, -2), min(info.max, num_nodes_hint))
    return st.one_of(small, small, st.sampled_from([int(info.min), int(info.max)]))


def narrowed(value, dtype):
    """value as the nearest element of dtype (the largest double overflows
    float16 and float32 to infinity, as intended)."""
    with np.errstate(over="ignore"):
        return np.array(value).astype(dtype).item() if dtype.itemsize < 16 else value


@st.composite
def arrays(draw, kind):
    """Arrays of every dtype family, biased towards the kind the argument
    wants, in odd shapes, byte orders and views."""
    families = {"int": INTEGER_DTYPES, "real": REAL_DTYPES + INTEGER_DTYPES[:4]}[kind]
    dtype = draw(st.one_of(st.sampled_from(families), st.sampled_from(families),
                           st.sampled_from(OTHER_DTYPES + REAL_DTYPES + INTEGER_DTYPES)))
    shape = draw(st.one_of(shapes, st.tuples(st.integers(0, 40), st.just(2)),
                           st.tuples(st.integers(0, 80))))
    if dtype.kind in "iu":
        array = draw(hnp.arrays(dtype, shape, elements=integer_elements(dtype)))
    elif dtype.kind == "f":
        array = draw(hnp.arrays(dtype, shape,
                                elements=special_floats.map(lambda x: narrowed(x, dtype))))
    elif dtype.kind == "O":
        array = np.empty(shape, dtype=object)
        array[...] = draw(st.sampled_from([0, 1, "x", None, 2.5]))
    else:
        array = np.zeros(shape, dtype=dtype)
    view = draw(st.sampled_from(["plain", "strided", "transposed", "reversed", "readonly"]))
    if view == "strided" and array.ndim >= 1:
        array = np.repeat(array, 2, axis=0)[::2]
    elif view == "transposed":
        array = array.T
    elif view == "reversed" and array.ndim >= 1:
        array = array[::-1]
    elif view == "readonly":
        array.setflags(write=False)
    return array


counts = st.one_of(st.sampled_from([INT_MIN, -1, 0, 1, INT_MAX]), st.integers(-2, 14))
# Long runs on valid input are real work, not faults: keep the run count small.
runs = st.one_of(st.sampled_from([INT_MIN, -1, 0, 1]), st.integers(0, 3))
seeds = st.one_of(st.sampled_from([0, 1, 2**31, 2**32 - 1, -1, 2**32]),
                  st.integers(0, 2**32 - 1))
multipliers = st.one_of(st.sampled_from([INT_MIN, -1, 0, 1, INT_MAX]), st.integers())
odd_arguments = st.sampled_from([None, 1.5, "3", [0, 1]])


def snapshot(array):
    if array.dtype.kind == "O":
        return (array.flags.writeable, array.shape, array.tolist())
    return (array.flags.writeable, array.shape, array.dtype, array.tobytes())


def call_and_check(function, *args):
    CALLS["count"] += 1
    arrays_in = [a for a in args if isinstance(a, np.ndarray)]
    before = [snapshot(a) for a in arrays_in]
    try:
        result = function(*args)
    except DOCUMENTED:
        result = None
    if result is not None:
        assert isinstance(result, (float, np.ndarray))
    assert [snapshot(a) for a in arrays_in] == before
    return result


def maybe_odd(draw, value):
    """Now and then an argument of the wrong Python type."""
    return draw(odd_arguments) if draw(st.integers(0, 30)) == 0 else value


@given(data=st.data())
@pytest.mark.parametrize("name", ROBUSTNESS + CURVES)
def test_robustness_entry_points_survive_any_input(name, data):
    draw = data.draw
    num_nodes = draw(counts)
    num_edges = draw(counts)
    args = [maybe_odd(draw, num_nodes), maybe_odd(draw, num_edges), draw(arrays("int")),
            maybe_odd(draw, draw(runs)), draw(seeds), draw(multipliers)]
    call_and_check(getattr(netstrain, name), *args)


@given(data=st.data())
def test_global_efficiency_survives_any_input(data):
    draw = data.draw
    args = [maybe_odd(draw, draw(counts)), maybe_odd(draw, draw(counts)), draw(arrays("int")),
            draw(arrays("real")), draw(arrays("real"))]
    call_and_check(netstrain.global_efficiency, *args)


@given(num_nodes=st.integers(0, 12), data=st.data())
def test_global_efficiency_on_valid_shapes_survives_any_values(num_nodes, data):
    """Well-formed arrays whose values are anything: weights and references
    with NaN, infinities, -0.0, subnormals and the largest double."""
    draw = data.draw
    num_edges = draw(st.integers(0, 30))
    edges = draw(hnp.arrays(np.int32, (num_edges, 2),
                            elements=st.integers(0, num_nodes + 2)))
    weights = draw(hnp.arrays(np.float64, num_edges, elements=special_floats))
    reference = draw(hnp.arrays(np.float64, num_nodes * (num_nodes - 1) // 2,
                                elements=special_floats))
    result = call_and_check(netstrain.global_efficiency, num_nodes, num_edges, edges,
                            weights, reference)
    assert isinstance(result, float)


@given(num_nodes=st.integers(0, 30), data=st.data())
@pytest.mark.parametrize("name", ROBUSTNESS)
def test_robustness_on_valid_networks_returns_a_score(name, num_nodes, data):
    draw = data.draw
    num_edges = draw(st.integers(0, 60))
    edges = draw(hnp.arrays(np.int64, (num_edges, 2),
                            elements=st.integers(0, max(num_nodes - 1, 0))))
    if num_nodes == 0:
        edges = edges[:0]
        num_edges = draw(st.integers(-3, 0))
    result = call_and_check(getattr(netstrain, name), num_nodes, num_edges, edges,
                            draw(st.integers(1, 4)), draw(st.integers(0, 2**32 - 1)),
                            draw(st.integers(INT_MIN, INT_MAX)))
    assert isinstance(result, float)
    assert math.isnan(result) if num_nodes == 0 else 0.0 < result <= 1.0
