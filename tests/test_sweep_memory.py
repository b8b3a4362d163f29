"""The robustness engine's memory plan against the memory a call really
takes: the estimate the binding checks before a call (and reports in its
MemoryError) must bound the peak resident memory the call adds."""
import os
import subprocess
import sys

import pytest

# Child processes, so that each figure is the call's alone. The network:
# 2e6 nodes, 6e6 random rows (mean degree 6), some nodes isolated.
NETWORK = """
import numpy as np, netstrain
n = 2_000_000
edges = np.random.default_rng(5).integers(0, n, size=(3 * n, 2), dtype=np.int32)
call = lambda: netstrain.{name}(n, len(edges), edges, {runs}, 3, 1)
"""

# The plan the binding checks for this call (before it lowers the threads
# to fit the memory there is).
ESTIMATE = NETWORK + """
import netstrain_reference
print(netstrain_reference.robustness_plan(n, len(edges), {runs}, {threads})[1])
"""

# The peak resident size (VmHWM), reset just before the call, less the
# resident size then.
PEAK = NETWORK + """
def status(key):
    with open("/proc/self/status") as lines:
        for line in lines:
            if line.startswith(key + ":"):
                return int(line.split()[1]) * 1024
with open("/proc/self/clear_refs", "w") as refs:
    refs.write("5")
before = status("VmRSS")
call()
print(status("VmHWM") - before)
"""


def run_child(script, threads):
    env = dict(os.environ, NETSTRAIN_NUM_THREADS=str(threads))
    result = subprocess.run([sys.executable, "-c", script], capture_output=True, text=True,
                            env=env, timeout=600)
    assert result.returncode == 0, result.stderr
    return result.stdout.strip()


@pytest.mark.skipif(not os.path.exists("/proc/self/clear_refs"), reason="needs Linux /proc")
@pytest.mark.parametrize("name, threads", [
    ("size_largest_component_random", 1),
    ("critical_fraction_targeted", 4),
    ("size_largest_component_targeted", 4),
    ("largest_component_curve_random", 4),
])
def test_robustness_plan_bounds_the_peak_memory_of_a_call(name, threads):
    runs = 2 * threads
    estimate = float(run_child(ESTIMATE.format(name=name, runs=runs, threads=threads),
                               threads))
    peak = int(run_child(PEAK.format(name=name, runs=runs), threads))
    assert 0 < peak <= estimate, (peak, estimate)
