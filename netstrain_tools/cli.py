"""The `netstrain` command: score a network file, or plot its robustness curves."""
from __future__ import annotations

import argparse
import json
import math
import os
import sys

from . import dismantle_command
from .network import NetworkFormatError, read_network

EXIT_USAGE = 2      # bad arguments, unreadable or malformed files
EXIT_MISSING = 1    # something this installation lacks

DESCRIPTION = """\
Robustness and efficiency scores of undirected networks.

A network file holds one edge per line, 'source target' or 'source target
weight', separated by spaces or commas; '#' starts a comment. Nodes may have
any names: they are numbered in order of first appearance, unless --nodes
says the names are integer ids. A .npy file holding an (m, 2) integer array
(or (m, 3) with weights) works too.

examples:
  netstrain score examples/data/power.edges
  netstrain score examples/data/power.edges --json --simulations 20
  netstrain curve examples/data/power.edges --plot power.png --csv power.csv

Run 'netstrain score --help' or 'netstrain curve --help' for the options."""

SCORE_DESCRIPTION = """\
Print the five scores of a network: the critical fraction (fraction of nodes
removed when the survivors first split) and the mean largest-component
fraction, each under random and targeted (highest degree first) removal,
averaged over --simulations seeded runs; and the global efficiency against
the complete graph (or, with --coordinates, against straight-line distances).
Global efficiency is -1 when some pair of nodes is unreachable."""

CURVE_DESCRIPTION = """\
Compute the mean largest-component fraction after every number of removed
nodes, for random and for targeted removal, over the same seeded runs as the
scores, and write a plot (--plot, format from the extension: .png, .pdf,
.svg) and/or a table (--csv). Dashed lines mark the critical fractions."""


class Parser(argparse.ArgumentParser):
    """argparse with a one-line error message instead of usage plus error."""

    def error(self, message):
        self.exit(EXIT_USAGE, f"{self.prog}: error: {message} (see '{self.prog} --help')\n")


def _bounded_int(name, low, high):
    def parse(text):
        try:
            value = int(text)
        except ValueError:
            raise argparse.ArgumentTypeError(f"{name} must be an integer, not {text!r}")
        if not low <= value <= high:
            raise argparse.ArgumentTypeError(f"{name} must lie in {low} ... {high}, not {value}")
        return value
    return parse


def _add_common(parser):
    from .scoring import DEFAULT_SEED, DEFAULT_SIMULATIONS

    parser.add_argument("file", metavar="FILE",
                        help="edge-list text file, or .npy edge array")
    parser.add_argument("--simulations", metavar="N", default=DEFAULT_SIMULATIONS,
                        type=_bounded_int("--simulations", 1, 2 ** 31 - 1),
                        help=f"number of random runs to average (default {DEFAULT_SIMULATIONS})")
    parser.add_argument("--seed", metavar="S", default=DEFAULT_SEED,
                        type=_bounded_int("--seed", 0, 2 ** 32 - 1),
                        help=f"random seed, 0 ... 2^32-1 (default {DEFAULT_SEED}); the same "
                        "seed gives the same scores")
    parser.add_argument("--multiplier", metavar="M", default=1,
                        type=_bounded_int("--multiplier", -2 ** 31, 2 ** 31 - 1),
                        help="seed multiplier: run i is seeded with M * S * i (default 1)")
    parser.add_argument("--nodes", metavar="COUNT", default=None,
                        type=_bounded_int("--nodes", 0, 2 ** 31 - 1),
                        help="node count: node names must then be integer ids 0 ... COUNT-1 "
                        "and are used as they are; ids in no edge become isolated nodes")


