"""Reference distances and edge lengths for global efficiency.

`global_efficiency` divides the network's sum of 1/d over all node pairs by
the same sum over reference distances, given for the pairs (0,1), (0,2), ...,
(0,n-1), (1,2), ... in that order. The usual references are the complete
graph (every pair at distance 1) and, for networks embedded in space, the
straight-line distance between the two nodes.
"""
from __future__ import annotations

import os
from typing import Optional

import numpy as np

from .network import Network, NetworkFormatError, data_fields


def pair_count(num_nodes: int) -> int:
    """Node pairs of num_nodes nodes: n(n-1)/2. Time: O(1).

    Parameters
    ----------
    num_nodes : int
        The node count n.

    Returns
    -------
    int
        n(n-1)/2.

    Examples
    --------
    >>> from netstrain_tools.distances import pair_count
    >>> pair_count(4)
    6
    """
    return num_nodes * (num_nodes - 1) // 2


def unit_reference(num_nodes: int) -> np.ndarray:
    """Reference of the complete graph: all n(n-1)/2 pairs at distance 1.

    Time: O(n^2).

    Parameters
    ----------
    num_nodes : int
        The node count n.

    Returns
    -------
    ndarray
        n(n-1)/2 float64 ones.

    Examples
    --------
    >>> from netstrain_tools import unit_reference
    >>> unit_reference(3).tolist()
    [1.0, 1.0, 1.0]
    """
    return np.ones(pair_count(num_nodes))


def euclidean_reference(coordinates) -> np.ndarray:
    """Straight-line distance of every node pair, in the module's pair order.

    `coordinates` has one row per node (any number of dimensions). Raises
    ValueError when two nodes share a position: their reference distance
    would be 0 and the reference sum infinite.
    Time: O(n^2 d).

    Parameters
    ----------
    coordinates : array_like
        One row per node.

    Returns
    -------
    ndarray
        n(n-1)/2 float64 distances in the pair order (0,1), (0,2), ..., (1,2).

    Examples
    --------
    >>> from netstrain_tools import euclidean_reference
    >>> euclidean_reference([[0, 0], [3, 4], [0, 1]]).tolist()
    [5.0, 1.0, 4.242640687119285]
    """
    points = _as_points(coordinates)
    n = len(points)
    result = np.empty(pair_count(n))
    start = 0
    # Row by row keeps the memory at the output itself, not n^2 temporaries.
    for i in range(n - 1):
        row = np.sqrt(((points[i + 1:] - points[i]) ** 2).sum(axis=1))
        zero = np.flatnonzero(row == 0)
        if len(zero):
            raise ValueError(f"coordinates: nodes {i} and {i + 1 + zero[0]} share a position, "
                             "so their reference distance would be 0")
        result[start:start + len(row)] = row
        start += len(row)
    return result


def euclidean_edge_lengths(network: Network, coordinates) -> np.ndarray:
    """Straight-line length of every edge of `network`, as float64 weights.

    Time: O(m d).

    Parameters
    ----------
    network : Network
        The network.
    coordinates : array_like
        One row per node of `network`.

    Returns
    -------
    ndarray
        m float64 lengths, in edge order.

    Examples
    --------
    >>> from netstrain_tools import Network, euclidean_edge_lengths
    >>> network = Network(3, [[0, 1], [1, 2]], None, range(3))
    >>> euclidean_edge_lengths(network, [[0, 0], [3, 4], [3, 5]]).tolist()
    [5.0, 1.0]
    """
    points = _as_points(coordinates)
    if len(points) != network.num_nodes:
        raise ValueError(f"coordinates: {len(points)} rows for {network.num_nodes} nodes")
    delta = points[network.edges[:, 0]] - points[network.edges[:, 1]]
    return np.sqrt((delta ** 2).sum(axis=1))


def _as_points(coordinates) -> np.ndarray:
    points = np.asarray(coordinates, dtype=np.float64)
    if points.ndim != 2:
        raise ValueError(f"coordinates: expected one row per node, got shape {points.shape}")
    if not np.isfinite(points).all():
        raise ValueError("coordinates: every value must be finite")
    return points


def read_coordinates(path, network: Optional[Network] = None) -> np.ndarray:
    """Node positions from a text file: one row per node id 0, 1, 2, ..., each
    row the same number of numbers (`x y`, or `x y z`, ...) separated by
    whitespace or commas; `#` comments and blank lines are skipped.

    Without `network`, returns the rows as a float64 array in file order.
    With `network`, returns them reordered to its node indices: node i gets
    the row of the id its label names, so the network's labels must be
    integer ids below the row count (true of any file numbered 0, 1, ... even
    when its edges mention the nodes in another order).
    Raises NetworkFormatError naming the line or node at fault.
    Time: O(file size).

    Parameters
    ----------
    path : str or path-like
        The position file.
    network : Network, optional
        The network whose nodes the rows are for.

    Returns
    -------
    ndarray
        float64 array of one row per node (of the file, or of `network`).

    Examples
    --------
    >>> from netstrain_tools import read_coordinates, read_edge_list
    >>> network = read_edge_list("examples/data/power.edges")
    >>> read_coordinates("examples/data/power.pos", network).shape
    (4941, 2)
    """
    source = os.fspath(path)
    rows = []
    width = None
    with open(path, "rb") as handle:
        for number, raw in enumerate(handle, start=1):
            fields = data_fields(raw, source, number)
            if fields is None:
                continue
            if width is None:
                width = len(fields)
            elif len(fields) != width:
                raise NetworkFormatError(source, f"expected {width} coordinates like the "
                                         f"first row, found {len(fields)}", number)
            try:
                values = [float(f) for f in fields]
            except ValueError:
                raise NetworkFormatError(source, f"coordinates {' '.join(fields)!r} are not all numbers",
                                         number) from None
            if not all(np.isfinite(values)):
                raise NetworkFormatError(source, "coordinates must be finite", number)
            rows.append(values)
    points = np.array(rows, dtype=np.float64).reshape(len(rows), width or 0)
    if network is None:
        return points
    order = []
    for node, label in enumerate(network.labels):
        id_ = _integer_id(label)
        if id_ is None or id_ >= len(points):
            raise NetworkFormatError(source, f"no row for node {label!r}: the file has rows "
                                     f"for ids 0 ... {len(points) - 1}")
        order.append(id_)
    return points[np.array(order, dtype=np.intp)].reshape(len(order), points.shape[1])


def _integer_id(label) -> Optional[int]:
    if isinstance(label, (int, np.integer)) and not isinstance(label, bool):
        return int(label) if label >= 0 else None
    if isinstance(label, str) and label.isascii() and label.isdigit():
        return int(label)
    return None
