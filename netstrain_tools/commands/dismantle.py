"""`netstrain dismantle FILE`: compare attack strategies on one network, one
table row per strategy, all curves in one figure."""
from __future__ import annotations

import argparse
import math
import sys
from typing import IO, Any, Dict

import numpy as np

from ..cli import UserError, _add_common, _bounded_float, _bounded_int
from ..dismantling import (DEFAULT_THRESHOLD, EDGE_STRATEGIES, MEASURES, NODE_STRATEGIES,
                           Dismantling, dismantle, dismantle_edges, plot_dismantling,
                           write_dismantling_csv)
from . import common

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
  netstrain dismantle examples/data/power.edges --strategy degree,coreHD --plot power.png"""


def register(commands) -> argparse.ArgumentParser:
    """Adds the dismantle command to the subparsers `commands`.

    Examples
    --------
    >>> from netstrain_tools.cli import build_parser
    >>> build_parser().parse_args(["dismantle", "a.edges", "--strategy", "degree"]).radius
    2
    """
    parser = commands.add_parser("dismantle", help="compare attack strategies on a network",
                                 description=DESCRIPTION,
                                 formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("file", metavar="FILE",
                        help=common.FILE_HELP)
    parser.add_argument("--strategy", metavar="NAME[,NAME...]", required=True,
                        help="strategies to compare, separated by commas")
    parser.add_argument("--edges", action="store_true",
                        help="remove rows (edges) instead of nodes")
    _add_common(parser)
    parser.add_argument("--threshold", metavar="T", default=DEFAULT_THRESHOLD,
                        type=_bounded_float("--threshold", 0, 1),
                        help=f"dismantled when the largest component holds at most T * n "
                        f"nodes (default {DEFAULT_THRESHOLD})")
    parser.add_argument("--radius", metavar="L", default=2,
                        type=_bounded_int("--radius", 1, 2 ** 31 - 1),
                        help="collective_influence radius (default 2)")
    parser.add_argument("--recompute-every", metavar="B", default=1,
                        type=_bounded_int("--recompute-every", 1, 2 ** 31 - 1),
                        help="adaptive_betweenness: removals between recomputations (default 1)")
    parser.add_argument("--order", metavar="ORDER.npy",
                        help="removal orders for the 'order' strategy: an integer array of "
                        "shape (K,) or (simulations, K)")
    parser.add_argument("--plot", metavar="OUT.png", help="write all strategies' curves here")
    parser.add_argument("--csv", metavar="OUT.csv",
                        help="write the curves as CSV ('-': standard output)")
    parser.add_argument("--json", action="store_true",
                        help="print one JSON object (with version, sha256 and the arguments) "
                        "instead of the table")
    common.add_run_options(parser)
    parser.set_defaults(run=run)
    return parser


def _strategies(args: argparse.Namespace):
    names = [name.strip() for name in args.strategy.split(",") if name.strip()]
    valid = EDGE_STRATEGIES if args.edges else NODE_STRATEGIES
    for name in names or [""]:
        if name not in valid:
            raise UserError(f"--strategy: {name!r} is no {'edge' if args.edges else 'node'} "
                            f"strategy; use one of {', '.join(valid)}")
    return names


def _result_record(result: Dismantling) -> Dict[str, Any]:
    return {"strategy": result.strategy, "radius": result.radius,
            "recompute_every": result.recompute_every,
            **{name: getattr(result, name) for name in MEASURES}}


def run(args: argparse.Namespace, out: IO[str]) -> None:
    """Runs `netstrain dismantle` with the parsed `args`, writing to `out`.

    Examples
    --------
    >>> from netstrain_tools.cli import main
    >>> main(["dismantle", "examples/data/karate.edges", "--strategy", "degree,coreHD",
    ...       "--simulations", "5"])  # doctest: +ELLIPSIS
    examples/data/karate.edges: 34 nodes, 78 edges; nodes removed; 5 runs, seed 12345, ...
    strategy         R   ± stderr  dismantled at   ± stderr  S peak at
    degree     0.14273   1.52e-03        1.00000   0.00e+00    0.11765
    coreHD     0.1...
    0
    """
    names = _strategies(args)
    if args.plot == common.STDIO:
        raise UserError("only --csv and --json write to standard output ('-')")
    common.check_outputs([("CSV", args.csv), ("plot", args.plot),
                          ("JSON", common.STDIO if args.json else None)],
                         common.input_paths(args))
    if args.plot:
        from .curve import _check_plot_format

        _check_plot_format(args.plot)
    order = None
    if args.order:
        try:
            order = np.load(args.order, allow_pickle=False)
        except (OSError, ValueError) as error:
            raise UserError(f"cannot read --order {args.order}: {error}") from None
    network, digest = common.read_input(args, args.file)
    if "random" in names or not args.edges:
        common.warn_repeated_seeds(args.seed, args.multiplier, args.simulations, sys.stderr)
    results = []
    with common.thread_setting(args.threads):
        for name in names:
            given = order if name == "order" else None
            if args.edges:
                results.append(dismantle_edges(network, name, args.simulations, args.seed,
                                               args.multiplier, args.threshold, order=given))
            else:
                results.append(dismantle(network, name, args.simulations, args.seed,
                                         args.multiplier, args.threshold, args.radius,
                                         args.recompute_every, order=given))
    if args.csv:
        common.write_output("CSV", args.csv,
                            lambda target: write_dismantling_csv(results, target), out)
    if args.plot:
        title = (f"{args.file}: {network.num_nodes} nodes, {network.num_edges} edges, "
                 f"{args.simulations} runs")
        common.write_output("plot", args.plot,
                            lambda target: plot_dismantling(results, target, title), out)
    if args.json:
        record = dict(num_nodes=network.num_nodes, num_edges=network.num_edges,
                      edges=args.edges, simulations=args.simulations, seed=args.seed,
                      multiplier=args.multiplier, threshold=args.threshold,
                      results=[_result_record(result) for result in results])
        record.update(common.provenance(args, args.file, digest))
        common.dump_json(record, out)
        return
    if args.csv == common.STDIO:
        return
    what = "rows" if args.edges else "nodes"
    out.write(f"{args.file}: {network.num_nodes} nodes, {network.num_edges} edges; "
              f"{what} removed; {args.simulations} runs, seed {args.seed}, "
              f"multiplier {args.multiplier}, threshold {args.threshold:g}\n")
    width = max(len("strategy"), *(len(result.strategy) for result in results))
    out.write(f"{'strategy':<{width}}  {'R':>8} {'± stderr':>10}  {'dismantled at':>13} "
              f"{'± stderr':>10}  {'S peak at':>9}\n")
    for r in results:
        out.write(f"{r.strategy:<{width}}  {r.robustness:8.5f} {_error(r.robustness_stderr)}  "
                  f"{r.dismantling_fraction:13.5f} {_error(r.dismantling_fraction_stderr)}  "
                  f"{r.second_largest_peak_at:9.5f}\n")
    for path in (args.csv, args.plot):
        if path:
            out.write(f"wrote {path}\n")


def _error(value: float) -> str:
    return f"{value:10.2e}" if math.isfinite(value) else f"{'-':>10}"
