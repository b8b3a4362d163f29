"""All scores of a network in one call, and its robustness curves."""
from __future__ import annotations

import dataclasses

import numpy as np

from .distances import (euclidean_edge_lengths, euclidean_reference, pair_count,
                        unit_reference)
from .network import Network

ROBUSTNESS_FUNCTIONS = ("critical_fraction_random", "critical_fraction_targeted",
                        "size_largest_component_random", "size_largest_component_targeted")
SCORE_NAMES = ROBUSTNESS_FUNCTIONS + ("global_efficiency",)

DEFAULT_SIMULATIONS = 100
DEFAULT_SEED = 12345


@dataclasses.dataclass(frozen=True)
class Scores:
    """The five scores of one network and the arguments that produced them.

    global_efficiency is the normalised efficiency E / E_ideal of
    netstrain_tools.efficiency (an unreachable pair adds 0); with
    reference_efficiency=True or given reference distances it is the legacy
    global_efficiency, -1.0 when some node pair is unreachable (or a weight
    is negative).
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
    """(edge weights, reference distances, reference kind) for global_efficiency.

    Weights are the network's own, else the edges' Euclidean lengths when
    coordinates are given, else 1. The reference is `reference` when given,
    else the pairs' Euclidean distances when coordinates are given, else the
    complete graph's unit distances.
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
        return weights, euclidean_reference(points), "euclidean"
    weights = network.weights if network.weighted else np.ones(network.num_edges)
    if reference is None:
        return weights, unit_reference(n), "complete graph"
    reference = np.ascontiguousarray(reference, dtype=np.float64).reshape(-1)
    if len(reference) != pair_count(n):
        raise ValueError(f"reference: expected {pair_count(n)} distances for {n} nodes, "
                         f"got {len(reference)}")
    return weights, reference, "given"


def _normalised_efficiency(network: Network, coordinates):
    """(E / E_ideal, reference kind) by netstrain_tools.efficiency. Time: O(n (n + m))."""
    from .efficiency import efficiency

    if coordinates is None:
        return efficiency(network).value, "complete graph"
    points = np.asarray(coordinates, dtype=np.float64)
    if points.ndim != 2 or len(points) != network.num_nodes:
        raise ValueError(f"coordinates: expected {network.num_nodes} rows, one per node, "
                         f"got shape {points.shape}")
    return efficiency(network, coordinates=points).value, "euclidean"


def score_network(network: Network, simulations: int = DEFAULT_SIMULATIONS,
                  seed: int = DEFAULT_SEED, multiplier: int = 1,
                  reference=None, coordinates=None,
                  reference_efficiency: bool = False) -> Scores:
    """The four robustness scores and global efficiency of `network`.

    simulations, seed and multiplier go to the four robustness functions as
    num_simulations, random_seed and seed_multiplier. Global efficiency uses
    the network's weights (1 for an unweighted network) against the complete
    graph, unless `reference` (n(n-1)/2 distances in pair order) or
    `coordinates` (one row per node: Euclidean pair distances as reference,
    and Euclidean edge lengths for an unweighted network) is given.
    Efficiency is the normalised efficiency (unreachable pairs add 0, any
    size); reference_efficiency=True, or given reference distances, asks
    for the legacy global_efficiency instead.
    Time: that of the five compiled calls, O(n^3) for efficiency at most.
    """
    _check_run_arguments(simulations, seed, multiplier)
    netstrain = _module()
    n, m, edges = network.num_nodes, network.num_edges, network.edges
    if reference_efficiency or reference is not None:
        weights, distances, kind = efficiency_inputs(network, reference, coordinates)
        efficiency = netstrain.global_efficiency(n, m, edges, weights, distances)
    else:
        efficiency, kind = _normalised_efficiency(network, coordinates)
    robustness = {name: getattr(netstrain, name)(n, m, edges, simulations, seed, multiplier)
                  for name in ROBUSTNESS_FUNCTIONS}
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


def robustness_curves(network: Network, simulations: int = DEFAULT_SIMULATIONS,
                      seed: int = DEFAULT_SEED, multiplier: int = 1) -> Curves:
    """Random and targeted largest-component curves with their critical fractions.

    Time: that of the four compiled calls.
    """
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
