"""`netstrain efficiency --attack`: efficiency under attack from the shell,
with the dismantling strategies' options, as a table, CSV and JSON."""
from __future__ import annotations

import argparse
import csv
import math
from typing import IO, Any, Callable, Dict, List, Optional, Sequence, Tuple, Union

import numpy as np
from numpy.typing import NDArray

from ..defaults import (DEFAULT_FRACTIONS, DEFAULT_SIMULATIONS, INT32_MAX, INT32_MIN,
                        NODE_STRATEGIES)
from ..efficiency import AttackEfficiency, efficiency_under_attack
from ..network import Network
from ..uncertainty import format_estimate, interval
from . import options, writing
from .dismantle import read_orders
from .errors import UserError
from .estimate import Part, efficiency_pass, strategy_runs


def _parse_fractions(text: str) -> List[float]:
    values = []
    for field in text.split(","):
        try:
            value = float(field)
        except ValueError:
            value = math.nan
        if not 0.0 <= value <= 1.0:
            raise argparse.ArgumentTypeError(
                f"--fractions: {field.strip()!r} is no fraction in [0, 1]; give fractions "
                "of the nodes separated by commas, e.g. 0,0.05,0.1")
        values.append(value)
    return values


def add_attack_options(parser: argparse.ArgumentParser) -> None:
    """--attack and the options of its runs.

    Examples
    --------
    >>> from netstrain_tools.cli import build_parser
    >>> args = build_parser().parse_args(["efficiency", "a.edges", "--attack", "degree",
    ...                                   "--fractions", "0,0.1"])
    >>> args.attack, args.fractions
    (['degree'], [0.0, 0.1])
    """
    group = parser.add_argument_group(
        "efficiency under attack", "normalised efficiency after the first round(f n) nodes\n"
        "of each run's removal order are isolated, for every fraction f")
    group.add_argument("--attack", metavar="STRATEGY[,STRATEGY...]", type=_parse_strategies,
                       help=f"node strategies, separated by commas: "
                       f"{', '.join(NODE_STRATEGIES)}")
    group.add_argument("--fractions", metavar="F,F,...", type=_parse_fractions, default=None,
                       help="fractions of the nodes removed (default "
                       f"{','.join(f'{f:g}' for f in DEFAULT_FRACTIONS)})")
    group.add_argument("--simulations", metavar="N", default=None,
                       type=options.bounded_int("--simulations", 1, INT32_MAX),
                       help=f"runs of each attack (default {DEFAULT_SIMULATIONS})")
    group.add_argument("--multiplier", metavar="M", default=None,
                       type=options.bounded_int("--multiplier", INT32_MIN, INT32_MAX),
                       help="seed multiplier: run i is seeded with M * S * i (default 1)")
    group.add_argument("--radius", metavar="L", default=None,
                       type=options.bounded_int("--radius", 1, INT32_MAX),
                       help="collective_influence radius (default 2)")
    group.add_argument("--recompute-every", metavar="B", default=None,
                       type=options.bounded_int("--recompute-every", 1, INT32_MAX),
                       help="adaptive_betweenness: removals between recomputations "
                       "(default 1)")
    group.add_argument("--order", metavar="ORDER.npy",
                       help="removal orders for the 'order' strategy: a .npy file of "
                       "integers, one permutation of the node indices for every run, or one "
                       "such row per run")
    group.add_argument("--attack-csv", metavar="OUT.csv",
                       help="write the curves as CSV ('-': standard output): fraction, "
                       "removed, then each strategy's efficiency and standard error")


def _parse_strategies(text: str) -> List[str]:
    names = [name.strip() for name in text.split(",") if name.strip()]
    for name in names or [""]:
        if name not in NODE_STRATEGIES:
            raise argparse.ArgumentTypeError(
                f"--attack: {name!r} is no node strategy; use one of "
                f"{', '.join(NODE_STRATEGIES)}")
        if names.count(name) > 1:
            raise argparse.ArgumentTypeError(f"--attack: {name!r} is named twice")
    return names


def _fractions(args: argparse.Namespace) -> List[float]:
    fractions: List[float] = (list(DEFAULT_FRACTIONS) if args.fractions is None
                              else args.fractions)
    return fractions


def _simulations(args: argparse.Namespace) -> int:
    simulations: int = DEFAULT_SIMULATIONS if args.simulations is None else args.simulations
    return simulations


def _recompute_every(args: argparse.Namespace) -> int:
    every: int = 1 if args.recompute_every is None else args.recompute_every
    return every


