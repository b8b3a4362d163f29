"""The `netstrain dismantle` subcommand: compare attack strategies on one
network, one table row per strategy, all curves in one figure."""
from __future__ import annotations

import argparse
import json
import math
import os

DESCRIPTION = """\
Remove the nodes (or, with --edges, the rows) of a network in the order of
each strategy and report, over --simulations seeded runs: the robustness R
(mean largest-component fraction over all removals, Schneider et al. 2011)
with its standard error, the dismantling fraction (fraction removed when the
largest component first holds at most --threshold of the nodes) and the
threshold estimate (where the mean second-largest component peaks).

node strategies: random, degree, adaptive_degree, coreHD,
  collective_influence (--radius), betweenness, adaptive_betweenness
  (--recompute-every), order (--order FILE.npy)
edge strategies (--edges): random, degree_product, betweenness, order

example:
  netstrain dismantle examples/data/power.edges --strategy degree,coreHD,collective_influence --plot power.png"""


def _integer(name, low, high):
    def parse(text):
        try:
            value = int(text)
        except ValueError:
            raise argparse.ArgumentTypeError(f"{name} must be an integer, not {text!r}")
        if not low <= value <= high:
            raise argparse.ArgumentTypeError(f"{name} must lie in {low} ... {high}, not {value}")
        return value
    return parse


def _fraction(text):
    try:
        value = float(text)
    except ValueError:
        raise argparse.ArgumentTypeError(f"--threshold must be a number, not {text!r}")
    if not 0.0 <= value <= 1.0:
        raise argparse.ArgumentTypeError(f"--threshold must lie in [0, 1], not {text}")
    return value


