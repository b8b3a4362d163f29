"""Dismantling strategies: per-run cost of every strategy against a degree
run on the same network, against the same strategy written with networkx
recomputation, static betweenness against graph-tool and igraph, and thread
scaling. Registered in bench.py's SECTIONS as "dismantling"."""
import os
import time

import numpy as np

THREAD_ENV = "NETSTRAIN_NUM_THREADS"
SEED = 12345
NODE_STRATEGIES = ("random", "degree", "adaptive_degree", "coreHD", "collective_influence",
                   "betweenness", "adaptive_betweenness")
EDGE_STRATEGIES = ("random", "degree_product", "betweenness")
GENERATED_NODES = 10 ** 6
# adaptive_betweenness recomputes after this fraction of the nodes.
ADAPTIVE_BLOCK = 0.02


class Generated:
    """A seeded sparse multigraph: 3n uniformly drawn rows (mean degree 6),
    self-loops and parallel rows left in."""

    def __init__(self, n, seed=20261222):
        rng = np.random.default_rng(seed)
        self.name = f"generated-{n // 10 ** 6}M"
        self.n = n
        self.edges = rng.integers(0, n, size=(3 * n, 2)).astype(np.int32)
        self.m = len(self.edges)


def _show(bench, line):
    """A finished row on standard error (not with --quiet), so a long run
    shows its figures as they come."""
    bench.progress("dismantling:", *line)
    return line


def _spread(samples):
    return f"{min(samples) * 1e3:.3g}-{max(samples) * 1e3:.3g} ms" if samples else ""


def _node_call(ns, net, strategy, recompute_every=1):
    def call(runs):
        return ns.dismantle_nodes(strategy, net.n, net.m, net.edges, runs, SEED, 1, 0.01, 2,
                                  recompute_every, None)
    return call


def _edge_call(ns, net, strategy):
    def call(runs):
        return ns.dismantle_edges(strategy, net.n, net.m, net.edges, runs, SEED, 1)
    return call


def _skip(strategy, net):
    if strategy == "adaptive_betweenness":
        return None if net.n <= 5000 else "O(n^2 m): timed on the power grid only"
    if strategy == "betweenness" and net.n > 100000:
        return "O(n m) betweenness: not timed on the generated network"
    return None


def per_run_table(bench, nets):
    ns = bench.fast
    lines = []
    for net in nets:
        degree_s, _, degree_samples, _, _ = bench.timer.per_run(_node_call(ns, net, "degree"),
                                                                max_runs=1 << 12)
        for strategy in bench.steps(NODE_STRATEGIES, f"dismantling, {net.name}"):
            bench.progress("dismantling:", net.name, strategy)
            reason = _skip(strategy, net)
            if reason:
                lines.append((net.name, strategy, "-", "-", "-", "-", reason))
                continue
            block = max(1, int(ADAPTIVE_BLOCK * net.n)) if strategy == "adaptive_betweenness" else 1
            max_runs = 1 if strategy in ("collective_influence", "adaptive_betweenness") \
                and net.n > 20000 else 1 << 12
            seconds, runs, samples, _, note = bench.timer.per_run(
                _node_call(ns, net, strategy, block), max_runs=max_runs)
            if strategy == "adaptive_betweenness":
                note = "; ".join(filter(None, [f"recompute_every={block}", note]))
            ratio = seconds / degree_s
            lines.append(_show(bench, (net.name, strategy, f"{seconds * 1e3:.3g} ms",
                                       _spread(samples), f"{ratio:.2f}x", str(runs), note)))
            bench.row("dismantling", net.name, f"{strategy} run / degree run", seconds,
                      "degree run", degree_s, str(runs), note)
    bench.tables.append((
        "Dismantling, node strategies: per-run cost at NETSTRAIN_NUM_THREADS=1 (median and "
        "spread of the repetitions; a call with R runs / R, so static keys are shared by the "
        "call's runs), ratio to a degree run on the same network measured just before",
        ("network", "strategy", "per run", "spread", "vs degree", "runs", "notes"), lines))


