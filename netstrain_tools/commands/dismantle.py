"""`netstrain dismantle FILE`: compare attack strategies on one network, one
table row per strategy, all curves in one figure."""
from __future__ import annotations

import argparse
import sys
from typing import IO, Any, Dict

import numpy as np

from ..cli import UserError, _add_common, _bounded_float, _bounded_int
from ..dismantling import (DEFAULT_THRESHOLD, EDGE_STRATEGIES, MEASURES, NODE_STRATEGIES,
                           Dismantling, dismantle, dismantle_edges, plot_dismantling,
                           write_dismantling_csv)
from ..uncertainty import format_estimate
from . import common, notes

DESCRIPTION = """\
Remove the nodes (or, with --edges, the rows) of a network in the order of
each strategy and report, over --simulations seeded runs: the robustness R
(Schneider et al. 2011: mean largest-component fraction over all removals;
not the stop-rule mean of 'score'), the dismantling fraction (fraction
removed when the largest component first holds at most --threshold of the
nodes), each as estimate ± standard error [95% interval], and the threshold
estimate (where the mean second-largest component peaks). A number the
network decides for every strategy (threshold * n < 1 gives a dismantling
fraction of 1.0) comes with a note on standard error.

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
                        help="print one JSON object (with notes, version, sha256 and the "
                        "arguments) instead of the table")
    notes.add_largest_component(parser)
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
    record = {"strategy": result.strategy, "radius": result.radius,
              "recompute_every": result.recompute_every,
              **{name: getattr(result, name) for name in MEASURES}}
    for name in ("robustness", "dismantling_fraction"):
        record[f"{name}_interval"] = list(result.interval(name))
    return record


def run(args: argparse.Namespace, out: IO[str]) -> None:
    """Runs `netstrain dismantle` with the parsed `args`, writing to `out`.

    Examples
    --------
    >>> from netstrain_tools.cli import main
    >>> main(["dismantle", "examples/data/karate.edges", "--strategy", "degree,coreHD",
    ...       "--simulations", "5"])  # doctest: +ELLIPSIS
    examples/data/karate.edges: 34 nodes, 78 edges; nodes removed; 5 runs, seed 12345, ...
    strategy  R (Schneider et al. 2011) ± stderr [95% interval]  dismantled at ± stderr ...
    degree    0.1427 ± 0.0015 [0.1397, 0.1457]                   1.00000 ± 0  ...
    coreHD    0.14014 ± 0.00072 [0.13872, 0.14156] ...
    0
    """
    names = _strategies(args)
    common.check_outputs([("CSV", args.csv), ("plot", args.plot)], [args.file])
    if args.plot:
        from .curve import _check_plot_format

        _check_plot_format(args.plot)
    if args.csv == common.STDIO and args.json:
        raise UserError("--json and --csv - would both go to standard output")
    if args.order and args.largest_component:
        raise UserError("--order gives removal orders of the whole network; it cannot be "
                        "combined with --largest-component")
    order = None
    if args.order:
        try:
            order = np.load(args.order, allow_pickle=False)
        except (OSError, ValueError) as error:
            raise UserError(f"cannot read --order {args.order}: {error}") from None
    network, digest = common.read_input(args, args.file)
    part, _, component = notes.restrict(args, network)
    if "random" in names or not args.edges:
        common.warn_repeated_seeds(args.seed, args.multiplier, args.simulations, sys.stderr)
    results = []
    with common.thread_setting(args.threads):
        for name in names:
            given = order if name == "order" else None
            if args.edges:
                results.append(dismantle_edges(part, name, args.simulations, args.seed,
                                               args.multiplier, args.threshold, order=given))
            else:
                results.append(dismantle(part, name, args.simulations, args.seed,
                                         args.multiplier, args.threshold, args.radius,
                                         args.recompute_every, order=given))
    if results:
        notes.write_notes(results[0].notes, sys.stderr)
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
                      multiplier=args.multiplier, threshold=args.threshold, **component,
                      notes=list(results[0].notes) if results else [],
                      results=[_result_record(result) for result in results])
        record.update(common.provenance(args, args.file, digest))
        common.dump_json(record, out)
        return
    if args.csv == common.STDIO:
        return
    what = "rows" if args.edges else "nodes"
    out.write(f"{args.file}: {network.num_nodes} nodes, {network.num_edges} edges"
              f"{notes.describe(component)}; {what} removed; {args.simulations} runs, "
              f"seed {args.seed}, multiplier {args.multiplier}, threshold {args.threshold:g}\n")
    rows = [("strategy", "R (Schneider et al. 2011) ± stderr [95% interval]",
             "dismantled at ± stderr [95% interval]", "S peak at")]
    rows += [(r.strategy, format_estimate(r.robustness, r.robustness_stderr),
              format_estimate(r.dismantling_fraction, r.dismantling_fraction_stderr),
              f"{r.second_largest_peak_at:.5f}") for r in results]
    widths = [max(len(row[i]) for row in rows) for i in range(len(rows[0]))]
    for row in rows:
        out.write("  ".join(cell.ljust(width) for cell, width in zip(row, widths)).rstrip()
                  + "\n")
    for path in (args.csv, args.plot):
        if path:
            out.write(f"wrote {path}\n")
