"""Calls under stress: many Python threads at once, processes forked after
a call, Ctrl-C during a long call, memory across many calls, and fuzzed
network files for the readers of netstrain_tools."""
import os
import tempfile
from concurrent.futures import ThreadPoolExecutor

import numpy as np
import pytest
from hypothesis import given, strategies as st

from conftest import load_edges
from helpers import CURVES, ROBUSTNESS, bits, run_python


def power_grid():
    edges = load_edges("power.edges")
    return int(edges.max()) + 1, edges


def all_calls(ns):
    """One call of every entry point on the power grid, as (label, thunk)."""
    n, edges = power_grid()
    weights = np.random.default_rng(1).uniform(0.5, 2.0, len(edges))
    reference = np.ones(n * (n - 1) // 2)
    calls = [(f"{name}/{seed}", lambda name=name, seed=seed:
              getattr(ns, name)(n, len(edges), edges, 300, seed, 3))
             for name in ROBUSTNESS + CURVES for seed in (1, 2)]
    calls.append(("global_efficiency", lambda: ns.global_efficiency(
        n, len(edges), edges, weights, reference)))
    return calls


def test_eight_python_threads_get_single_threaded_bits(ns, monkeypatch):
    monkeypatch.setenv("NETSTRAIN_NUM_THREADS", "1")
    calls = all_calls(ns)
    expected = {label: bits(call()) for label, call in calls}
    monkeypatch.setenv("NETSTRAIN_NUM_THREADS", "3")
    with ThreadPoolExecutor(max_workers=8) as pool:
        futures = [(label, pool.submit(call)) for label, call in calls * 2]
        got = [(label, bits(f.result())) for label, f in futures]
    for label, value in got:
        assert value == expected[label], label


def _child_scores(queue):
    import netstrain
    n, edges = power_grid()
    queue.put((bits(netstrain.size_largest_component_targeted(n, len(edges), edges, 200, 5, 1)),
               bits(netstrain.global_efficiency(n, len(edges), edges, np.ones(len(edges)),
                                                np.ones(n * (n - 1) // 2)))))


def test_process_forked_after_calls_can_call_again(ns, monkeypatch):
    import multiprocessing
    monkeypatch.setenv("NETSTRAIN_NUM_THREADS", "4")
    n, edges = power_grid()
    expected = (bits(ns.size_largest_component_targeted(n, len(edges), edges, 200, 5, 1)),
                bits(ns.global_efficiency(n, len(edges), edges, np.ones(len(edges)),
                                          np.ones(n * (n - 1) // 2))))
    context = multiprocessing.get_context("fork")
    queue = context.Queue()
    child = context.Process(target=_child_scores, args=(queue,))
    child.start()
    try:
        assert queue.get(timeout=120) == expected  # a hang guard, not a timing
    finally:
        child.join(timeout=120)
    assert child.exitcode == 0


INTERRUPTED = """
import signal, threading, numpy as np, netstrain
rng = np.random.default_rng(0)
n = {n}
edges = np.column_stack([np.arange(1, n), rng.integers(0, np.arange(1, n))]).astype(np.int32)
edges = np.vstack([edges, rng.integers(0, n, (2 * n, 2))]).astype(np.int32)
weights = rng.uniform(0.5, 2.0, len(edges))
calls = {{
    "global_efficiency": lambda: netstrain.global_efficiency(
        n, len(edges), edges, weights, np.ones(n * (n - 1) // 2)),
    "size_largest_component_targeted": lambda: netstrain.size_largest_component_targeted(
        n, len(edges), edges, 2**31 - 1, 1, 1),
    "largest_component_curve_random": lambda: netstrain.largest_component_curve_random(
        n, len(edges), edges, 2**31 - 1, 1, 1),
}}
timer = threading.Timer(0.5, signal.raise_signal, (signal.SIGINT,))
timer.start()
try:
    calls[{name!r}]()
    print("finished")
except KeyboardInterrupt:
    print("interrupted")
# The module works normally after the interruption.
print(netstrain.critical_fraction_random(3, 2, np.array([[0, 1], [1, 2]]), 1, 1, 1))
"""


@pytest.mark.parametrize("name, n", [("global_efficiency", 12000),
                                     ("size_largest_component_targeted", 5000),
                                     ("largest_component_curve_random", 5000)])
def test_ctrl_c_interrupts_a_long_call(name, n):
    # Each call would take hours; the timeout only guards against a hang.
    result = run_python(INTERRUPTED.format(n=n, name=name), timeout=300,
                        env={"NETSTRAIN_NUM_THREADS": "2"})
    assert result.stdout.split() == ["interrupted", "1.0"], result.stderr


def resident_bytes():
    with open("/proc/self/statm") as statm:
        return int(statm.read().split()[1]) * os.sysconf("SC_PAGE_SIZE")


def test_repeated_calls_leave_resident_memory_flat(ns, karate):
    n, edges = karate
    weights = np.ones(len(edges))
    reference = np.ones(n * (n - 1) // 2)
    bad = np.array([[0, -1]])

    def round_of_calls():
        for name in ROBUSTNESS:
            getattr(ns, name)(n, len(edges), edges, 3, 7, 1)
        ns.largest_component_curve_targeted(n, len(edges), edges, 3, 7, 1)
        ns.global_efficiency(n, len(edges), edges, weights, reference)
        with pytest.raises(ValueError):
            ns.critical_fraction_random(n, 1, bad, 1, 1, 1)

    for _ in range(200):
        round_of_calls()
    before = resident_bytes()
    for _ in range(10000 // 7):
        round_of_calls()
    # A leak of even one small vector per call would add megabytes here.
    assert resident_bytes() - before < 8 * 2**20


edge_list_text = st.lists(
    st.one_of(
        st.text(alphabet="0123456789 ,\t#.-eEnaif+x\u00e9", max_size=24),
        st.sampled_from(["0 1", "1 2 0.5", "a b", "1,2,3", "3 3", "1 2 nan", "1 2 inf",
                         "# comment", "", "1 2 3 4", "7", "1, ,2", "-1 2", "99999999999 1"])),
    max_size=12).map("\n".join)


@given(text=edge_list_text, raw=st.booleans(), data=st.data())
def test_edge_list_reader_never_guesses(text, raw, data):
    from netstrain_tools import read_edge_list
    from netstrain_tools.network import NetworkFormatError

    payload = (text.encode() if not raw else
               data.draw(st.binary(max_size=64)))
    num_nodes = data.draw(st.sampled_from([None, 0, 1, 5, 10**6]))
    with tempfile.NamedTemporaryFile("wb", suffix=".edges", delete=False) as handle:
        handle.write(payload)
    try:
        network = read_edge_list(handle.name, num_nodes=num_nodes)
    except NetworkFormatError as error:
        assert handle.name in str(error)
        return
    finally:
        os.unlink(handle.name)
    assert network.edges.dtype == np.int32 and network.edges.shape[1:] == (2,)
    if len(network.edges):
        assert 0 <= network.edges.min() and network.edges.max() < network.num_nodes
    if network.weights is not None:
        assert np.isfinite(network.weights).all()
        assert len(network.weights) == len(network.edges)
