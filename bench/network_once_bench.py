#!/usr/bin/env python3
"""Many calls on one network: through the arrays (each call reads them and
builds its structures again) against through one netstrain.Graph (read
once, its structures built on the first call and kept).

On the power grid: 200 x run_scores of one run, 200 x efficiency from 10
sampled sources, local_efficiency; on a generated network of 10^6 nodes and
3 x 10^6 rows: a few calls of each. Each figure is the median of 5 repeats
with their spread (min .. max); the Graph's figures include building it.
The Graph and the arrays give the same bits: each pair of results is
compared before its times are shown.

    PYTHONPATH=build:. /usr/bin/python3 bench/network_once_bench.py [--quick]
"""
import argparse
import pathlib
import statistics
import sys
import time

import numpy as np

import netstrain

DATA = pathlib.Path(__file__).resolve().parent.parent / "examples" / "data"
REPEATS = 5


def power_grid():
    edges = np.loadtxt(DATA / "power.edges", comments="#", dtype=np.int64, ndmin=2)
    return int(edges.max()) + 1, edges.astype(np.int32)


def generated(num_nodes, num_rows):
    rng = np.random.default_rng(2026)
    return num_nodes, rng.integers(0, num_nodes, size=(num_rows, 2)).astype(np.int32)


# Each workload: calls(network) runs its calls on a network given as the
# argument tuple (n, m, edges) or (graph,), and returns their results.
def run_scores_calls(count):
    def calls(net):
        return [netstrain.run_scores("size_largest_component_random", *net, i, i, 12345, 1)
                for i in range(1, count + 1)]
    return calls


def efficiency_calls(count, sources):
    def calls(net):
        return [netstrain.efficiency(*net, num_sources=sources, seed=i)
                for i in range(1, count + 1)]
    return calls


def local_calls(count):
    def calls(net):
        return [netstrain.local_efficiency(*net) for _ in range(count)]
    return calls


def same_bits(first, second):
    return repr(first) == repr(second) and all(
        (np.asarray(a).tobytes() == np.asarray(b).tobytes())
        for a, b in zip(first, second) if isinstance(a, np.ndarray))


def timed(work):
    samples = []
    result = None
    for _ in range(REPEATS):
        start = time.perf_counter()
        result = work()
        samples.append(time.perf_counter() - start)
    return statistics.median(samples), min(samples), max(samples), result


def fmt(seconds):
    return f"{seconds * 1e3:.4g} ms" if seconds < 1 else f"{seconds:.4g} s"


def bench(label, n, edges, workloads):
    m = len(edges)
    print(f"{label}: {n} nodes, {m} rows", flush=True)
    print(f"  {'calls':34} {'arrays (median, spread)':34} {'one Graph (median, spread)':34}"
          " ratio")
    for name, calls in workloads:
        print(f"  {name} ...", end="\r", file=sys.stderr, flush=True)
        arrays = timed(lambda: calls((n, m, edges)))
        graph = timed(lambda: calls((netstrain.Graph(n, m, edges),)))
        if not same_bits(arrays[3], graph[3]):
            raise SystemExit(f"{label} {name}: the Graph's results differ from the arrays'")
        cells = [f"{fmt(t[0])} ({fmt(t[1])} .. {fmt(t[2])})" for t in (arrays, graph)]
        print(f"  {name:34} {cells[0]:34} {cells[1]:34} {arrays[0] / graph[0]:.3g}",
              flush=True)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--quick", action="store_true",
                        help="a 10^5-node generated network instead of 10^6")
    args = parser.parse_args()
    n, edges = power_grid()
    bench("power grid", n, edges, [
        ("200 x run_scores (1 run)", run_scores_calls(200)),
        ("200 x efficiency (10 sources)", efficiency_calls(200, 10)),
        ("1 x local_efficiency", local_calls(1)),
        ("10 x local_efficiency", local_calls(10)),
    ])
    size = 10**5 if args.quick else 10**6
    n, edges = generated(size, 3 * size)
    bench("generated", n, edges, [
        ("5 x run_scores (1 run)", run_scores_calls(5)),
        ("3 x efficiency (10 sources)", efficiency_calls(3, 10)),
        ("2 x local_efficiency", local_calls(2)),
    ])


if __name__ == "__main__":
    main()
