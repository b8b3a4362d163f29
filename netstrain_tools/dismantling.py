"""Dismantling: the standard attack strategies of the literature compared in
one call, node removal (`dismantle`) and edge removal (`dismantle_edges`),
and a figure of several strategies' curves.

    from netstrain_tools import dismantle, read_network
    power = read_network("examples/data/power.edges")
    result = dismantle(power, "coreHD", simulations=20)
    result.robustness, result.dismantling_fraction
"""
from __future__ import annotations

import dataclasses
from typing import Any, Dict, Optional, Sequence, Tuple

import numpy as np
import numpy.typing as npt
from numpy.typing import NDArray

from .conversions import as_network
from .engine import compiled
from .defaults import (DEFAULT_SEED, DEFAULT_SIMULATIONS, DEFAULT_THRESHOLD, EDGE_STRATEGIES,
                       INT32_MAX, NODE_STRATEGIES, check_fraction, check_integer,
                       check_multiplier, check_seed, check_simulations, check_strategy,
                       check_threads)
from .dismantling_plot import plot_dismantling as plot
from .network import Network
from .notes import dismantling_notes
from .outputs import PathOrFile
from .uncertainty import interval


MEASURES = ("robustness", "robustness_stderr", "dismantling_fraction",
            "dismantling_fraction_stderr", "second_largest_peak", "second_largest_peak_at")


@dataclasses.dataclass(frozen=True)
class Dismantling:
    """The measures of one strategy over runs 1 ... simulations.

    largest[k], second_largest[k]: mean over runs of the largest and
    second-largest component (surviving nodes only) after k removals,
    divided by n; k = 0 ... K, K = n nodes or m rows (edges=True).
    robustness: R (Schneider et al. 2011), the mean over runs of
    sum_{k=1..K} L_k / n / K, with its standard error (exactly 0 when every
    run agrees, NaN for one run).
    dismantling_fraction: mean over runs of the first k / K with L_k <=
    threshold * n (1.0 when none), with its standard error.
    notes: what the network and threshold decide for every strategy (see
    netstrain_tools.notes), e.g. a dismantling fraction of 1.0 when
    threshold * n < 1.
    second_largest_peak, second_largest_peak_at: the maximum of the mean
    second_largest curve and k / K at its first maximum, the usual estimate
    of the percolation threshold.

    Examples
    --------
    >>> from netstrain_tools import Network, dismantle
    >>> star = Network(4, [[0, 1], [0, 2], [0, 3]], None, range(4))
    >>> result = dismantle(star, "degree", simulations=3)
    >>> result.largest.tolist(), result.robustness
    ([1.0, 0.25, 0.25, 0.25, 0.0], 0.1875)
    """

    strategy: str
    edges: bool
    largest: NDArray[Any]
    second_largest: NDArray[Any]
    robustness: float
    robustness_stderr: float
    dismantling_fraction: float
    dismantling_fraction_stderr: float
    second_largest_peak: float
    second_largest_peak_at: float
    num_nodes: int
    num_edges: int
    simulations: int
    seed: int
    multiplier: int
    threshold: float
    radius: Optional[int]
    recompute_every: Optional[int]
    notes: Tuple[str, ...] = ()

    @property
    def fraction_removed(self) -> NDArray[Any]:
        """k / K for k = 0 ... K, the x axis of the curves."""
        steps = len(self.largest) - 1
        return np.arange(steps + 1) / steps if steps else np.zeros(1)

    def as_dict(self) -> Dict[str, Any]:
        """The fields by name, the curves as lists, for a JSON record.

        Examples
        --------
        >>> from netstrain_tools import Network, dismantle
        >>> record = dismantle(Network(2, [[0, 1]], None, range(2)), "random", 2).as_dict()
        >>> record["largest"], record["strategy"]
        ([1.0, 0.5, 0.0], 'random')
        """
        record = dataclasses.asdict(self)
        record["largest"] = self.largest.tolist()
        record["second_largest"] = self.second_largest.tolist()
        record["notes"] = list(self.notes)
        return record

    def interval(self, name: str) -> Tuple[float, float]:
        """The 95% interval (mean - 1.96 stderr, mean + 1.96 stderr) of
        "robustness" or "dismantling_fraction".

        Examples
        --------
        >>> from netstrain_tools import Network, dismantle
        >>> star = Network(4, [[0, 1], [0, 2], [0, 3]], None, range(4))
        >>> dismantle(star, "degree", simulations=3).interval("robustness")
        (0.1875, 0.1875)
        """
        return interval(getattr(self, name), getattr(self, f"{name}_stderr"))


def _check_common(strategy: Any, names: Tuple[str, ...], simulations: Any, seed: Any,
                  multiplier: Any, threshold: Any) -> Tuple[int, int, int, float]:
    check_strategy(strategy, names)
    return (check_simulations(simulations), check_seed(seed), check_multiplier(multiplier),
            check_fraction("threshold", threshold))


def _orders(order: Optional[npt.ArrayLike]) -> Optional[NDArray[Any]]:
    """The order argument as an array for the module, which checks it (and
    refuses it with any strategy but "order")."""
    return None if order is None else np.asarray(order)


