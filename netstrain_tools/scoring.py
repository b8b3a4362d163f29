"""All scores of a network in one call, with error bars, and its robustness
curves with their spread across runs.

The robustness scores are means over seeded Monte Carlo runs. The runs are
computed in blocks with the compiled `run_scores` and `run_curves`, whose
run i is the run i of the score and curve functions, and the run scores are
added in run order: every mean has the bits of the compiled score function
called with the same arguments, whatever the block sizes and thread count.
"""
from __future__ import annotations

import dataclasses
import math
from typing import Iterator, List, Optional, Sequence, Tuple

import numpy as np

from .conversions import as_network
from .defaults import (DEFAULT_SEED, DEFAULT_SIMULATIONS, check_multiplier, check_seed,
                       check_simulations)
from .distances import (euclidean_edge_lengths, euclidean_reference, pair_count,
                        unit_reference)
from .efficiency import efficiency
from .network import Network
from .notes import component_roots, curve_notes, efficiency_notes, robustness_notes
from .progress import progress_bar
from .uncertainty import Z_95, interval

ROBUSTNESS_FUNCTIONS = ("critical_fraction_random", "critical_fraction_targeted",
                        "size_largest_component_random", "size_largest_component_targeted")
SCORE_NAMES = ROBUSTNESS_FUNCTIONS + ("global_efficiency",)

# Runs at most, whatever precision is asked for.
DEFAULT_MAX_SIMULATIONS = 1_000_000
# Per-run curves between these quantiles form the spread band.
BAND_QUANTILES = (0.1, 0.9)
# Work (adjacency entries visited, as robustness_run_work counts them) of one
# block of runs: blocks are long enough to spread over threads and short
# enough to move a progress bar.
BLOCK_WORK = 1 << 24
# First block of a --precision run; every later block doubles the run count.
PRECISION_FIRST_BLOCK = 100


def _stderr_field(name):
    return dataclasses.field(default=None, metadata={"stderr_of": name})


@dataclasses.dataclass(frozen=True)
class Scores:
    """The scores of one network, their standard errors and the arguments
    that produced them.

    A score that was not asked for is None. size_largest_component_* is the
    stop-rule mean of the reference functions (a run stops once its largest
    component holds at most max(1, n/100) nodes), not Schneider's R of
    `Curves`. `<score>_stderr` is the sample standard deviation of the run
    scores divided by sqrt(runs) (exactly 0 when every run gives the same
    score, NaN for one run), and `<score>_interval` the 95% interval mean ±
    1.96 stderr. notes: what the network alone decides (see
    netstrain_tools.notes), e.g. a critical fraction of 1/n on a network
    that is disconnected from the start.
    global_efficiency is the normalised efficiency E / E_ideal of
    netstrain_tools.efficiency (an unreachable pair adds 0); with
    reference_efficiency=True or given reference distances it is the legacy
    global_efficiency, -1.0 when some node pair is unreachable (or a weight
    is negative). reference: "complete graph", "euclidean" or "given".
    With largest_component, num_nodes and num_edges are the whole network's and
    the scores those of its largest connected component of component_nodes
    nodes and component_edges edges.

    Examples
    --------
    >>> import numpy as np
    >>> from netstrain_tools import Network, score_network
    >>> edges = np.random.default_rng(1).integers(0, 30, size=(60, 2))
    >>> scores = score_network(Network(30, edges, None, range(30)), 20)
    >>> lo, hi = scores.critical_fraction_random_interval
    >>> lo < scores.critical_fraction_random < hi
    True
    """

    num_nodes: int
    num_edges: int
    simulations: int
    seed: int
    multiplier: int
    weighted: bool
    reference: Optional[str] = None
    critical_fraction_random: Optional[float] = None
    critical_fraction_targeted: Optional[float] = None
    size_largest_component_random: Optional[float] = None
    size_largest_component_targeted: Optional[float] = None
    global_efficiency: Optional[float] = None
    critical_fraction_random_stderr: Optional[float] = _stderr_field(
        "critical_fraction_random")
    critical_fraction_targeted_stderr: Optional[float] = _stderr_field(
        "critical_fraction_targeted")
    size_largest_component_random_stderr: Optional[float] = _stderr_field(
        "size_largest_component_random")
    size_largest_component_targeted_stderr: Optional[float] = _stderr_field(
        "size_largest_component_targeted")
    precision: Optional[float] = None
    component_nodes: Optional[int] = None
    component_edges: Optional[int] = None
    notes: Tuple[str, ...] = ()

    def interval(self, name: str) -> Optional[Tuple[float, float]]:
        """95% interval (mean - 1.96 stderr, mean + 1.96 stderr) of a
        robustness score, None when it was not computed.

        Parameters
        ----------
        name : str
            One of ROBUSTNESS_FUNCTIONS.

        Returns
        -------
        tuple of (float, float) or None
            The interval.

        Examples
        --------
        >>> from netstrain_tools import Scores
        >>> Scores(3, 2, 4, 1, 1, False, critical_fraction_random=0.5,
        ...        critical_fraction_random_stderr=0.125).interval("critical_fraction_random")
        (0.255, 0.745)
        """
        mean = getattr(self, name)
        if mean is None:
            return None
        return interval(mean, getattr(self, f"{name}_stderr"))

    @property
    def critical_fraction_random_interval(self) -> Optional[Tuple[float, float]]:
        return self.interval("critical_fraction_random")

    @property
    def critical_fraction_targeted_interval(self) -> Optional[Tuple[float, float]]:
        return self.interval("critical_fraction_targeted")

    @property
    def size_largest_component_random_interval(self) -> Optional[Tuple[float, float]]:
        return self.interval("size_largest_component_random")

    @property
    def size_largest_component_targeted_interval(self) -> Optional[Tuple[float, float]]:
        return self.interval("size_largest_component_targeted")

    @property
    def computed(self) -> Tuple[str, ...]:
        """Names of the scores that were computed, in SCORE_NAMES order."""
        return tuple(name for name in SCORE_NAMES if getattr(self, name) is not None)


