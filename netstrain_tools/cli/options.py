"""The options the commands share: the parser, bounded numbers, the run
options (simulations, seed, multiplier, threads, quiet) and the readers'."""
from __future__ import annotations

import argparse
import math
from typing import Callable, NoReturn

from ..defaults import (DEFAULT_SEED, DEFAULT_SIMULATIONS, INT32_MAX, INT32_MIN, MAX_THREADS,
                        UINT32_MAX)
from ..readers.options import add_reader_arguments
from .errors import EXIT_USAGE


STDIO = "-"


# The FILE argument of every command.
FILE_HELP = ("network file: edge list (any other name), .npy, .graphml, .gml, .net or "
             ".pajek, .dot or .gv, each also as .gz, .bz2 or .xz; '-' reads an edge list "
             "from standard input")


class Parser(argparse.ArgumentParser):
    """argparse with a one-line error message instead of usage plus error."""

    def error(self, message: str) -> NoReturn:
        """Exits with code 2 after one line on standard error.

        Examples
        --------
        >>> from netstrain_tools.cli.options import Parser
        >>> Parser(prog="netstrain").error("bad")
        Traceback (most recent call last):
        ...
        SystemExit: 2
        """
        self.exit(EXIT_USAGE, f"{self.prog}: error: {message} (see '{self.prog} --help')\n")


def bounded_int(name: str, low: int, high: int) -> Callable[[str], int]:
    """argparse type: an integer in low ... high.

    Examples
    --------
    >>> from netstrain_tools.cli.options import bounded_int
    >>> bounded_int("--radius", 1, 10)("3")
    3
    """
    def parse(text: str) -> int:
        try:
            value = int(text)
        except ValueError:
            raise argparse.ArgumentTypeError(f"{name} must be an integer, not {text!r}")
        if not low <= value <= high:
            raise argparse.ArgumentTypeError(f"{name} must lie in {low} ... {high}, not {value}")
        return value
    return parse


def bounded_float(name: str, low: float, high: float,
                  low_open: bool = False) -> Callable[[str], float]:
    """argparse type: a finite number in [low, high] (in (low, high] when
    low_open).

    Examples
    --------
    >>> from netstrain_tools.cli.options import bounded_float
    >>> bounded_float("--threshold", 0, 1)("0.25")
    0.25
    """
    def parse(text: str) -> float:
        try:
            value = float(text)
        except ValueError:
            raise argparse.ArgumentTypeError(f"{name} must be a number, not {text!r}")
        if not (math.isfinite(value) and (value > low if low_open else value >= low)
                and value <= high):
            if low_open:
                limits = f"be a number above {low:g}" if low else "be a positive number"
            else:
                limits = f"lie in [{low:g}, {high:g}]"
            raise argparse.ArgumentTypeError(f"{name} must {limits}, not {text}")
        return value
    return parse


def add_run_arguments(parser: argparse.ArgumentParser) -> None:
    """--simulations, --seed and --multiplier, and the readers' options.

    Examples
    --------
    >>> import argparse
    >>> from netstrain_tools.cli.options import add_run_arguments
    >>> parser = argparse.ArgumentParser()
    >>> add_run_arguments(parser)
    >>> args = parser.parse_args(["--seed", "7"])
    >>> args.simulations, args.seed, args.multiplier
    (100, 7, 1)
    """
    parser.add_argument("--simulations", metavar="N", default=DEFAULT_SIMULATIONS,
                        type=bounded_int("--simulations", 1, INT32_MAX),
                        help=f"number of random runs to average (default {DEFAULT_SIMULATIONS})")
    parser.add_argument("--seed", metavar="S", default=DEFAULT_SEED,
                        type=bounded_int("--seed", 0, UINT32_MAX),
                        help=f"random seed, 0 ... 2^32-1 (default {DEFAULT_SEED}); the same "
                        "seed gives the same scores")
    parser.add_argument("--multiplier", metavar="M", default=1,
                        type=bounded_int("--multiplier", INT32_MIN, INT32_MAX),
                        help="seed multiplier: run i is seeded with M * S * i (default 1)")
    add_reader_arguments(parser)


def add_run_options(parser: argparse.ArgumentParser) -> None:
    """--threads and --quiet.

    Examples
    --------
    >>> import argparse
    >>> from netstrain_tools.cli.options import add_run_options
    >>> parser = argparse.ArgumentParser()
    >>> add_run_options(parser)
    >>> parser.parse_args(["--threads", "2"]).threads
    2
    """
    parser.add_argument("--threads", metavar="N", default=None,
                        type=bounded_int("--threads", 1, MAX_THREADS),
                        help="worker threads of the computation (default: NETSTRAIN_NUM_THREADS, "
                        "else every CPU available); results do not depend on it")
    parser.add_argument("--quiet", action="store_true",
                        help="no progress bars (shown on a terminal for work over a "
                        "second) and no note of long work")