def edge_table(bench, nets):
    ns = bench.fast
    lines = []
    for net in nets:
        if net.n > 100000:
            continue
        degree_s, _, _, _, _ = bench.timer.per_run(_node_call(ns, net, "degree"), max_runs=1 << 12)
        for strategy in EDGE_STRATEGIES:
            bench.progress("dismantling:", net.name, "edges", strategy)
            seconds, runs, samples, _, note = bench.timer.per_run(_edge_call(ns, net, strategy),
                                                                  max_runs=1 << 12)
            lines.append((net.name, strategy, f"{seconds * 1e3:.3g} ms", _spread(samples),
                          f"{seconds / degree_s:.2f}x", str(runs), note))
    gt = _graph_tool()
    power = next((net for net in nets if net.name == "power"), None)
    if gt is not None and power is not None:
        order = np.random.default_rng(1).permutation(power.m)
        graph = gt.Graph(directed=False)
        graph.add_vertex(power.n)
        graph.add_edge_list(power.edges)
        reversed_rows = power.edges[order[::-1]]
        ours, runs, _, _, _ = bench.timer.per_run(
            lambda r: [ns.dismantle_edges("order", power.n, power.m, power.edges, 1, 1, 1,
                                          0.01, order) for _ in range(r)], max_runs=1 << 12)
        theirs, _, _, _, _ = bench.timer.per_run(
            lambda r: [(gt.edge_percolation(graph, reversed_rows),
                        gt.edge_percolation(graph, reversed_rows, second=True))
                       for _ in range(r)], max_runs=1 << 12)
        bench.row("dismantling", "power", "edge order: L and S curves", ours,
                  "graph-tool edge_percolation (L and S)", theirs, str(runs))
    bench.tables.append((
        "Dismantling, edge strategies: per-run cost at NETSTRAIN_NUM_THREADS=1, ratio to a "
        "node degree run on the same network",
        ("network", "strategy", "per run", "spread", "vs degree", "runs", "notes"), lines))


# ---- the same strategies written with networkx: remove, recompute, measure

def _nx_graph(nx, net):
    graph = nx.MultiGraph()
    graph.add_nodes_from(range(net.n))
    graph.add_edges_from(net.edges.tolist())
    return graph


def _nx_measure(nx, graph):
    sizes = sorted((len(c) for c in nx.connected_components(graph)), reverse=True) + [0, 0]
    return sizes[0], sizes[1]


def _nx_collective_influence(nx, graph, x, radius=2):
    distances = nx.single_source_shortest_path_length(graph, x, cutoff=radius)
    return (graph.degree(x) - 1) * sum(graph.degree(y) - 1
                                       for y, d in distances.items() if d == radius)


def networkx_node_run(nx, net, strategy, budget):
    """Seconds for the first removals of one networkx run (static keys
    included) and how many removals that was, stopping after budget s."""
    rng = np.random.default_rng(1)
    start = time.perf_counter()
    graph = _nx_graph(nx, net)
    simple = nx.Graph(graph)
    simple.remove_edges_from(nx.selfloop_edges(simple))
    rank = rng.permutation(net.n)
    static = None
    if strategy == "random":
        static = list(rank)
    elif strategy == "degree":
        static = sorted(range(net.n), key=lambda x: (graph.degree(x), rank[x]), reverse=True)
    elif strategy == "betweenness":
        values = nx.betweenness_centrality(simple, normalized=False)
        static = sorted(range(net.n), key=lambda x: (values[x], rank[x]), reverse=True)
    done = 0
    while done < net.n and (done < 20 or time.perf_counter() - start < budget):
        if static is not None:
            x = static[done]
        elif strategy == "adaptive_degree":
            x = max(graph, key=lambda y: (graph.degree(y), rank[y]))
        elif strategy == "coreHD":
            core = nx.k_core(simple, 2)
            pool = core if len(core) else simple
            x = max(pool, key=lambda y: (pool.degree(y), rank[y]))
        else:  # collective_influence, recomputed everywhere
            x = max(simple, key=lambda y: (_nx_collective_influence(nx, simple, y),
                                           simple.degree(y), rank[y]))
        graph.remove_node(x)
        simple.remove_node(x)
        _nx_measure(nx, graph)
        done += 1
    return time.perf_counter() - start, done


