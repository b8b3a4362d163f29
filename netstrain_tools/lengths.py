"""The edge lengths of a network's rows, chosen and checked once for every
distance-based result.

The rule: a self-loop joins a node to itself, so it is on no shortest path
and its length is ignored, whatever it is; every other row needs a positive,
finite length.
"""
from __future__ import annotations

from typing import Any, Optional

import numpy as np
from numpy.typing import NDArray

from .distances import euclidean_edge_lengths
from .network import Network

WEIGHTS_AS_LENGTHS = "network weights used as lengths"


def resolve_lengths(network: Network, lengths: Any = None,
                    points: Optional[NDArray[Any]] = None) -> Optional[NDArray[Any]]:
    """The float64 length of every row of `network`, or None for hops.

    `lengths`: None takes the network's weights when it has them, else the
    Euclidean lengths of the rows between `points` when given, else hops;
    "hops" forces hops; else one real number per row. A self-loop whose
    length is no positive finite number gets length 1 in the result (it
    changes no distance either way); a zero, negative,
    NaN or infinite length on any other row raises ValueError naming the
    row (and, for the network's weights, saying they were used). Raises
    TypeError for lengths of a non-real dtype. Time: O(m).

    Examples
    --------
    >>> import numpy as np
    >>> from netstrain_tools import Network
    >>> from netstrain_tools.lengths import resolve_lengths
    >>> network = Network(3, [[0, 1], [1, 1], [1, 2]], [2.0, -1.0, 0.5], range(3))
    >>> resolve_lengths(network).tolist(), resolve_lengths(network, "hops")
    ([2.0, 1.0, 0.5], None)
    >>> resolve_lengths(network, [1.0, 1.0, 0.0])
    Traceback (most recent call last):
    ...
    ValueError: lengths: row 2 has length 0; lengths must be positive and finite
    """
    what = "lengths"
    if isinstance(lengths, str):
        if lengths != "hops":
            raise ValueError(f"lengths: {lengths!r} is not 'hops', None or an array")
        return None
    if lengths is None:
        if network.weighted:
            chosen = np.asarray(network.weights, dtype=np.float64)
            what = WEIGHTS_AS_LENGTHS
        elif points is not None:
            chosen = euclidean_edge_lengths(network, points)
        else:
            return None
    else:
        chosen = np.asarray(lengths)
        if chosen.dtype.kind not in "fiu" or chosen.dtype == np.bool_:
            raise TypeError(f"lengths: dtype {chosen.dtype} is not a real numeric type")
        chosen = chosen.astype(np.float64).reshape(-1)
        if len(chosen) != network.num_edges:
            raise ValueError(f"lengths: expected {network.num_edges} values, one per row, "
                             f"got {len(chosen)}")
    chosen = np.ascontiguousarray(chosen, dtype=np.float64)
    edges = network.edges
    loops = edges[:, 0] == edges[:, 1] if len(edges) else np.zeros(0, dtype=bool)
    bad = ~(np.isfinite(chosen) & (chosen > 0)) & ~loops
    if bad.any():
        row = int(np.flatnonzero(bad)[0])
        raise ValueError(f"{what}: row {row} has length {chosen[row]:g}; lengths must be "
                         "positive and finite")
    unusable_loops = loops & ~(np.isfinite(chosen) & (chosen > 0))
    if unusable_loops.any():
        chosen = chosen.copy()
        chosen[unusable_loops] = 1.0
    return chosen
