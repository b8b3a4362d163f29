#!/usr/bin/python3
"""Reading times of GraphML, GML, Pajek and DOT files: netstrain's streaming
readers against networkx's, on random graphs networkx writes, at growing
sizes (the time per edge should stay flat), and on files of one long
comment (GraphML) or of blank space.

    PYTHONPATH=build:. /usr/bin/python3 bench/graph_files_bench.py [--quick]
"""
import argparse
import gzip
import os
import random
import tempfile
import time

import networkx as nx

from netstrain_tools import read_network


def random_graph(m, seed=1):
    rng = random.Random(seed)
    n = max(2, m // 4)
    pairs = set()
    while len(pairs) < m:
        u, v = rng.randrange(n), rng.randrange(n)
        pairs.add((min(u, v), max(u, v)))
    graph = nx.Graph()
    graph.add_weighted_edges_from((u, v, rng.choice([0.5, 1.0, 2.0])) for u, v in sorted(pairs))
    return graph


WRITERS = {"graphml": nx.write_graphml, "gml": nx.write_gml, "net": nx.write_pajek}
READERS = {"graphml": nx.read_graphml, "gml": nx.read_gml, "net": nx.read_pajek}


def timed(call):
    start = time.perf_counter()
    call()
    return time.perf_counter() - start


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--quick", action="store_true", help="smaller sizes")
    args = parser.parse_args()
    sizes = (10000, 40000) if args.quick else (25000, 100000, 400000)
    with tempfile.TemporaryDirectory() as folder:
        print(f"{'file':<10} {'edges':>8} {'netstrain s':>12} {'us/edge':>8} {'networkx s':>11}")
        for ext, write in WRITERS.items():
            for m in sizes:
                path = os.path.join(folder, f"g.{ext}")
                write(random_graph(m), path)
                ours = timed(lambda: read_network(path))
                theirs = timed(lambda: READERS[ext](path))
                print(f"{ext:<10} {m:>8} {ours:>12.3f} {1e6 * ours / m:>8.2f} {theirs:>11.3f}")
        print()
        print(f"{'file':<26} {'MiB':>5} {'netstrain s':>12}")
        head = (b'<graphml><graph edgedefault="undirected"><node id="a"/><node id="b"/>'
                b'<edge source="a" target="b"/></graph>')
        cases = [("GraphML one comment", "c.graphml.gz", head + b"<!--", b"a", b"--></graphml>"),
                 ("GML blank space", "s.gml.gz", b"graph [ node [ id 0 ] node [ id 1 ] "
                  b"edge [ source 0 target 1 ]", b" ", b"]"),
                 ("DOT blank space", "s.dot.gz", b"graph { a -- b", b" ", b"}")]
        for what, name, start, filler, end in cases:
            for mib in ((2, 8) if args.quick else (4, 15)):
                path = os.path.join(folder, name)
                with gzip.open(path, "wb", 1) as handle:
                    handle.write(start + filler * (mib << 20) + end)
                seconds = timed(lambda: read_network(path, weights="ignore"))
                print(f"{what:<26} {mib:>5} {seconds:>12.3f}")


if __name__ == "__main__":
    main()
