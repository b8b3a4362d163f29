"""The memory estimates of the efficiency family and of local efficiency
against the peak a call really reaches, and the address space each extra
thread reserves: the estimate must bound the peak (else MemoryError comes
too late) without being wildly above it, and a call whose threads'
reserves do not fit an address-space limit runs on fewer threads, with the
same bits, instead of failing.

Each case runs in a subprocess of its own, so the peak resident size is the
call's; long calls are interrupted once their memory is allocated."""
import json
import re

import pytest

from helpers import UNDER_ASAN, run_python

CHILD = r"""
import json, os, signal, sys, threading
import numpy as np
import netstrain, netstrain_reference

case = CASE
rng = np.random.default_rng(7)
v, m = case["vertices"], case["rows"]
edges = np.column_stack([np.arange(v - 1), np.arange(1, v)])
edges = np.vstack([edges, rng.integers(0, v, size=(m - (v - 1), 2))]).astype(np.int32)
lengths = rng.uniform(0.5, 2.0, m) if case["lengths"] else None
threads = case["threads"]
call = case["call"]
if call == "local_efficiency":
    plan = netstrain_reference.local_plan(v, m, edges, lengths is not None, threads)
    run = lambda: netstrain.local_efficiency(v, m, edges, lengths)
elif call == "efficiency_under_attack":
    runs, count = case["runs"], case["fractions"]
    fractions = np.linspace(0.0, 0.5, count)
    given = case["given"]
    orders = np.array([rng.permutation(v) for _ in range(runs)], dtype=np.int32)
    plan = netstrain_reference.attack_plan(v, m, lengths is None, False, runs, count,
                                           runs if given else 0, threads)
    strategy = orders if given else "random"
    run = lambda: netstrain.efficiency_under_attack(v, m, edges, lengths, None, strategy,
                                                    fractions, runs)
else:
    plan = netstrain_reference.harmonic_plan(call, v, m, lengths is None, False, v, threads)
    run = lambda: getattr(netstrain, call)(v, m, edges, lengths)
os.environ["NETSTRAIN_NUM_THREADS"] = str(threads)

def status(key):
    with open("/proc/self/status") as lines:
        return next(int(line.split()[1]) * 1024 for line in lines if line.startswith(key + ":"))

with open("/proc/self/clear_refs", "w") as refs:
    refs.write("5")
before = status("VmRSS")
if case["interrupt_after"]:
    threading.Timer(case["interrupt_after"], os.kill, (os.getpid(), signal.SIGINT)).start()
try:
    run()
except KeyboardInterrupt:
    pass
print(json.dumps(dict(threads=plan[0], estimate=plan[1], used=status("VmHWM") - before)))
"""

BASE = dict(lengths=False, threads=4, interrupt_after=0, runs=0, fractions=0, given=False)
CASES = {
    "local hops": dict(BASE, call="local_efficiency", vertices=400_000, rows=1_600_000),
    "local lengths": dict(BASE, call="local_efficiency", vertices=400_000, rows=1_600_000,
                          lengths=True),
    "nodal hops": dict(BASE, call="nodal_efficiency", vertices=300_000, rows=900_000,
                       interrupt_after=1.5),
    "nodal lengths": dict(BASE, call="nodal_efficiency", vertices=300_000, rows=900_000,
                          lengths=True, interrupt_after=1.5),
    # Many fractions on a small network: the runs' values are the memory.
    "attack fractions": dict(BASE, call="efficiency_under_attack", vertices=34, rows=78,
                             runs=8, fractions=2_000_000, interrupt_after=1.5),
    "attack given orders": dict(BASE, call="efficiency_under_attack", vertices=200_000,
                                rows=600_000, runs=100, fractions=1, given=True,
                                interrupt_after=1.5),
    "attack lengths": dict(BASE, call="efficiency_under_attack", vertices=200_000,
                           rows=600_000, runs=8, fractions=1, lengths=True,
                           interrupt_after=1.5),
}


@pytest.mark.skipif(UNDER_ASAN, reason="AddressSanitizer's redzones and quarantine of freed "
                    "blocks raise the peak of many small allocations several times over")
@pytest.mark.parametrize("name", sorted(CASES))
def test_estimate_bounds_the_peak(name):
    case = CASES[name]
    result = run_python(f"CASE = {case!r}\n" + CHILD, timeout=300,
                        env={"NETSTRAIN_NUM_THREADS": "1"})
    assert result.returncode == 0, result.stderr[-2000:]
    figures = json.loads(result.stdout)
    # Allocator and page granularity: a few megabytes of slack.
    assert figures["used"] <= 1.1 * figures["estimate"] + 4e6, figures
    assert figures["used"] >= figures["estimate"] / 4, figures


