"""One way to show an estimate and its uncertainty, in every command's
tables and in the plot legends: `value ± stderr [low, high]`, where ± is
the standard error and [low, high] the 95% interval value ∓ 1.96 stderr.

The digits follow the standard error: two significant digits of it, and the
estimate and interval to the same decimal place. A standard error of 0
(every run gave the same value) shows the estimate with ZERO_STDERR_DIGITS
significant digits and `± 0`; an unknown one (a single run) `± n/a`.
"""
from __future__ import annotations

import math
from typing import Any, Optional, Tuple

import numpy as np
from numpy.typing import NDArray

# Two-sided 95% interval of a normal mean.
Z_95 = 1.96
# Significant digits of an estimate whose standard error is 0.
ZERO_STDERR_DIGITS = 6
# Past these, fixed-point digits would be mostly zeros: scientific notation.
MAX_DECIMALS = 15
MAX_FIXED = 1e15


def interval(value: float, stderr: Optional[float]) -> Tuple[float, float]:
    """The 95% interval (value - 1.96 stderr, value + 1.96 stderr).

    Parameters
    ----------
    value : float
        The estimate.
    stderr : float or None
        Its standard error; None or NaN gives a NaN interval.

    Returns
    -------
    tuple of (float, float)
        The interval.

    Examples
    --------
    >>> from netstrain_tools.uncertainty import interval
    >>> interval(0.5, 0.125)
    (0.255, 0.745)
    """
    half = Z_95 * (math.nan if stderr is None else stderr)
    return (value - half, value + half)


def _zero_stderr(value: float) -> str:
    text = f"{value:#.{ZERO_STDERR_DIGITS}g}"
    return text[:-1] if text.endswith(".") else text


def format_estimate(value: float, stderr: Optional[float], *, with_interval: bool = True
                    ) -> str:
    """`value ± stderr [low, high]` with digits chosen from the standard error.

    Parameters
    ----------
    value : float
        The estimate.
    stderr : float or None
        Its standard error: 0 when every run agreed, None or NaN when
        unknown (one run).
    with_interval : bool
        Append the 95% interval `[low, high]` (when the standard error is
        positive).

    Returns
    -------
    str
        The text.

    Examples
    --------
    >>> from netstrain_tools.uncertainty import format_estimate
    >>> format_estimate(0.2099832, 0.00171)
    '0.2100 ± 0.0017 [0.2066, 0.2133]'
    >>> format_estimate(0.2099832, 0.00996, with_interval=False)
    '0.210 ± 0.010'
    >>> format_estimate(0.000816993, 0.0), format_estimate(1.0, float("nan"))
    ('0.000816993 ± 0', '1.00000 ± n/a')
    """
    if not math.isfinite(value):
        return f"{value}"
    if stderr is None or math.isnan(stderr):
        return f"{_zero_stderr(value)} ± n/a"
    if stderr == 0 or math.isinf(stderr):
        return f"{_zero_stderr(value)} ± {abs(stderr):g}"
    low, high = interval(value, stderr)
    # Rounding the standard error to two digits may carry (0.0096 -> 0.010):
    # the exponent of the rounded value decides the decimals.
    exponent = int(f"{abs(stderr):.1e}".split("e")[1])
    decimals = 1 - exponent
    largest = max(abs(value), abs(low), abs(high))
    if decimals > MAX_DECIMALS or largest >= MAX_FIXED:
        lead = int(f"{largest:.0e}".split("e")[1]) if largest else exponent
        digits = max(lead - exponent + 1, 1)

        def shown(x: float) -> str:
            return f"{x:.{digits}e}"
        error = f"{abs(stderr):.1e}"
    else:
        def shown(x: float) -> str:
            text = f"{x:.{decimals}f}" if decimals >= 0 else f"{round(x, decimals):.0f}"
            # A bound that rounds to zero from below is 0, not -0.
            return text[1:] if text.startswith("-") and not text.strip("-0.") else text
        error = shown(abs(stderr))
    text = f"{shown(value)} ± {error}"
    return f"{text} [{shown(low)}, {shown(high)}]" if with_interval else text


class RunStatistics:
    """Mean in run order (the compiled functions' bits) and the spread of
    run scores, gathered block by block.

    The spread uses Chan, Golub and LeVeque's pairwise update of the sum of
    squared deviations ("Algorithms for computing the sample variance", The
    American Statistician 37, 1983) on the scores less the first one (so
    that equal scores give exactly 0), over blocks fixed by the arguments:
    it too is the same on every machine and thread count. This is the one
    mean and standard error of run scores computed in Python.

    Examples
    --------
    >>> import numpy as np
    >>> from netstrain_tools.uncertainty import RunStatistics
    >>> runs = RunStatistics()
    >>> runs.add(np.array([0.5, 0.25])); runs.add(np.array([0.75]))
    >>> runs.runs, runs.score, round(runs.stderr, 6)
    (3, 0.5, 0.144338)
    """

    def __init__(self) -> None:
        self.runs = 0
        self.total = 0.0
        self.shift: Optional[float] = None
        self.mean = 0.0      # of the shifted scores
        self.squares = 0.0

    def add(self, values: NDArray[Any]) -> None:
        """Adds a block of run scores, in run order.

        Examples
        --------
        >>> import numpy as np
        >>> from netstrain_tools.uncertainty import RunStatistics
        >>> runs = RunStatistics()
        >>> runs.add(np.array([1.0, 1.0]))
        >>> runs.score, runs.stderr
        (1.0, 0.0)
        """
        for value in values.tolist():
            self.total += value
        count = len(values)
        if count == 0:
            return
        if self.shift is None:
            self.shift = float(values[0])
        shifted = values - self.shift
        block_mean = float(np.mean(shifted))
        block_squares = float(np.sum((shifted - block_mean) ** 2))
        delta = block_mean - self.mean
        runs = self.runs + count
        self.squares += block_squares + delta * delta * self.runs * count / runs
        self.mean += delta * count / runs
        self.runs = runs

    @property
    def score(self) -> float:
        return self.total / self.runs if self.runs else math.nan

    @property
    def stderr(self) -> float:
        if self.runs < 2:
            return math.nan
        return math.sqrt(self.squares / (self.runs - 1)) / math.sqrt(self.runs)