def add_parser(subparsers):
    from .dismantling import DEFAULT_SEED, DEFAULT_SIMULATIONS, DEFAULT_THRESHOLD

    parser = subparsers.add_parser("dismantle", help="compare attack strategies on a network",
                                   description=DESCRIPTION,
                                   formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("file", metavar="FILE", help="edge-list text file, or .npy edge array")
    parser.add_argument("--strategy", metavar="NAME[,NAME...]", required=True,
                        help="strategies to compare, separated by commas")
    parser.add_argument("--edges", action="store_true",
                        help="remove rows (edges) instead of nodes")
    parser.add_argument("--simulations", metavar="N", default=DEFAULT_SIMULATIONS,
                        type=_integer("--simulations", 1, 2 ** 31 - 1),
                        help=f"seeded runs per strategy (default {DEFAULT_SIMULATIONS})")
    parser.add_argument("--seed", metavar="S", default=DEFAULT_SEED,
                        type=_integer("--seed", 0, 2 ** 32 - 1),
                        help=f"random seed (default {DEFAULT_SEED})")
    parser.add_argument("--multiplier", metavar="M", default=1,
                        type=_integer("--multiplier", -2 ** 31, 2 ** 31 - 1),
                        help="seed multiplier: run i is seeded with M * S * i (default 1)")
    parser.add_argument("--nodes", metavar="COUNT", default=None,
                        type=_integer("--nodes", 0, 2 ** 31 - 1),
                        help="node count: node names are then integer ids 0 ... COUNT-1")
    parser.add_argument("--threshold", metavar="T", default=DEFAULT_THRESHOLD, type=_fraction,
                        help=f"dismantled when the largest component holds at most T * n "
                        f"nodes (default {DEFAULT_THRESHOLD})")
    parser.add_argument("--radius", metavar="L", default=2, type=_integer("--radius", 1, 2 ** 31 - 1),
                        help="collective_influence radius (default 2)")
    parser.add_argument("--recompute-every", metavar="B", default=1,
                        type=_integer("--recompute-every", 1, 2 ** 31 - 1),
                        help="adaptive_betweenness: removals between recomputations (default 1)")
    parser.add_argument("--order", metavar="ORDER.npy",
                        help="removal orders for the 'order' strategy: an integer array of "
                        "shape (K,) or (simulations, K)")
    parser.add_argument("--plot", metavar="OUT.png", help="write all strategies' curves here")
    parser.add_argument("--csv", metavar="OUT.csv", help="write the curves as CSV")
    parser.add_argument("--json", action="store_true",
                        help="print one JSON object instead of the table")
    return parser


def _finite_or_none(value):
    return value if math.isfinite(value) else None


def _check_folder(path, what):
    folder = os.path.dirname(os.path.abspath(path))
    if not os.path.isdir(folder):
        raise ValueError(f"cannot write {what} {path}: folder {folder} does not exist")


def run(args, out) -> int:
    from .dismantling import (EDGE_STRATEGIES, NODE_STRATEGIES, dismantle, dismantle_edges,
                              plot_dismantling, write_dismantling_csv)
    from .network import read_network

    names = [name.strip() for name in args.strategy.split(",") if name.strip()]
    valid = EDGE_STRATEGIES if args.edges else NODE_STRATEGIES
    for name in names or [""]:
        if name not in valid:
            raise ValueError(f"--strategy: {name!r} is no {'edge' if args.edges else 'node'} "
                             f"strategy; use one of {', '.join(valid)}")
    if args.plot:
        _check_folder(args.plot, "plot")
        try:
            import matplotlib  # noqa: F401
        except ImportError:
            raise ValueError("--plot needs matplotlib (Debian: apt-get install "
                             "python3-matplotlib)") from None
    if args.csv:
        _check_folder(args.csv, "CSV")
    order = None
    if args.order:
        import numpy as np

        try:
            order = np.load(args.order, allow_pickle=False)
        except (OSError, ValueError) as error:
            raise ValueError(f"cannot read --order {args.order}: {error}") from None
    try:
        network = read_network(args.file, args.nodes)
    except OSError as error:
        raise ValueError(f"cannot read {args.file}: {error.strerror or error}") from None

    results = []
    for name in names:
        given = order if name == "order" else None
        if args.edges:
            results.append(dismantle_edges(network, name, args.simulations, args.seed,
                                           args.multiplier, args.threshold, order=given))
        else:
            results.append(dismantle(network, name, args.simulations, args.seed,
                                     args.multiplier, args.threshold, args.radius,
                                     args.recompute_every, order=given))
    try:
        if args.csv:
            write_dismantling_csv(results, args.csv)
        if args.plot:
            title = (f"{os.path.basename(args.file)}: {network.num_nodes} nodes, "
                     f"{network.num_edges} edges, {args.simulations} runs")
            plot_dismantling(results, args.plot, title)
    except OSError as error:
        raise ValueError(f"cannot write {error.filename or 'output'}: "
                         f"{error.strerror or error}") from None

    if args.json:
        record = dict(file=args.file, num_nodes=network.num_nodes,
                      num_edges=network.num_edges, edges=args.edges,
                      simulations=args.simulations, seed=args.seed,
                      multiplier=args.multiplier, threshold=args.threshold,
                      results=[{"strategy": r.strategy, "radius": r.radius,
                                "recompute_every": r.recompute_every,
                                **{k: _finite_or_none(getattr(r, k)) for k in (
                                    "robustness", "robustness_stderr",
                                    "dismantling_fraction", "dismantling_fraction_stderr",
                                    "second_largest_peak", "second_largest_peak_at")}}
                               for r in results])
        json.dump(record, out, allow_nan=False)
        out.write("\n")
        return 0
    what = "rows" if args.edges else "nodes"
    out.write(f"{args.file}: {network.num_nodes} nodes, {network.num_edges} edges; "
              f"{what} removed; {args.simulations} runs, seed {args.seed}, "
              f"multiplier {args.multiplier}, threshold {args.threshold:g}\n")
    width = max(len("strategy"), *(len(r.strategy) for r in results))
    out.write(f"{'strategy':<{width}}  {'R':>8} {'± stderr':>10}  {'dismantled at':>13} "
              f"{'± stderr':>10}  {'S peak at':>9}\n")
    for r in results:
        out.write(f"{r.strategy:<{width}}  {r.robustness:8.5f} {r.robustness_stderr:10.2e}  "
                  f"{r.dismantling_fraction:13.5f} {r.dismantling_fraction_stderr:10.2e}  "
                  f"{r.second_largest_peak_at:9.5f}\n")
    for path in (args.csv, args.plot):
        if path:
            out.write(f"wrote {path}\n")
    return 0
