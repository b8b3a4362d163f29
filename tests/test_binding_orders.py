"""The removal orders a caller gives (efficiency_under_attack's strategy
array, the dismantling functions' orders) and efficiency_under_attack's
fractions: read once, from NumPy's record of the array whatever its dtype,
byte order or layout, never through a subclass's methods; refused with a
clear error when they are no permutations, too many or too large."""
import re

import numpy as np
import pytest

from conftest import edges_of
from helpers import UNDER_ASAN, run_python
from netstrain_tools import Network, dismantle, efficiency_under_attack

PATH5 = edges_of((0, 1), (1, 2), (2, 3), (3, 4), (1, 3))
ORDERS = np.array([[2, 0, 4, 1, 3], [4, 3, 2, 1, 0], [0, 1, 2, 3, 4]], dtype=np.int32)
FRACTIONS = np.array([0.0, 0.2, 0.6])


def attack(ns, orders, fractions=FRACTIONS):
    value, stderr = ns.efficiency_under_attack(5, 5, PATH5, None, None, orders, fractions, 3)
    return value.tobytes() + stderr.tobytes()


def node_attack(ns, orders):
    result = ns.dismantle_nodes("order", 5, 5, PATH5, 3, 1, 1, 0.01, 2, 1, orders)
    return result["largest"].tobytes(), result["robustness"]


def edge_attack(ns, orders):
    result = ns.dismantle_edges("order", 5, 5, PATH5, 3, 1, 1, 0.01, orders)
    return result["largest"].tobytes(), result["robustness"]


def fortran(orders):
    return np.asfortranarray(orders)


def every_other(orders):
    spaced = np.zeros((orders.shape[0], 2 * orders.shape[1]), dtype=np.int64)
    spaced[:, ::2] = orders
    return spaced[:, ::2]


LAYOUTS = {
    "int8": lambda o: o.astype(np.int8),
    "big-endian uint64": lambda o: o.astype(">u8"),
    "fortran": fortran,
    "strided": every_other,
    "reversed": lambda o: o[::-1, ::-1][::-1, ::-1],
}


@pytest.mark.parametrize("layout", LAYOUTS)
@pytest.mark.parametrize("call", [attack, node_attack])
def test_orders_read_alike_in_any_layout(ns, call, layout):
    assert call(ns, LAYOUTS[layout](ORDERS)) == call(ns, ORDERS)


def test_one_order_broadcast_to_every_run(ns):
    one = ORDERS[:1]
    assert attack(ns, np.broadcast_to(one, (3, 5))) == attack(ns, np.repeat(one, 3, axis=0))
    assert node_attack(ns, np.broadcast_to(one, (3, 5))) == node_attack(ns, one[0])


def test_given_orders_equal_the_drawn_ones(ns):
    # The "random" strategy draws the robustness functions' orders, which
    # removal_orders hands out: given back, they give the same bits.
    orders = ns.removal_orders("random", 5, 5, PATH5, 1, 3, 12345, 1)
    drawn = ns.efficiency_under_attack(5, 5, PATH5, None, None, "random", FRACTIONS, 3)
    given = ns.efficiency_under_attack(5, 5, PATH5, None, None, orders, FRACTIONS, 3)
    assert [a.tobytes() for a in drawn] == [a.tobytes() for a in given]


@pytest.mark.parametrize("values,message", [
    ([[0, 1, 2, 3, 5]], "row 0 is not a permutation of 0 ... 4: entry 4 is 5, outside"),
    ([[0, 1, 2, 3, -1]], "entry 4 is -1, outside"),
    ([[0, 1, 2, 3, 4], [0, 1, 1, 3, 4]], "row 1 is not a permutation of 0 ... 4: entry 2 is "
                                         "1, which appears earlier"),
    (np.array([[0, 1, 2, 3, 2**40]]), "entry 4 is 1099511627776, outside"),
    (np.array([[0, 1, 2, 3, 2**64 - 1]], dtype=np.uint64),
     "entry 4 is 18446744073709551615, outside"),
    ([[0, 1, 2, 3]], r"expected shape \(runs, 5\), runs >= 1, got shape \(1, 4\)"),
    ([0, 1, 2, 3, 4], r"expected shape \(runs, 5\), runs >= 1, got shape \(5,\)"),
    (np.zeros((0, 5), dtype=np.int32), r"got shape \(0, 5\)"),
])
def test_attack_refuses_orders_that_are_no_permutations(ns, values, message):
    with pytest.raises(ValueError, match="^strategy: .*" + message):
        attack(ns, np.asarray(values))


def test_attack_refuses_orders_of_a_real_dtype(ns):
    with pytest.raises(TypeError, match="strategy: dtype float64 is not an integer type"):
        attack(ns, ORDERS.astype(float))


