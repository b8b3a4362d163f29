"""Networks as the compiled module wants them, read from files or graphs.

A `Network` holds node indices 0 ... n-1, an int32 edge array of shape (m, 2),
optional float64 weights and the label each index stands for. The readers
never guess: a line, row or edge they cannot read exactly raises
`NetworkFormatError` naming the file and the line (or row).

Self-loops and repeated edges are kept as given; the module counts a
self-loop twice towards its node's degree and keeps parallel edges.
"""
from __future__ import annotations

import dataclasses
import math
import os
from typing import Any, List, Optional, Tuple

import numpy as np

INT32_MAX = np.iinfo(np.int32).max


class NetworkFormatError(ValueError):
    """A network file (or object) that cannot be read exactly.

    `source` names the file, `line` is the 1-based line (text files) or
    0-based row (arrays) at fault, or None when the fault is not one line's.
    """

    def __init__(self, source, message, line=None, unit="line"):
        self.source = str(source)
        self.line = line
        self.reason = message
        where = self.source if line is None else f"{self.source}: {unit} {line}"
        super().__init__(f"{where}: {message}")


@dataclasses.dataclass(frozen=True, eq=False)
class Network:
    """An undirected network ready for the compiled functions.

    num_nodes: node count n; nodes are 0 ... n-1, and a node in no edge is
        isolated.
    edges: int32 array of shape (m, 2), C-contiguous.
    weights: float64 array of shape (m,), or None for an unweighted network.
    labels: labels[i] is what node i was called in the input (a str for
        text files, an int for arrays, the node object for networkx).
    """

    num_nodes: int
    edges: np.ndarray
    weights: Optional[np.ndarray]
    labels: Tuple[Any, ...]

    def __post_init__(self):
        edges = np.ascontiguousarray(self.edges, dtype=np.int32).reshape(-1, 2)
        object.__setattr__(self, "edges", edges)
        if self.weights is not None:
            weights = np.ascontiguousarray(self.weights, dtype=np.float64).reshape(-1)
            if len(weights) != len(edges):
                raise ValueError(f"weights: {len(weights)} values for {len(edges)} edges")
            object.__setattr__(self, "weights", weights)
        object.__setattr__(self, "labels", tuple(self.labels))
        if len(self.labels) != self.num_nodes:
            raise ValueError(f"labels: {len(self.labels)} labels for {self.num_nodes} nodes")
        if len(edges) and (edges.min() < 0 or edges.max() >= self.num_nodes):
            raise ValueError(f"edges: node indices must lie in 0 ... {self.num_nodes - 1}")

    @property
    def num_edges(self) -> int:
        return len(self.edges)

    @property
    def weighted(self) -> bool:
        return self.weights is not None


# ---------------------------------------------------------------------------
# Edge-list text files

def _split_fields(text: str):
    """Fields of one data line: comma separated if it has a comma, else
    whitespace separated. Returns None when a comma-separated field is empty
    or holds inner whitespace, which neither convention allows."""
    if "," in text:
        fields = [f.strip() for f in text.split(",")]
        if any(not f or len(f.split()) != 1 for f in fields):
            return None
        return fields
    return text.split()


def data_fields(raw, source, number) -> Optional[List[str]]:
    """The fields of line `number` (bytes or text) without its comment, or
    None for a blank or comment-only line. Raises NetworkFormatError for
    bytes that are not UTF-8 and for malformed comma-separated fields.

    Examples
    --------
    >>> from netstrain_tools.network import data_fields
    >>> data_fields(b"a, b, 0.5  # comment", "net.edges", 3), data_fields("# only", "net.edges", 4)
    (['a', 'b', '0.5'], None)
    """
    if isinstance(raw, bytes):
        try:
            raw = raw.decode("utf-8")
        except UnicodeDecodeError:
            raise NetworkFormatError(source, "not UTF-8 text", number) from None
    text = raw.split("#", 1)[0].strip()
    if not text:
        return None
    fields = _split_fields(text)
    if fields is None:
        raise NetworkFormatError(source, "empty field or a field with inner spaces "
                                 "in a comma-separated line", number)
    return fields


def _parse_node_id(field: str, num_nodes: int) -> Optional[str]:
    """Why `field` is no node id in 0 ... num_nodes-1, or None when it is one."""
    if not (field.isascii() and field.isdigit()):
        return f"node {field!r} is not a non-negative integer id, as a given node count requires"
    if int(field) >= num_nodes:
        return f"node {field} is out of range for {num_nodes} nodes (ids 0 ... {num_nodes - 1})"
    return None


def _parse_weight(field: str) -> Tuple[Optional[float], Optional[str]]:
    try:
        value = float(field)
    except ValueError:
        return None, f"weight {field!r} is not a number"
    if not math.isfinite(value):
        return None, f"weight {field!r} is not finite"
    return value, None


