"""GraphML, GML, Pajek and DOT files: the dispatch by format.

Each reader reads the stream of `open_binary` in blocks and parses it as it
goes, so that the time is linear in the file, the memory that of the graph
(a token, line or XML item longer than a fixed bound is refused), and Ctrl-C
is answered between blocks. No third-party package is needed.
"""
from __future__ import annotations

from typing import Optional

from ..network import Network, check_reader_options
from . import dot, gml, graphml, pajek
from .graphs import MissingDependencyError, graph_builder
from .opening import StrPath, open_binary, source_name

__all__ = ["MissingDependencyError", "read_graph_file"]


def read_graph_file(path: StrPath, kind: str, num_nodes: Optional[int] = None, *,
                    weights: str = "lengths", simplify: bool = False,
                    weight_attribute: Optional[str] = None,
                    undirected: bool = False) -> Network:
    """Network from a GraphML, GML, Pajek or DOT file (`kind` "graphml",
    "gml", "pajek" or "dot"), read in blocks as the file streams in.

    Nodes are numbered in file order and labelled by their names (GraphML
    ids, GML labels, else ids, Pajek labels, else vertex numbers, DOT node
    ids). With `num_nodes`, every name must be an integer id in
    0 ... num_nodes-1 and is used as the index, as in edge lists.

    The edge attribute `weight_attribute` ("weight" when None) gives the
    weights, read as `weights` ("lengths", "strengths" or "ignore");
    naming one notes it on standard error, and an attribute named that no
    edge has is an error. Without a "weight" attribute the network is
    unweighted, with a note naming the other numeric edge attributes.
    Directed graphs are refused unless `undirected`, which reads each arc
    as an undirected edge. Raises NetworkFormatError naming the file (and
    the line, where there is one) for anything outside the format.
    Time: O(file size), O(m log m) for the repeated-edge count.

    Examples
    --------
    >>> import os, tempfile
    >>> from netstrain_tools import read_graph_file
    >>> gml = ('graph [ node [ id 0 label "a" ] node [ id 1 label "b" ] '
    ...        'node [ id 2 label "c" ] edge [ source 0 target 1 weight 2.5 ] '
    ...        'edge [ source 1 target 2 weight 1.5 ] ]')
    >>> with tempfile.TemporaryDirectory() as folder:
    ...     path = os.path.join(folder, "path.gml")
    ...     with open(path, "w") as handle:
    ...         _ = handle.write(gml)
    ...     network = read_graph_file(path, "gml")
    >>> network.labels, network.edges.tolist(), network.weights.tolist()
    (('a', 'b', 'c'), [[0, 1], [1, 2]], [2.5, 1.5])
    """
    check_reader_options(simplify=simplify, weights=weights)
    readers = {"graphml": graphml.parse, "gml": gml.parse, "pajek": pajek.parse,
               "dot": dot.parse}
    if kind not in readers:
        raise ValueError(f"kind: expected 'graphml', 'gml', 'pajek' or 'dot', got {kind!r}")
    source = source_name(path)
    builder = graph_builder(source, kind, weight_attribute, undirected)
    with open_binary(path) as handle:
        labels = readers[kind](handle, builder)
    return builder.network(num_nodes, weights, simplify, labels)