# Calls of 0.1 to 0.5 GB on 15 threads, whose stacks and malloc arenas take
# about 1 GB of address space, under a limit that leaves them 600 MB: each
# must run on the threads that fit and give the one-thread bits (not run
# out of memory, nor abort starting a thread).
CALLS = """
import numpy as np, netstrain

def network(v):
    rng = np.random.default_rng(3)
    edges = rng.integers(0, v, size=(3 * v, 2)).astype(np.int32)
    return v, len(edges), edges, rng.uniform(0.5, 2.0, len(edges))

calls = {
    "local_efficiency": lambda: netstrain.local_efficiency(*network(400_000))[0],
    "efficiency_under_attack": lambda: netstrain.efficiency_under_attack(
        *network(3000), None, "random", np.linspace(0, 0.2, 15), 1)[0].tolist(),
    "dismantle_nodes": lambda: netstrain.dismantle_nodes(
        "coreHD", *network(200_000)[:3], 30, 3, 1)["robustness"],
    "nodal_efficiency": lambda: netstrain.nodal_efficiency(*network(3000)).tolist(),
    "run_scores": lambda: netstrain.run_scores(
        "size_largest_component_targeted", *network(2_000_000)[:3], 1, 30, 3, 1).tolist(),
}
"""

LIMITED = CALLS + """
import os, resource
os.environ["NETSTRAIN_NUM_THREADS"] = "15"
with open("/proc/self/statm") as statm:
    used = int(statm.read().split()[0]) * resource.getpagesize()
resource.setrlimit(resource.RLIMIT_AS, (used + 600 * 2**20, resource.RLIM_INFINITY))
try:
    print(repr(calls[CALL]()))
except MemoryError as error:
    print("MemoryError:", error)
"""


@pytest.mark.skipif(UNDER_ASAN, reason="AddressSanitizer cannot run under an address-space "
                    "limit")
@pytest.mark.parametrize("call", ["local_efficiency", "efficiency_under_attack",
                                  "dismantle_nodes", "nodal_efficiency", "run_scores"])
def test_threads_lowered_until_their_reserves_fit(call, monkeypatch):
    result = run_python(f"CALL = {call!r}\n" + LIMITED, timeout=300,
                        env={"OPENBLAS_NUM_THREADS": "1"})
    assert result.returncode == 0, result.stderr[-2000:]
    monkeypatch.setenv("NETSTRAIN_NUM_THREADS", "1")
    scope = {}
    exec(CALLS, scope)
    assert result.stdout.strip() == repr(scope["calls"][call]())


# 2^31 - 1 nodes and no edge under a 2 GB address-space limit: each entry
# point refuses the call with the size before it allocates.
HUGE = """
import resource, numpy as np, netstrain
N = 2**31 - 1
e0 = np.zeros((0, 2), dtype=np.int32)
calls = {
    "local_efficiency": lambda: netstrain.local_efficiency(N, 0, e0),
    "efficiency": lambda: netstrain.efficiency(N, 0, e0),
    "nodal_efficiency": lambda: netstrain.nodal_efficiency(N, 0, e0),
    "node_vulnerability": lambda: netstrain.node_vulnerability(N, 0, e0),
    "efficiency_under_attack": lambda: netstrain.efficiency_under_attack(
        N, 0, e0, None, None, "random", np.array([0.5]), 1),
    "coordinates": lambda: netstrain.efficiency_under_attack(
        N, 0, e0, None, np.broadcast_to(np.arange(2.0), (N, 2)), "random", np.array([0.5]), 1),
    "fractions": lambda: netstrain.efficiency_under_attack(
        3, 0, e0, None, None, "random", np.broadcast_to(0.5, (10**9,)), 1),
    "removal_orders": lambda: netstrain.removal_orders("random", N, 0, e0, 1, 1, 1, 1),
    "dismantle_nodes": lambda: netstrain.dismantle_nodes("degree", N, 0, e0, 1, 1, 1),
    "dismantle_edges": lambda: netstrain.dismantle_edges("random", N, 0, e0, 1, 1, 1),
    "run_scores": lambda: netstrain.run_scores("critical_fraction_random", N, 0, e0, 1, 1, 1,
                                               1),
    "run_curves": lambda: netstrain.run_curves("random", N, 0, e0, 1, 1, 1, 1),
}
with open("/proc/self/statm") as statm:
    used = int(statm.read().split()[0]) * resource.getpagesize()
resource.setrlimit(resource.RLIMIT_AS, (used + 2 * 10**9, resource.RLIM_INFINITY))
for name, call in calls.items():
    try:
        call()
        print(name, "finished")
    except MemoryError as error:
        print(name, error)
"""


@pytest.mark.skipif(UNDER_ASAN, reason="AddressSanitizer cannot run under an address-space "
                    "limit")
def test_every_entry_point_names_the_size_it_needs():
    result = run_python(HUGE, timeout=300)
    assert result.returncode == 0, result.stderr[-2000:]
    lines = result.stdout.strip().split("\n")
    assert len(lines) == 12
    for line in lines:
        assert re.search(r"^\w+ [\w ]+ needs about [0-9.e+]+ GB.*, more than the "
                         r"[0-9.e+]+ GB of memory available$", line), line