def _module():
    """The compiled module, imported on first use so that the readers work
    without it."""
    import netstrain

    return netstrain


def _check_run_arguments(simulations, seed, multiplier):
    check_simulations(simulations)
    check_seed(seed)
    check_multiplier(multiplier)


def distinct_run_seeds(seed: int, multiplier: int, runs: int) -> int:
    """How many different random sequences runs 1 ... runs draw.

    Run i is seeded with (multiplier * seed * i) mod 2^32, and glibc's srand
    takes seed 0 as 1. With c = multiplier * seed mod 2^32 the seeds c * i
    repeat with period 2^32 / gcd(c, 2^32) and are distinct within a period;
    a period of one (c = 0) gives seed 0 only, and 0 only appears when
    gcd(c, 2^32) > 1, where 1 cannot, so mapping 0 to 1 merges nothing.
    Time: O(1).

    Parameters
    ----------
    seed, multiplier : int
        The random seed and seed multiplier of the runs.
    runs : int
        The run count.

    Returns
    -------
    int
        The number of distinct run seeds, at most `runs`.

    Examples
    --------
    >>> from netstrain_tools import distinct_run_seeds
    >>> distinct_run_seeds(12345, 1, 100), distinct_run_seeds(0, 1, 100)
    (100, 1)
    >>> distinct_run_seeds(2 ** 31, 1, 100), distinct_run_seeds(2 ** 30, 1, 100)
    (2, 4)
    """
    factor = (multiplier * seed) % 2 ** 32
    period = 2 ** 32 // math.gcd(factor, 2 ** 32)
    return min(max(runs, 0), period)


def efficiency_inputs(network: Network, reference=None,
                      coordinates=None) -> Tuple[np.ndarray, np.ndarray, np.ndarray, str]:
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

    Parameters
    ----------
    network : Network
        The network.
    reference, coordinates : array_like, optional
        As for `score_network`; not both.

    Returns
    -------
    tuple of (ndarray, ndarray, ndarray, str)
        Edge rows, edge weights, reference distances, and "complete graph",
        "euclidean" or "given".

    Examples
    --------
    >>> import numpy as np
    >>> from netstrain_tools import Network
    >>> from netstrain_tools.scoring import efficiency_inputs
    >>> edges, weights, reference, kind = efficiency_inputs(
    ...     Network(3, [[0, 1], [1, 2]], None, "abc"))
    >>> edges.tolist(), weights.tolist(), reference.tolist(), kind
    ([[0, 1], [1, 2]], [1.0, 1.0], [1.0, 1.0, 1.0], 'complete graph')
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