def networkx_edge_run(nx, net, strategy, budget):
    rng = np.random.default_rng(1)
    start = time.perf_counter()
    graph = _nx_graph(nx, net)
    rank = rng.permutation(net.m)
    rows = net.edges.tolist()
    if strategy == "random":
        order = list(rank)
    elif strategy == "degree_product":
        order = sorted(range(net.m), key=lambda r: (graph.degree(rows[r][0]) *
                                                    graph.degree(rows[r][1]), rank[r]),
                       reverse=True)
    else:
        simple = nx.Graph(graph)
        values = nx.edge_betweenness_centrality(simple, normalized=False)
        order = sorted(range(net.m), key=lambda r: (
            values.get(tuple(rows[r]), values.get(tuple(rows[r][::-1]), 0.0)), rank[r]),
            reverse=True)
    done = 0
    while done < net.m and (done < 20 or time.perf_counter() - start < budget):
        u, v = rows[order[done]]
        graph.remove_edge(u, v)
        _nx_measure(nx, graph)
        done += 1
    return time.perf_counter() - start, done


def networkx_table(bench, power):
    try:
        import networkx as nx
    except ImportError:
        bench.notes.append("networkx not installed: dismantling networkx rows skipped")
        return
    ns = bench.fast
    budget = 2.0 if bench.args.quick else 8.0
    lines = []
    for kind, strategies in (("node", NODE_STRATEGIES[:-1]), ("edge", EDGE_STRATEGIES)):
        for strategy in bench.steps(strategies, f"dismantling, networkx {kind}"):
            bench.progress("dismantling:", "power", kind, strategy, "against networkx")
            call = (_node_call if kind == "node" else _edge_call)(ns, power, strategy)
            ours, runs, _, _, _ = bench.timer.per_run(call, max_runs=1 << 12)
            run = networkx_node_run if kind == "node" else networkx_edge_run
            theirs, done = run(nx, power, strategy, budget)
            total = power.n if kind == "node" else power.m
            lines.append(_show(bench, (kind, strategy, f"{ours * 1e3:.3g} ms",
                                       f"{theirs:.3g} s for {done}/{total}",
                                       f"{theirs / ours:.0f}x",
                                       f"{theirs * total / done / ours:.0f}x")))
            bench.row("dismantling", "power", f"{kind} {strategy} run", ours,
                      "networkx recomputation (removals done)", theirs, str(runs),
                      f"networkx did {done} of {total} removals in that time")
    bench.tables.append((
        "Dismantling on the power grid against the same strategy written with networkx "
        "(remove, recompute the strategy's key, measure the components), one thread: "
        "'lower bound' divides networkx's time for the removals it finished within the "
        "budget by one whole netstrain run; 'extrapolated' scales networkx to the whole run",
        ("kind", "strategy", "netstrain run", "networkx", "lower bound", "extrapolated"),
        lines))


def _graph_tool():
    try:
        import graph_tool.all as gt
    except ImportError:
        return None
    return gt


