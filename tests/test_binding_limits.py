"""The binding at the machine's limits: memory refused before it is taken
and the threads lowered to fit, threads that cannot start, the thread
setting, the interpreter lock and Ctrl-C in every long phase, and integer
arguments out of range."""
import json
import os
import re
import shutil
import signal
import subprocess
import time

import numpy as np
import pytest

from conftest import edges_of, load_edges
from helpers import CURVES, ROBUSTNESS, UNDER_ASAN, run_python, start_python

K4 = edges_of((0, 1), (0, 2), (0, 3), (1, 2), (1, 3), (2, 3))
ENTRY_POINTS = ROBUSTNESS + CURVES + ("global_efficiency",)

address_space_limit = pytest.mark.skipif(
    UNDER_ASAN, reason="AddressSanitizer cannot run under an address-space limit")

# A child's address space limited to what it uses plus `headroom` bytes.
LIMITED = """
import resource, numpy as np, netstrain

def limit_address_space(headroom):
    with open("/proc/self/statm") as statm:
        used = int(statm.read().split()[0]) * resource.getpagesize()
    resource.setrlimit(resource.RLIMIT_AS, (used + headroom, resource.RLIM_INFINITY))

def peak_rss():
    return resource.getrusage(resource.RUSAGE_SELF).ru_maxrss * 1024

def zero_references(n):
    # n (n - 1) / 2 zeros in a read-only anonymous map: address space
    # without RAM.
    import mmap
    buffer = mmap.mmap(-1, 8 * (n * (n - 1) // 2), prot=mmap.PROT_READ)
    return np.frombuffer(buffer, dtype=np.float64)
"""

TOO_LARGE = {
    "robustness nodes": "netstrain.size_largest_component_random(5 * 10**7, 0, edges0, 1, 1, 1)",
    "curve nodes": "netstrain.largest_component_curve_targeted(5 * 10**7, 0, edges0, 1, 1, 1)",
    "robustness rows": "netstrain.critical_fraction_random(2, 2**31 - 1, "
                       "np.broadcast_to(np.int32(0), (2**31 - 1, 2)), 1, 1, 1)",
    "efficiency rows": "netstrain.global_efficiency(2, 2**31 - 1, "
                       "np.broadcast_to(np.int32(0), (2**31 - 1, 2)), "
                       "np.broadcast_to(1.0, (2**31 - 1,)), np.ones(1))",
    "reference copy": "netstrain.global_efficiency(46341, 0, edges0, np.ones(0), "
                      "np.broadcast_to(1.0, (46341 * 46340 // 2,)))",
    "distance matrix": "netstrain.global_efficiency(20000, 19999, chain, nan_first, "
                       "references)",
}


@address_space_limit
@pytest.mark.parametrize("label", TOO_LARGE)
def test_memory_error_names_the_size_before_allocating(label):
    result = run_python(LIMITED + f"""
edges0 = np.zeros((0, 2), dtype=np.int32)
chain = np.column_stack([np.arange(19999), np.arange(1, 20000)]).astype(np.int32)
nan_first = np.ones(19999)
nan_first[0] = np.nan
references = zero_references(20000)
limit_address_space(2 * 10**9)
before = peak_rss()
try:
    {TOO_LARGE[label]}
    print("finished")
except MemoryError as error:
    print(repr(str(error)))
print((peak_rss() - before) // 2**20)
""", timeout=300)
    assert result.returncode == 0, result.stderr[-2000:]
    message, grown_mb = result.stdout.strip().rsplit("\n", 1)
    assert re.search(r"needs about [0-9.e+]+ GB.*, more than the [0-9.e+]+ GB of memory "
                     r"available", message), message
    assert int(grown_mb) < 64  # refused before the copies were made


SEARCHES_ESTIMATE_GB = 1e4  # Floyd–Warshall's at 2^31 vertices: 5.5e10 GB


def test_int_max_endpoint_plans_searches():
    # The vertex count 2^31 does not fit an int; planned with a wrapped
    # count, the call would ask for Floyd–Warshall's V^2 matrix.
    # Under AddressSanitizer (which checks this call for undefined
    # behaviour too) the machine's own memory is the limit.
    result = run_python(LIMITED + f"""
if not {UNDER_ASAN}:
    limit_address_space(2 * 10**9)
try:
    print(netstrain.global_efficiency(2, 1, np.array([[0, 2**31 - 1]]), np.ones(1),
                                      np.ones(1)))
except MemoryError as error:
    print(str(error))
""", timeout=300)
    assert result.returncode == 0, result.stderr[-2000:]
    found = re.search(r"this network needs about ([0-9.e+]+) GB", result.stdout)
    assert found, result.stdout
    assert float(found.group(1)) < SEARCHES_ESTIMATE_GB


