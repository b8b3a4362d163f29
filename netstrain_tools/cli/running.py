"""How a command runs: progress bars, the note of long work and the
warning of repeated run seeds."""
from __future__ import annotations

import argparse
import sys
from typing import IO, Any, Optional, Sequence

from ..progress import progress_bar
from ..runs import distinct_run_seeds
from .estimate import Part, announce

# A progress bar appears once work has run this long (seconds).
PROGRESS_DELAY = 1.0


def warn_repeated_seeds(seed: int, multiplier: int, runs: int, err: IO[str]) -> None:
    """A warning on `err` when runs 1 ... runs draw fewer distinct random
    sequences than there are runs.

    Examples
    --------
    >>> import sys
    >>> from netstrain_tools.cli.running import warn_repeated_seeds
    >>> warn_repeated_seeds(2 ** 31, 1, 100, sys.stdout)
    netstrain: warning: seed 2147483648 and multiplier 1 give only 2 distinct run seeds ...
    """
    distinct = distinct_run_seeds(seed, multiplier, runs)
    if distinct < runs:
        err.write(f"netstrain: warning: seed {seed} and multiplier {multiplier} give only "
                  f"{distinct} distinct run seeds for {runs} runs; the other runs repeat "
                  "them\n")


def show_progress(args: argparse.Namespace) -> bool:
    """A progress bar only on a terminal, and not with --quiet.

    Examples
    --------
    >>> import argparse
    >>> from netstrain_tools.cli.running import show_progress
    >>> show_progress(argparse.Namespace(quiet=True))
    False
    """
    return not args.quiet and sys.stderr.isatty()


def progress(args: argparse.Namespace, total: Optional[int], unit: str,
             description: Optional[str] = None) -> Any:
    """The command's progress bar: on a terminal and without --quiet, a tqdm
    bar on standard error that appears once the work has lasted
    PROGRESS_DELAY seconds, also inside one long compiled call; else a
    stand-in that ignores updates. Its steps (strategies, measures) differ
    in cost, so it shows the time elapsed, not a rate. `bar.describe(name)`
    names the strategy or measure running.

    Examples
    --------
    >>> import argparse
    >>> from netstrain_tools.cli.running import progress
    >>> with progress(argparse.Namespace(quiet=True), 2, "strategies") as bar:
    ...     bar.describe("degree"); bar.update(1)
    """
    return progress_bar(total, show_progress(args), unit, PROGRESS_DELAY, description,
                        rate=False)


def announce_long_work(args: argparse.Namespace, parts: Sequence[Part],
                       what: str = "this") -> None:
    """The note on standard error, before work predicted to take longer than
    a minute, of how long `what` will take and how to shorten it (see
    commands.estimate); none with --quiet.

    Examples
    --------
    >>> import argparse
    >>> from netstrain_tools.cli.running import announce_long_work
    >>> from netstrain_tools.cli.estimate import Part
    >>> announce_long_work(argparse.Namespace(quiet=True, threads=1),
    ...                    [Part("vulnerability", 1e6, 1, "leave it out")])
    """
    announce(parts, getattr(args, "threads", None), args.quiet, sys.stderr, what)
