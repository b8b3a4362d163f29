"""Local efficiency against networkx on the power grid and the AS graph, its
thread scaling, and the legacy global_efficiency with unit weights on the AS
graph at one thread and at all cores.

networkx's local_efficiency is the only other implementation of the same
measure among the comparison libraries (igraph and graph-tool have local
clustering, a different measure) and it takes no lengths, so the rows with
lengths have nothing to compare with.

Set NETSTRAIN_BENCH_BEFORE to a build directory of an older netstrain module
to time its global_efficiency beside the current one: both then run in
fresh processes, alternately, one call per process.
"""
import json
import os
import pathlib
import statistics
import subprocess
import sys

import numpy as np

THREAD_ENV = "NETSTRAIN_NUM_THREADS"
SHIPPED = pathlib.Path(__file__).resolve().parent.parent / "examples" / "data"
NETWORKS = ("power", "as-22july06")
SCALING = ("as-22july06", "email-Enron")
GROUP = "local efficiency"


def fmt(seconds):
    if seconds is None:
        return "-"
    if seconds >= 1:
        return f"{seconds:.3g} s"
    if seconds >= 1e-3:
        return f"{seconds * 1e3:.3g} ms"
    return f"{seconds * 1e6:.3g} us"


def spread(samples):
    return f"{fmt(min(samples))} .. {fmt(max(samples))}"


def lengths_of(net):
    """Euclidean lengths where a layout exists, else reproducible random ones."""
    if net.pos is not None:
        return net.euclidean_lengths(), "euclidean lengths"
    return np.random.default_rng(1).uniform(0.5, 2.0, net.m), "random lengths"


def timed_calls(bench, threads, call):
    os.environ[THREAD_ENV] = str(threads)
    try:
        median, _, samples, result, note = bench.timer.per_run(lambda runs: call(), max_runs=1)
    finally:
        os.environ[THREAD_ENV] = "1"
    return median, samples, result, note


def against_networkx(bench, nx, net):
    fast = bench.fast
    bench.progress("local_efficiency:", net.name, "hops")
    median, samples, (mean, _), note = timed_calls(
        bench, 1, lambda: fast.local_efficiency(net.n, net.m, net.edges, None))
    bench.raw.append(dict(section="local_efficiency", engine="netstrain", network=net.name,
                          lengths="hops", threads=1, per_call=samples, result=mean))
    other = None
    notes = [note] if note else []
    if nx is not None:
        graph = nx.Graph()
        graph.add_nodes_from(range(net.n))
        graph.add_edges_from(net.edges.tolist())
        graph.remove_edges_from(list(nx.selfloop_edges(graph)))
        other, nx_samples, nx_mean, nx_note = timed_calls(
            bench, 1, lambda: nx.local_efficiency(graph))
        bench.raw.append(dict(section="local_efficiency", engine="networkx", network=net.name,
                              per_call=nx_samples, result=nx_mean))
        notes += [n for n in (nx_note,) if n]
        notes.append("same mean" if nx_mean == mean else
                     f"mean rel. diff {abs(nx_mean - mean) / abs(mean):.1e}")
        notes.append(f"networkx {spread(nx_samples)}")
    notes.insert(0, f"netstrain {spread(samples)}")
    bench.row(GROUP, net.name, "local_efficiency hops", median, "networkx local_efficiency",
              other, "call", "; ".join(notes))

    lengths, label = lengths_of(net)
    bench.progress("local_efficiency:", net.name, label)
    median, samples, (mean, _), note = timed_calls(
        bench, 1, lambda: fast.local_efficiency(net.n, net.m, net.edges, lengths))
    bench.raw.append(dict(section="local_efficiency", engine="netstrain", network=net.name,
                          lengths=label, threads=1, per_call=samples, result=mean))
    bench.row(GROUP, net.name, f"local_efficiency {label}", median, "-", None, "call",
              "; ".join(n for n in (f"netstrain {spread(samples)}", note,
                                    "no other library takes lengths") if n))