def parse_edge_list(lines, source="<edge list>", num_nodes: Optional[int] = None) -> Network:
    """Network from the lines of an edge-list text (see `read_edge_list`).

    Time: O(total length of the lines).

    Examples
    --------
    >>> from netstrain_tools import parse_edge_list
    >>> network = parse_edge_list(["x y", "y z  # a comment"])
    >>> network.num_nodes, network.edges.tolist(), network.labels
    (3, [[0, 1], [1, 2]], ('x', 'y', 'z'))
    """
    if num_nodes is not None and not 0 <= num_nodes <= INT32_MAX:
        raise ValueError(f"num_nodes: {num_nodes} is not a node count in 0 ... {INT32_MAX}")
    index = {}
    labels = []
    sources, targets, weights = [], [], []
    first_kind = None  # (line number, field count) of the first edge line

    for number, raw in enumerate(lines, start=1):
        fields = data_fields(raw, source, number)
        if fields is None:
            continue
        if len(fields) not in (2, 3):
            raise NetworkFormatError(source, f"expected 2 or 3 fields (source target "
                                     f"[weight]), found {len(fields)}", number)
        if first_kind is None:
            first_kind = (number, len(fields))
        elif len(fields) != first_kind[1]:
            has = "a weight" if len(fields) == 3 else "no weight"
            first = "has one" if first_kind[1] == 3 else "has none"
            raise NetworkFormatError(source, f"edge has {has}, but the first edge "
                                     f"(line {first_kind[0]}) {first}; weights go on all "
                                     "edges or none", number)
        if len(fields) == 3:
            weight, problem = _parse_weight(fields[2])
            if problem:
                raise NetworkFormatError(source, problem, number)
            weights.append(weight)
        ends = []
        for field in fields[:2]:
            if num_nodes is not None:
                problem = _parse_node_id(field, num_nodes)
                if problem:
                    raise NetworkFormatError(source, problem, number)
                ends.append(int(field))
                continue
            node = index.get(field)
            if node is None:
                node = index[field] = len(labels)
                labels.append(field)
            ends.append(node)
        sources.append(ends[0])
        targets.append(ends[1])

    if num_nodes is None:
        num_nodes = len(labels)
        if num_nodes > INT32_MAX:
            raise NetworkFormatError(source, f"{num_nodes} nodes exceed the int32 node ids")
    else:
        labels = [str(i) for i in range(num_nodes)]
    edges = np.column_stack([np.array(sources, dtype=np.int32),
                             np.array(targets, dtype=np.int32)]).reshape(-1, 2)
    return Network(num_nodes, edges, np.array(weights, dtype=np.float64)
                   if first_kind and first_kind[1] == 3 else None, labels)


def read_edge_list(path, num_nodes: Optional[int] = None) -> Network:
    """Network from an edge-list text file.

    One edge per line, `source target` or `source target weight`, fields
    separated by whitespace or by commas; `#` starts a comment that runs to
    the end of the line; blank lines are skipped. Either every edge has a
    weight or none has.

    Without `num_nodes`, labels are arbitrary strings (no spaces, commas or
    `#`) numbered 0, 1, ... in order of first appearance, and the network has
    exactly the nodes that occur in some edge. With `num_nodes`, every label
    must be an integer id in 0 ... num_nodes-1 and is used as the node index
    itself; ids that occur in no edge are isolated nodes. Give `num_nodes` to
    keep a file's own numbering: removal orders, and so the seeded scores,
    depend on node indices.

    Raises NetworkFormatError (a ValueError) naming the file and line for a
    line with 1 or 4+ fields, a weight that is no finite number, weighted and
    unweighted edges mixed, an id outside 0 ... num_nodes-1, or bytes that
    are no UTF-8; OSError when the file cannot be read.
    Time: O(file size).

    Examples
    --------
    >>> from netstrain_tools import read_edge_list
    >>> network = read_edge_list("examples/data/karate.edges")
    >>> network.num_nodes, network.num_edges, network.weighted
    (34, 78, False)
    """
    with open(path, "rb") as handle:
        return parse_edge_list(handle, os.fspath(path), num_nodes)


# ---------------------------------------------------------------------------
# Arrays