def betweenness_table(bench, net):
    ns = bench.fast
    lines = []
    bench.progress("dismantling:", net.name, "betweenness strategy")
    call = _node_call(ns, net, "betweenness")
    ours, _, samples, _, note = bench.timer.per_run(call, runs=1)
    lines.append(("netstrain betweenness strategy (1 run)", "1", f"{ours:.3g} s",
                  f"{min(samples):.3g}-{max(samples):.3g} s", "1", note))
    gt = _graph_tool()
    if gt is not None:
        gt.openmp_set_num_threads(1)
        graph = gt.Graph(directed=False)
        graph.add_vertex(net.n)
        graph.add_edge_list(net.edges)
        theirs, _, samples, _, note = bench.timer.per_run(
            lambda r: gt.betweenness(graph), runs=1)
        lines.append(("graph-tool centrality.betweenness", "1", f"{theirs:.3g} s",
                      f"{min(samples):.3g}-{max(samples):.3g} s", f"{theirs / ours:.2f}x", note))
        bench.row("dismantling", net.name, "betweenness strategy, 1 run", ours,
                  "graph-tool betweenness", theirs, "1", note)
    try:
        import igraph
    except ImportError:
        igraph = None
    if igraph is not None:
        graph = igraph.Graph(n=net.n, edges=net.edges.tolist())
        theirs, _, samples, _, note = bench.timer.per_run(
            lambda r: graph.betweenness(), runs=1)
        lines.append(("igraph Graph.betweenness", "1", f"{theirs:.3g} s",
                      f"{min(samples):.3g}-{max(samples):.3g} s", f"{theirs / ours:.2f}x", note))
        bench.row("dismantling", net.name, "betweenness strategy, 1 run", ours,
                  "igraph betweenness", theirs, "1", note)
    for threads in bench.args.threads:
        if threads == 1:
            continue
        bench.progress("dismantling:", net.name, "betweenness strategy", f"T={threads}")
        os.environ[THREAD_ENV] = str(threads)
        try:
            seconds, _, samples, _, note = bench.timer.per_run(call, runs=1)
        finally:
            os.environ[THREAD_ENV] = "1"
        speedup = ours / seconds
        lines.append((f"netstrain betweenness strategy, {threads} threads", str(threads),
                      f"{seconds:.3g} s", f"{min(samples):.3g}-{max(samples):.3g} s",
                      f"{speedup:.2f}x", f"efficiency {speedup / threads:.2f}" +
                      (f"; {note}" if note else "")))
    bench.tables.append((
        f"Dismantling: static betweenness strategy on {net.name} ({net.n} nodes); the "
        "others on one thread; 'speed' = other / netstrain one thread, or the speed-up",
        ("what", "T", "time", "spread", "speed", "notes"), lines))


def run_scaling_table(bench, net):
    ns = bench.fast
    lines = []
    for strategy in ("coreHD", "collective_influence"):
        call = _node_call(ns, net, strategy)
        base = None
        for threads in bench.args.threads:
            bench.progress("dismantling:", net.name, strategy, f"T={threads}")
            os.environ[THREAD_ENV] = str(threads)
            try:
                seconds, _, samples, _, _ = bench.timer.per_run(call, runs=64)
            finally:
                os.environ[THREAD_ENV] = "1"
            base = base or seconds
            lines.append(_show(bench, (strategy, str(threads), f"{seconds * 1e3:.3g} ms",
                                       _spread(samples), f"{base / seconds:.2f}",
                                       f"{base / seconds / threads:.2f}")))
    bench.tables.append((
        f"Dismantling: runs spread over threads ({net.name}, 64 runs, time per run)",
        ("strategy", "T", "per run", "spread", "speed-up", "efficiency"), lines))


def run(bench):
    os.environ[THREAD_ENV] = "1"
    by_name = {net.name: net for net in bench.nets}
    power = by_name.get("power")
    as_graph = by_name.get("as-22july06")
    nets = [net for net in (power, as_graph) if net is not None]
    generated = Generated(GENERATED_NODES)
    per_run_table(bench, nets + [generated])
    edge_table(bench, nets)
    for line in bench.tables[-1][2]:
        _show(bench, line)
    if power is not None:
        networkx_table(bench, power)
        run_scaling_table(bench, power)
    if as_graph is not None:
        betweenness_table(bench, as_graph)
        for line in bench.tables[-1][2]:
            _show(bench, line)
    bench.notes.append(f"dismantling: {generated.name} is {generated.n} nodes and "
                       f"{generated.m} rows drawn uniformly with numpy (seed 20261222)")
