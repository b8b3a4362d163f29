"""Robustness curves as CSV, as NumPy arrays, as JSON and as a figure.

Files are written whole or not at all: into a temporary file in the same
folder, moved over the target only once complete (`replaced_atomically`);
devices, FIFOs and /dev/stdout are written straight through.
matplotlib is imported only inside `plot_curves`, and through its
object-oriented API with the Agg canvas: no pyplot state, no display needed.
"""
from __future__ import annotations

import contextlib
import csv
import math
import os
import re
import stat
import sys
import tempfile
from typing import IO, Any, Dict, Iterator, Optional, Tuple, Union

import numpy as np

from .uncertainty import format_estimate, interval

CSV_COLUMNS = ("removed", "fraction_removed", "largest_component_random",
               "largest_component_targeted")
BAND_COLUMNS = ("random_p10", "random_p90", "targeted_p10", "targeted_p90")

PathOrFile = Union[str, "os.PathLike[str]", IO[str]]

# Resolution and raster size bounds of a figure: at 1200 dpi the largest
# figure here (the dismantling figure of 10 strategies) has about 80 million
# pixels, some 320 MB while drawn.
MIN_DPI = 10
MAX_DPI = 1200
MAX_PIXELS = 80_000_000


def check_resolution(figure, dpi: float) -> None:
    """Raises ValueError when `dpi` lies outside MIN_DPI ... MAX_DPI or the
    figure would have more than MAX_PIXELS pixels at that resolution.

    Examples
    --------
    >>> from matplotlib.figure import Figure
    >>> from netstrain_tools.plotting import check_resolution
    >>> check_resolution(Figure(figsize=(6, 4)), 9000)
    Traceback (most recent call last):
    ...
    ValueError: dpi: 9000 is outside 10 ... 1200
    """
    if not MIN_DPI <= dpi <= MAX_DPI:
        raise ValueError(f"dpi: {dpi:g} is outside {MIN_DPI} ... {MAX_DPI}")
    width, height = figure.get_size_inches()
    pixels = width * dpi * height * dpi
    if pixels > MAX_PIXELS:
        raise ValueError(f"the figure would have {pixels / 1e6:.0f} million pixels at "
                         f"{dpi:g} dpi, more than {MAX_PIXELS // 1_000_000} million; lower the "
                         "dpi")


def _mode_for_new_file(path: str) -> int:
    """The permissions the file would get from open(): the old file's, else
    0o666 less the umask."""
    try:
        return os.stat(path).st_mode & 0o7777
    except FileNotFoundError:
        umask = os.umask(0)
        os.umask(umask)
        return 0o666 & ~umask


# A folder of open descriptors: /proc/PID/fd or /proc/PID/task/TID/fd.
_DESCRIPTOR_FOLDER = re.compile(r"/proc/(\d+)(?:/task/\d+)?/fd")


def _own_descriptor(path: str) -> Optional[int]:
    """The number of this process's open descriptor that `path` names
    through /proc (/dev/stdout, /dev/fd/N, /proc/self/fd/N, or a symlink to
    one of them), else None."""
    current = os.path.abspath(path)
    for _ in range(40):   # the kernel's own bound on symlink hops
        folder = os.path.realpath(os.path.dirname(current))
        match = _DESCRIPTOR_FOLDER.fullmatch(folder)
        name = os.path.basename(current)
        if match and int(match.group(1)) == os.getpid() and name.isdigit():
            return int(name) if os.path.lexists(current) else None
        if not os.path.islink(current):
            return None
        current = os.path.join(folder, os.readlink(current))
    return None


