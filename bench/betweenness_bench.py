"""Exact betweenness: the engine against graph-tool and igraph on one thread,
and the engine's thread scaling.

The engine is timed through the test-only module netstrain_reference
(node_betweenness / edge_betweenness), which calls the same engine functions
the module's strategies use. Calls are interleaved round by round (engine,
graph-tool, igraph, engine, ...) so that the load of a shared machine hits
every library alike; each figure is the median of the rounds, with the
spread (min-max) in the note.
"""
import importlib
import os
import statistics
import time

import numpy as np

NETWORKS = ("power", "as-22july06")
ENGINE_NOTE = "engine via netstrain_reference (test-only entry)"


def optional(name, notes):
    try:
        return importlib.import_module(name)
    except ImportError as error:
        notes.append(f"{name} not importable ({error}): its betweenness rows are skipped")
        return None


def fmt(seconds):
    if seconds >= 1:
        return f"{seconds:.3g} s"
    return f"{seconds * 1e3:.3g} ms"


def spread(samples):
    return f"{fmt(min(samples))}-{fmt(max(samples))} over {len(samples)}"


def rounds(bench, calls, repeat, what):
    """calls: {name: call()}; runs every call once per round, repeat rounds.
    Returns {name: (samples, last result)}."""
    out = {name: ([], None) for name in calls}
    for _ in bench.steps(range(repeat), what):
        for name, call in calls.items():
            start = time.perf_counter()
            result = call()
            elapsed = time.perf_counter() - start
            out[name][0].append(elapsed)
            out[name] = (out[name][0], result)
    return out


def max_relative_difference(a, b):
    a = np.asarray(a, dtype=float)
    b = np.asarray(b, dtype=float)
    scale = np.maximum(np.abs(b), 1.0)
    return float(np.max(np.abs(a - b) / scale)) if len(a) else 0.0


def thread_counts(cores):
    counts = [t for t in (1, 2, 4, 8) if t <= cores]
    return counts + ([cores] if cores not in counts else [])


def run(bench):
    ref = bench.ref
    if bench.same or not hasattr(ref, "node_betweenness"):
        bench.notes.append("betweenness skipped: netstrain_reference (built with the tests) "
                           "is needed to reach the engine")
        return
    gt = optional("graph_tool", bench.notes)
    gtc = optional("graph_tool.centrality", bench.notes) if gt else None
    gts = optional("graph_tool.stats", bench.notes) if gt else None
    ig = optional("igraph", bench.notes)
    if gt is not None:
        gt.openmp_set_num_threads(1)
    by_name = {net.name: net for net in bench.nets}
    repeat = bench.args.repeat
    no_mask = np.zeros(0, dtype=np.int8)
    for name in NETWORKS:
        net = by_name.get(name)
        if net is None:
            bench.notes.append(f"betweenness on {name} skipped: network not loaded")
            continue
        bench.progress("betweenness:", name, "node betweenness")
        calls = {"engine": lambda: ref.node_betweenness(net.n, net.edges, no_mask, 1)}
        skip_libraries = bench.args.quick and net.n > 10000
        if skip_libraries:
            bench.notes.append(f"betweenness on {name}: --quick times the engine only")
        g = None
        if gtc is not None and gts is not None and not skip_libraries:
            g = gt.Graph(directed=False)
            g.add_vertex(net.n)
            g.add_edge_list(net.edges)
            gts.remove_parallel_edges(g)
            gts.remove_self_loops(g)
            calls["graph-tool"] = lambda: gtc.betweenness(g, norm=False)[0].a.copy()
        if ig is not None and not skip_libraries:
            h = ig.Graph(n=net.n, edges=net.edges.tolist()).simplify()
            calls["igraph"] = lambda: h.betweenness()
        measured = rounds(bench, calls, repeat, f"betweenness, {name}")
        ours, ours_result = measured.pop("engine")
        if not measured:
            bench.row("betweenness", name, "node betweenness", statistics.median(ours),
                      "-", None, f"{repeat}", f"{ENGINE_NOTE}; engine {spread(ours)}")
        for other, (samples, result) in measured.items():
            note = "; ".join([
                ENGINE_NOTE,
                f"engine {spread(ours)}, {other} {spread(samples)}",
                f"max rel. diff {max_relative_difference(ours_result, result):.1e}",
                f"{other} on one thread" if other == "graph-tool" else "",
            ]).rstrip("; ")
            bench.row("betweenness", name, "node betweenness", statistics.median(ours),
                      other, statistics.median(samples), f"{repeat}/{repeat}", note)
        if name == "power":
            edge_rows(bench, net, gtc, g, ig, repeat)
    scaling(bench, by_name.get("as-22july06") or by_name.get("power"), repeat)


def edge_rows(bench, net, gtc, g, ig, repeat):
    ref = bench.ref
    bench.progress("betweenness:", net.name, "edge betweenness")
    calls = {"engine": lambda: ref.edge_betweenness(net.n, net.edges, 1)}
    if g is not None:
        calls["graph-tool"] = lambda: gtc.betweenness(g, norm=False)
    if ig is not None:
        h = ig.Graph(n=net.n, edges=net.edges.tolist()).simplify()
        calls["igraph"] = lambda: h.edge_betweenness()
    measured = rounds(bench, calls, repeat, f"edge betweenness, {net.name}")
    ours, _ = measured.pop("engine")
    for other, (samples, _) in measured.items():
        extra = "graph-tool computes vertex and edge values in one call" \
            if other == "graph-tool" else ""
        note = "; ".join(x for x in (ENGINE_NOTE, f"engine {spread(ours)}, "
                                     f"{other} {spread(samples)}", extra) if x)
        bench.row("betweenness", net.name, "edge betweenness", statistics.median(ours),
                  other, statistics.median(samples), f"{repeat}/{repeat}", note)


def scaling(bench, net, repeat):
    if net is None:
        return
    ref = bench.ref
    cores = len(os.sched_getaffinity(0))
    no_mask = np.zeros(0, dtype=np.int8)
    counts = thread_counts(cores)
    calls = {t: (lambda t=t: ref.node_betweenness(net.n, net.edges, no_mask, t))
             for t in counts}
    bench.progress("betweenness:", net.name, "thread scaling")
    measured = rounds(bench, calls, repeat, f"betweenness threads, {net.name}")
    base = statistics.median(measured[1][0])
    first = measured[1][1].tobytes()
    lines = []
    for t in counts:
        samples, result = measured[t]
        median = statistics.median(samples)
        same = "same bits as T=1" if result.tobytes() == first else "BITS DIFFER FROM T=1"
        lines.append((net.name, t, fmt(median), spread(samples), f"{base / median:.2f}",
                      f"{base / median / t:.2f}", same))
    bench.tables.append((
        f"Thread scaling of node betweenness ({ENGINE_NOTE}), {cores} cores available; "
        "thread counts interleaved round by round",
        ("network", "T", "median", "spread", "speed-up", "efficiency", "notes"), lines))