def check_attack_options(args: argparse.Namespace) -> None:
    """Options of the attack given without --attack, or 'order' without
    --order (and the reverse), are refused before any work.

    Examples
    --------
    >>> import argparse
    >>> from netstrain_tools.cli.attack import check_attack_options
    >>> check_attack_options(argparse.Namespace(attack=["order"], order=None))
    Traceback (most recent call last):
    ...
    netstrain_tools.cli.errors.UserError: --attack order needs the removal orders: ...
    """
    if not args.attack:
        given = [option for option, value in (
            ("--fractions", args.fractions), ("--simulations", args.simulations),
            ("--multiplier", args.multiplier), ("--radius", args.radius),
            ("--recompute-every", args.recompute_every), ("--order", args.order),
            ("--attack-csv", args.attack_csv)) if value is not None]
        if given:
            raise UserError(f"{given[0]} is read with --attack STRATEGY only")
        return
    if "order" in args.attack and not args.order:
        raise UserError("--attack order needs the removal orders: --order ORDER.npy, one "
                        "permutation of the node indices for every run or one per run")
    if args.order and "order" not in args.attack:
        raise UserError("--order is read by --attack order only")
    if args.order and getattr(args, "largest_component", False):
        raise UserError("--order gives removal orders of the whole network; it cannot be "
                        "combined with --largest-component")


def attack_orders(args: argparse.Namespace, network: Network) -> Optional[NDArray[Any]]:
    """The --order file as (runs, n) orders, or None without --attack order.

    Examples
    --------
    >>> import argparse
    >>> from netstrain_tools import Network
    >>> from netstrain_tools.cli.attack import attack_orders
    >>> attack_orders(argparse.Namespace(attack=["degree"]), Network(2, [[0, 1]], None, "ab"))
    """
    if not args.attack or "order" not in args.attack:
        return None
    runs = _simulations(args)
    given = read_orders(argparse.Namespace(order=args.order, simulations=runs,
                                           max_input_size=args.max_input_size),
                        network.num_nodes, "node")
    return np.ascontiguousarray(np.broadcast_to(given, (runs, network.num_nodes)))


def attack_work(args: argparse.Namespace, num_nodes: int, num_edges: int, weighted: bool,
                positions: bool) -> List[Part]:
    """The parts of the --attack work, for the estimate of its time.

    Examples
    --------
    >>> import argparse
    >>> from netstrain_tools.cli.attack import attack_work
    >>> args = argparse.Namespace(attack=["degree"], fractions=None, simulations=None,
    ...                           recompute_every=None)
    >>> [part.name for part in attack_work(args, 100, 300, False, False)]
    ['attack degree']
    """
    parts = []
    for name in args.attack or ():
        runs = _simulations(args)
        orders = strategy_runs(name, num_nodes, num_edges, runs, False, _recompute_every(args))
        passes = efficiency_pass(f"attack {name}", num_nodes, num_edges, weighted, None,
                                 positions, passes=runs * len(_fractions(args)),
                                 shorten="fewer --simulations or --fractions")
        parts.append(Part(passes.name, passes.seconds + orders.seconds,
                          max(passes.pieces, orders.pieces),
                          passes.shorten if orders.shorten == "fewer --simulations"
                          else f"{passes.shorten}; {orders.shorten}"))
    return parts


def run_attacks(args: argparse.Namespace, network: Network, coordinates: Optional[NDArray[Any]],
                given: Optional[NDArray[Any]],
                bar: Any) -> List[Tuple[str, AttackEfficiency]]:
    """The efficiency-under-attack curves of every --attack strategy, in
    order, each a step of `bar`.

    Examples
    --------
    >>> import argparse
    >>> from netstrain_tools import Network
    >>> from netstrain_tools.cli.attack import run_attacks
    >>> from netstrain_tools.progress import silent_bar
    >>> args = argparse.Namespace(attack=["degree"], fractions=[0.0, 0.25], simulations=2,
    ...                           seed=1, multiplier=None, radius=None,
    ...                           recompute_every=None, threads=None)
    >>> star = Network(4, [[0, 1], [0, 2], [0, 3]], None, range(4))
    >>> [(name, curve.value.tolist()) for name, curve in run_attacks(args, star, None, None,
    ...                                                              silent_bar())]
    [('degree', [0.75, 0.0])]
    """
    curves = []
    for name in args.attack or ():
        bar.describe(f"attack {name}")
        strategy: Union[str, NDArray[Any]] = name
        if name == "order":
            assert given is not None, "the order attack comes with --order"
            strategy = given
        try:
            curve = efficiency_under_attack(
                network, strategy, _fractions(args),
                _simulations(args), args.seed, 1 if args.multiplier is None else args.multiplier,
                coordinates=coordinates, radius=2 if args.radius is None else args.radius,
                recompute_every=_recompute_every(args), threads=args.threads)
        except ValueError as error:
            if name != "order":
                raise
            raise UserError(f"--order {args.order}: {error}") from None
        curves.append((name, curve))
        bar.update(1)
    return curves


