"""An independent model of every dismantling measure: the runs' orders from
tests/dismantling_model.py, then after every removal the components of the
survivors (networkx) and the rows deleted with the removed nodes, and each
measure computed from those lists as it is defined.

Each integer is summed exactly (Python integers), converted to float once
and divided in the order of the definition, as the module does. Slow: meant
for networks of a few dozen nodes.
"""
import math

import networkx as nx

import dismantling_model as model


def node_states(n, rows, order):
    """(component sizes, rows removed) after k = 0 ... n node removals; a
    removed node deletes every row it is in, self-loops included."""
    graph = model.multigraph(n, rows)
    states = []
    for k in range(n + 1):
        if k:
            graph.remove_node(order[k - 1])
        sizes = [len(c) for c in nx.connected_components(graph)]
        states.append((sizes, len(rows) - graph.number_of_edges()))
    return states


def edge_states(n, rows, order):
    """(component sizes, None) after k = 0 ... m row removals."""
    return [([len(c) for c in nx.connected_components(
        model.multigraph(n, [rows[r] for r in order[k:]]))], None)
        for k in range(len(rows) + 1)]


def divided(numerator, *denominators):
    """numerator as a float divided by each denominator in turn; NaN where
    one is 0 (the numerator is then 0 too: 0 / 0)."""
    value = float(numerator)
    for denominator in denominators:
        if denominator == 0:
            return math.nan
        value /= denominator
    return value


def measures(n, m, runs_states, threshold, normalise="nodes"):
    """The record of the runs' states, every field as defined."""
    runs = len(runs_states)
    K = len(runs_states[0]) - 1
    node_attack = runs_states[0][0][1] is not None
    largest = [[max(sizes, default=0) for sizes, _ in states] for states in runs_states]
    second = [[sorted(sizes + [0, 0])[-2] for sizes, _ in states] for states in runs_states]
    size = n if normalise == "nodes" else largest[0][0]

    def curve(per_run, *denominators):
        return [divided(sum(values[k] for values in per_run), *denominators, runs)
                for k in range(K + 1)]

    record = dict(
        largest=curve(largest, size), second_largest=curve(second, size),
        pairwise_connectivity=curve(
            [[sum(s * (s - 1) // 2 for s in sizes) for sizes, _ in states]
             for states in runs_states], n * (n - 1) // 2),
        susceptibility=curve(
            [[sum(s * s for s in sizes) - max(sizes, default=0) ** 2 for sizes, _ in states]
             for states in runs_states], size))
    per_run = dict(robustness=[], dismantling_fraction=[], largest_auc_to_threshold=[],
                   largest_jump=[], dcfe=[])
    for L, states in zip(largest, runs_states):
        hits = [k for k in range(K + 1) if L[k] <= threshold * n]
        k_star = hits[0] if hits else K
        per_run["robustness"].append(divided(sum(L[1:]), size, K))
        per_run["dismantling_fraction"].append(divided(k_star, K))
        per_run["largest_auc_to_threshold"].append(
            divided(sum(L[k] + L[k + 1] for k in range(k_star)), 2 * n * K))
        per_run["largest_jump"].append(
            divided(max(L[k] - L[k + 1] for k in range(K)), n) if K else math.nan)
        if node_attack:
            g = [removed for _, removed in states]
            per_run["dcfe"].append(
                divided(sum((g[k + 1] - g[k]) * (L[k] + L[k + 1]) for k in range(K)),
                        2 * n * m) if K else math.nan)
    if node_attack:
        record["edge_cost"] = curve([[removed for _, removed in states]
                                     for states in runs_states], m)
    else:
        del per_run["dcfe"]
    for name, values in per_run.items():
        record[name], record[name + "_stderr"] = model.mean_and_stderr(values)
    peak = max(record["second_largest"])
    record["second_largest_peak"] = peak
    record["second_largest_peak_at"] = divided(record["second_largest"].index(peak), K)
    return record


def dismantle_nodes(strategy, n, rows, runs, seed, multiplier, threshold=0.01, radius=2,
                    recompute_every=1, orders=None, normalise="nodes"):
    return measures(n, len(rows), [node_states(n, rows, order) for order in model.node_orders(
        strategy, n, rows, runs, seed, multiplier, radius, recompute_every, orders)],
        threshold, normalise)


def dismantle_edges(strategy, n, rows, runs, seed, multiplier, threshold=0.01, orders=None,
                    normalise="nodes"):
    return measures(n, len(rows), [edge_states(n, rows, order) for order in model.edge_orders(
        strategy, n, rows, runs, seed, multiplier, orders)], threshold, normalise)
