"""Scaling out one network: split the runs of one score over a Dask cluster.

Run i of a robustness score depends only on the network, the seed, the
multiplier and i, and the score is the sum of the run scores in run order
divided by the run count. So the runs 1 ... N can be cut into ranges, each
range computed anywhere with `netstrain.run_scores`, and the range results
joined in run order: the mean has the same bits as one call of the score
function on one machine.

    /usr/bin/python3 examples/dask_run_ranges.py examples/data/power.edges \
        --simulations 20000 --workers 4

Needs dask.distributed (Debian: python3-distributed).
"""
import argparse
import math
import statistics
import sys
import time

import numpy as np
from dask.distributed import Client, LocalCluster

import netstrain
from netstrain_tools import read_network
from netstrain_tools.robustness import ROBUSTNESS_FUNCTIONS


def run_ranges(simulations, ranges):
    """(first, last) run ranges, 1-based and inclusive, covering 1 ...
    simulations in about `ranges` equal parts."""
    size = max(1, math.ceil(simulations / ranges))
    return [(first, min(simulations, first + size - 1))
            for first in range(1, simulations + 1, size)]


def score_range(name, network, first, last, seed, multiplier):
    """Runs on a worker: the scores of runs first ... last."""
    return netstrain.run_scores(name, network.num_nodes, network.num_edges, network.edges,
                                first, last, seed, multiplier)


def join_in_run_order(parts, simulations):
    """The mean of the run scores, added one by one in run order as the
    score functions add them."""
    total = 0.0
    for part in parts:
        for value in part.tolist():
            total += value
    return total / simulations


def score_on_cluster(client, network, simulations, seed=12345, multiplier=1, ranges=16):
    """{score name: (mean, run scores)} of the four robustness scores, the
    runs spread over the cluster's workers."""
    scattered = client.scatter(network, broadcast=True)
    futures = {name: [client.submit(score_range, name, scattered, first, last, seed,
                                    multiplier, pure=False)
                      for first, last in run_ranges(simulations, ranges)]
               for name in ROBUSTNESS_FUNCTIONS}
    results = {}
    for name, parts in futures.items():
        parts = client.gather(parts)   # in the order submitted: run order
        results[name] = (join_in_run_order(parts, simulations), np.concatenate(parts))
    return results


def parse_arguments(argv):
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("file", help="network file")
    parser.add_argument("--simulations", type=int, default=20000, help="runs per score")
    parser.add_argument("--seed", type=int, default=12345)
    parser.add_argument("--multiplier", type=int, default=1)
    parser.add_argument("--ranges", type=int, default=16, help="run ranges per score")
    parser.add_argument("--workers", type=int, default=4, help="worker processes")
    return parser.parse_args(argv)


def main(argv=None):
    args = parse_arguments(argv)
    network = read_network(args.file)
    started = time.perf_counter()
    with LocalCluster(n_workers=args.workers, threads_per_worker=1, processes=True,
                      dashboard_address=None) as cluster, Client(cluster) as client:
        results = score_on_cluster(client, network, args.simulations, args.seed,
                                   args.multiplier, args.ranges)
    elapsed = time.perf_counter() - started
    print(f"{args.file}: {args.simulations} runs per score in {args.ranges} ranges on "
          f"{args.workers} worker processes in {elapsed:.1f} s")
    for name, (mean, runs) in results.items():
        stderr = statistics.stdev(runs) / math.sqrt(len(runs)) if len(runs) > 1 else math.nan
        single = getattr(netstrain, name)(network.num_nodes, network.num_edges, network.edges,
                                          args.simulations, args.seed, args.multiplier)
        print(f"  {name:32s} {mean!r} ± {1.96 * stderr:.2g}  "
              f"{'same bits as one call' if mean == single else 'DIFFERS from one call'}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
