"""The efficiency family (unreachable pairs add 0) against the legacy
global_efficiency and igraph's harmonic_centrality, its thread scaling, its
accuracy against exact values, and the sampled estimate on 10^6 nodes.

Every comparison runs its contenders side by side in each repetition;
figures are medians with the range (min ... max) of the repetitions.
"""
import math
import os
import statistics
import time
from fractions import Fraction

import numpy as np

from bench import ROOT, THREAD_ENV, fmt

COUNTS = ROOT / "tests" / "data" / "as-22july06.hop-counts"


def _timed(call):
    start = time.perf_counter()
    result = call()
    return time.perf_counter() - start, result


def _side_by_side(bench, calls, repeat, what):
    """{name: (samples, last result)} with the calls interleaved per repetition."""
    samples = {name: [] for name in calls}
    results = {}
    for _ in bench.steps(range(repeat), what):
        for name, call in calls.items():
            elapsed, results[name] = _timed(call)
            samples[name].append(elapsed)
    return {name: (samples[name], results[name]) for name in calls}


def _spread(samples):
    return f"{fmt(statistics.median(samples))} ({fmt(min(samples))} ... {fmt(max(samples))})"


def _exact_as_graph():
    counts = np.loadtxt(COUNTS, dtype=np.int64, comments="#")
    n = 22963
    return sum((Fraction(2 * int(c), int(h)) for h, c in counts), Fraction(0)) / (n * (n - 1))


def _fsum_reference(ig, n, edges, lengths):
    """Sum of 1/d over ordered pairs by igraph's Dijkstra, added with math.fsum
    (exactly rounded: only the terms' own roundings remain), / n(n-1)."""
    graph = ig.Graph(n=n, edges=edges.tolist())
    graph.es["w"] = lengths.tolist()
    total = []
    for start in range(0, n, 500):
        rows = np.array(graph.distances(source=range(start, min(n, start + 500)), weights="w"))
        rows = rows[np.isfinite(rows) & (rows > 0)]
        total.append(math.fsum((1.0 / rows).tolist()))
    return math.fsum(total) / (n * (n - 1))


def _relative(value, exact):
    return abs(Fraction(value) - Fraction(exact)) / Fraction(exact)


