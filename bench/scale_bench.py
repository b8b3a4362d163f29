"""The robustness engine at scale: generated sparse networks of 10^5, 10^6
and 10^7 nodes (3n uniformly random rows, mean degree 6, seeded), against
graph-tool's vertex_percolation; the peak resident memory of one call, each
in a child process of its own, next to the input array and the engine's own
minimum; thread scaling on the AS graph and the 10^6-node network.

A section of bench.py (`--sections scale`); see bench/README.md.
"""
import json
import os
import statistics
import subprocess
import sys
import time

import numpy as np

from bench import ROBUSTNESS, SEED, MULTIPLIER, THREAD_ENV, Network, fmt, optional

SIZES = (10**5, 10**6, 10**7)
NETWORK_SEED = 2026
# Runs of each function in the child-process calls, as the task asks for the
# 10^7-node network.
CHILD_RUNS = 100


def generated_network(n):
    rng = np.random.default_rng(NETWORK_SEED + n)
    edges = rng.integers(0, n, size=(3 * n, 2), dtype=np.int32)
    net = Network(f"generated-{n:.0e}".replace("+0", ""), edges)
    net.n = n  # the largest node may have no row
    return net


# One call in a child process: the peak resident size (VmHWM, reset just
# before the call) less the resident size then, and the call's time.
CHILD = """
import json, time, numpy as np, netstrain
rng = np.random.default_rng({seed})
n = {n}
edges = rng.integers(0, n, size=(3 * n, 2), dtype=np.int32)
def status(key):
    with open("/proc/self/status") as lines:
        for line in lines:
            if line.startswith(key + ":"):
                return int(line.split()[1]) * 1024
with open("/proc/self/clear_refs", "w") as refs:
    refs.write("5")
before = status("VmRSS")
start = time.perf_counter()
result = netstrain.{name}(n, len(edges), edges, {runs}, {seed_run}, {multiplier})
seconds = time.perf_counter() - start
print(json.dumps(dict(seconds=seconds, peak=status("VmHWM") - before, result=result)))
"""


def child_call(name, n, runs, threads):
    env = dict(os.environ)
    env[THREAD_ENV] = str(threads)
    script = CHILD.format(seed=NETWORK_SEED + n, n=n, name=name, runs=runs,
                          seed_run=SEED, multiplier=MULTIPLIER)
    result = subprocess.run([sys.executable, "-c", script], capture_output=True, text=True,
                            env=env, timeout=3600)
    if result.returncode != 0:
        return None, result.stderr.strip().splitlines()[-1:]
    return json.loads(result.stdout), None


def engine_minimum(n, m, threads):
    """Adjacency (offsets and both directions of every row) plus one order and
    one forest per thread, in bytes."""
    return 4 * (n + 1) + 8 * m + threads * 8 * n


def gib(value):
    return f"{value / 2**30:.2f} GiB" if value >= 2**30 else f"{value / 2**20:.0f} MiB"


def spread(samples):
    return f"{fmt(min(samples))} - {fmt(max(samples))}"


