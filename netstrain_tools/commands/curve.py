"""`netstrain curve FILE`: largest-component curves, as a plot, CSV, NumPy
arrays or JSON."""
from __future__ import annotations

import argparse
import math
import os
import sys
from typing import IO

from ..cli import MissingError, UserError, _add_common, _bounded_float
from ..plotting import curve_arrays, plot_curves, write_curves_csv, write_curves_npz
from ..scoring import _robustness_curves
from . import common

DESCRIPTION = """\
Compute the mean largest-component fraction after every number of removed
nodes, for random and for targeted removal, over the same seeded runs as the
scores, with the 10-90% spread across runs; and write a plot (--plot, format
from the extension: .png, .pdf, .svg), a table (--csv, '-' for standard
output), NumPy arrays (--npz) and/or one JSON object on standard output
(--json). Dashed lines and dots mark the critical fractions; R in the legend
is the mean of the curve over k = 1 ... n."""


def register(commands) -> argparse.ArgumentParser:
    """Adds the curve command to the subparsers `commands`.

    Examples
    --------
    >>> from netstrain_tools.cli import build_parser
    >>> build_parser().parse_args(["curve", "a.edges", "--csv", "-"]).csv
    '-'
    """
    curve = commands.add_parser("curve", help="plot largest-component curves of a network",
                                description=DESCRIPTION,
                                formatter_class=argparse.RawDescriptionHelpFormatter)
    curve.add_argument("file", metavar="FILE",
                       help=common.FILE_HELP)
    _add_common(curve)
    curve.add_argument("--plot", metavar="OUT.png", help="write the figure to this file")
    curve.add_argument("--csv", metavar="OUT.csv",
                       help="write the curves as CSV ('-': standard output): removed, "
                       "fraction_removed, largest_component_random, "
                       "largest_component_targeted and the 10%% and 90%% quantiles")
    curve.add_argument("--npz", metavar="OUT.npz",
                       help="write the curves, bands and critical fractions as NumPy arrays")
    curve.add_argument("--json", action="store_true",
                       help="print the curves as one JSON object on standard output")
    curve.add_argument("--title", help="title of the plot (default: file, nodes, edges, runs)")
    curve.add_argument("--dpi", default=120,
                       type=_bounded_float("--dpi", 0, math.inf, low_open=True),
                       help="resolution of a raster plot in dots per inch (default 120)")
    common.add_run_options(curve)
    curve.set_defaults(run=run)
    return curve


def _check_plot_format(path: str) -> None:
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


def run(args: argparse.Namespace, out: IO[str]) -> None:
    """Runs `netstrain curve` with the parsed arguments, writing to `out`.

    Examples
    --------
    >>> from netstrain_tools.cli import main
    >>> main(["curve", "examples/data/karate.edges", "--simulations", "5", "--json"]) == 0
    ... # doctest: +ELLIPSIS
    {"fraction_removed": [0.0, ...
    True
    """
    if not (args.plot or args.csv or args.npz or args.json):
        raise UserError("say where to write the curves: --plot OUT.png and/or --csv OUT.csv "
                        "(or --npz OUT.npz, --json)")
    if args.plot == common.STDIO or args.npz == common.STDIO:
        raise UserError("only --csv and --json write to standard output ('-')")
    common.check_outputs([("plot", args.plot), ("CSV", args.csv), ("NumPy arrays", args.npz),
                          ("JSON", common.STDIO if args.json else None)],
                         common.input_paths(args))
    if args.plot:
        _check_plot_format(args.plot)
    network, digest = common.read_input(args, args.file)
    with common.thread_setting(args.threads):
        curves = _robustness_curves(network, args.simulations, args.seed, args.multiplier,
                                    common.show_progress(args), common.PROGRESS_DELAY)
    common.warn_repeated_seeds(args.seed, args.multiplier, args.simulations, sys.stderr)
    # Standard output carries the data alone when the data goes there.
    status = sys.stderr if args.json or args.csv == common.STDIO else out
    if args.csv:
        common.write_output("CSV", args.csv, lambda target: write_curves_csv(curves, target),
                            out)
        if args.csv != common.STDIO:
            status.write(f"wrote {args.csv}\n")
    if args.npz:
        common.write_output("NumPy arrays", args.npz,
                            lambda target: write_curves_npz(curves, target), out)
        status.write(f"wrote {args.npz}\n")
    if args.plot:
        title = args.title or (f"{os.path.basename(args.file)}: {curves.num_nodes} nodes, "
                               f"{curves.num_edges} edges, {curves.simulations} runs")
        common.write_output("plot", args.plot,
                            lambda target: plot_curves(curves, target, title, args.dpi), out)
        status.write(f"wrote {args.plot}\n")
    if args.json:
        record = {name: value.tolist() if hasattr(value, "tolist") else value
                  for name, value in curve_arrays(curves).items()}
        record.update(num_nodes=curves.num_nodes, num_edges=curves.num_edges,
                      simulations=curves.simulations, seed=curves.seed,
                      multiplier=curves.multiplier)
        record.update(common.provenance(args, args.file, digest))
        common.dump_json(record, out)
    status.write(f"critical fraction: random {curves.critical_fraction_random:.6g}, "
                 f"targeted {curves.critical_fraction_targeted:.6g}; R: random "
                 f"{curves.robustness_random:.4g}, targeted {curves.robustness_targeted:.4g}\n")