@address_space_limit
def test_floyd_warshall_reads_a_large_reference_in_place():
    # 20000 nodes, 3 vertices: Floyd–Warshall on 3 vertices, 1.6 GB of
    # references (zero pages of an anonymous map: address space, no RAM),
    # and 256 MB of address space left.
    result = run_python(LIMITED + """
n = 20000
reference = zero_references(n)
edges = np.array([[0, 1], [1, 2]], dtype=np.int32)
limit_address_space(256 * 2**20)
print(netstrain.global_efficiency(n, 2, edges, np.ones(2), reference))
""", timeout=300)
    assert result.returncode == 0, result.stderr[-2000:]
    assert result.stdout.split() == ["0.0"]  # zero distances: infinite terms


@address_space_limit
def test_threads_are_lowered_until_the_call_fits():
    # Five million isolated nodes: 140 MB a thread, 120 MB shared. Eight
    # threads do not fit the limit, one does and gives the same bits.
    result = run_python(LIMITED + """
import json
import os
edges = np.zeros((0, 2), dtype=np.int32)
os.environ["NETSTRAIN_NUM_THREADS"] = "1"
expected = netstrain.size_largest_component_random(5 * 10**6, 0, edges, 8, 3, 1)
os.environ["NETSTRAIN_NUM_THREADS"] = "8"
limit_address_space(330 * 2**20)
print(netstrain.size_largest_component_random(5 * 10**6, 0, edges, 8, 3, 1) == expected)
""", timeout=300)
    assert result.returncode == 0, result.stderr[-2000:]
    assert result.stdout.split() == ["True"]


# Each keyword entry point once with one thread, then with 16 under an
# address-space limit that 16 threads' reserves overrun: each must lower
# its threads (to the same bits), not refuse.
LOWERED_CALLS = LIMITED + """
import json
from conftest import load_edges
edges = load_edges("power.edges")
n, m = int(edges.max()) + 1, len(edges)
fractions = np.array([0.05, 0.2])
big = np.random.default_rng(5).integers(0, 20000, size=(120000, 2)).astype(np.int32)
reference = np.ones(n * (n - 1) // 2)
calls = {
    "run_scores": lambda t: netstrain.run_scores(
        "critical_fraction_targeted", n, m, edges, 1, 8, 3, 1, threads=t).tolist(),
    "run_curves": lambda t: netstrain.run_curves("random", n, m, edges, 1, 8, 3, 1,
                                                 threads=t).tolist(),
    "dismantle_nodes": lambda t: netstrain.dismantle_nodes("degree", n, m, edges, 8, 3, 1,
                                                           threads=t)["robustness"],
    "dismantle_edges": lambda t: netstrain.dismantle_edges("random", n, m, edges, 8, 3, 1,
                                                           threads=t)["robustness"],
    "removal_orders": lambda t: netstrain.removal_orders("coreHD", n, m, edges, 1, 8, 3, 1,
                                                         threads=t).tolist(),
    "local_efficiency": lambda t: netstrain.local_efficiency(20000, len(big), big,
                                                             threads=t)[0],
    "efficiency": lambda t: netstrain.efficiency(n, m, edges, threads=t)[0],
    "nodal_efficiency": lambda t: netstrain.nodal_efficiency(n, m, edges, threads=t).tolist(),
    "efficiency_under_attack": lambda t: netstrain.efficiency_under_attack(
        n, m, edges, None, None, "random", fractions, num_simulations=2,
        threads=t)[0].tolist(),
    "exact_global_efficiency": lambda t: netstrain.exact_global_efficiency(
        n, m, edges, np.ones(m), reference, threads=t),
}
expected = {name: call(1) for name, call in calls.items()}
limit_address_space(200 * 2**20)
seen = {}
for name, call in calls.items():
    try:
        seen[name] = call(16) == expected[name]
    except MemoryError as error:
        seen[name] = str(error)
print(json.dumps(seen))
"""


@address_space_limit
def test_every_keyword_entry_lowers_its_threads_until_the_call_fits():
    result = run_python(LOWERED_CALLS, timeout=300, env={"OPENBLAS_NUM_THREADS": "1"})
    assert result.returncode == 0, result.stderr[-2000:]
    seen = json.loads(result.stdout)
    assert seen == dict.fromkeys(seen, True) and len(seen) == 10, seen


