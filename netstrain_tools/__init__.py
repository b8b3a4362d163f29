"""Companion tools of the netstrain module: network readers, all scores in
one call, robustness curves, and the `netstrain` command.

    from netstrain_tools import read_network, score_network
    scores = score_network(read_network("examples/data/karate.edges"))
"""
from .distances import (euclidean_edge_lengths, euclidean_reference, read_coordinates,
                        unit_reference)
from .network import (Network, NetworkFormatError, from_networkx, network_from_array,
                      parse_edge_list, read_edge_list, read_network, read_npy)
from .scoring import Curves, Scores, curves_available, robustness_curves, score_network



def _project_version() -> str:
    """The version the build wrote beside the installed package, or in a
    checkout the project's VERSION file, from which the build takes it."""
    try:
        from ._version import version
    except ImportError:
        import pathlib

        return (pathlib.Path(__file__).resolve().parent.parent / "VERSION").read_text().strip()
    return version


__version__ = _project_version()

__all__ = [
    "Curves", "Network", "NetworkFormatError", "Scores", "curves_available",
    "euclidean_edge_lengths", "euclidean_reference", "from_networkx",
    "network_from_array", "parse_edge_list", "read_coordinates", "read_edge_list",
    "read_network", "read_npy", "robustness_curves", "score_network", "unit_reference",
]
from .dismantling import (EDGE_STRATEGIES, NODE_STRATEGIES, Dismantling, dismantle,
                          dismantle_edges, plot_dismantling)

__all__ += ["Dismantling", "EDGE_STRATEGIES", "NODE_STRATEGIES", "dismantle",
            "dismantle_edges", "plot_dismantling"]