def build_parser() -> Parser:
    from . import __version__

    parser = Parser(prog="netstrain", description=DESCRIPTION,
                    formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--version", action="version", version=f"%(prog)s {__version__}")
    commands = parser.add_subparsers(dest="command", metavar="COMMAND", required=True)

    score = commands.add_parser("score", help="print the five scores of a network",
                                description=SCORE_DESCRIPTION,
                                formatter_class=argparse.RawDescriptionHelpFormatter)
    _add_common(score)
    score.add_argument("--json", action="store_true",
                       help="print one JSON object (keys: the five function names, "
                       "num_nodes, num_edges and the arguments used) instead of a table")
    score.add_argument("--coordinates", metavar="POSFILE",
                       help="node positions, one 'x y' row per node id 0, 1, ...: efficiency "
                       "then uses straight-line distances as reference (and as edge lengths "
                       "when the network has no weights)")
    score.set_defaults(run=run_score)

    curve = commands.add_parser("curve", help="plot largest-component curves of a network",
                                description=CURVE_DESCRIPTION,
                                formatter_class=argparse.RawDescriptionHelpFormatter)
    _add_common(curve)
    curve.add_argument("--plot", metavar="OUT.png", help="write the figure to this file")
    curve.add_argument("--csv", metavar="OUT.csv",
                       help="write the curves as CSV: removed, fraction_removed, "
                       "largest_component_random, largest_component_targeted")
    curve.set_defaults(run=run_curve)
    dismantle_command.add_parser(commands)
    return parser


class UserError(Exception):
    """A fault in what the user gave: reported in one line, exit code 2."""


class MissingError(Exception):
    """Something this installation lacks: one line, exit code 1."""


def _read(args):
    try:
        return read_network(args.file, args.nodes)
    except OSError as error:
        raise UserError(f"cannot read {args.file}: {error.strerror or error}") from None


def _finite_or_none(value):
    if isinstance(value, float) and not math.isfinite(value):
        return None
    return value


def run_score(args, out):
    from .distances import read_coordinates
    from .scoring import SCORE_NAMES, score_network

    network = _read(args)
    coordinates = None
    if args.coordinates:
        try:
            coordinates = read_coordinates(args.coordinates, network)
        except OSError as error:
            raise UserError(f"cannot read {args.coordinates}: "
                            f"{error.strerror or error}") from None
    scores = score_network(network, args.simulations, args.seed, args.multiplier,
                           coordinates=coordinates)
    if args.json:
        record = {name: getattr(scores, name) for name in SCORE_NAMES}
        record.update(num_nodes=scores.num_nodes, num_edges=scores.num_edges,
                      simulations=scores.simulations, seed=scores.seed,
                      multiplier=scores.multiplier, weighted=scores.weighted,
                      reference=scores.reference, file=args.file)
        # NaN and infinity are no JSON: they become null.
        json.dump({k: _finite_or_none(v) for k, v in record.items()}, out, allow_nan=False)
        out.write("\n")
        return
    out.write(f"{args.file}: {scores.num_nodes} nodes, {scores.num_edges} edges"
              f"{' (weighted)' if scores.weighted else ''}; {scores.simulations} runs, "
              f"seed {scores.seed}, multiplier {scores.multiplier}\n")
    width = max(map(len, SCORE_NAMES))
    for name in SCORE_NAMES:
        note = ""
        if name == "global_efficiency":
            note = ("  (some pair unreachable)" if scores.global_efficiency == -1.0
                    else f"  (against the {scores.reference} reference)"
                    if scores.reference == "euclidean"
                    else "  (against the complete graph)")
        out.write(f"{name:<{width}}  {getattr(scores, name):.6g}{note}\n")


def _check_output(path, what):
    folder = os.path.dirname(os.path.abspath(path))
    if not os.path.isdir(folder):
        raise UserError(f"cannot write {what} {path}: folder {folder} does not exist")


def run_curve(args, out):
    from .scoring import curves_available, robustness_curves

    if not (args.plot or args.csv):
        raise UserError("say where to write the curves: --plot OUT.png and/or --csv OUT.csv")
    if args.plot:
        _check_output(args.plot, "plot")
        _check_plot_format(args.plot)
    if args.csv:
        _check_output(args.csv, "CSV")
    if not curves_available():
        raise MissingError("this build of the netstrain module has no largest-component "
                           "curve functions; rebuild it from a newer source")
    network = _read(args)
    curves = robustness_curves(network, args.simulations, args.seed, args.multiplier)
    from .plotting import plot_curves, write_curves_csv

    try:
        if args.csv:
            write_curves_csv(curves, args.csv)
            out.write(f"wrote {args.csv}\n")
        if args.plot:
            title = (f"{os.path.basename(args.file)}: {curves.num_nodes} nodes, "
                     f"{curves.num_edges} edges, {curves.simulations} runs")
            plot_curves(curves, args.plot, title)
            out.write(f"wrote {args.plot}\n")
    except OSError as error:
        raise UserError(f"cannot write {error.filename or 'output'}: "
                        f"{error.strerror or error}") from None
    out.write(f"critical fraction: random {curves.critical_fraction_random:.6g}, "
              f"targeted {curves.critical_fraction_targeted:.6g}\n")


def _check_plot_format(path):
    try:
        from matplotlib.backend_bases import FigureCanvasBase
    except ImportError:
        raise MissingError("plotting needs matplotlib (Debian: apt-get install "
                           "python3-matplotlib)") from None
    extension = os.path.splitext(path)[1].lstrip(".").lower()
    supported = FigureCanvasBase.get_supported_filetypes()
    if extension not in supported:
        raise UserError(f"cannot write plot {path}: unknown format {extension!r}; "
                        f"use one of {', '.join(sorted(supported))}")


def main(argv=None) -> int:
    try:
        parser = build_parser()
        args = parser.parse_args(argv)
        if args.command == "dismantle":
            return dismantle_command.run(args, sys.stdout)
        args.run(args, sys.stdout)
    except ModuleNotFoundError as error:
        if error.name != "netstrain":
            raise
        print("netstrain: error: the compiled module netstrain is not importable; install "
              "the package (pip install .) or put the build folder on PYTHONPATH",
              file=sys.stderr)
        return EXIT_MISSING
    except (UserError, NetworkFormatError, ValueError) as error:
        # ValueError: the module's or the readers' checks of what was given.
        print(f"netstrain: error: {error}", file=sys.stderr)
        return EXIT_USAGE
    except MissingError as error:
        print(f"netstrain: error: {error}", file=sys.stderr)
        return EXIT_MISSING
    except KeyboardInterrupt:
        return 130
    return 0