def _record(strategy: str, edges: bool, values: Dict[str, Any], network: Network,
            simulations: int, seed: int, multiplier: int, threshold: float,
            radius: Optional[int], recompute_every: Optional[int]) -> Dismantling:
    return Dismantling(strategy=strategy, edges=edges, largest=values["largest"],
                       second_largest=values["second_largest"],
                       **{name: float(values[name]) for name in MEASURES},
                       num_nodes=network.num_nodes, num_edges=network.num_edges,
                       simulations=simulations, seed=seed, multiplier=multiplier,
                       threshold=threshold, radius=radius, recompute_every=recompute_every,
                       notes=dismantling_notes(network, threshold, edges))


def dismantle(network: Any, strategy: str, simulations: int = DEFAULT_SIMULATIONS,
              seed: int = DEFAULT_SEED, multiplier: int = 1,
              threshold: float = DEFAULT_THRESHOLD, radius: int = 2, recompute_every: int = 1,
              order: Optional[npt.ArrayLike] = None, *,
              threads: Optional[int] = None) -> Dismantling:
    """Node attack `strategy` on `network` (a Network, a file path or a
    networkx graph: see `as_network`; weights are ignored), runs 1 ...
    simulations seeded as the robustness functions seed them.

    strategy: one of NODE_STRATEGIES. radius (>= 1) is read by
    collective_influence, recompute_every (>= 1) by adaptive_betweenness;
    order, an integer array of shape (n,) (every run) or (simulations, n)
    (run i its row i), by "order" only.
    Raises ValueError naming the argument (listing the strategies for an
    unknown one). threads: worker threads (None: the NETSTRAIN_NUM_THREADS
    setting, else every CPU); the result does not depend on it.
    Time: per run, the strategy's cost plus O((n + m) alpha(n)).

    Examples
    --------
    Two triangles joined by a bridge: removing a bridge end first splits
    them at once.

    >>> from netstrain_tools import Network, dismantle
    >>> bridged = Network(6, [[0, 1], [1, 2], [2, 0], [2, 3], [3, 4], [4, 5], [5, 3]],
    ...                   None, range(6))
    >>> result = dismantle(bridged, "adaptive_degree", simulations=4)
    >>> [round(x, 4) for x in result.largest.tolist()]
    [1.0, 0.5, 0.3333, 0.3333, 0.1667, 0.1667, 0.0]
    """
    netstrain = compiled()
    network = as_network(network)
    simulations, seed, multiplier, threshold = _check_common(
        strategy, NODE_STRATEGIES, simulations, seed, multiplier, threshold)
    radius = check_integer("radius", radius, 1, INT32_MAX)
    recompute_every = check_integer("recompute_every", recompute_every, 1, INT32_MAX)
    orders = _orders(order)
    values = netstrain.dismantle_nodes(strategy, network.num_nodes, network.num_edges,
                                       network.edges, simulations, seed, multiplier,
                                       threshold, radius, recompute_every, orders,
                                       threads=check_threads(threads))
    return _record(strategy, False, values, network, simulations, seed, multiplier,
                   threshold, radius if strategy == "collective_influence" else None,
                   recompute_every if strategy == "adaptive_betweenness" else None)


def dismantle_edges(network: Any, strategy: str, simulations: int = DEFAULT_SIMULATIONS,
                    seed: int = DEFAULT_SEED, multiplier: int = 1,
                    threshold: float = DEFAULT_THRESHOLD,
                    order: Optional[npt.ArrayLike] = None, *,
                    threads: Optional[int] = None) -> Dismantling:
    """Edge attack `strategy` on `network`: its rows are removed one at a
    time and every node stays. strategy: one of EDGE_STRATEGIES; order (for
    "order" only) holds permutations of the row indices, shape (m,) or
    (simulations, m). threads: as for `dismantle`. Raises ValueError naming
    the argument.
    Time: O(n + m alpha(n)) per run, plus O(n m) once for betweenness.

    Examples
    --------
    >>> from netstrain_tools import Network, dismantle_edges
    >>> path = Network(3, [[0, 1], [1, 2]], None, range(3))
    >>> [round(x, 4) for x in dismantle_edges(path, "betweenness", 2).largest.tolist()]
    [1.0, 0.6667, 0.3333]
    """
    netstrain = compiled()
    network = as_network(network)
    simulations, seed, multiplier, threshold = _check_common(
        strategy, EDGE_STRATEGIES, simulations, seed, multiplier, threshold)
    orders = _orders(order)
    values = netstrain.dismantle_edges(strategy, network.num_nodes, network.num_edges,
                                       network.edges, simulations, seed, multiplier,
                                       threshold, orders, threads=check_threads(threads))
    return _record(strategy, True, values, network, simulations, seed, multiplier,
                   threshold, None, None)


def plot_dismantling(results: Sequence[Dismantling], path: PathOrFile,
                     title: Optional[str] = None, dpi: float = 120,
                     bands: Optional[Dict[str, Any]] = None) -> None:
    """One figure of every result's largest-component curve (top panel) and
    second-largest curve (bottom panel) against the fraction removed; see
    `netstrain_tools.dismantling_plot.plot_dismantling`. The format follows the file
    name's extension, and the file is written atomically.
    Time: O(K * strategies).

    Examples
    --------
    >>> import os, tempfile
    >>> from netstrain_tools import dismantle, plot_dismantling
    >>> results = [dismantle("examples/data/karate.edges", name, 5)
    ...            for name in ("degree", "coreHD")]
    >>> path = os.path.join(tempfile.mkdtemp(), "karate.png")
    >>> plot_dismantling(results, path, "karate")
    >>> os.path.getsize(path) > 0
    True
    """
    plot(results, path, title, dpi, bands)
