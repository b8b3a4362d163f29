"""How the binding reads the caller's buffers: never past their end
whatever a subclass's methods say, only the values a call uses, in one
pass, and never from memory freed under the call."""
import tracemalloc

import numpy as np
import pytest

from conftest import edges_of
from helpers import ROBUSTNESS, run_python

K4 = edges_of((0, 1), (0, 2), (0, 3), (1, 2), (1, 3), (2, 3))

# Subclasses whose Python-level view of their contents lies: a reader that
# asks them for ravel, size or a slice gets fewer values than the buffer
# holds and reads past the end of what it got.
LYING_SUBCLASSES = """
import numpy as np, netstrain

class ShortRavel(np.ndarray):
    def ravel(self, order="C"):
        return np.asarray(self).ravel()[:2].copy()

class ShortSlice(np.ndarray):
    def __getitem__(self, key):
        return np.asarray(self).ravel()[:1].copy()

class HugeSize(np.ndarray):
    size = 10**9

K4 = np.array([[0, 1], [0, 2], [0, 3], [1, 2], [1, 3], [2, 3]], dtype=np.int32)
ones = np.ones(6)

def calls(edges, weights, reference):
    yield netstrain.global_efficiency(4, 6, edges, weights, reference)
    for name in ("critical_fraction_random", "size_largest_component_targeted",
                 "largest_component_curve_random"):
        yield getattr(netstrain, name)(4, 6, edges, 3, 7, 1)

def outcome(edges, weights, reference):
    try:
        return [np.asarray(value).tobytes().hex() for value in calls(edges, weights, reference)]
    except (TypeError, ValueError) as error:
        return [type(error).__name__]

expected = outcome(K4, ones, ones)
subclass = {subclass}
arrays = {{"edges": K4, "weights": ones, "reference": ones}}
arrays[{argument!r}] = arrays[{argument!r}].view(subclass)
print(outcome(arrays["edges"], arrays["weights"], arrays["reference"]) == expected)
"""


@pytest.mark.parametrize("subclass", ["ShortRavel", "ShortSlice", "HugeSize"])
@pytest.mark.parametrize("argument", ["edges", "weights", "reference"])
def test_read_arrays_ignores_subclass_methods(subclass, argument):
    # In a child: reading past the buffer's end may crash the interpreter.
    result = run_python(LYING_SUBCLASSES.format(subclass=subclass, argument=argument))
    assert result.returncode == 0, result.stderr[-2000:]
    assert result.stdout.split() == ["True"], result.stderr[-2000:]


# While global_efficiency reads the references with the interpreter lock
# released, another thread tries to resize them (or the array they view)
# away. The long switch interval hands the lock to that thread only when
# the call releases it, so its first attempts fall inside the call; had
# one succeeded there, the call would read freed memory (a crash or a
# wrong sum). Once the call has returned, a resize is the caller's right.
CONCURRENT_RESIZE = """
import sys, threading, numpy as np, netstrain
n = 5000
edges = np.array([[0, 1], [1, 2]], dtype=np.int32)
owner = np.full(n * (n - 1) // 2 + 10, 2.0)
reference = {view}
expected = netstrain.global_efficiency(n, 2, edges, np.ones(2), reference.copy())
refused = []
done = threading.Event()
started = threading.Event()

def resize():
    started.wait()
    while not done.is_set():
        for array in (reference, owner):
            try:
                array.resize(1, refcheck=False)
                return
            except ValueError:
                refused.append(1)

thread = threading.Thread(target=resize)
thread.start()
sys.setswitchinterval(0.5)
started.set()
result = netstrain.global_efficiency(n, 2, edges, np.ones(2), reference)
done.set()
sys.setswitchinterval(0.005)
thread.join()
print(result == expected, len(refused) > 0)
"""


@pytest.mark.parametrize("view", ["owner", "owner[10:]", "owner[:-10].reshape(-1, 1)"])
def test_references_cannot_be_resized_during_the_call(view):
    result = run_python(CONCURRENT_RESIZE.format(view=view))
    assert result.returncode == 0, result.stderr[-2000:]
    assert result.stdout.split() == ["True", "True"], result.stderr[-2000:]


