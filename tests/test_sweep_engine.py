"""The sweep engine (netstrain) against the reference engine (the test-only
netstrain_reference module), bit for bit, and the engine's threading:
thread-count independence, NETSTRAIN_NUM_THREADS, concurrent callers,
Ctrl-C, fork after a call."""
import multiprocessing
from concurrent.futures import ThreadPoolExecutor

import numpy as np
import pytest

from conftest import load_edges
from helpers import (EDGE_SEEDS, ROBUSTNESS, bits, random_network,
                     random_seed_and_multiplier, run_python)

ref = pytest.importorskip("netstrain_reference")


def assert_same_bits(ns, name, args):
    engine = getattr(ns, name)(*args)
    expected = getattr(ref, name)(*args)
    assert bits(engine) == bits(expected), (name, args[0], args[3:], engine, expected)


@pytest.fixture
def threads(monkeypatch):
    """Sets NETSTRAIN_NUM_THREADS for the calls that follow."""
    def set_threads(count):
        monkeypatch.setenv("NETSTRAIN_NUM_THREADS", str(count))
    return set_threads


@pytest.mark.parametrize("batch", range(16))
def test_robustness_equals_reference_on_generated_networks(ns, threads, batch):
    rng = np.random.default_rng(1000 + batch)
    threads(1)
    for _ in range(250):
        # Mostly small networks, some of a few hundred nodes.
        n, edges = random_network(rng, 300 if rng.random() < 0.1 else 40)
        seed, multiplier = random_seed_and_multiplier(rng)
        runs = int(rng.integers(0, 3 if n > 100 else 6))
        for name in ROBUSTNESS:
            assert_same_bits(ns, name, (n, len(edges), edges, runs, seed, multiplier))


@pytest.mark.parametrize("num_threads", [2, 3, 8])
def test_robustness_equals_reference_across_threads(ns, threads, num_threads):
    # Enough runs that the call is spread over workers.
    rng = np.random.default_rng(num_threads)
    threads(num_threads)
    for _ in range(3):
        n, edges = random_network(rng, 120)
        seed, multiplier = random_seed_and_multiplier(rng)
        runs = 2**17 // (4 * n + 2 * len(edges) + 1) + int(rng.integers(1, 20))
        for name in ROBUSTNESS:
            assert_same_bits(ns, name, (n, len(edges), edges, runs, seed, multiplier))


@pytest.mark.parametrize("name", ROBUSTNESS)
@pytest.mark.parametrize("seed", EDGE_SEEDS)
def test_robustness_equals_reference_on_karate(ns, karate, threads, name, seed):
    n, edges = karate
    threads(1)
    assert_same_bits(ns, name, (n, len(edges), edges, 20, seed, 3))


@pytest.mark.parametrize("name", ROBUSTNESS)
def test_robustness_is_the_same_for_any_thread_count(ns, threads, name):
    edges = load_edges("power.edges")
    n = int(edges.max()) + 1
    results = set()
    for count in (1, 2, 5, 16):
        threads(count)
        results.add(bits(getattr(ns, name)(n, len(edges), edges, 300, 4242, 7)))
    assert len(results) == 1


@pytest.mark.parametrize("value", ["0", "-2", "two", "", "1.5", " 4"])
def test_num_threads_variable_must_be_a_positive_integer(ns, karate, threads, value):
    n, edges = karate
    threads(value)
    with pytest.raises(ValueError, match="NETSTRAIN_NUM_THREADS"):
        ns.size_largest_component_random(n, len(edges), edges, 5, 1, 1)


@pytest.mark.parametrize("value", ["1", "3", "0064", "99999999999999999999"])
def test_num_threads_variable_accepts_positive_integers(ns, karate, threads, value):
    n, edges = karate
    threads(1)
    expected = ns.size_largest_component_targeted(n, len(edges), edges, 5000, 9, 1)
    threads(value)
    assert ns.size_largest_component_targeted(n, len(edges), edges, 5000, 9, 1) == expected


def test_robustness_from_concurrent_python_threads_equals_sequential(ns):
    edges = load_edges("power.edges")
    n = int(edges.max()) + 1
    calls = [(name, seed) for name in ROBUSTNESS for seed in (3, 5, 11)]

    def call(name_seed):
        name, seed = name_seed
        return getattr(ns, name)(n, len(edges), edges, 200, seed, 1)

    sequential = [bits(call(c)) for c in calls]
    with ThreadPoolExecutor(max_workers=6) as pool:
        concurrent = [bits(v) for v in pool.map(call, calls)]
    assert concurrent == sequential


def test_robustness_raises_keyboard_interrupt_on_ctrl_c():
    # A call that would run for hours unless the signal cancels it; in a
    # child, so that a module that never answers cannot hang the suite.
    result = run_python("""
        import signal, threading, netstrain
        from conftest import load_edges
        edges = load_edges("power.edges")
        n = int(edges.max()) + 1
        main = threading.main_thread().ident
        threading.Timer(0.3, signal.pthread_kill, (main, signal.SIGINT)).start()
        try:
            netstrain.size_largest_component_random(n, len(edges), edges, 2**31 - 1, 1, 1)
            print("finished")
        except KeyboardInterrupt:
            print("interrupted")
        """, timeout=120, env={"NETSTRAIN_NUM_THREADS": "2"})
    assert result.stdout.split() == ["interrupted"], result.stderr


def _score_in_child(queue):
    import netstrain
    edges = load_edges("power.edges")
    n = int(edges.max()) + 1
    queue.put(netstrain.size_largest_component_random(n, len(edges), edges, 500, 2, 1))


def test_robustness_works_in_a_process_forked_after_a_call(ns, threads):
    edges = load_edges("power.edges")
    n = int(edges.max()) + 1
    threads(4)
    expected = ns.size_largest_component_random(n, len(edges), edges, 500, 2, 1)
    context = multiprocessing.get_context("fork")
    queue = context.Queue()
    child = context.Process(target=_score_in_child, args=(queue,))
    child.start()
    try:
        assert queue.get(timeout=60) == expected
    finally:
        child.join(timeout=60)
    assert child.exitcode == 0