def scaling(bench, net, lines):
    fast = bench.fast
    for label, lengths in (("hops", None), (lengths_of(net)[1], lengths_of(net)[0])):
        base = None
        results = set()
        for threads in bench.steps(bench.args.threads, f"local_efficiency, {net.name}"):
            bench.progress("local_efficiency:", net.name, label, f"T={threads}")
            median, samples, (mean, values), _ = timed_calls(
                bench, threads, lambda: fast.local_efficiency(net.n, net.m, net.edges, lengths))
            results.add((mean.hex(), values.tobytes()))
            base = base or median
            lines.append((net.name, f"local_efficiency {label}", threads, fmt(median),
                          spread(samples), f"{base / median:.2f}",
                          "same bits" if len(results) == 1 else "BITS DIFFER"))
            bench.raw.append(dict(section="local_efficiency threads", network=net.name,
                                  lengths=label, threads=threads, per_call=samples,
                                  result=mean))


# One call of the legacy global_efficiency, unit weights and the complete
# graph's reference, in a process of its own: prints its seconds and result.
CHILD = """
import json, sys, time, numpy as np, netstrain
edges = np.loadtxt(sys.argv[1], comments="#", dtype=np.int64, ndmin=2).astype(np.int32)
n = int(edges.max()) + 1
weights, reference = np.ones(len(edges)), np.ones(n * (n - 1) // 2)
start = time.perf_counter()
result = netstrain.global_efficiency(n, len(edges), edges, weights, reference)
print(json.dumps([time.perf_counter() - start, result.hex()]))
"""


def child_call(build_dir, edges_path, threads):
    env = dict(os.environ, PYTHONPATH=str(build_dir), **{THREAD_ENV: str(threads)})
    out = subprocess.run([sys.executable, "-c", CHILD, str(edges_path)], env=env,
                         capture_output=True, text=True, check=True, timeout=3600).stdout
    seconds, result = json.loads(out)
    return seconds, result


def legacy_global_efficiency(bench, net, lines):
    edges_path = bench.args.data_dir / f"{net.name}.edges"
    if not edges_path.exists():
        edges_path = SHIPPED / f"{net.name}.edges"
    current = os.path.dirname(bench.fast.__file__)
    before = os.environ.get("NETSTRAIN_BENCH_BEFORE")
    cores = len(os.sched_getaffinity(0))
    builds = [("current", current)] + ([("before", before)] if before else [])
    for threads in sorted({1, cores}):
        samples = {label: [] for label, _ in builds}
        results = {label: set() for label, _ in builds}
        bench.progress("local_efficiency:", net.name, "legacy global_efficiency",
                       f"T={threads}")
        for _ in bench.steps(range(bench.args.repeat), "legacy global_efficiency"):
            for label, build_dir in builds:  # alternately, so both see the same noise
                seconds, result = child_call(build_dir, edges_path, threads)
                samples[label].append(seconds)
                results[label].add(result)
        for label, _ in builds:
            same = "same bits as before" if before and results[label] == results["before"] \
                else ""
            lines.append((net.name, label, threads, fmt(statistics.median(samples[label])),
                          spread(samples[label]), " ".join(sorted(results[label])), same))
            bench.raw.append(dict(section="legacy global_efficiency", network=net.name,
                                  build=label, threads=threads, per_call=samples[label],
                                  result=sorted(results[label])))
        if before:
            ratio = statistics.median(samples["before"]) / statistics.median(samples["current"])
            bench.row(GROUP, net.name, f"global_efficiency unit, T={threads}",
                      statistics.median(samples["current"]), "before (NETSTRAIN_BENCH_BEFORE)",
                      statistics.median(samples["before"]), "call",
                      f"{ratio:.2f}x; one call per fresh process, alternately")


def run(bench):
    try:
        import networkx as nx
    except ImportError as error:
        nx = None
        bench.notes.append(f"networkx not importable ({error}): local efficiency alone")
    by_name = {net.name: net for net in bench.nets}
    for name in NETWORKS:
        if name in by_name:
            against_networkx(bench, nx, by_name[name])
        else:
            bench.notes.append(f"local efficiency: {name} not found")
    lines = []
    for name in SCALING:
        if name in by_name:
            scaling(bench, by_name[name], lines)
    bench.tables.append((f"Local efficiency, thread scaling ({THREAD_ENV}); median and "
                         "min .. max of the repetitions",
                         ("network", "measure", "T", "median", "spread", "speed-up", "bits"),
                         lines))
    if "as-22july06" in by_name:
        lines = []
        legacy_global_efficiency(bench, by_name["as-22july06"], lines)
        bench.tables.append(("Legacy global_efficiency, unit weights, complete-graph reference; "
                             "one call per fresh process",
                             ("network", "build", "T", "median", "spread", "result", "bits"),
                             lines))
