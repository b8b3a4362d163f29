"""Readers of network files: edge lists (`edgelist`), GraphML, GML, Pajek and
DOT (`formats`, one module each, `graphs` what they share, `tokens` their
tokeniser), .npy arrays (`arrays`), the dispatch by file name (`files`),
opening files, standard input and compressed data (`opening`) and the
command-line options of the readers (`options`)."""
from .edgelist import MAX_LINE_BYTES, parse_edge_list, read_edge_list
from .files import read_network, read_npy
from .formats import MissingDependencyError, read_graph_file
from .opening import FORMATS_READ

__all__ = ["FORMATS_READ", "MAX_LINE_BYTES", "MissingDependencyError", "parse_edge_list",
           "read_edge_list", "read_graph_file", "read_network", "read_npy"]