def output_target(path) -> Tuple[str, Union[str, int]]:
    """How a file name is written: ("replace", file) for a regular file or
    a new name, the symlinks followed to the file they end at;
    ("descriptor", number) for a name of an open descriptor of this process
    (/dev/stdout, /dev/fd/N); ("stream", file) for anything else that
    exists (a character device such as /dev/null or a terminal, a FIFO),
    which is written straight through, never replaced.

    Examples
    --------
    >>> from netstrain_tools.plotting import output_target
    >>> output_target("/dev/null")
    ('stream', '/dev/null')
    >>> output_target("/dev/stdout")
    ('descriptor', 1)
    """
    path = os.fspath(path)
    descriptor = _own_descriptor(path)
    if descriptor is not None:
        return "descriptor", descriptor
    real = os.path.realpath(path)
    try:
        mode = os.stat(real).st_mode
    except FileNotFoundError:
        return "replace", real
    return ("replace" if stat.S_ISREG(mode) else "stream"), real


@contextlib.contextmanager
def replaced_atomically(path, binary: bool = False) -> Iterator[IO[Any]]:
    """A handle on a temporary file beside `path`, moved over `path` with
    os.replace when the block ends without an exception, removed otherwise:
    a failure (a full disk) leaves the old file as it was. The file gets the
    old file's permissions, else those open() would give it.

    A symlink is followed: the temporary file goes beside the file it ends
    at, which is replaced, and the link stays. What is no regular file (a
    character device, a FIFO, /dev/stdout) is written straight through, as
    `output_target` tells.

    Parameters
    ----------
    path : str or path-like
        The file to write.
    binary : bool
        A binary handle instead of a UTF-8 text one.

    Yields
    ------
    file object
        The handle on the temporary file.

    Examples
    --------
    >>> import pathlib, tempfile
    >>> from netstrain_tools.plotting import replaced_atomically
    >>> target = pathlib.Path(tempfile.mkdtemp()) / "out.txt"
    >>> with replaced_atomically(target) as handle:
    ...     _ = handle.write("done\\n")
    >>> target.read_text()
    'done\\n'
    """
    kind, where = output_target(path)
    mode = "wb" if binary else "w"
    text = {} if binary else {"newline": "", "encoding": "utf-8"}
    if kind == "descriptor":
        # Through a copy of the descriptor, at its offset: what the shell
        # redirected it to gets the data in order after what came before.
        for stream in (sys.stdout, sys.stderr):
            with contextlib.suppress(AttributeError, OSError, ValueError):
                if stream.fileno() == where:
                    stream.flush()
        with os.fdopen(os.dup(where), mode, **text) as handle:
            yield handle
        return
    if kind == "stream":
        with open(where, mode, **text) as handle:
            yield handle
        return
    folder = os.path.dirname(where)
    descriptor, temporary = tempfile.mkstemp(
        dir=folder, prefix=f".{os.path.basename(where)}.", suffix=".part")
    try:
        with os.fdopen(descriptor, mode, **text) as handle:
            yield handle
        os.chmod(temporary, _mode_for_new_file(where))
        os.replace(temporary, where)
    except BaseException:
        with contextlib.suppress(OSError):
            os.unlink(temporary)
        raise


def _write_csv_rows(curves, handle: IO[str]) -> None:
    writer = csv.writer(handle, lineterminator="\n")
    bands = curves.random_band is not None and curves.targeted_band is not None
    writer.writerow(CSV_COLUMNS + (BAND_COLUMNS if bands else ()))
    columns = [curves.fraction_removed, curves.random, curves.targeted]
    if bands:
        columns += [curves.random_band[0], curves.random_band[1],
                    curves.targeted_band[0], curves.targeted_band[1]]
    for k, values in enumerate(zip(*columns)):
        writer.writerow((k, *(repr(float(value)) for value in values)))


def write_curves_csv(curves, path: PathOrFile) -> None:
    """One row per k = 0 ... n: nodes removed, fraction removed, the two mean
    largest-component fractions and, when the curves have them, the 10% and
    90% quantiles across runs; floats at full precision.

    Time: O(n).

    Parameters
    ----------
    curves : Curves
        The curves.
    path : str, path-like or text file object
        A file name (written atomically) or an open text handle.

    Examples
    --------
    >>> import io
    >>> import numpy as np
    >>> from netstrain_tools import Curves
    >>> from netstrain_tools.plotting import write_curves_csv
    >>> out = io.StringIO()
    >>> write_curves_csv(Curves(np.array([1, .5, 0]), np.array([1, 0, 0]), .5, .5,
    ...                         2, 1, 1, 1, 1), out)
    >>> print(out.getvalue().splitlines()[1])
    0,0.0,1.0,1.0
    """
    if hasattr(path, "write"):
        _write_csv_rows(curves, path)
        return
    with replaced_atomically(path) as handle:
        _write_csv_rows(curves, handle)


