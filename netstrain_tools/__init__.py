"""Companion tools of the netstrain module: network readers, all scores in
one call, robustness curves, and the `netstrain` command.

    from netstrain_tools import read_network, score_network
    scores = score_network(read_network("examples/data/karate.edges"))
"""
from .distances import (euclidean_edge_lengths, euclidean_reference, read_coordinates,
                        unit_reference)
from .efficiency import (AttackEfficiency, Efficiency, efficiency, efficiency_under_attack,
                         nodal_efficiency, vulnerability)
from .local_efficiency import local_efficiency
from .network import (IndexLabels, Network, NetworkFormatError, as_network, from_networkx,
                      network_from_array, parse_edge_list, read_edge_list, read_network,
                      read_npy)
from .readers import MissingDependencyError, read_graph_file
from .scoring import (Curves, Scores, distinct_run_seeds, largest_component, robustness_curves,
                      score_network)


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
    "AttackEfficiency", "Curves", "Efficiency", "IndexLabels", "MissingDependencyError",
    "Network", "NetworkFormatError", "Scores", "as_network", "distinct_run_seeds",
    "efficiency", "efficiency_under_attack", "euclidean_edge_lengths", "euclidean_reference",
    "from_networkx", "largest_component", "local_efficiency", "network_from_array",
    "nodal_efficiency", "parse_edge_list", "read_coordinates", "read_edge_list",
    "read_graph_file", "read_network", "read_npy", "robustness_curves", "score_network",
    "unit_reference", "vulnerability",
]
