"""Notes on numbers that the input alone decides.

Some networks fix a score before any run is drawn: on a network that is
disconnected from the start the survivors are in pieces after the first
removal, so the critical fraction is 1/n; a dismantling threshold below one
node can only be met by the empty graph. The records of `score_network`,
`robustness_curves`, `dismantle`, `dismantle_edges` and `efficiency` carry
such notes in their `notes` attribute, and the command prints them.
"""
from __future__ import annotations

from typing import Any, Iterable, List, Tuple

import numpy as np
from numpy.typing import NDArray

from .network import Network

CRITICAL_FRACTIONS = ("critical_fraction_random", "critical_fraction_targeted")
STOP_RULE_MEANS = ("size_largest_component_random", "size_largest_component_targeted")


def component_roots(network: Network) -> NDArray[Any]:
    """For every node, the lowest node index of its connected component.

    Union-find with path halving, the lower root kept. Time: O((n + m) alpha(n)).

    Parameters
    ----------
    network : Network
        The network.

    Returns
    -------
    ndarray of int64
        root[x], the smallest node of x's component.

    Examples
    --------
    >>> from netstrain_tools import Network
    >>> from netstrain_tools.notes import component_roots
    >>> component_roots(Network(5, [[4, 3], [1, 2]], None, "abcde")).tolist()
    [0, 1, 1, 3, 3]
    """
    parent = list(range(network.num_nodes))

    def find(x: int) -> int:
        while parent[x] != x:
            parent[x] = parent[parent[x]]
            x = parent[x]
        return x

    for u, v in network.edges.tolist():
        ru, rv = find(u), find(v)
        if ru != rv:
            # The lower index becomes the root: roots name their components
            # by their lowest node.
            parent[max(ru, rv)] = min(ru, rv)
    return np.array([find(x) for x in range(network.num_nodes)], dtype=np.int64)


def _components(network: Network) -> Tuple[int, int, int]:
    """(components, nodes in the largest, components of one node)."""
    if network.num_nodes == 0:
        return 0, 0, 0
    sizes = np.bincount(component_roots(network), minlength=network.num_nodes)
    sizes = sizes[sizes > 0]
    return len(sizes), int(sizes.max()), int(np.count_nonzero(sizes == 1))


def _has_edges(network: Network) -> bool:
    """Whether some row joins two different nodes (self-loops join none)."""
    edges = network.edges
    return bool(len(edges)) and bool(np.any(edges[:, 0] != edges[:, 1]))


def _fraction(count: int, n: int) -> str:
    return f"{count}/{n} = {count / n:.6g}"


def robustness_notes(network: Network, names: Iterable[str]) -> Tuple[str, ...]:
    """Notes on the robustness scores `names` (of ROBUSTNESS_FUNCTIONS) that
    `network` decides alone. Time: O((n + m) alpha(n)).

    Parameters
    ----------
    network : Network
        The network scored.
    names : iterable of str
        The scores computed.

    Returns
    -------
    tuple of str
        The notes, possibly none.

    Examples
    --------
    >>> from netstrain_tools import Network
    >>> from netstrain_tools.notes import robustness_notes
    >>> print(*robustness_notes(Network(4, [[0, 1], [2, 3]], None, range(4)),
    ...                         ["critical_fraction_random"]))  # doctest: +ELLIPSIS
    disconnected from the start (2 components): ... of every run is 1/4 = 0.25; ...
    """
    names = set(names)
    n = network.num_nodes
    notes: List[str] = []
    if n == 0:
        return ("no nodes: every robustness score is NaN",) if names else ()
    if n == 1:
        return ("one node: every robustness score is 1.0",) if names else ()
    components, largest, singletons = _components(network)
    if not _has_edges(network) and names:
        notes.append(f"no edges: every node is a component of its own, so every run "
                     f"gives the same scores, those of {n} isolated nodes")
    if names & set(CRITICAL_FRACTIONS):
        if n == 2:
            notes.append("two nodes: the critical fraction is 1.0, as one survivor cannot "
                         "split")
        elif components > 2 or (components == 2 and singletons == 0):
            notes.append(f"disconnected from the start ({components} components): "
                         "removals are counted from the first, after which the survivors "
                         "are still in pieces, so the critical fraction of every run is "
                         f"{_fraction(1, n)}; the largest component alone measures the "
                         "connected part")
        elif components == 2:
            notes.append("disconnected from the start (2 components, one an isolated "
                         "node): removals are counted from the first, so every run that "
                         "does not remove the isolated node first has critical fraction "
                         f"{_fraction(1, n)}; the largest component alone measures the "
                         "connected part")
    stop = max(1.0, n / 100)
    if names & set(STOP_RULE_MEANS) and largest <= stop:
        notes.append(f"the largest component holds {largest} of {n} nodes, at most "
                     f"max(1, n/100) = {stop:g}: every run of the stop-rule mean stops "
                     "after its first removal")
    return tuple(notes)