def curve_arrays(curves) -> Dict[str, Any]:
    """The curves' arrays and numbers under the names that `write_curves_npz`
    and the JSON output use: each critical fraction and R (Schneider et al.
    2011) with its `_stderr` and `_interval` (the 95% interval) beside it.

    Parameters
    ----------
    curves : Curves
        The curves.

    Returns
    -------
    dict
        Name to array or number (None for a standard error not computed).

    Examples
    --------
    >>> import numpy as np
    >>> from netstrain_tools import Curves
    >>> from netstrain_tools.plotting import curve_arrays
    >>> sorted(curve_arrays(Curves(np.ones(2), np.ones(2), 1., 1., 1, 0, 1, 1, 1)))[:3]
    ['critical_fraction_random', 'critical_fraction_random_interval', \
'critical_fraction_random_stderr']
    """
    arrays = {
        "fraction_removed": curves.fraction_removed,
        "largest_component_random": curves.random,
        "largest_component_targeted": curves.targeted,
    }
    for name in ("critical_fraction_random", "critical_fraction_targeted",
                 "robustness_random", "robustness_targeted"):
        value, stderr = getattr(curves, name), getattr(curves, f"{name}_stderr")
        arrays.update({name: value, f"{name}_stderr": stderr,
                       f"{name}_interval": list(interval(value, stderr))})
    if curves.random_band is not None:
        arrays["random_band"] = curves.random_band
    if curves.targeted_band is not None:
        arrays["targeted_band"] = curves.targeted_band
    return arrays


def write_curves_npz(curves, path) -> None:
    """The arrays of `curve_arrays` in one .npz file (np.load reads it), the
    bands as (2, n + 1) arrays of the 10% and 90% quantiles; written
    atomically. Time: O(n).

    Parameters
    ----------
    curves : Curves
        The curves.
    path : str or path-like
        The .npz file.

    Examples
    --------
    >>> import pathlib, tempfile
    >>> import numpy as np
    >>> from netstrain_tools import Curves
    >>> from netstrain_tools.plotting import write_curves_npz
    >>> path = pathlib.Path(tempfile.mkdtemp()) / "curves.npz"
    >>> write_curves_npz(Curves(np.ones(2), np.ones(2), 1., 1., 1, 0, 1, 1, 1), path)
    >>> np.load(path)["largest_component_random"].tolist()
    [1.0, 1.0]
    """
    arrays = {name: np.asarray(math.nan if value is None else value, dtype=np.float64)
              for name, value in curve_arrays(curves).items()}
    with replaced_atomically(path, binary=True) as handle:
        np.savez(handle, **arrays)


def save_figure(figure, path: PathOrFile, dpi: float, format: Optional[str] = None) -> None:
    """Saves a matplotlib figure to an open binary handle, or to a file name
    replaced atomically, in the format named by `format` or else by the
    file name's extension.

    Parameters
    ----------
    figure : matplotlib.figure.Figure
        The figure.
    path : str, path-like or binary file object
        A file name (written atomically) or an open binary handle.
    dpi : float
        Resolution of a raster format.
    format : str, optional
        File format (needed for a handle); default from the extension.

    Examples
    --------
    >>> import io
    >>> from matplotlib.figure import Figure
    >>> from netstrain_tools.plotting import save_figure
    >>> out = io.BytesIO()
    >>> save_figure(Figure(), out, dpi=10, format="png")
    >>> out.getvalue()[1:4]
    b'PNG'
    """
    if hasattr(path, "write"):
        figure.savefig(path, dpi=dpi, format=format)
        return
    if format is None:
        format = os.path.splitext(os.fspath(path))[1].lstrip(".").lower()
    with replaced_atomically(path, binary=True) as handle:
        figure.savefig(handle, dpi=dpi, format=format)