class LyingSize(np.ndarray):
    """Says it holds one value."""

    @property
    def size(self):
        return 1


class LyingOrders(np.ndarray):
    """Holds zeros, but shows a valid permutation to every method that
    copies or reshapes it."""

    def reshape(self, *args, **kwargs):
        return np.asarray(ORDERS).reshape(*args, **kwargs)

    def ravel(self, *args, **kwargs):
        return np.asarray(ORDERS).ravel(*args, **kwargs)

    def astype(self, *args, **kwargs):
        return np.asarray(ORDERS).astype(*args, **kwargs)

    def __array__(self, *args, **kwargs):
        return np.asarray(ORDERS)


def lying_orders():
    return np.zeros((3, 5), dtype=np.int32).view(LyingOrders)


@pytest.mark.parametrize("call", [
    lambda ns, o: attack(ns, o),
    lambda ns, o: node_attack(ns, o),
    lambda ns, o: edge_attack(ns, o),
    lambda ns, o: efficiency_under_attack(Network(5, PATH5, None, range(5)), o, FRACTIONS),
    lambda ns, o: dismantle(Network(5, PATH5, None, range(5)), "order", 3, order=o),
], ids=["efficiency_under_attack", "dismantle_nodes", "dismantle_edges",
        "tools.efficiency_under_attack", "tools.dismantle"])
def test_subclass_methods_do_not_steer_the_orders(ns, call):
    with pytest.raises(ValueError, match="row 0 is not a permutation.*entry 1 is 0, which "
                                         "appears earlier"):
        call(ns, lying_orders())


def test_subclass_size_does_not_steer_the_fractions(ns):
    fractions = FRACTIONS.copy().view(LyingSize)
    value, stderr = ns.efficiency_under_attack(5, 5, PATH5, None, None, ORDERS, fractions, 3)
    assert len(value) == len(stderr) == 3
    assert attack(ns, ORDERS, fractions) == attack(ns, ORDERS)


def test_more_orders_than_runs_a_call_makes_are_refused(ns):
    # 2^31 empty orders: no memory, but more runs than an int counts.
    orders = np.broadcast_to(np.zeros((1, 0), dtype=np.int32), (2**31, 0))
    with pytest.raises(ValueError, match=r"strategy: 2147483648 rows, more than the 2\^31-1"):
        ns.efficiency_under_attack(0, 0, edges_of(), None, None, orders, FRACTIONS, 1)


TOO_LARGE = """
import resource, numpy as np, netstrain
with open("/proc/self/statm") as statm:
    used = int(statm.read().split()[0]) * resource.getpagesize()
resource.setrlimit(resource.RLIMIT_AS, (used + 2 * 10**9, resource.RLIM_INFINITY))
peak = lambda: resource.getrusage(resource.RUSAGE_SELF).ru_maxrss * 1024
edges = np.array([[0, 1]], dtype=np.int32)
# runs x n = 2^31 + 2 entries: 8.6 GB as read, more than 2^31 - 1.
orders = np.broadcast_to(np.array([1, 0], dtype=np.int8), (2**30 + 1, 2))
calls = {
    "efficiency_under_attack": lambda: netstrain.efficiency_under_attack(
        2, 1, edges, None, None, orders, np.array([0.5]), 1),
    "dismantle_nodes": lambda: netstrain.dismantle_nodes(
        "order", 2, 1, edges, 2**30 + 1, 1, 1, 0.01, 2, 1, orders),
    "dismantle_edges": lambda: netstrain.dismantle_edges(
        "order", 3, 2, np.array([[0, 1], [1, 2]], dtype=np.int32), 2**30 + 1, 1, 1, 0.01,
        orders),
}
before = peak()
try:
    calls[CALL]()
    print("finished")
except MemoryError as error:
    print(str(error))
print((peak() - before) // 2**20)
"""


@pytest.mark.skipif(UNDER_ASAN, reason="AddressSanitizer cannot run under an address-space "
                    "limit")
@pytest.mark.parametrize("call", ["efficiency_under_attack", "dismantle_nodes",
                                  "dismantle_edges"])
def test_orders_too_large_for_memory_are_refused_before_they_are_read(call):
    result = run_python(f"CALL = {call!r}\n" + TOO_LARGE, timeout=240)
    assert result.returncode == 0, result.stderr[-2000:]
    message, grown_mb = result.stdout.strip().rsplit("\n", 1)
    assert re.search(r"needs about [0-9.e+]+ GB.*, more than the [0-9.e+]+ GB of memory "
                     r"available", message), message
    assert int(grown_mb) < 64
