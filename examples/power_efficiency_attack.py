"""Efficiency of the power grid under random failures and under attacks
(highest intact degree first, adaptive degree, CoreHD, collective
influence), with straight-line edge lengths and the straight-line ideal
(Latora and Marchiori 2005). Writes examples/power-efficiency-attack.png.

    PYTHONPATH=build:. /usr/bin/python3 examples/power_efficiency_attack.py
"""
import pathlib

import matplotlib

matplotlib.use("Agg")
import matplotlib.pyplot as plt  # noqa: E402
import numpy as np  # noqa: E402

from netstrain_tools import (efficiency_under_attack, read_coordinates,  # noqa: E402
                             read_network)

HERE = pathlib.Path(__file__).resolve().parent


def main():
    network = read_network(HERE / "data" / "power.edges", 4941)
    points = read_coordinates(HERE / "data" / "power.pos", network)
    fractions = np.linspace(0.0, 0.2, 21)
    fig, ax = plt.subplots(figsize=(6.4, 4.2))
    for strategy, label in (("random", "random failures"), ("degree", "highest degree first"),
                            ("adaptive_degree", "adaptive degree"), ("coreHD", "CoreHD"),
                            ("collective_influence", "collective influence (l = 2)")):
        curve = efficiency_under_attack(network, strategy, fractions, simulations=20,
                                        coordinates=points)
        ax.errorbar(fractions, curve.value, yerr=1.96 * curve.stderr, marker="o",
                    markersize=3, capsize=2, label=label)
    ax.set_xlabel("fraction of nodes removed")
    ax.set_ylabel("efficiency E / E_ideal (straight-line ideal)")
    ax.set_title(f"US power grid: {network.num_nodes} nodes, {network.num_edges} edges, "
                 "20 runs")
    ax.set_ylim(bottom=0)
    ax.legend()
    fig.tight_layout()
    fig.savefig(HERE / "power-efficiency-attack.png", dpi=120)
    print(f"wrote {HERE / 'power-efficiency-attack.png'}")


if __name__ == "__main__":
    main()