def plot_curves(curves, path: PathOrFile, title: Optional[str] = None, dpi: float = 120,
                format: Optional[str] = None) -> None:
    """Figure of both curves against the fraction of nodes removed: each with
    its 10-90% band across runs shaded when given and R (Schneider et al.
    2011: the mean of the curve over k = 1 ... n) in the legend, and a dashed
    line and a marker at each critical fraction, kept visible near 0 (the
    legend says when the network was disconnected from the start); each
    number in the legend as `value ± stderr [95% interval]`. The format
    follows the file name's extension (png, pdf, svg, ...) unless `format`
    says it.

    Time: O(n).

    Parameters
    ----------
    curves : Curves
        The curves.
    path : str, path-like or binary file object
        A file name (written atomically) or an open binary handle.
    title : str, optional
        The title; default nodes, edges and runs.
    dpi : float
        Resolution of a raster format.
    format : str, optional
        File format (needed for a handle); default from the extension.

    Examples
    --------
    >>> import io
    >>> import numpy as np
    >>> from netstrain_tools import Curves
    >>> from netstrain_tools.plotting import plot_curves
    >>> out = io.BytesIO()
    >>> plot_curves(Curves(np.array([1, .5, 0]), np.array([1, 0, 0]), .5, .5, 2, 1, 1, 1, 1),
    ...             out, format="png")
    >>> out.getvalue()[:4]
    b'\\x89PNG'
    """
    from matplotlib.backends.backend_agg import FigureCanvasAgg
    from matplotlib.figure import Figure

    figure = Figure(figsize=(6.4, 4.4), layout="constrained")
    check_resolution(figure, dpi)
    FigureCanvasAgg(figure)
    axes = figure.add_subplot()
    x = curves.fraction_removed
    # A critical fraction of 1/n near the left edge says why it is there.
    trivial = (" (disconnected from the start)"
               if any(note.startswith("disconnected") for note in curves.notes) else "")
    for values, band, strategy, label, colour in (
            (curves.random, curves.random_band, "random", "random", "tab:blue"),
            (curves.targeted, curves.targeted_band, "targeted",
             "targeted (highest degree first)", "tab:red")):
        critical = getattr(curves, f"critical_fraction_{strategy}")
        robustness = format_estimate(getattr(curves, f"robustness_{strategy}"),
                                     getattr(curves, f"robustness_{strategy}_stderr"))
        if band is not None:
            axes.fill_between(x, band[0], band[1], color=colour, alpha=0.2, linewidth=0)
        axes.plot(x, values, color=colour, label=f"{label} removal, R = {robustness}")
        axes.axvline(critical, color=colour, linestyle="--", linewidth=1,
                     label=f"critical fraction, {strategy}: " + format_estimate(
                         critical, getattr(curves, f"critical_fraction_{strategy}_stderr"))
                     + trivial)
        if math.isfinite(critical):
            # On top of the axes and unclipped: a critical fraction near 0
            # would otherwise vanish under the left spine.
            axes.plot([critical], [np.interp(critical, x, values)], marker="o",
                      markersize=5, color=colour, clip_on=False, zorder=5)
    if curves.random_band is not None:
        axes.fill_between([], [], [], color="grey", alpha=0.2, linewidth=0,
                          label="10-90% of runs")
    axes.set_xlim(-0.02, 1)
    axes.set_ylim(0, 1.02)
    axes.set_xlabel("fraction of nodes removed")
    axes.set_ylabel("largest component / nodes")
    axes.set_title(title or f"{curves.num_nodes} nodes, {curves.num_edges} edges, "
                   f"{curves.simulations} runs")
    axes.grid(True, alpha=0.3)
    axes.legend(loc="upper right", fontsize="small")
    save_figure(figure, path, dpi, format)