def _removed(curve: AttackEfficiency, num_nodes: int) -> List[int]:
    """Nodes removed at each fraction: floor(f n + 1/2)."""
    return [int(math.floor(f * num_nodes + 0.5)) for f in curve.fractions.tolist()]


def attack_records(curves: Sequence[Tuple[str, AttackEfficiency]],
                   num_nodes: int) -> List[Dict[str, Any]]:
    """One JSON record per strategy; interval[i] is the 95% interval of
    value[i].

    Examples
    --------
    >>> from netstrain_tools import Network, efficiency_under_attack
    >>> from netstrain_tools.cli.attack import attack_records
    >>> star = Network(4, [[0, 1], [0, 2], [0, 3]], None, range(4))
    >>> curve = efficiency_under_attack(star, "degree", [0.0, 0.25], 2)
    >>> record = attack_records([("degree", curve)], 4)[0]
    >>> record["removed"], record["value"], record["interval"][1]
    ([0, 1], [0.75, 0.0], [0.0, 0.0])
    """
    return [{"strategy": name, "fractions": curve.fractions.tolist(),
             "removed": _removed(curve, num_nodes), "value": curve.value.tolist(),
             "stderr": curve.stderr.tolist(),
             "interval": [list(interval(float(value), float(error)))
                          for value, error in zip(curve.value, curve.stderr)],
             "simulations": curve.simulations, "seed": curve.seed,
             "multiplier": curve.multiplier} for name, curve in curves]


def attack_csv_writer(curves: Sequence[Tuple[str, AttackEfficiency]],
                      num_nodes: int) -> Callable[[Any], None]:
    """write(target) of the CSV: fraction, removed, then per strategy
    efficiency_<strategy> and efficiency_<strategy>_stderr.

    Examples
    --------
    >>> import sys
    >>> from netstrain_tools import Network, efficiency_under_attack
    >>> from netstrain_tools.cli.attack import attack_csv_writer
    >>> star = Network(4, [[0, 1], [0, 2], [0, 3]], None, range(4))
    >>> curve = efficiency_under_attack(star, "degree", [0.0, 0.25], 2)
    >>> attack_csv_writer([("degree", curve)], 4)(sys.stdout)
    fraction,removed,efficiency_degree,efficiency_degree_stderr
    0.0,0,0.75,0.0
    0.25,1,0.0,0.0
    """
    def rows(stream: IO[str]) -> None:
        writer = csv.writer(stream, lineterminator="\n")
        header = ["fraction", "removed"]
        for name, _ in curves:
            header += [f"efficiency_{name}", f"efficiency_{name}_stderr"]
        writer.writerow(header)
        first = curves[0][1]
        for i, (f, k) in enumerate(zip(first.fractions.tolist(), _removed(first, num_nodes))):
            row = [repr(f), k]
            for _, curve in curves:
                row += [repr(float(curve.value[i])), repr(float(curve.stderr[i]))]
            writer.writerow(row)
    return writing.text_writer(rows)


def write_attack_table(curves: Sequence[Tuple[str, AttackEfficiency]], num_nodes: int,
                       out: IO[str]) -> None:
    """The curves as a table: one row per fraction, one column per strategy,
    each cell estimate ± stderr [95% interval].

    Examples
    --------
    >>> import sys
    >>> from netstrain_tools import Network, efficiency_under_attack
    >>> from netstrain_tools.cli.attack import write_attack_table
    >>> star = Network(4, [[0, 1], [0, 2], [0, 3]], None, range(4))
    >>> curve = efficiency_under_attack(star, "degree", [0.0, 0.25], 2)
    >>> write_attack_table([("degree", curve)], 4, sys.stdout)
    efficiency under attack: 2 runs, seed 12345, multiplier 1
    fraction  removed  degree ± stderr [95% interval]
    0         0        0.750000 ± 0
    0.25      1        0.00000 ± 0
    """
    first = curves[0][1]
    out.write(f"efficiency under attack: {first.simulations} runs, seed {first.seed}, "
              f"multiplier {first.multiplier}\n")
    cells = [["fraction", "removed",
              *(f"{name} ± stderr [95% interval]" for name, _ in curves)]]
    for i, (f, k) in enumerate(zip(first.fractions.tolist(), _removed(first, num_nodes))):
        cells.append([f"{f:g}", str(k), *(_mean(curve, i) for _, curve in curves)])
    widths = [max(len(row[j]) for row in cells) for j in range(len(cells[0]))]
    for row in cells:
        out.write("  ".join(cell.ljust(width) for cell, width in zip(row, widths)).rstrip()
                  + "\n")


def _mean(curve: AttackEfficiency, i: int) -> str:
    return format_estimate(float(curve.value[i]), float(curve.stderr[i]))