def curve_notes(network: Network) -> Tuple[str, ...]:
    """Notes on the critical fractions and R of `robustness_curves`.

    Parameters
    ----------
    network : Network
        The network.

    Returns
    -------
    tuple of str
        The notes, possibly none.

    Examples
    --------
    >>> from netstrain_tools import Network
    >>> from netstrain_tools.notes import curve_notes
    >>> curve_notes(Network(3, [], None, "abc"))[-1]
    'no edges: R is (n - 1)/n^2 = 2/9 = 0.222222 for every run'
    """
    n = network.num_nodes
    notes = list(robustness_notes(network, CRITICAL_FRACTIONS))
    if n >= 1 and not _has_edges(network):
        notes.append(f"no edges: R is (n - 1)/n^2 = {n - 1}/{n * n} = "
                     f"{(n - 1) / (n * n):.6g} for every run")
    return tuple(notes)


def dismantling_notes(network: Network, threshold: float, edges: bool) -> Tuple[str, ...]:
    """Notes on the measures of `dismantle` (edges=False) or
    `dismantle_edges` (edges=True) that `network` and `threshold` decide
    for every strategy.

    Parameters
    ----------
    network : Network
        The network attacked.
    threshold : float
        The dismantling threshold: dismantled when the largest component
        holds at most threshold * n nodes.
    edges : bool
        Rows are removed instead of nodes.

    Returns
    -------
    tuple of str
        The notes, possibly none.

    Examples
    --------
    >>> from netstrain_tools import read_network
    >>> from netstrain_tools.notes import dismantling_notes
    >>> dismantling_notes(read_network("examples/data/karate.edges"), 0.01, False)
    ... # doctest: +ELLIPSIS
    ('threshold * n = 0.01 * 34 = 0.34 < 1: ... 1.0 for every strategy',)
    """
    n = network.num_nodes
    notes: List[str] = []
    if n == 0:
        return ("no nodes: every measure is NaN",)
    if edges and not network.num_edges:
        # No removal to make: no fraction of the removals is defined either.
        return ("no edges: there are no rows to remove, so R, the dismantling fraction "
                "and the peak position are NaN",)
    _, largest, _ = _components(network)
    limit = threshold * n
    if limit < 1:
        if edges:
            notes.append(f"threshold * n = {threshold:g} * {n} = {limit:g} < 1: a component "
                         "keeps at least one node while rows are removed, so the network "
                         "is never dismantled and the dismantling fraction is 1.0 for "
                         "every strategy")
        else:
            notes.append(f"threshold * n = {threshold:g} * {n} = {limit:g} < 1: only the "
                         "empty graph is that small, so the dismantling fraction is 1.0 "
                         "for every strategy")
    elif largest <= limit:
        notes.append(f"the intact network's largest component ({largest} nodes) is already "
                     f"at most threshold * n = {limit:g}: the dismantling fraction is 0 for "
                     "every strategy")
    if not _has_edges(network):
        if edges:
            notes.append("no edges but self-loops: removing them changes no component, so "
                         "every strategy gives the same measures")
        else:
            notes.append("no edges: every node is a component of its own, so every "
                         "strategy gives the same measures")
    return tuple(notes)


def efficiency_notes(network: Network) -> Tuple[str, ...]:
    """Notes on global efficiency that `network` decides alone.

    Parameters
    ----------
    network : Network
        The network.

    Returns
    -------
    tuple of str
        The notes, possibly none.

    Examples
    --------
    >>> from netstrain_tools import Network
    >>> from netstrain_tools.notes import efficiency_notes
    >>> efficiency_notes(Network(3, [], None, "abc"))
    ('no edges: no pair of nodes is joined, so the efficiency is 0',)
    """
    if network.num_nodes < 2:
        return ("fewer than two nodes: no pairs, so the efficiency is NaN",)
    if not _has_edges(network):
        return ("no edges: no pair of nodes is joined, so the efficiency is 0",)
    return ()