HUGE = 10**12
CHEAP_VIEWS = {
    # (edges, weights, reference): far larger than memory, or strided over
    # a large buffer, while a call reads their first few values only.
    "broadcast rows": lambda: (np.broadcast_to(K4[:1], (HUGE, 2)), np.ones(6), np.ones(6)),
    "broadcast flat": lambda: (np.broadcast_to(np.int64(0), (HUGE,)), np.ones(6), np.ones(6)),
    "broadcast reals": lambda: (K4, np.broadcast_to(1.0, (HUGE,)),
                                np.broadcast_to(1.0, (HUGE, 3))),
    "strided": lambda: (np.zeros((2 * 10**6, 2), dtype=np.int64)[::2],
                        np.ones(2 * 10**6)[::2], np.ones((2 * 10**6, 2))[:, 0]),
}


@pytest.mark.parametrize("label", CHEAP_VIEWS)
def test_read_arrays_copies_only_the_values_read(ns, label):
    edges, weights, reference = CHEAP_VIEWS[label]()
    plain = [np.ascontiguousarray(a[:12].reshape(-1)[:12]) for a in (edges, weights, reference)]
    expected_edges = plain[0][:12].reshape(-1, 2)
    expected = ns.global_efficiency(4, 6, expected_edges, plain[1][:6], plain[2][:6])
    tracemalloc.start()
    try:
        got = ns.global_efficiency(4, 6, edges, weights, reference)
        scores = [getattr(ns, name)(4, 6, edges, 2, 3, 1) for name in ROBUSTNESS]
        _, peak = tracemalloc.get_traced_memory()
    finally:
        tracemalloc.stop()
    assert got == expected
    assert scores == [getattr(ns, name)(4, 6, expected_edges, 2, 3, 1) for name in ROBUSTNESS]
    assert peak < 2**20  # NumPy reports its allocations to tracemalloc


# Rows read into int32 in one pass: the process's peak memory grows by the
# converted rows, not by an int64 copy on the way.
ONE_COPY = """
import resource, numpy as np, netstrain
rows = 15 * 10**6
edges = np.zeros((rows, 2), dtype={dtype!r})  # zero pages: no resident memory
edges[-1] = 5
before = resource.getrusage(resource.RUSAGE_SELF).ru_maxrss * 1024
try:
    netstrain.size_largest_component_random(1, rows, edges, 0, 1, 1)
except ValueError as error:
    assert "row {last} has node 5" in str(error), error
grown = resource.getrusage(resource.RUSAGE_SELF).ru_maxrss * 1024 - before
print(grown / (8 * rows))
"""


@pytest.mark.parametrize("dtype", ["<i4", "<i8", ">i8", "u2", "<u8"])
def test_read_edge_pairs_makes_one_compact_copy(dtype):
    result = run_python(ONE_COPY.format(dtype=dtype, last=15 * 10**6 - 1))
    assert result.returncode == 0, result.stderr[-2000:]
    # The int32 rows are 8 bytes a row; an int64 copy would add 16 more.
    assert float(result.stdout) < 1.5, result.stdout


def random_view(rng, values):
    """values (a flat array) behind a random layout of at least 6 values:
    strided, reshaped, transposed, reversed, broadcast or Fortran-ordered,
    in either byte order. Returns the view and its C-order contents."""
    if rng.random() < 0.3:
        values = values.astype(values.dtype.newbyteorder())
    shape = [1]
    while np.prod(shape) < 6:
        shape = [int(x) for x in rng.integers(1, 5, size=int(rng.integers(1, 4)))]
    size = int(np.prod(shape))
    view = values[::2][:size].reshape(shape)
    if rng.random() < 0.5:
        view = view.transpose(rng.permutation(view.ndim))
    if rng.random() < 0.5:
        view = np.flip(view, int(rng.integers(view.ndim)))
    if rng.random() < 0.3:
        view = np.broadcast_to(view[..., :1], view.shape)
    if rng.random() < 0.3:
        view = np.asfortranarray(view)
    return view, np.ascontiguousarray(view, dtype=np.float64).ravel()


def test_read_arrays_in_c_order_whatever_the_layout(ns):
    # Distinct weights and references: a value read out of C order changes
    # the result.
    rng = np.random.default_rng(77)
    edges = edges_of((0, 1), (1, 2), (2, 3), (3, 0), (0, 2))
    for _ in range(300):
        weights, weights_flat = random_view(rng, rng.uniform(0.5, 4.0, 128))
        reference, reference_flat = random_view(rng, rng.uniform(0.5, 4.0, 128))
        expected = ns.global_efficiency(4, 5, edges, weights_flat[:5].copy(),
                                        reference_flat[:6].copy())
        got = ns.global_efficiency(4, 5, edges, weights, reference)
        assert got == expected, (weights.shape, weights.strides, reference.shape,
                                 reference.strides)