NO_THREADS = """
import json, os, resource, threading, numpy as np, netstrain
from conftest import load_edges
edges = load_edges("power.edges")
n = int(edges.max()) + 1
resource.setrlimit(resource.RLIMIT_NPROC, (0, 0))
os.setgid(65534)
os.setuid(65534)
try:
    threading.Thread(target=lambda: None).start()
    print(json.dumps("threads start"))
except RuntimeError:
    results = {}
    for count in ("1", "4"):
        os.environ["NETSTRAIN_NUM_THREADS"] = count
        results[count] = [netstrain.size_largest_component_targeted(n, len(edges), edges,
                                                                    300, 5, 1),
                          netstrain.largest_component_curve_random(n, len(edges), edges,
                                                                   300, 5, 1).tolist(),
                          netstrain.global_efficiency(n, len(edges), edges,
                                                      np.ones(len(edges)),
                                                      np.ones(n * (n - 1) // 2))]
    print(json.dumps(results))
"""


@pytest.mark.skipif(os.geteuid() != 0, reason="needs root to become nobody in a child")
def test_calls_run_on_the_calling_thread_when_no_thread_starts(ns):
    import json

    result = run_python(NO_THREADS, env={"OPENBLAS_NUM_THREADS": "1"}, timeout=300)
    assert result.returncode == 0, result.stderr[-2000:]
    results = json.loads(result.stdout)
    if results == "threads start":
        pytest.skip("RLIMIT_NPROC is not enforced here")
    edges = load_edges("power.edges")
    n = int(edges.max()) + 1
    expected = [ns.size_largest_component_targeted(n, len(edges), edges, 300, 5, 1),
                ns.largest_component_curve_random(n, len(edges), edges, 300, 5, 1).tolist(),
                ns.global_efficiency(n, len(edges), edges, np.ones(len(edges)),
                                     np.ones(n * (n - 1) // 2))]
    assert results == {"1": expected, "4": expected}


# Samples the process's threads during a call that runs for hours unless
# interrupted; the sampler needs the interpreter lock, so it also shows
# that the call released it.
THREADS_DURING_A_CALL = """
import os, signal, threading, time, netstrain
from conftest import load_edges
edges = load_edges("power.edges")
n = int(edges.max()) + 1
baseline = len(os.listdir("/proc/self/task")) + 1  # with the sampler
seen = []

def sample():
    end = time.monotonic() + 0.5
    while time.monotonic() < end:
        seen.append(len(os.listdir("/proc/self/task")))
        time.sleep(0.01)
    signal.pthread_kill(threading.main_thread().ident, signal.SIGINT)

threading.Thread(target=sample).start()
try:
    netstrain.size_largest_component_random(n, len(edges), edges, 2**31 - 1, 1, 1)
except KeyboardInterrupt:
    print(max(seen) - baseline)
"""


@pytest.mark.parametrize("count", [1, 2, 4])
def test_thread_setting_reaches_the_workers(count):
    result = run_python(THREADS_DURING_A_CALL, timeout=120,
                        env={"NETSTRAIN_NUM_THREADS": str(count), "OPENBLAS_NUM_THREADS": "1"})
    assert result.returncode == 0, result.stderr[-2000:]
    # The helper thread that runs the call is worker 1 of `count`... plus
    # the workers it starts: `count` threads in all beyond Python's.
    assert result.stdout.split() == [str(count)]


LONG_CALLS = {
    "global_efficiency": "netstrain.global_efficiency(n, len(edges), edges, weights, "
                         "np.ones(n * (n - 1) // 2))",
    "size_largest_component_targeted": "netstrain.size_largest_component_targeted("
                                       "n, len(edges), edges, 2**31 - 1, 1, 1)",
    "largest_component_curve_random": "netstrain.largest_component_curve_random("
                                      "n, len(edges), edges, 2**31 - 1, 1, 1)",
}

PROGRESS_DURING_A_CALL = """
import signal, threading, time, numpy as np, netstrain
rng = np.random.default_rng(0)
n = 12000
edges = np.column_stack([np.arange(1, n), rng.integers(0, np.arange(1, n))]).astype(np.int32)
edges = np.vstack([edges, rng.integers(0, n, (2 * n, 2))]).astype(np.int32)
weights = rng.uniform(0.5, 2.0, len(edges))
steps = []

def count():
    time.sleep(0.2)  # the call has begun
    for step in range(100000):
        steps.append(step)
    signal.pthread_kill(threading.main_thread().ident, signal.SIGINT)

threading.Thread(target=count).start()
try:
    {call}
    print("finished")
except KeyboardInterrupt:
    print(len(steps))
"""


@pytest.mark.parametrize("name", LONG_CALLS)
def test_other_python_threads_run_during_a_long_call(name):
    # With the lock held through the call, the counting thread never runs,
    # the call never ends and the timeout fails the test.
    result = run_python(PROGRESS_DURING_A_CALL.format(call=LONG_CALLS[name]), timeout=120,
                        env={"NETSTRAIN_NUM_THREADS": "2"})
    assert result.returncode == 0, result.stderr[-2000:]
    assert result.stdout.split() == ["100000"]


# Ctrl-C in phases that are not split into worker tasks: converting many
# edge rows (the interpreter lock held), and the reference sum of a call
# whose Floyd–Warshall part is small. Each phase would run to its end if
# the signal were only looked at afterwards; how far it got shows in the
# pages it touched.
CONVERSION_INTERRUPTED = """
import resource, sys, numpy as np, netstrain
rows = 2**27
edges = np.broadcast_to(np.int32(0), (rows, 2))
before = resource.getrusage(resource.RUSAGE_SELF).ru_maxrss * 1024
print("ready", flush=True)
try:
    netstrain.size_largest_component_random(1, rows, edges, 1, 1, 1)
    print("finished")
except KeyboardInterrupt:
    grown = resource.getrusage(resource.RUSAGE_SELF).ru_maxrss * 1024 - before
    print("interrupted", grown / (8 * rows))
"""


def test_ctrl_c_interrupts_the_conversion_of_edge_rows():
    child = start_python(CONVERSION_INTERRUPTED)
    try:
        assert child.stdout.readline().strip() == "ready"
        time.sleep(0.05)
        child.send_signal(signal.SIGINT)
        out, err = child.communicate(timeout=120)
    finally:
        child.kill()
    assert child.returncode == 0, err[-2000:]
    word, fraction = out.split()
    assert word == "interrupted"
    assert float(fraction) < 0.5  # of the int32 rows written when it stopped


REFERENCE_SUM_INTERRUPTED = LIMITED + """
import signal, threading
def minor_faults():
    return resource.getrusage(resource.RUSAGE_SELF).ru_minflt
n = 25000
reference = zero_references(n)
edges = np.array([[0, 1], [1, 2]], dtype=np.int32)
# Faults of one whole pass over such a map, for scale.
faults = minor_faults()
np.add.reduce(zero_references(n))
whole_pass = minor_faults() - faults
faults = minor_faults()
def interrupt():
    signal.pthread_kill(threading.main_thread().ident, signal.SIGINT)
threading.Timer(0.05, interrupt).start()
try:
    netstrain.global_efficiency(n, 2, edges, np.ones(2), reference)
    print("finished", 1.0)
except KeyboardInterrupt:
    print("interrupted", (minor_faults() - faults) / whole_pass)
"""


def test_ctrl_c_interrupts_the_reference_sum_of_a_small_network():
    result = run_python(REFERENCE_SUM_INTERRUPTED, timeout=120)
    assert result.returncode == 0, result.stderr[-2000:]
    word, fraction = result.stdout.split()
    assert word == "interrupted"
    assert float(fraction) < 0.5


def small_calls(ns):
    """Each entry point on a small network, including the paths that plan
    no work (no runs, Floyd–Warshall on a few vertices)."""
    calls = {}
    for name in ROBUSTNESS + CURVES:
        for runs in (0, 3):
            calls[f"{name}/{runs}"] = lambda name=name, runs=runs: getattr(ns, name)(
                4, 6, K4, runs, 1, 1)
    calls["global_efficiency"] = lambda: ns.global_efficiency(4, 6, K4, np.ones(6), np.ones(6))
    calls["global_efficiency/empty"] = lambda: ns.global_efficiency(
        0, 0, K4, np.ones(0), np.ones(0))
    return calls


@pytest.mark.parametrize("value", ["0", "-1", "x", "", "2.5"])
def test_invalid_thread_setting_is_refused_by_every_call(ns, monkeypatch, value):
    calls = small_calls(ns)
    monkeypatch.setenv("NETSTRAIN_NUM_THREADS", value)
    for label, call in calls.items():
        with pytest.raises(ValueError, match="NETSTRAIN_NUM_THREADS"):
            call()
            pytest.fail(label)


ROBUSTNESS_ARGUMENTS = ["num_nodes", "num_edges", "edge_pairs", "num_simulations",
                        "random_seed", "seed_multiplier"]


@pytest.mark.parametrize("argument, value, error, message", [
    ("random_seed", 2**32, OverflowError, r"random_seed: 4294967296 is outside 0 \.\. 2\^32-1"),
    ("random_seed", -1, OverflowError, r"random_seed: -1 is outside 0 \.\. 2\^32-1"),
    ("num_nodes", 2**31, OverflowError, r"num_nodes: 2147483648 is outside -2\^31 \.\. 2\^31-1"),
    ("num_edges", -2**31 - 1, OverflowError, "num_edges: -2147483649 is outside"),
    ("num_simulations", 2**64, OverflowError, "num_simulations: 18446744073709551616 is"),
    ("seed_multiplier", 2**31, OverflowError, "seed_multiplier: 2147483648 is outside"),
    ("num_nodes", 4.0, TypeError, "num_nodes: expected an integer, got float"),
    ("random_seed", "7", TypeError, "random_seed: expected an integer, got str"),
    ("num_simulations", None, TypeError, "num_simulations: expected an integer"),
])
@pytest.mark.parametrize("name", ROBUSTNESS + CURVES)
def test_integer_arguments_errors_name_the_argument(ns, name, argument, value, error,
                                                    message):
    args = dict(zip(ROBUSTNESS_ARGUMENTS, (4, 6, K4, 2, 7, 1)))
    args[argument] = value
    with pytest.raises(error, match=message):
        getattr(ns, name)(*args.values())


@pytest.mark.parametrize("value", [np.int64(4), np.uint8(4), True + 3])
def test_integer_arguments_accept_numpy_integers(ns, value):
    assert ns.critical_fraction_random(value, 6, K4, value, value, value) == \
        ns.critical_fraction_random(4, 6, K4, 4, 4, 4)
    assert ns.global_efficiency(value, 6, K4, np.ones(6), np.ones(6)) == \
        ns.global_efficiency(4, 6, K4, np.ones(6), np.ones(6))


@pytest.mark.parametrize("argument, value, error, message", [
    ("num_nodes", 2**31, OverflowError, "num_nodes: 2147483648 is outside"),
    ("num_edges", 2**40, OverflowError, "num_edges: 1099511627776 is outside"),
    ("num_nodes", 1.5, TypeError, "num_nodes: expected an integer, got float"),
])
def test_global_efficiency_integer_errors_name_the_argument(ns, argument, value, error,
                                                            message):
    args = dict(num_nodes=4, num_edges=6)
    args[argument] = value
    with pytest.raises(error, match=message):
        ns.global_efficiency(args["num_nodes"], args["num_edges"], K4, np.ones(6), np.ones(6))


MEMINFO_READS = """
import sys, numpy as np, netstrain
from conftest import load_edges
edges = load_edges("karate.edges")
n = int(edges.max()) + 1
open(sys.argv[1] + ".small").close()
for _ in range(50):
    netstrain.size_largest_component_random(n, len(edges), edges, 3, 1, 1)
    netstrain.global_efficiency(n, len(edges), edges, np.ones(len(edges)),
                                np.ones(n * (n - 1) // 2))
open(sys.argv[1] + ".large").close()
netstrain.critical_fraction_random(3 * 10**6, 0, np.zeros((0, 2), np.int32), 1, 1, 1)
"""


@pytest.mark.skipif(shutil.which("strace") is None, reason="needs strace")
def test_small_calls_do_not_read_meminfo(tmp_path):
    import sys

    from helpers import CHILD_PREAMBLE, child_environment

    trace = tmp_path / "trace"
    marker = tmp_path / "marker"
    for suffix in (".small", ".large"):
        (tmp_path / ("marker" + suffix)).write_text("")
    result = subprocess.run(["strace", "-f", "-e", "trace=openat", "-o", str(trace),
                             sys.executable, "-c", CHILD_PREAMBLE + MEMINFO_READS,
                             str(marker)],
                            capture_output=True, text=True, timeout=300,
                            env=child_environment({}))
    if result.returncode != 0 and "ptrace" in result.stderr:
        pytest.skip("ptrace is not permitted here")
    assert result.returncode == 0, result.stderr[-2000:]
    lines = trace.read_text().splitlines()
    small = next(i for i, line in enumerate(lines) if "marker.small" in line)
    large = next(i for i, line in enumerate(lines) if "marker.large" in line)
    opened = [i for i, line in enumerate(lines) if "/proc/meminfo" in line]
    # A hundred small calls look at no file; the one of about 160 MB does.
    assert not [i for i in opened if small < i < large]
    assert [i for i in opened if i > large]
