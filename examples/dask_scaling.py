"""Scaling out: score many generated networks on a Dask cluster.

Every netstrain function is a pure function of its arguments, so networks
can be scored anywhere, in any order, and give the same numbers. Here a
local cluster of worker processes builds and scores random networks; point
`Client` at a real scheduler address to use many machines instead.

    /usr/bin/python3 examples/dask_scaling.py --networks 200 --workers 4

Needs dask.distributed (Debian: python3-distributed).
"""
import argparse
import statistics
import sys
import time

import numpy as np
from dask.distributed import Client, LocalCluster

from netstrain_tools import Network, score_network


def random_network(seed, num_nodes, mean_degree):
    """A connected random network: a random recursive tree (node i joins a
    uniformly drawn earlier node) plus uniformly drawn extra edges up to the
    mean degree (self-loops and repeats allowed)."""
    rng = np.random.default_rng(seed)
    joined = np.arange(1, num_nodes)
    tree = np.column_stack([joined, rng.integers(0, joined)])
    extra = max(0, int(num_nodes * mean_degree / 2) - len(tree))
    edges = np.vstack([tree, rng.integers(0, num_nodes, size=(extra, 2))])
    return Network(num_nodes, edges, None, range(num_nodes))


def score_one(seed, num_nodes, mean_degree, simulations):
    """Runs on a worker: only the seed and sizes travel, not the network."""
    network = random_network(seed, num_nodes, mean_degree)
    return seed, score_network(network, simulations, seed=seed)


def parse_arguments(argv):
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--networks", type=int, default=200, help="how many networks")
    parser.add_argument("--nodes", type=int, default=300, help="nodes per network")
    parser.add_argument("--mean-degree", type=float, default=3.0)
    parser.add_argument("--simulations", type=int, default=20, help="runs per score")
    parser.add_argument("--workers", type=int, default=4, help="worker processes")
    return parser.parse_args(argv)


def main(argv=None):
    args = parse_arguments(argv)
    started = time.perf_counter()
    with LocalCluster(n_workers=args.workers, threads_per_worker=1, processes=True,
                      dashboard_address=None) as cluster, Client(cluster) as client:
        futures = client.map(score_one, range(args.networks), num_nodes=args.nodes,
                             mean_degree=args.mean_degree, simulations=args.simulations)
        results = dict(client.gather(futures))
    elapsed = time.perf_counter() - started

    print(f"scored {len(results)} networks of {args.nodes} nodes on {args.workers} "
          f"worker processes in {elapsed:.1f} s")
    for name in ("critical_fraction_random", "critical_fraction_targeted",
                 "size_largest_component_random", "size_largest_component_targeted"):
        values = [getattr(scores, name) for scores in results.values()]
        print(f"  {name:32s} mean {statistics.fmean(values):.4f}  "
              f"min {min(values):.4f}  max {max(values):.4f}")
    connected = [s.global_efficiency for s in results.values() if s.global_efficiency >= 0]
    print(f"  global_efficiency                connected in {len(connected)} of "
          f"{len(results)} networks" + (f", mean {statistics.fmean(connected):.4f}"
                                        if connected else ""))
    most = max(results, key=lambda seed: results[seed].size_largest_component_targeted)
    print(f"  most robust to targeted removal: network {most}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