def run(bench):
    cores = len(os.sched_getaffinity(0))
    quick = bench.args.quick
    gtt = optional("graph_tool.topology", bench.notes)
    if gtt is not None:
        import graph_tool
        graph_tool.openmp_set_num_threads(1)
    bench.progress("scale:", "generating", ", ".join(f"{n:.0e}" for n in SIZES), "nodes")
    nets = {n: generated_network(n) for n in SIZES}
    bench.notes.append(
        f"scale: load average before the section {os.getloadavg()[0]:.1f} on {cores} cores "
        "(the machine is shared; figures are medians of repetitions run side by side)")

    # --- one thread, against graph-tool ----------------------------------
    os.environ[THREAD_ENV] = "1"
    for n, net in nets.items():
        gt_seconds = None
        gt_note = ""
        if gtt is not None:
            bench.progress("scale:", net.name, "graph-tool vertex_percolation")
            gg = graph_tool.Graph(directed=False)
            gg.add_vertex(n)
            gg.add_edge_list(net.edges.astype(np.int64))
            order = np.random.default_rng(1).permutation(n).astype(np.int64)
            gt_runs = 1 if n >= 10**6 else 5
            median, _, samples, _, note = bench.timer.per_run(
                lambda r: [gtt.vertex_percolation(gg, order) for _ in range(r)], runs=gt_runs)
            gt_seconds = median
            gt_note = f"graph-tool {gt_runs} run(s) a call, spread {spread(samples)}"
            bench.raw.append(dict(section="scale", engine="graph-tool vertex_percolation",
                                  network=net.name, per_run=samples))
            del gg
        for fn in ROBUSTNESS:
            bench.progress("scale:", net.name, fn)
            func = getattr(bench.fast, fn)
            # Enough runs a call that building the network once a call
            # counts little, as graph-tool's graph is built outside its timing.
            runs = None
            if n >= 10**7:
                runs = 2 if quick else 4
            elif n >= 10**6:
                runs = 4 if quick else 10
            median, used, samples, _, note = bench.timer.per_run(
                lambda r: func(n, net.m, net.edges, r, SEED, MULTIPLIER), runs=runs)
            bench.raw.append(dict(section="scale", engine="fast", function=fn,
                                  network=net.name, runs=used, per_run=samples))
            is_percolation = fn == "size_largest_component_random"
            notes = [f"{median / n * 1e9:.0f} ns a node", f"spread {spread(samples)}"]
            if note:
                notes.append(note)
            if is_percolation and gt_note:
                notes.append(gt_note + ", random orders, no scoring")
            bench.row("scale", net.name, fn, median,
                      "graph-tool vertex_percolation" if is_percolation else "-",
                      gt_seconds if is_percolation else None, str(used), "; ".join(notes))
        bench.flush_progress()

    # --- memory and all cores, one child process a call --------------------
    lines = []
    runs = 10 if quick else CHILD_RUNS
    for n, net in nets.items():
        for fn in ROBUSTNESS:
            bench.progress("scale:", net.name, fn, "memory, child process")
            figures, error = child_call(fn, n, runs, cores)
            input_bytes = net.edges.nbytes
            minimum = engine_minimum(n, net.m, cores)
            bound = input_bytes + 2 * minimum
            if figures is None:
                lines.append((f"{n:.0e}", fn, runs, cores, "-", "-", gib(input_bytes),
                              gib(minimum), gib(bound), f"failed: {error}"))
                continue
            bench.raw.append(dict(section="scale-memory", network=net.name, function=fn,
                                  runs=runs, threads=cores, **figures))
            peak = figures["peak"]
            lines.append((f"{n:.0e}", fn, runs, cores, fmt(figures["seconds"]), gib(peak),
                          gib(input_bytes), gib(minimum), gib(bound),
                          "yes" if peak <= bound else "NO"))
        bench.flush_progress()
    bench.tables.append((
        f"Peak resident memory of one call (child process a call, {runs} runs, "
        f"{THREAD_ENV}={cores}); engine minimum = adjacency + one order and one forest a thread",
        ("nodes", "function", "runs", "T", "call", "peak RSS added", "input array",
         "engine minimum", "input + 2 x minimum", "within"), lines))

    # --- thread scaling ---------------------------------------------------
    by_name = {net.name: net for net in bench.nets}
    scaled = []
    if "as-22july06" in by_name:
        scaled.append((by_name["as-22july06"], 200 if quick else 1000))
    scaled.append((nets[10**6], 15 if quick else 60))
    counts = sorted({t for t in (1, 2, 4, 8, cores) if t <= cores})
    fn = "size_largest_component_random"
    func = getattr(bench.fast, fn)
    lines = []
    for net, runs in scaled:
        samples = {t: [] for t in counts}
        results = set()
        # Round robin over the thread counts, so that a change of load on
        # the shared machine touches every count alike.
        bench.progress("scale:", net.name, "thread scaling")
        for _ in bench.steps(range(bench.args.repeat), f"scale threads, {net.name}"):
            for t in counts:
                os.environ[THREAD_ENV] = str(t)
                start = time.perf_counter()
                results.add(func(net.n, net.m, net.edges, runs, SEED, MULTIPLIER).hex())
                samples[t].append(time.perf_counter() - start)
        os.environ[THREAD_ENV] = "1"
        base = statistics.median(samples[counts[0]])
        for t in counts:
            median = statistics.median(samples[t])
            speedup = base / median
            lines.append((net.name, f"{fn}, {runs} runs", t, fmt(median), spread(samples[t]),
                          f"{speedup:.2f}", f"{speedup / t:.2f}",
                          "same bits" if len(results) == 1 else "RESULTS DIFFER"))
            bench.raw.append(dict(section="scale-threads", network=net.name, threads=t,
                                  runs=runs, per_call=samples[t]))
    bench.tables.append((
        f"Thread scaling ({THREAD_ENV}), {cores} cores, medians of {bench.args.repeat} "
        "rounds over all counts; load average now "
        f"{os.getloadavg()[0]:.1f}",
        ("network", "measure", "T", "time", "spread", "speed-up", "efficiency", "bits"),
        lines))
