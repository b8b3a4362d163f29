"""All scores of a network in one call, and its robustness curves."""
from __future__ import annotations

import dataclasses

import numpy as np

from .distances import (euclidean_edge_lengths, euclidean_reference, pair_count,
                        unit_reference)
from .network import Network, as_network

ROBUSTNESS_FUNCTIONS = ("critical_fraction_random", "critical_fraction_targeted",
                        "size_largest_component_random", "size_largest_component_targeted")
SCORE_NAMES = ROBUSTNESS_FUNCTIONS + ("global_efficiency",)

DEFAULT_SIMULATIONS = 100
DEFAULT_SEED = 12345


@dataclasses.dataclass(frozen=True)
class Scores:
    """The five scores of one network and the arguments that produced them.

    global_efficiency is -1.0 when some node pair is unreachable (or a weight
    is negative), as the compiled function reports it.
    reference: "complete graph", "euclidean" or "given".
    """

    critical_fraction_random: float
    critical_fraction_targeted: float
    size_largest_component_random: float
    size_largest_component_targeted: float
    global_efficiency: float
    num_nodes: int
    num_edges: int
    simulations: int
    seed: int
    multiplier: int
    weighted: bool
    reference: str

    def as_dict(self) -> dict:
        return dataclasses.asdict(self)


def _module():
    """The compiled module, imported on first use so that the readers work
    without it."""
    import netstrain

    return netstrain


def _check_run_arguments(simulations, seed, multiplier):
    if simulations < 0:
        raise ValueError(f"simulations: {simulations} is negative")
    if not 0 <= seed < 2 ** 32:
        raise ValueError(f"seed: {seed} is not an unsigned 32-bit integer")
    if not -2 ** 31 <= multiplier < 2 ** 31:
        raise ValueError(f"multiplier: {multiplier} is not a 32-bit integer")


def efficiency_inputs(network: Network, reference=None, coordinates=None):
    """(edges, edge weights, reference distances, reference kind) for
    global_efficiency.

    Weights are the network's own, else the edges' Euclidean lengths when
    coordinates are given, else 1. The reference is `reference` when given,
    else the pairs' Euclidean distances when coordinates are given, else the
    complete graph's unit distances.

    The compiled function sizes its graph by the largest edge endpoint, so
    when node n-1 is in no edge a self-loop of length 1 on it is appended:
    it makes the node a vertex (an isolated one, so efficiency is -1 as for
    any other isolated node) and changes no distance.
    Time: O(n^2 d + m d).
    """
    if reference is not None and coordinates is not None:
        raise ValueError("give reference distances or coordinates, not both")
    n = network.num_nodes
    if coordinates is not None:
        points = np.asarray(coordinates, dtype=np.float64)
        if points.ndim != 2 or len(points) != n:
            raise ValueError(f"coordinates: expected {n} rows, one per node, got shape "
                             f"{points.shape}")
        weights = (network.weights if network.weighted
                   else euclidean_edge_lengths(network, points))
        distances, kind = euclidean_reference(points), "euclidean"
    else:
        weights = network.weights if network.weighted else np.ones(network.num_edges)
        if reference is None:
            distances, kind = unit_reference(n), "complete graph"
        else:
            distances = np.ascontiguousarray(reference, dtype=np.float64).reshape(-1)
            if len(distances) != pair_count(n):
                raise ValueError(f"reference: expected {pair_count(n)} distances for {n} "
                                 f"nodes, got {len(distances)}")
            kind = "given"
    edges = network.edges
    if n and (not len(edges) or int(edges.max()) < n - 1):
        edges = np.vstack([edges, np.array([[n - 1, n - 1]], dtype=np.int32)])
        weights = np.append(weights, 1.0)
    return edges, weights, distances, kind


def score_network(network, simulations: int = DEFAULT_SIMULATIONS,
                  seed: int = DEFAULT_SEED, multiplier: int = 1,
                  reference=None, coordinates=None) -> Scores:
    """The four robustness scores and global efficiency of `network` (a
    Network, a file path or a networkx graph: see `as_network`).

    simulations, seed and multiplier go to the four robustness functions as
    num_simulations, random_seed and seed_multiplier. Global efficiency uses
    the network's weights (1 for an unweighted network) against the complete
    graph, unless `reference` (n(n-1)/2 distances in pair order) or
    `coordinates` (one row per node: Euclidean pair distances as reference,
    and Euclidean edge lengths for an unweighted network) is given.
    Time: that of the five compiled calls, O(n^3) for efficiency at most.
    """
    network = as_network(network)
    _check_run_arguments(simulations, seed, multiplier)
    netstrain = _module()
    n, m, edges = network.num_nodes, network.num_edges, network.edges
    loop_edges, weights, distances, kind = efficiency_inputs(network, reference, coordinates)
    robustness = {name: getattr(netstrain, name)(n, m, edges, simulations, seed, multiplier)
                  for name in ROBUSTNESS_FUNCTIONS}
    efficiency = netstrain.global_efficiency(n, len(loop_edges), loop_edges, weights,
                                             distances)
    return Scores(global_efficiency=efficiency, num_nodes=n, num_edges=m,
                  simulations=simulations, seed=seed, multiplier=multiplier,
                  weighted=network.weighted, reference=kind, **robustness)


@dataclasses.dataclass(frozen=True, eq=False)
class Curves:
    """Largest-component curves under random and targeted removal.

    random[k] and targeted[k] are the mean largest-component fraction after
    k of the n nodes are removed (k = 0 ... n), over the same seeded runs as the
    critical fractions beside them.
    """

    random: np.ndarray
    targeted: np.ndarray
    critical_fraction_random: float
    critical_fraction_targeted: float
    num_nodes: int
    num_edges: int
    simulations: int
    seed: int
    multiplier: int

    @property
    def fraction_removed(self) -> np.ndarray:
        n = self.num_nodes
        return np.arange(n + 1) / n if n else np.zeros(1)


def curves_available() -> bool:
    netstrain = _module()
    return all(hasattr(netstrain, name) for name in
               ("largest_component_curve_random", "largest_component_curve_targeted"))


def robustness_curves(network, simulations: int = DEFAULT_SIMULATIONS,
                      seed: int = DEFAULT_SEED, multiplier: int = 1) -> Curves:
    """Random and targeted largest-component curves with their critical fractions.

    Time: that of the four compiled calls.
    """
    network = as_network(network)
    _check_run_arguments(simulations, seed, multiplier)
    if not curves_available():
        raise RuntimeError("this build of netstrain has no largest-component curve functions")
    netstrain = _module()
    args = (network.num_nodes, network.num_edges, network.edges, simulations, seed,
            multiplier)
    return Curves(random=np.asarray(netstrain.largest_component_curve_random(*args)),
                  targeted=np.asarray(netstrain.largest_component_curve_targeted(*args)),
                  critical_fraction_random=netstrain.critical_fraction_random(*args),
                  critical_fraction_targeted=netstrain.critical_fraction_targeted(*args),
                  num_nodes=network.num_nodes, num_edges=network.num_edges,
                  simulations=simulations, seed=seed, multiplier=multiplier)
