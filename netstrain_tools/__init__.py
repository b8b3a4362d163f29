"""Companion tools of the netstrain module: network readers, all scores in
one call, robustness curves, and the `netstrain` command.

    from netstrain_tools import read_network, score_network
    scores = score_network(read_network("examples/data/karate.edges"))
"""
from .distances import (euclidean_edge_lengths, euclidean_reference, read_coordinates,
                        unit_reference)
from .network import (Network, NetworkFormatError, from_networkx, network_from_array,
                      parse_edge_list, read_edge_list, read_network, read_npy)
from .scoring import (Curves, Scores, distinct_run_seeds, largest_component, robustness_curves,
                      score_network)

__version__ = "0.1.0"

__all__ = [
    "Curves", "Network", "NetworkFormatError", "Scores", "distinct_run_seeds",
    "euclidean_edge_lengths", "euclidean_reference", "from_networkx",
    "largest_component", "network_from_array", "parse_edge_list", "read_coordinates", "read_edge_list",
    "read_network", "read_npy", "robustness_curves", "score_network", "unit_reference",
]
