"""Readers of network files: edge lists (`edgelist`), GraphML, GML, Pajek and
DOT (`formats`, one module each, `tokens` their tokeniser), and opening
files, standard input and compressed data (`opening`)."""
from .edgelist import MAX_LINE_BYTES, parse_edge_list, read_edge_list
from .formats import MissingDependencyError, read_graph_file
from .opening import FORMATS_READ

__all__ = ["FORMATS_READ", "MAX_LINE_BYTES", "MissingDependencyError", "parse_edge_list",
           "read_edge_list", "read_graph_file"]
