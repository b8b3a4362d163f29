"""Collective influence: the time of one dismantling run at each radius
(median and spread of the repetitions, NETSTRAIN_NUM_THREADS=1) and the
SHA-256 of the removal orders of runs 1 and 2, to compare builds.

    PYTHONPATH=build /usr/bin/python3 bench/collective_influence_bench.py \
        [--data-dir DIR] [--networks power email-Enron] [--radius 2 3] \
        [--repeat 3] [--hashes-only] [--hash-threads 2] [--json out.json] \
        [--expect before.json]

--expect reads the hashes of an earlier --json and says whether each
matches. Not part of the test run.
"""
import argparse
import hashlib
import json
import os
import pathlib
import statistics
import sys
import time

import numpy as np

SEED = 12345
SHIPPED = pathlib.Path(__file__).resolve().parent.parent / "examples" / "data"


def load(data_dir, name):
    for folder in (data_dir, SHIPPED):
        path = folder / f"{name}.edges"
        if path.exists():
            edges = np.loadtxt(path, comments="#", dtype=np.int64, ndmin=2)
            edges = np.ascontiguousarray(edges, dtype=np.int32)
            return int(edges.max()) + 1, edges
    raise SystemExit(f"{name}.edges is in neither {data_dir} nor {SHIPPED}")


def order_hash(ns, n, edges, radius, threads):
    os.environ["NETSTRAIN_NUM_THREADS"] = str(threads)
    orders = ns.removal_orders("collective_influence", n, len(edges), edges, 1, 2, SEED, 1,
                               radius)
    return hashlib.sha256(np.ascontiguousarray(orders, dtype=np.int32).tobytes()).hexdigest()


def run_seconds(ns, n, edges, radius, repeat):
    os.environ["NETSTRAIN_NUM_THREADS"] = "1"
    samples = []
    for _ in range(repeat):
        start = time.perf_counter()
        ns.dismantle_nodes("collective_influence", n, len(edges), edges, 1, SEED, 1, 0.01,
                           radius)
        samples.append(time.perf_counter() - start)
    return samples


def main(argv=None):
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--data-dir", type=pathlib.Path, default=SHIPPED)
    parser.add_argument("--networks", nargs="+", default=["power", "email-Enron"])
    parser.add_argument("--radius", nargs="+", type=int, default=[2, 3])
    parser.add_argument("--repeat", type=int, default=3)
    parser.add_argument("--hashes-only", action="store_true")
    parser.add_argument("--hash-threads", type=int, default=2,
                        help="threads for the orders (the timed runs use one)")
    parser.add_argument("--json", type=pathlib.Path)
    parser.add_argument("--expect", type=pathlib.Path)
    args = parser.parse_args(argv)
    import netstrain as ns

    expected = json.loads(args.expect.read_text()) if args.expect else {}
    results = {}
    for name in args.networks:
        n, edges = load(args.data_dir, name)
        for radius in args.radius:
            key = f"{name} radius {radius}"
            row = {"hash": order_hash(ns, n, edges, radius, args.hash_threads)}
            line = f"{key}: orders {row['hash'][:16]}"
            if key in expected:
                same = expected[key]["hash"] == row["hash"]
                line += " (same as before)" if same else " (DIFFERENT from before)"
            if not args.hashes_only:
                row["seconds"] = run_seconds(ns, n, edges, radius, args.repeat)
                s = row["seconds"]
                line += (f", one run {statistics.median(s):.3g} s median"
                         f" ({min(s):.3g}-{max(s):.3g} s, {len(s)} repetitions)")
            print(line, flush=True)
            results[key] = row
    if args.json:
        args.json.write_text(json.dumps(results, indent=1) + "\n")
    return 0


if __name__ == "__main__":
    sys.exit(main())
