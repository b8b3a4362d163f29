"""`netstrain score FILE...`: the scores of each file, with error bars."""
from __future__ import annotations

import argparse
import math
import sys
from typing import IO, Any, Dict, List

from ..cli import UserError, _add_common, _bounded_float
from ..scoring import (DEFAULT_MAX_SIMULATIONS, ROBUSTNESS_FUNCTIONS, SCORE_NAMES, Z_95,
                       Scores, _score_network, score_records)
from . import common

DESCRIPTION = """\
Print the scores of each network: the critical fraction (fraction of nodes
removed when the survivors first split) and the mean largest-component
fraction, each under random and targeted (highest degree first) removal,
averaged over --simulations seeded runs, each with its 95% interval; and the
normalised global efficiency against the complete graph (or, with
--coordinates, against straight-line distances), an unreachable pair adding
0; --reference-efficiency gives the legacy global efficiency instead, -1 when
some pair of nodes is unreachable. Several files give one table row (or JSON line) each;
'-' reads standard input."""


def _score_list(text: str) -> List[str]:
    names = [name.strip() for name in text.split(",") if name.strip()]
    unknown = [name for name in names if name not in SCORE_NAMES]
    if unknown or not names:
        raise argparse.ArgumentTypeError(
            f"--scores: unknown score {', '.join(map(repr, unknown)) or 'list'}; use one or "
            f"more of {', '.join(SCORE_NAMES)}")
    return [name for name in SCORE_NAMES if name in names]


def register(commands) -> argparse.ArgumentParser:
    """Adds the score command to the subparsers `commands`.

    Examples
    --------
    >>> from netstrain_tools.cli import build_parser
    >>> build_parser().parse_args(["score", "a.edges", "b.edges"]).files
    ['a.edges', 'b.edges']
    """
    score = commands.add_parser("score", help="print the scores of networks",
                                description=DESCRIPTION,
                                formatter_class=argparse.RawDescriptionHelpFormatter)
    score.add_argument("files", metavar="FILE", nargs="+",
                       help=common.FILE_HELP)
    _add_common(score)
    score.add_argument("--json", action="store_true",
                       help="print one JSON object per file and line (keys: the scores, "
                       "<score>_stderr and <score>_interval, num_nodes, num_edges, file, "
                       "sha256, version and the arguments used) instead of a table")
    score.add_argument("--coordinates", metavar="POSFILE",
                       help="node positions, one 'x y' row per node id 0, 1, ...: efficiency "
                       "then uses straight-line distances as reference (and as edge lengths "
                       "when the network has no weights); one FILE only")
    score.add_argument("--scores", metavar="NAME[,NAME...]", type=_score_list, default=None,
                       help=f"compute only these scores, of: {', '.join(SCORE_NAMES)}")
    score.add_argument("--precision", metavar="EPS", default=None,
                       type=_bounded_float("--precision", 0, math.inf, low_open=True),
                       help="instead of --simulations, run blocks of 100, 100, 200, 400, ... "
                       "runs until every 95%% half-width is at most EPS (at most "
                       f"{DEFAULT_MAX_SIMULATIONS} runs); the same arguments give the same "
                       "runs")
    score.add_argument("--largest-component", action="store_true",
                       help="score the largest connected component only")
    score.add_argument("--reference-efficiency", action="store_true",
                       help="efficiency by the legacy global_efficiency (-1 when a pair is "
                       "unreachable)")
    common.add_run_options(score)
    score.set_defaults(run=run)
    return score


def _record(scores: Scores, args, path: str, digest: str) -> Dict[str, Any]:
    record: Dict[str, Any] = {}
    for key in score_records(list(scores.computed)):
        record[key] = (scores.interval(key[:-len("_interval")]) if key.endswith("_interval")
                       else getattr(scores, key))
    record.update(num_nodes=scores.num_nodes, num_edges=scores.num_edges,
                  simulations=scores.simulations, seed=scores.seed,
                  multiplier=scores.multiplier, weighted=scores.weighted,
                  reference=scores.reference, precision=scores.precision,
                  largest_component=args.largest_component)
    if args.largest_component:
        record.update(component_nodes=scores.component_nodes,
                      component_edges=scores.component_edges)
    record.update(common.provenance(args, path, digest))
    return record