def run(bench):
    import netstrain

    try:
        import igraph as ig
    except ImportError:
        ig = None
        bench.notes.append("efficiency family: igraph not importable, its columns are empty")
    repeat = bench.args.repeat
    by_name = {net.name: net for net in bench.nets}
    lines = []
    os.environ[THREAD_ENV] = "1"

    as_graph = by_name.get("as-22july06")
    if as_graph is not None:
        bench.progress("efficiency_family:", "as-22july06", "unit lengths")
        n, m, edges = as_graph.n, as_graph.m, as_graph.edges
        ones = np.ones(m)
        reference = np.ones(n * (n - 1) // 2)
        calls = {"netstrain": lambda: netstrain.efficiency(n, m, edges)[1],
                 "legacy": lambda: netstrain.global_efficiency(n, m, edges, ones, reference)}
        if ig is not None:
            graph = ig.Graph(n=n, edges=edges.tolist())
            calls["igraph"] = lambda: sum(graph.harmonic_centrality()) / n
        timings = _side_by_side(bench, calls, repeat, "efficiency_family, as-22july06")
        del reference
        exact = _exact_as_graph()
        base = statistics.median(timings["netstrain"][0])
        for name, (samples, result) in timings.items():
            ratio = statistics.median(samples) / base
            lines.append(["unit lengths", "as-22july06", name, _spread(samples),
                          f"{ratio:.1f}x" if name != "netstrain" else "1",
                          f"{float(_relative(result, exact)):.1e}"])

    power = by_name.get("power")
    if power is not None and power.pos is not None:
        bench.progress("efficiency_family:", "power", "Euclidean lengths")
        n, m, edges = power.n, power.m, power.edges
        lengths = power.euclidean_lengths()
        calls = {"netstrain": lambda: netstrain.efficiency(n, m, edges, lengths)[1]}
        if ig is not None:
            graph = ig.Graph(n=n, edges=edges.tolist())
            graph.es["w"] = lengths.tolist()
            calls["igraph"] = lambda: sum(graph.harmonic_centrality(weights="w")) / n
        timings = _side_by_side(bench, calls, repeat, "efficiency_family, power")
        exact = _fsum_reference(ig, n, edges, lengths) if ig is not None else None
        base = statistics.median(timings["netstrain"][0])
        for name, (samples, result) in timings.items():
            ratio = statistics.median(samples) / base
            accuracy = f"{float(_relative(result, exact)):.1e}" if exact else "-"
            lines.append(["Euclidean lengths", "power", name, _spread(samples),
                          f"{ratio:.1f}x" if name != "netstrain" else "1", accuracy])
    bench.tables.append(("Efficiency family, one thread (ratio = time / netstrain's; "
                         "accuracy = relative error against the exact value)",
                         ["lengths", "network", "engine", "time median (range)", "ratio",
                          "accuracy"], lines))
    if power is not None:
        bench.notes.append("efficiency family accuracy on power: against math.fsum of "
                           "igraph's Dijkstra terms 1/d (exactly rounded sum of the rounded "
                           "terms)")

    if as_graph is not None:
        _thread_scaling(bench, netstrain, as_graph, repeat)
    _sampled(bench, netstrain, repeat)


def _thread_scaling(bench, netstrain, net, repeat):
    n, m, edges = net.n, net.m, net.edges
    threads = sorted(set(bench.args.threads) | {len(os.sched_getaffinity(0))})
    samples = {t: [] for t in threads}
    bits = set()
    bench.progress("efficiency_family:", net.name, "threads")
    for _ in bench.steps(range(repeat), f"efficiency_family threads, {net.name}"):
        for t in threads:
            os.environ[THREAD_ENV] = str(t)
            elapsed, result = _timed(lambda: netstrain.efficiency(n, m, edges)[1])
            samples[t].append(elapsed)
            bits.add(result.hex())
    os.environ[THREAD_ENV] = "1"
    base = statistics.median(samples[threads[0]])
    lines = []
    for t in threads:
        median = statistics.median(samples[t])
        lines.append([str(t), _spread(samples[t]), f"{base / median:.2f}",
                      f"{base / median / t:.2f}"])
    same = "same bits" if len(bits) == 1 else "BITS DIFFER"
    bench.tables.append((f"Efficiency family threads, unit lengths, {net.name} "
                         f"({same} on every count)",
                         ["threads", "time median (range)", "speed-up", "speed-up / T"],
                         lines))


def _sparse_network(n, mean_degree, seed):
    rng = np.random.default_rng(seed)
    m = int(n * mean_degree / 2)
    return np.ascontiguousarray(rng.integers(0, n, size=(m, 2)), dtype=np.int32)


def _sampled(bench, netstrain, repeat):
    cores = len(os.sched_getaffinity(0))
    os.environ[THREAD_ENV] = str(cores)
    lines = []
    n = 10 ** 6
    edges = _sparse_network(n, 4.0, 1)
    samples = []
    bench.progress("efficiency_family:", f"{n} nodes", "k = 1000")
    for _ in bench.steps(range(repeat), "efficiency_family sampled"):
        elapsed, result = _timed(lambda: netstrain.efficiency(
            n, len(edges), edges, None, None, 1000, 12345))
        samples.append(elapsed)
    value, _, _, _, stderr, low, high = result
    lines.append([f"{n} nodes, {len(edges)} rows", "k = 1000", _spread(samples),
                  f"{value:.6g} +- {stderr:.2g}", "-"])
    n = 10 ** 5
    edges = _sparse_network(n, 4.0, 2)
    bench.progress("efficiency_family:", f"{n} nodes", "exact and seeds 0 ... 99")
    elapsed_exact, exact = _timed(lambda: netstrain.efficiency(n, len(edges), edges)[0])
    covered = 0
    start = time.perf_counter()
    for seed in bench.steps(range(100), "efficiency_family seeds"):
        _, _, _, _, _, low, high = netstrain.efficiency(n, len(edges), edges, None, None,
                                                        1000, seed)
        covered += low <= exact <= high
    elapsed_sampled = (time.perf_counter() - start) / 100
    lines.append([f"{n} nodes, {len(edges)} rows", "exact", fmt(elapsed_exact),
                  f"{exact:.6g}", "-"])
    lines.append([f"{n} nodes, {len(edges)} rows", "k = 1000, seeds 0 ... 99",
                  f"{fmt(elapsed_sampled)} per seed", "-", f"{covered} / 100"])
    os.environ[THREAD_ENV] = "1"
    bench.tables.append((f"Efficiency family sampled, {cores} threads",
                         ["network", "sources", "time median (range)", "value",
                          "95% interval covers exact"], lines))