def _normalised_efficiency(network: Network, coordinates):
    """(E / E_ideal, reference kind) by netstrain_tools.efficiency. Time: O(n (n + m))."""
    if coordinates is None:
        return efficiency(network).value, "complete graph"
    points = np.asarray(coordinates, dtype=np.float64)
    if points.ndim != 2 or len(points) != network.num_nodes:
        raise ValueError(f"coordinates: expected {network.num_nodes} rows, one per node, "
                         f"got shape {points.shape}")
    return efficiency(network, coordinates=points).value, "euclidean"


def largest_component(network: Network) -> Network:
    """The largest connected component of `network` as a network of its own.

    Its nodes keep their order and labels and are renumbered 0 ... c-1; it
    keeps every edge (and weight) among them. Of equally large components
    the one holding the lowest node index is taken. Time: O((n + m) alpha(n)).

    Parameters
    ----------
    network : Network
        The network.

    Returns
    -------
    Network
        The component; `network` itself when it has no nodes.

    Examples
    --------
    >>> from netstrain_tools import Network, largest_component
    >>> part = largest_component(Network(5, [[0, 1], [2, 3], [3, 4]], None, "abcde"))
    >>> part.num_nodes, part.edges.tolist(), part.labels
    (3, [[0, 1], [1, 2]], ('c', 'd', 'e'))
    """
    return largest_component_nodes(network)[0]


def largest_component_nodes(network: Network) -> Tuple[Network, np.ndarray]:
    """`largest_component` and the indices of its nodes in `network`.

    Examples
    --------
    >>> from netstrain_tools import Network
    >>> from netstrain_tools.scoring import largest_component_nodes
    >>> part, nodes = largest_component_nodes(Network(4, [[0, 1], [2, 3], [1, 3]], None, "abcd"))
    >>> part.num_nodes, nodes.tolist()
    (4, [0, 1, 2, 3])
    """
    n = network.num_nodes
    if n == 0:
        return network, np.zeros(0, dtype=np.int64)
    roots = component_roots(network)
    sizes = np.bincount(roots, minlength=n)
    keep = roots == int(np.argmax(sizes))  # first of the largest: its lowest node
    nodes = np.flatnonzero(keep)
    index = np.full(n, -1, dtype=np.int64)
    index[nodes] = np.arange(len(nodes))
    rows = keep[network.edges[:, 0]]
    weights = network.weights[rows] if network.weighted else None
    labels = [network.labels[i] for i in nodes.tolist()]
    return Network(len(nodes), index[network.edges[rows]], weights, labels), nodes


class _RunStatistics:
    """Mean in run order (the compiled functions' bits) and the spread of
    run scores, gathered block by block.

    The spread uses Chan, Golub and LeVeque's pairwise update of the sum of
    squared deviations ("Algorithms for computing the sample variance", The
    American Statistician 37, 1983) on the scores less the first one (so
    that equal scores give exactly 0), over blocks fixed by the arguments:
    it too is the same on every machine and thread count.
    """

    def __init__(self):
        self.runs = 0
        self.total = 0.0
        self.shift = None
        self.mean = 0.0      # of the shifted scores
        self.squares = 0.0

    def add(self, values: np.ndarray) -> None:
        for value in values.tolist():
            self.total += value
        count = len(values)
        if count == 0:
            return
        if self.shift is None:
            self.shift = float(values[0])
        shifted = values - self.shift
        block_mean = float(np.mean(shifted))
        block_squares = float(np.sum((shifted - block_mean) ** 2))
        delta = block_mean - self.mean
        runs = self.runs + count
        self.squares += block_squares + delta * delta * self.runs * count / runs
        self.mean += delta * count / runs
        self.runs = runs

    @property
    def score(self) -> float:
        return self.total / self.runs if self.runs else math.nan

    @property
    def stderr(self) -> float:
        if self.runs < 2:
            return math.nan
        return math.sqrt(self.squares / (self.runs - 1)) / math.sqrt(self.runs)