def _mean_and_error(scores: Scores, name: str) -> str:
    value = getattr(scores, name)
    if name not in ROBUSTNESS_FUNCTIONS:
        return f"{value:.6g}"
    half = Z_95 * getattr(scores, f"{name}_stderr")
    if not math.isfinite(half):
        return f"{value:.4f}"
    # Enough decimals to show the half-width's first two digits below 0.001.
    # A half-width of 0 (every run the same): three digits of the value.
    scale = half if half > 0 else abs(value) / 100 if value else 1.0
    decimals = min(12, max(4, 1 - math.floor(math.log10(scale))))
    return f"{value:.{decimals}f} ± {half:.{decimals}f}"


def _efficiency_note(scores: Scores) -> str:
    if scores.global_efficiency == -1.0:
        return "  (some pair unreachable)"
    if scores.reference == "euclidean":
        return f"  (against the {scores.reference} reference)"
    return "  (against the complete graph)"


def _describe(path: str, scores: Scores) -> str:
    name = "<stdin>" if path == common.STDIO else path
    text = (f"{name}: {scores.num_nodes} nodes, {scores.num_edges} edges"
            f"{' (weighted)' if scores.weighted else ''}")
    if scores.component_nodes is not None:
        text += (f"; largest component {scores.component_nodes} nodes, "
                 f"{scores.component_edges} edges")
    return text


def _write_one(path: str, scores: Scores, out: IO[str]) -> None:
    out.write(f"{_describe(path, scores)}; {scores.simulations} runs, seed {scores.seed}, "
              f"multiplier {scores.multiplier}; ± is the 95% half-width\n")
    names = scores.computed
    width = max(map(len, names))
    for name in names:
        note = _efficiency_note(scores) if name == "global_efficiency" else ""
        out.write(f"{name:<{width}}  {_mean_and_error(scores, name)}{note}\n")


def _write_rows(results, out: IO[str]) -> None:
    names = results[0][1].computed
    header = ["file", "nodes", "edges"]
    if results[0][1].component_nodes is not None:
        header += ["component_nodes", "component_edges"]
    header += ["runs", *names]
    rows = [header]
    for path, scores in results:
        row = ["<stdin>" if path == common.STDIO else path, str(scores.num_nodes),
               str(scores.num_edges)]
        if scores.component_nodes is not None:
            row += [str(scores.component_nodes), str(scores.component_edges)]
        rows.append(row + [str(scores.simulations)] +
                    [_mean_and_error(scores, name) for name in names])
    widths = [max(len(row[i]) for row in rows) for i in range(len(header))]
    out.write(f"seed {results[0][1].seed}, multiplier {results[0][1].multiplier}; "
              "± is the 95% half-width\n")
    for row in rows:
        out.write("  ".join(cell.ljust(width) for cell, width in zip(row, widths)).rstrip()
                  + "\n")


def run(args: argparse.Namespace, out: IO[str]) -> None:
    """Runs `netstrain score` with the parsed arguments, writing to `out`.

    Examples
    --------
    >>> import sys
    >>> from netstrain_tools.cli import main
    >>> main(["score", "examples/data/karate.edges", "--scores", "global_efficiency"])
    examples/data/karate.edges: 34 nodes, 78 edges; 100 runs, seed 12345, multiplier 1; ...
    global_efficiency  0.492008  (against the complete graph)
    0
    """
    if args.coordinates and len(args.files) > 1:
        raise UserError("--coordinates needs exactly one FILE")
    if args.files.count(common.STDIO) > 1:
        raise UserError("standard input ('-') can be read once only")
    common.check_standard_input(("FILE", args.files[0]), ("--coordinates", args.coordinates))
    results = []
    warned = set()
    for path in args.files:
        network, digest = common.read_input(args, path)
        coordinates = common.read_positions(args.coordinates, network,
                                            args.max_input_size)
        with common.thread_setting(args.threads):
            scores = _score_network(network, args.simulations, args.seed, args.multiplier,
                                    None, coordinates, args.scores, args.precision,
                                    DEFAULT_MAX_SIMULATIONS, args.largest_component,
                                    common.show_progress(args), common.PROGRESS_DELAY,
                                    reference_efficiency=args.reference_efficiency)
        if any(name in ROBUSTNESS_FUNCTIONS for name in scores.computed) \
                and scores.simulations not in warned:
            warned.add(scores.simulations)
            common.warn_repeated_seeds(args.seed, args.multiplier, scores.simulations,
                                       sys.stderr)
        if args.json:
            common.dump_json(_record(scores, args, path, digest), out)
            out.flush()
        else:
            results.append((path, scores))
    if results:
        if len(results) == 1:
            _write_one(*results[0], out)
        else:
            _write_rows(results, out)