def network_from_array(array, num_nodes: Optional[int] = None, source="<array>") -> Network:
    """Network from an (m, 2) integer array of node ids, or an (m, 3) array
    whose third column holds the weights.

    Node ids are used as indices; the node count is `num_nodes`, or one more
    than the largest id. The id columns must hold whole numbers (an integer
    dtype, or a floating one with integral values when there is a weight
    column). Raises NetworkFormatError naming the row at fault.
    Time: O(m).

    Examples
    --------
    >>> import numpy as np
    >>> from netstrain_tools import network_from_array
    >>> network = network_from_array(np.array([[0, 1, 0.5], [1, 3, 2.0]]))
    >>> network.num_nodes, network.edges.tolist(), network.weights.tolist()
    (4, [[0, 1], [1, 3]], [0.5, 2.0])
    """
    array = np.asarray(array)
    if array.ndim != 2 or array.shape[1] not in (2, 3):
        raise NetworkFormatError(source, f"expected an array of shape (m, 2) or (m, 3), "
                                 f"got shape {array.shape}")
    kind = array.dtype.kind
    if array.shape[1] == 2 and kind not in "iu":
        raise NetworkFormatError(source, f"an (m, 2) edge array needs an integer dtype, "
                                 f"got {array.dtype}")
    if kind not in "iuf":
        raise NetworkFormatError(source, f"expected a numeric array, got dtype {array.dtype}")
    ids = array[:, :2]
    if kind == "f":
        bad = ~np.isfinite(ids) | (ids != np.floor(ids))
        if bad.any():
            row = int(np.argwhere(bad)[0][0])
            raise NetworkFormatError(source, f"node id {ids[row][bad[row]][0]!r} is not a "
                                     "whole number", row, "row")
    limit = INT32_MAX if num_nodes is None else num_nodes - 1
    bad = (ids < 0) | (ids > limit)
    if bad.any():
        row = int(np.argwhere(bad)[0][0])
        value = ids[row][bad[row]][0]
        allowed = "0 ... int32 max" if num_nodes is None else f"0 ... {num_nodes - 1}"
        raise NetworkFormatError(source, f"node id {value} is outside {allowed}", row, "row")
    edges = ids.astype(np.int32)
    weights = None
    if array.shape[1] == 3:
        weights = array[:, 2].astype(np.float64)
        bad = ~np.isfinite(weights)
        if bad.any():
            row = int(np.argmax(bad))
            raise NetworkFormatError(source, f"weight {weights[row]!r} is not finite", row, "row")
    if num_nodes is None:
        num_nodes = int(edges.max()) + 1 if len(edges) else 0
    return Network(num_nodes, edges, weights, range(num_nodes))


def read_npy(path, num_nodes: Optional[int] = None) -> Network:
    """Network from a NumPy .npy file holding an array for `network_from_array`.

    Raises NetworkFormatError when the file is no .npy array of that form
    (object arrays are refused, never unpickled).
    Time: O(m).

    Examples
    --------
    >>> import pathlib, tempfile
    >>> import numpy as np
    >>> from netstrain_tools import read_npy
    >>> path = pathlib.Path(tempfile.mkdtemp()) / "edges.npy"
    >>> np.save(path, np.array([[0, 1], [1, 2]]))
    >>> read_npy(path, num_nodes=5).num_nodes
    5
    """
    try:
        array = np.load(path, allow_pickle=False)
    except (ValueError, EOFError) as error:
        raise NetworkFormatError(path, f"not a readable .npy array ({error})") from None
    if not isinstance(array, np.ndarray):
        raise NetworkFormatError(path, "expected one array (.npy), not an archive (.npz)")
    return network_from_array(array, num_nodes, os.fspath(path))


# ---------------------------------------------------------------------------
# networkx

def from_networkx(graph, weight: Optional[str] = "weight") -> Network:
    """Network from an undirected networkx graph (Graph or MultiGraph).

    Nodes are numbered in the graph's node order, isolated nodes included;
    labels are the node objects. The network is weighted when every edge has
    the `weight` attribute, unweighted when none has; a graph where only some
    edges have it raises ValueError, as does a directed graph.
    networkx itself is never imported here.
    Time: O(n + m).

    Examples
    --------
    >>> import networkx as nx
    >>> from netstrain_tools import from_networkx
    >>> network = from_networkx(nx.path_graph(["a", "b", "c"]))
    >>> network.edges.tolist(), network.labels
    ([[0, 1], [1, 2]], ('a', 'b', 'c'))
    """
    if graph.is_directed():
        raise ValueError("networkx graph: directed graphs are not supported; "
                         "pass graph.to_undirected() if that is what you mean")
    labels = list(graph.nodes)
    index = {node: i for i, node in enumerate(labels)}
    rows, weights = [], []
    for u, v, data in graph.edges(data=True):
        rows.append((index[u], index[v]))
        if weight is not None and weight in data:
            weights.append(data[weight])
    if weights and len(weights) != len(rows):
        raise ValueError(f"networkx graph: {len(weights)} of {len(rows)} edges have a "
                         f"{weight!r} attribute; give it to all edges or none")
    edges = np.array(rows, dtype=np.int32).reshape(-1, 2)
    return Network(len(labels), edges,
                   np.array(weights, dtype=np.float64) if weights else None, labels)


def read_network(path, num_nodes: Optional[int] = None) -> Network:
    """Network from a file: .npy files by `read_npy`, anything else as an
    edge list by `read_edge_list`.

    Time: O(file size).

    Examples
    --------
    >>> from netstrain_tools import read_network
    >>> read_network("examples/data/power.edges").num_nodes
    4941
    """
    if os.fspath(path).lower().endswith(".npy"):
        return read_npy(path, num_nodes)
    return read_edge_list(path, num_nodes)
