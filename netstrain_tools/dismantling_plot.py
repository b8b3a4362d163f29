"""The dismantling figure: several strategies' largest and second-largest
component curves on one network, in two panels with the legend below.

matplotlib is imported only inside `plot_dismantling`, through its
object-oriented API with the Agg canvas, as in `netstrain_tools.plotting`.
"""
from __future__ import annotations

import math
from typing import Any, Dict, List, Optional, Sequence

import numpy as np

from .outputs import PathOrFile
from .plotting import check_resolution, save_figure
from .uncertainty import format_estimate


COLOURS = ("tab:blue", "tab:red", "tab:green", "tab:purple", "tab:orange", "tab:brown",
           "tab:pink", "tab:gray", "tab:olive", "tab:cyan")


def dismantling_x_end(results: Sequence[Any]) -> float:
    """Where the dismantling figure's x axis ends: a little past the largest
    dismantling fraction and second-largest peak of the results (at most 1),
    so that the curves fill the figure rather than a flat tail.

    Examples
    --------
    >>> from types import SimpleNamespace
    >>> from netstrain_tools.dismantling_plot import dismantling_x_end
    >>> round(dismantling_x_end([SimpleNamespace(dismantling_fraction=0.2,
    ...                                          second_largest_peak_at=0.1)]), 3)
    0.25
    """
    ends: List[float] = [value for result in results
                         for value in (result.dismantling_fraction, result.second_largest_peak_at)
                         if math.isfinite(value)]
    if not ends:
        return 1.0
    return min(1.0, 1.15 * max(ends) + 0.02)


def plot_dismantling(results: Sequence[Any], path: PathOrFile, title: Optional[str] = None,
                     dpi: float = 120, bands: Optional[Dict[str, Any]] = None,
                     format: Optional[str] = None) -> None:
    """Figure of dismantling results against the fraction removed: the
    largest component (top panel; with its 10-90% band across runs where
    `bands` holds one for the strategy, a (2, K + 1) array) and the
    second-largest (bottom panel, its peak dotted), one colour per
    strategy, the legend in a panel below them, each number in it as
    `value ± stderr [95% interval]`. The x axis ends a little past
    the largest dismantling fraction (`dismantling_x_end`). The format
    follows the file name's extension unless `format` says it; a file is
    written atomically.

    Time: O(K * strategies).

    Parameters
    ----------
    results : sequence of Dismantling
        The strategies' results on one network.
    path : str, path-like or binary file object
        A file name or an open binary handle.
    title : str, optional
        The title; default nodes, edges and runs.
    dpi : float
        Resolution, MIN_DPI ... MAX_DPI.
    bands : dict, optional
        Strategy name to its band of the largest component.
    format : str, optional
        File format (needed for a handle).

    Examples
    --------
    >>> import io
    >>> from netstrain_tools import dismantle
    >>> from netstrain_tools.dismantling_plot import plot_dismantling
    >>> results = [dismantle("examples/data/karate.edges", name, 5)
    ...            for name in ("degree", "coreHD")]
    >>> out = io.BytesIO()
    >>> plot_dismantling(results, out, "karate", format="png")
    >>> out.getvalue()[:4]
    b'\\x89PNG'
    """
    from matplotlib.backends.backend_agg import FigureCanvasAgg
    from matplotlib.figure import Figure
    from matplotlib.lines import Line2D
    from matplotlib.patches import Patch

    bands = bands or {}
    # The legend has a panel of its own below the curves, so it hides none.
    # One entry a row, each strategy's on two lines (its estimates as value
    # ± stderr [95% interval] are long); the band and peak keys below them.
    legend_rows = 2 * len(results) + 2
    figure = Figure(figsize=(7.2, 5.6 + 0.22 * legend_rows), layout="constrained")
    check_resolution(figure, dpi)
    FigureCanvasAgg(figure)
    top, bottom, key = figure.subplots(
        3, 1, gridspec_kw={"height_ratios": [3, 2, 0.1 + 0.12 * legend_rows]})
    bottom.sharex(top)
    top.tick_params(labelbottom=False)
    x_end = dismantling_x_end(results)
    second_top = 0.0
    for i, result in enumerate(results):
        colour = COLOURS[i % len(COLOURS)]
        x = result.fraction_removed
        band = bands.get(result.strategy)
        if band is not None:
            top.fill_between(x, band[0], band[1], color=colour, alpha=0.2, linewidth=0)
        robustness = format_estimate(result.robustness, result.robustness_stderr)
        dismantled = format_estimate(result.dismantling_fraction,
                                     result.dismantling_fraction_stderr)
        top.plot(x, result.largest, color=colour,
                 label=f"{result.strategy}: R = {robustness},\ndismantled at {dismantled}")
        bottom.plot(x, result.second_largest, color=colour)
        if math.isfinite(result.second_largest_peak_at):
            bottom.plot([result.second_largest_peak_at], [result.second_largest_peak],
                        marker="o", markersize=4, color=colour, clip_on=False, zorder=5)
        shown = np.asarray(result.second_largest)[x <= x_end]
        if len(shown) and np.isfinite(shown).any():
            second_top = max(second_top, float(np.nanmax(shown)))
    what = "rows" if results and results[0].edges else "nodes"
    top.set_xlim(0, x_end)
    top.set_ylim(0, 1.02)
    bottom.set_ylim(0, 1.15 * second_top if second_top > 0 else 1.0)
    top.set_ylabel("largest component / nodes")
    bottom.set_ylabel("second-largest / nodes")
    bottom.set_xlabel(f"fraction of {what} removed")
    if title is None and results:
        title = (f"{results[0].num_nodes} nodes, {results[0].num_edges} edges, "
                 f"{results[0].simulations} runs")
    top.set_title(title or "")
    handles, _ = top.get_legend_handles_labels()
    if any(result.strategy in bands for result in results):
        handles.append(Patch(color="grey", alpha=0.2, label="10-90% of runs"))
    handles.append(Line2D([], [], color="grey", marker="o", linestyle="none", markersize=4,
                          label="peak of the second-largest"))
    for axes in (top, bottom):
        axes.grid(True, alpha=0.3)
    key.axis("off")
    key.legend(handles=handles, loc="center", ncol=1, fontsize="small", frameon=False)
    save_figure(figure, path, dpi, format)