def _block_runs(network: Network) -> int:
    work = 4 * network.num_nodes + 2 * network.num_edges + 1
    return max(1, BLOCK_WORK // work)


def _ranges(first: int, last: int, size: int) -> Iterator[Tuple[int, int]]:
    """Run ranges (a, b), 1-based and inclusive, of at most size runs."""
    while first <= last:
        yield first, min(last, first + size - 1)
        first += size


def _progress_bar(total, enabled: bool, unit: str, delay: float = 0.0,
                  description: Optional[str] = None):
    """A tqdm bar on standard error, or a stand-in that ignores updates."""
    return progress_bar(total, enabled, unit, delay, description)


def _score_runs(netstrain, network, names, simulations, seed, multiplier, precision,
                max_simulations, progress, progress_delay, bar=None):
    """Statistics of the named robustness scores over the runs: a fixed run
    count, or blocks of 100, 100, 200, 400, ... runs (at most max_simulations)
    until every 95% half-width is at most precision."""
    stats = {name: _RunStatistics() for name in names}
    n, m, edges = network.num_nodes, network.num_edges, network.edges
    block = _block_runs(network)
    if precision is None:
        schedule = [simulations]
        total = simulations * len(names)
    else:
        schedule, total = [], None
    own_bar = bar is None
    if own_bar:
        bar = _progress_bar(total, progress, "runs", progress_delay)
    try:
        done = 0
        while True:
            if precision is None:
                if not schedule:
                    break
                target = schedule.pop()
            else:
                target = min(max_simulations,
                             PRECISION_FIRST_BLOCK if done == 0 else 2 * done)
            for first, last in _ranges(done + 1, target, block):
                for name in names:
                    bar.describe(name)
                    stats[name].add(np.asarray(netstrain.run_scores(
                        name, n, m, edges, first, last, seed, multiplier)))
                    bar.update(last - first + 1)
            done = target
            if precision is not None:
                # NaN half-widths (no nodes) cannot shrink: they count as met.
                met = all(not Z_95 * s.stderr > precision for s in stats.values())
                if met or done >= max_simulations:
                    break
    finally:
        if own_bar:
            bar.close()
    return stats, done


def score_network(network, simulations: int = DEFAULT_SIMULATIONS,
                  seed: int = DEFAULT_SEED, multiplier: int = 1,
                  reference=None, coordinates=None, *,
                  scores: Optional[Sequence[str]] = None,
                  precision: Optional[float] = None,
                  max_simulations: int = DEFAULT_MAX_SIMULATIONS,
                  largest_component: bool = False,
                  progress: bool = False,
                  reference_efficiency: bool = False,
                  progress_delay: float = 0.0) -> Scores:
    """The four robustness scores, with error bars, and global efficiency.

    Parameters
    ----------
    network : Network
        The network to score.
    simulations : int
        Runs averaged by each robustness score (num_simulations of the
        compiled functions).
    seed, multiplier : int
        random_seed and seed_multiplier: run i is seeded with
        multiplier * seed * i mod 2^32.
    reference : array_like, optional
        n(n-1)/2 reference distances in pair order (0,1), (0,2), ..., (1,2).
    coordinates : array_like, optional
        One row per node: Euclidean pair distances as the reference, and
        Euclidean edge lengths for an unweighted network. Without either,
        efficiency uses the network's weights (1 when unweighted) against
        the complete graph.
    scores : sequence of str, optional
        Names of SCORE_NAMES to compute; default all five.
    precision : float, optional
        Instead of `simulations` runs, run blocks of 100, 100, 200, 400, ...
        runs until every robustness score's 95% half-width is at most this,
        or `max_simulations` runs are done. The same arguments give the same
        runs and bits.
    max_simulations : int
        Most runs that `precision` may use.
    largest_component : bool
        Score the largest connected component only (see
        `largest_component`); `reference` and `coordinates` are then those
        of the whole network and are restricted to it.
    progress : bool
        Show a tqdm progress bar on standard error.
    reference_efficiency : bool
        Efficiency by the legacy global_efficiency (-1 when some pair is
        unreachable) instead of the normalised efficiency, in which an
        unreachable pair adds 0; given `reference` distances imply it.
    progress_delay : float
        Seconds of work before the bar appears.

    Returns
    -------
    Scores
        The means have the bits of the compiled score functions called with
        the same arguments (and the run count used).

    Raises
    ------
    ValueError
        For an argument out of range, an unknown score name, or a reference
        or coordinates of the wrong size.
    MemoryError
        When the network does not fit in memory; the message names the size.

    Notes
    -----
    Time: that of the compiled calls, O(n^3) for efficiency at most.

    Examples
    --------
    >>> import numpy as np
    >>> from netstrain_tools import Network, score_network
    >>> path = Network(5, np.array([[0, 1], [1, 2], [2, 3], [3, 4]]), None, range(5))
    >>> scores = score_network(path, 4, seed=7)
    >>> scores.critical_fraction_targeted, scores.critical_fraction_targeted_stderr
    (0.2, 0.0)
    >>> round(scores.global_efficiency, 4)
    0.6417
    """
    network = as_network(network)
    _check_run_arguments(simulations, seed, multiplier)
    return _score_network(network, simulations, seed, multiplier, reference, coordinates,
                          scores, precision, max_simulations, largest_component, progress,
                          progress_delay, reference_efficiency=reference_efficiency)


def _score_network(network, simulations, seed, multiplier, reference, coordinates,
                   scores, precision, max_simulations, largest_component_only, progress,
                   progress_delay=0.0, reference_efficiency=False):
    names = tuple(SCORE_NAMES) if scores is None else tuple(scores)
    unknown = [name for name in names if name not in SCORE_NAMES]
    if unknown or not names:
        raise ValueError(f"scores: unknown score {', '.join(map(repr, unknown)) or 'list'}; "
                         f"use one or more of {', '.join(SCORE_NAMES)}")
    if precision is not None and not (precision > 0 and math.isfinite(precision)):
        raise ValueError(f"precision: {precision} is not a positive number")
    if not 1 <= max_simulations < 2 ** 31:
        raise ValueError(f"max_simulations: {max_simulations} is outside 1 ... 2^31-1")
    netstrain = _module()
    whole = network
    if largest_component_only:
        network, keep = largest_component_nodes(network)
        if coordinates is not None:
            coordinates = np.asarray(coordinates, dtype=np.float64)[keep]
        if reference is not None:
            reference = _restrict_reference(reference, whole.num_nodes, keep)
    robustness = [name for name in ROBUSTNESS_FUNCTIONS if name in names]
    stats, runs = _score_runs(netstrain, network, robustness, simulations, seed,
                              multiplier, precision, max_simulations, progress,
                              progress_delay)
    fields = {}
    for name, stat in stats.items():
        fields[name] = stat.score
        fields[f"{name}_stderr"] = stat.stderr
    kind = None
    if "global_efficiency" in names:
        # One compiled call: the bar names it and shows the time it takes.
        with progress_bar(1, progress, "measure", progress_delay, "global_efficiency",
                          rate=False) as bar:
            if reference_efficiency or reference is not None:
                edges, weights, distances, kind = efficiency_inputs(network, reference,
                                                                    coordinates)
                fields["global_efficiency"] = netstrain.global_efficiency(
                    network.num_nodes, len(edges), edges, weights, distances)
            else:
                fields["global_efficiency"], kind = _normalised_efficiency(network,
                                                                           coordinates)
            bar.update(1)
    if largest_component_only:
        fields.update(component_nodes=network.num_nodes, component_edges=network.num_edges)
    fields["notes"] = robustness_notes(network, robustness)
    if "global_efficiency" in names and kind != "given" and not reference_efficiency:
        fields["notes"] += efficiency_notes(network)
    return Scores(num_nodes=whole.num_nodes, num_edges=whole.num_edges,
                  simulations=runs if precision is not None else simulations, seed=seed,
                  multiplier=multiplier, weighted=network.weighted, reference=kind,
                  precision=precision, **fields)


def _restrict_reference(reference, num_nodes, keep):
    full = np.ascontiguousarray(reference, dtype=np.float64).reshape(-1)
    if len(full) != pair_count(num_nodes):
        raise ValueError(f"reference: expected {pair_count(num_nodes)} distances for "
                         f"{num_nodes} nodes, got {len(full)}")
    i, j = np.triu_indices(len(keep), 1)
    a, b = keep[i], keep[j]
    # Position of pair (a, b), a < b, in the order (0,1), (0,2), ..., (1,2), ...
    return full[a * num_nodes - a * (a + 1) // 2 + (b - a - 1)]


def allocate(shape, dtype, what: str) -> np.ndarray:
    """np.empty(shape, dtype), or a MemoryError naming what and its size.

    Parameters
    ----------
    shape : tuple of int
        Shape of the array.
    dtype : data-type
        Its element type.
    what : str
        What the array holds, for the message.

    Returns
    -------
    ndarray
        The uninitialised array.

    Examples
    --------
    >>> from netstrain_tools.scoring import allocate
    >>> allocate((2, 3), "int32", "curves").shape
    (2, 3)
    """
    try:
        return np.empty(shape, dtype)
    except MemoryError:
        size = math.prod(shape) * np.dtype(dtype).itemsize
        raise MemoryError(f"{what} need {size / 1e9:.3g} GB "
                          f"({' x '.join(map(str, shape))} {np.dtype(dtype).name} values), "
                          "more than the memory available") from None


@dataclasses.dataclass(frozen=True, eq=False)
class Curves:
    """Largest-component curves under random and targeted removal.

    random[k] and targeted[k] are the mean largest-component fraction after
    k of the n nodes are removed (k = 0 ... n), over the same seeded runs as
    the critical fractions beside them; random_band and targeted_band, when
    given, hold the 10% (row 0) and 90% (row 1) quantiles of the per-run
    fractions at each k. robustness_random and robustness_targeted are R
    (Schneider et al. 2011) of the mean curves, and their _stderr the
    standard errors of the per-run R (exactly 0 when every run agrees, NaN
    for one run). notes: what the network alone decides (see
    netstrain_tools.notes).

    Examples
    --------
    >>> import numpy as np
    >>> from netstrain_tools import Curves
    >>> curves = Curves(np.array([1, .5, 0]), np.array([1, 0, 0]), 0.5, 0.5, 2, 1, 1, 1, 1)
    >>> curves.fraction_removed.tolist(), curves.robustness_random, curves.robustness_targeted
    ([0.0, 0.5, 1.0], 0.25, 0.0)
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
    random_band: Optional[np.ndarray] = None
    targeted_band: Optional[np.ndarray] = None
    critical_fraction_random_stderr: Optional[float] = None
    critical_fraction_targeted_stderr: Optional[float] = None
    robustness_random_stderr: Optional[float] = None
    robustness_targeted_stderr: Optional[float] = None
    notes: Tuple[str, ...] = ()

    @property
    def fraction_removed(self) -> np.ndarray:
        n = self.num_nodes
        return np.arange(n + 1) / n if n else np.zeros(1)

    @property
    def robustness_random(self) -> float:
        """R (Schneider et al. 2011): the mean of the random curve over k = 1 ... n."""
        return _robustness(self.random)

    @property
    def robustness_targeted(self) -> float:
        """R (Schneider et al. 2011): the mean of the targeted curve over k = 1 ... n."""
        return _robustness(self.targeted)


def _robustness(curve) -> float:
    values = np.asarray(curve[1:], dtype=np.float64)
    return float(np.sum(values)) / len(values) if len(values) else math.nan


def curve_runs(netstrain, network, strategy, simulations, seed, multiplier,
               bar) -> Tuple[np.ndarray, np.ndarray, float]:
    """Mean curve (the curve functions' bits: exact integer sums), band and
    standard error of the per-run R of one strategy, from per-run curves
    computed in blocks; `bar` counts the runs.

    Examples
    --------
    >>> import netstrain
    >>> from netstrain_tools import Network
    >>> from netstrain_tools.progress import silent_bar
    >>> from netstrain_tools.scoring import curve_runs
    >>> star = Network(4, [[0, 1], [0, 2], [0, 3]], None, range(4))
    >>> mean, band, stderr = curve_runs(netstrain, star, "targeted", 3, 1, 1, silent_bar())
    >>> mean.tolist(), stderr
    ([1.0, 0.25, 0.25, 0.25, 0.0], 0.0)
    """
    n = network.num_nodes
    sizes = allocate((simulations, n + 1), np.int32,
                     f"the per-run curves of {simulations} runs")
    for first, last in _ranges(1, simulations, _block_runs(network)):
        rows = np.asarray(netstrain.run_curves(strategy, n, network.num_edges,
                                               network.edges, first, last, seed,
                                               multiplier))
        # Entries are L/n with L an integer up to n: rounding recovers L.
        sizes[first - 1:last] = np.rint(rows * n)
        bar.update(last - first + 1)
    if n == 0 or simulations == 0:
        nan = np.full(n + 1, math.nan)
        return nan, np.vstack([nan, nan]), math.nan
    totals = sizes.sum(axis=0, dtype=np.int64)
    mean = totals.astype(np.float64) / n / simulations
    band = np.quantile(sizes, BAND_QUANTILES, axis=0) / n
    # Per-run R = (sum of L_k, k = 1 ... n) / n / n, the sum exact.
    spread = _RunStatistics()
    spread.add(sizes[:, 1:].sum(axis=1, dtype=np.int64).astype(np.float64) / n / n)
    return mean, band, spread.stderr


def robustness_curves(network, simulations: int = DEFAULT_SIMULATIONS,
                      seed: int = DEFAULT_SEED, multiplier: int = 1, *,
                      progress: bool = False, progress_delay: float = 0.0) -> Curves:
    """Random and targeted largest-component curves with their critical
    fractions and their 10-90% spread across runs.

    Parameters
    ----------
    network : Network
        The network.
    simulations, seed, multiplier : int
        As for `score_network`.
    progress : bool
        Show a tqdm progress bar on standard error.
    progress_delay : float
        Seconds of work before the bar appears.

    Returns
    -------
    Curves
        The curves have the bits of largest_component_curve_random and
        _targeted, the critical fractions those of the score functions.

    Raises
    ------
    MemoryError
        When the per-run curves (4 bytes per run and node) do not fit; the
        message names their size.

    Notes
    -----
    Time: O(simulations (n + m) alpha(n)) in the compiled calls,
    O(simulations n) memory for the per-run curves.

    Examples
    --------
    >>> import numpy as np
    >>> from netstrain_tools import Network, robustness_curves
    >>> k4 = Network(4, [[0, 1], [0, 2], [0, 3], [1, 2], [1, 3], [2, 3]], None, range(4))
    >>> curves = robustness_curves(k4, 10, seed=7)
    >>> curves.random.tolist(), curves.critical_fraction_random
    ([1.0, 0.75, 0.5, 0.25, 0.0], 1.0)
    >>> curves.random_band.tolist()[0]
    [1.0, 0.75, 0.5, 0.25, 0.0]
    """
    network = as_network(network)
    _check_run_arguments(simulations, seed, multiplier)
    netstrain = _module()
    names = ("critical_fraction_random", "critical_fraction_targeted")
    bar = _progress_bar(4 * simulations, progress, "runs", progress_delay)
    try:
        curves = {}
        for strategy in ("random", "targeted"):
            bar.describe(f"largest_component_{strategy} curve")
            curves[strategy] = curve_runs(netstrain, network, strategy, simulations, seed,
                                          multiplier, bar)
        stats, _ = _score_runs(netstrain, network, names, simulations, seed, multiplier,
                               None, DEFAULT_MAX_SIMULATIONS, False, 0.0, bar)
    finally:
        bar.close()
    return Curves(random=curves["random"][0], targeted=curves["targeted"][0],
                  random_band=curves["random"][1], targeted_band=curves["targeted"][1],
                  critical_fraction_random=stats[names[0]].score,
                  critical_fraction_targeted=stats[names[1]].score,
                  critical_fraction_random_stderr=stats[names[0]].stderr,
                  critical_fraction_targeted_stderr=stats[names[1]].stderr,
                  robustness_random_stderr=curves["random"][2],
                  robustness_targeted_stderr=curves["targeted"][2],
                  notes=curve_notes(network),
                  num_nodes=network.num_nodes, num_edges=network.num_edges,
                  simulations=simulations, seed=seed, multiplier=multiplier)


def score_records(names: List[str]) -> List[str]:
    """The JSON keys of the named scores: each robustness score with its
    `_stderr` and `_interval` beside it.

    Parameters
    ----------
    names : list of str
        Score names, of SCORE_NAMES.

    Returns
    -------
    list of str
        The keys, in the order of `names`.

    Examples
    --------
    >>> from netstrain_tools.scoring import score_records
    >>> score_records(["critical_fraction_random", "global_efficiency"])
    ['critical_fraction_random', 'critical_fraction_random_stderr', \
'critical_fraction_random_interval', 'global_efficiency']
    """
    keys = []
    for name in names:
        keys.append(name)
        if name in ROBUSTNESS_FUNCTIONS:
            keys += [f"{name}_stderr", f"{name}_interval"]
    return keys
