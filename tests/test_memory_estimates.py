"""Each engine's memory estimate against the peak it really reaches: the
estimate must bound the peak (else MemoryError comes too late, and the
kernel's out-of-memory killer first) without being wildly above it (else
calls the machine could run are refused).

Each case runs in a subprocess of its own, so the peak resident size is the
call's; long calls are interrupted once their memory is allocated."""
import json
import os
import subprocess
import sys

import pytest

from helpers import UNDER_ASAN

# AddressSanitizer's shadow memory: one byte for every eight the call touches;
# and its checked loads and stores make Floyd-Warshall some 30 times slower.
SHADOW = 9 / 8 if UNDER_ASAN else 1.0
TIMEOUT = 900 if UNDER_ASAN else 120

CHILD = r"""
import json, os, signal, sys, threading
import numpy as np
import netstrain, netstrain_reference

signal.signal(signal.SIGINT, signal.default_int_handler)
case = json.loads(sys.argv[1])
rng = np.random.default_rng(7)
v, m = case["vertices"], case["rows"]
edges = np.column_stack([np.arange(v - 1), np.arange(1, v)])
edges = np.vstack([edges, rng.integers(0, v, size=(m - (v - 1), 2))]).astype(np.int32)
if case["weights"] == "unit":
    weights = np.ones(m)
else:
    weights = rng.uniform(0.5, 2.0, m)
    if case["weights"] == "nan":
        weights[0] = np.nan
num_nodes = case["num_nodes"]
reference = np.ones(num_nodes * (num_nodes - 1) // 2)
engine, threads, estimate = netstrain_reference.efficiency_plan(
    num_nodes, m, edges, weights, case["threads"])
os.environ["NETSTRAIN_NUM_THREADS"] = str(case["threads"])

def resident():
    with open("/proc/self/statm") as statm:
        return int(statm.read().split()[1]) * os.sysconf("SC_PAGE_SIZE")

before = resident()
if case["interrupt_after"]:
    threading.Timer(case["interrupt_after"], os.kill, (os.getpid(), signal.SIGINT)).start()
try:
    netstrain.global_efficiency(num_nodes, m, edges, weights, reference)
except KeyboardInterrupt:
    pass
# VmHWM, not ru_maxrss: the latter keeps the forking parent's peak across exec.
with open("/proc/self/status") as status:
    peak = next(int(line.split()[1]) * 1024 for line in status if line.startswith("VmHWM:"))
print(json.dumps(dict(engine=engine, threads=threads, estimate=estimate, used=peak - before)))
"""

CASES = {
    # A NaN weight sends any size to Floyd–Warshall: V x V memory.
    "floyd_warshall": dict(vertices=1500, rows=4000, weights="nan", num_nodes=1500,
                           threads=1, interrupt_after=0, engine="floyd_warshall"),
    # num_nodes only sets the normaliser and the reference length, so a
    # large graph runs with a one-value reference; interrupted once set up.
    "dijkstra_rows": dict(vertices=300_000, rows=900_000, weights="real", num_nodes=2,
                          threads=4, interrupt_after=1.5, engine="searches"),
    "breadth_first_rows": dict(vertices=300_000, rows=900_000, weights="unit", num_nodes=2,
                               threads=4, interrupt_after=1.5, engine="searches"),
}


@pytest.mark.parametrize("name", sorted(CASES))
def test_efficiency_estimate_bounds_the_peak(name):
    case = CASES[name]
    env = dict(os.environ, NETSTRAIN_NUM_THREADS="1")
    result = subprocess.run([sys.executable, "-c", CHILD, json.dumps(case)],
                            capture_output=True, text=True, env=env, timeout=TIMEOUT)
    assert result.returncode == 0, result.stderr
    figures = json.loads(result.stdout)
    assert figures["engine"] == case["engine"]
    # Allocator and page granularity: a few megabytes of slack.
    assert figures["used"] <= 1.1 * SHADOW * figures["estimate"] + 4e6, figures
    assert figures["used"] >= figures["estimate"] / 4, figures
