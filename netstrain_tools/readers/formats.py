"""GraphML, GML and Pajek files, read through networkx's parsers.

networkx is an optional dependency, imported only when such a file is read.
"""
from __future__ import annotations

from typing import Optional

import numpy as np

from ..network import IndexLabels, Network, NetworkFormatError, from_networkx
from .opening import open_binary, source_name

NAMES = {"graphml": "GraphML", "gml": "GML", "pajek": "Pajek"}


class MissingDependencyError(ImportError):
    """An optional package a reader needs is not installed."""


def _networkx():
    try:
        import networkx
    except ImportError:
        raise MissingDependencyError("reading GraphML, GML and Pajek files needs networkx "
                                     "(Debian: apt-get install python3-networkx)") from None
    return networkx


def _parse(nx, kind, data: bytes):
    if kind == "graphml":
        import io

        return nx.read_graphml(io.BytesIO(data))
    text = data.decode("utf-8")
    if kind == "pajek":
        return nx.parse_pajek(text)
    try:
        return nx.parse_gml(text, label="label")
    except nx.NetworkXError as error:
        # Nodes without a (unique) label attribute: their ids name them.
        if "label" not in str(error):
            raise
        return nx.parse_gml(text, label="id")


def read_graph_file(path, kind: str, num_nodes: Optional[int] = None, *,
                    weights: str = "lengths", simplify: bool = False) -> Network:
    """Network from a GraphML, GML or Pajek file (`kind` "graphml", "gml" or
    "pajek"), through networkx's parser and `from_networkx` with the edge
    attribute "weight".

    Nodes are numbered in file order and labelled by their names (GraphML
    ids, GML labels, else ids, Pajek labels). With `num_nodes`, every name
    must be an integer id in 0 ... num_nodes-1 and is used as the index, as
    in edge lists. Directed graphs are refused. Raises NetworkFormatError
    naming the file for anything the parser refuses, and
    MissingDependencyError (an ImportError) without networkx.
    Time: that of the networkx parser, O(file size).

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
    nx = _networkx()
    source = source_name(path)
    with open_binary(path) as handle:
        data = handle.read()
    try:
        graph = _parse(nx, kind, data)
    except UnicodeDecodeError:
        raise NetworkFormatError(source, f"not UTF-8 text, so no {NAMES[kind]} file") from None
    except Exception as error:  # the parsers raise many kinds for malformed files
        message = str(error).splitlines()[0] if str(error) else type(error).__name__
        raise NetworkFormatError(source, f"not a readable {NAMES[kind]} file "
                                 f"({message})") from None
    if graph.is_directed():
        raise NetworkFormatError(source, f"a directed {NAMES[kind]} graph; netstrain reads "
                                 "undirected networks only")
    if not graph.number_of_edges() and num_nodes is None:
        raise NetworkFormatError(source, f"no edges in this {NAMES[kind]} file")
    network = from_networkx(graph, "weight", weights=weights, simplify=simplify,
                            source=source)
    if num_nodes is None:
        return network
    return _by_ids(network, num_nodes, source)


def _by_ids(network: Network, num_nodes: int, source) -> Network:
    """`network` renumbered so that node names, integer ids, are the indices."""
    ids = []
    for label in network.labels:
        text = str(label)
        if (not (text.isascii() and text.isdigit()) or len(text) > 10
                or text != str(int(text)) or int(text) >= num_nodes):
            raise NetworkFormatError(source, f"node {text!r} is not an integer id in "
                                     f"0 ... {num_nodes - 1}, as a given node count requires")
        ids.append(int(text))
    ids = np.array(ids, dtype=np.int32)
    if len(np.unique(ids)) != len(ids):
        raise NetworkFormatError(source, "two nodes have the same integer id")
    return Network(num_nodes, ids[network.edges].reshape(-1, 2), network.weights,
                   IndexLabels(num_nodes, text=True), network.weight_attribute)
