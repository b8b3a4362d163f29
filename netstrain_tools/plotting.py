"""Robustness curves as CSV and as a figure.

matplotlib is imported only inside `plot_curves`, and through its
object-oriented API with the Agg canvas: no pyplot state, no display needed.
"""
from __future__ import annotations

import csv

CSV_COLUMNS = ("removed", "fraction_removed", "largest_component_random",
               "largest_component_targeted")


def write_curves_csv(curves, path) -> None:
    """One row per k = 0 ... n: nodes removed, fraction removed, and the two
    mean largest-component fractions, floats at full precision.

    Time: O(n).
    """
    with open(path, "w", newline="") as handle:
        writer = csv.writer(handle)
        writer.writerow(CSV_COLUMNS)
        for k, (x, r, t) in enumerate(zip(curves.fraction_removed, curves.random,
                                          curves.targeted)):
            writer.writerow((k, repr(float(x)), repr(float(r)), repr(float(t))))


def plot_curves(curves, path, title=None) -> None:
    """Figure of both curves against the fraction of nodes removed, with a
    dashed vertical line at each critical fraction; the format follows the
    file name's extension (png, pdf, svg, ...).

    Time: O(n).
    """
    from matplotlib.backends.backend_agg import FigureCanvasAgg
    from matplotlib.figure import Figure

    figure = Figure(figsize=(6.4, 4.4), layout="constrained")
    FigureCanvasAgg(figure)
    axes = figure.add_subplot()
    x = curves.fraction_removed
    for values, critical, label, colour in (
            (curves.random, curves.critical_fraction_random, "random", "tab:blue"),
            (curves.targeted, curves.critical_fraction_targeted, "targeted (highest degree first)",
             "tab:red")):
        axes.plot(x, values, color=colour, label=f"{label} removal")
        axes.axvline(critical, color=colour, linestyle="--", linewidth=1,
                     label=f"critical fraction, {label.split()[0]}: {critical:.3g}")
    axes.set_xlim(0, 1)
    axes.set_ylim(0, 1.02)
    axes.set_xlabel("fraction of nodes removed")
    axes.set_ylabel("largest component / nodes")
    axes.set_title(title or f"{curves.num_nodes} nodes, {curves.num_edges} edges, "
                   f"{curves.simulations} runs")
    axes.grid(True, alpha=0.3)
    axes.legend(loc="upper right", fontsize="small")
    figure.savefig(path, dpi=120)
