"""Score the karate club network: efficiency against the complete graph."""
import pathlib
import sys

import numpy as np

import netstrain

DATA = pathlib.Path(__file__).resolve().parent / "data"


def main():
    edges = np.loadtxt(DATA / "karate.edges", comments="#", dtype=np.int32, ndmin=2)
    num_nodes = int(edges.max()) + 1
    num_edges = len(edges)
    weights = np.ones(num_edges)
    # The complete graph on the same nodes: every pair at distance 1.
    reference = np.ones(num_nodes * (num_nodes - 1) // 2)
    efficiency = netstrain.global_efficiency(num_nodes, num_edges, edges, weights, reference)
    print(f"karate club: {num_nodes} nodes, {num_edges} edges")
    print(f"global efficiency (relative to the complete graph): {efficiency:.6f}")
    for name in ("critical_fraction_random", "critical_fraction_targeted",
                 "size_largest_component_random", "size_largest_component_targeted"):
        score = getattr(netstrain, name)(num_nodes, num_edges, edges, 100, 12345, 1)
        print(f"{name:34s} {score:.6f}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
