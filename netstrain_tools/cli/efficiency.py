"""`netstrain efficiency FILE`: global efficiency (unreachable pairs count 0),
its normalised value, and on request nodal efficiency, node vulnerability
and local efficiency."""
from __future__ import annotations

import argparse
import csv
import sys
from typing import IO, Any, Callable, Collection, Iterable, List, Union

import numpy as np
from numpy.typing import NDArray

from ..defaults import DEFAULT_SEED, INT32_MAX, UINT32_MAX
from ..efficiency import (edge_lengths, efficiency, nodal_efficiency,
                          vulnerability)
from ..local_efficiency import local_efficiency
from ..network import Network
from ..readers.options import add_reader_arguments
from ..readers.opening import source_name
from ..uncertainty import format_estimate
from . import attack, inputs, notes, options, running, writing
from .estimate import Part, efficiency_pass, local_pass

DESCRIPTION = """\
Print the global efficiency E of a network (the mean of 1/d over all ordered
pairs of distinct nodes, an unreachable pair adding 0; Latora and Marchiori
2001), its ideal E_ideal (1, the complete graph, or with --coordinates the
straight-line distances) and the normalised efficiency E / E_ideal. Distances
are the weights of a weighted network, else the straight-line edge lengths
with --coordinates, else hops. --sources K estimates from K sampled sources:
estimate ± standard error [95% interval]. --attack STRATEGY gives the
normalised efficiency after removing each of --fractions of the nodes in
the strategy's order, averaged over --simulations runs, each as estimate ±
standard error [95% interval]. A network with no edges (efficiency 0) comes
with a note on standard error.

example:
  netstrain efficiency examples/data/power.edges --attack degree,coreHD --fractions 0,0.05,0.1"""


def register(commands: argparse._SubParsersAction[argparse.ArgumentParser],
             ) -> argparse.ArgumentParser:
    """Adds the efficiency command to the subparsers `commands`.

    Examples
    --------
    >>> from netstrain_tools.cli import build_parser
    >>> build_parser().parse_args(["efficiency", "a.edges", "--sources", "50"]).sources
    50
    """
    parser = commands.add_parser("efficiency", help="print the global efficiency of a "
                                 "network (works on disconnected networks)",
                                 description=DESCRIPTION,
                                 formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("file", metavar="FILE",
                        help=options.FILE_HELP)
    parser.add_argument("--coordinates", metavar="POS",
                        help="node positions, one 'x y' row per node: the ideal uses "
                        "straight-line distances (and edge lengths when there are no weights)")
    parser.add_argument("--nodal", metavar="OUT.csv",
                        help="write nodal efficiency per node ('-': standard output): node, "
                        "label, nodal_efficiency")
    parser.add_argument("--vulnerability", metavar="OUT.csv",
                        help="write node vulnerability (E - E_x) / E per node: node, label, "
                        "vulnerability (n + 1 efficiency passes)")
    parser.add_argument("--local", action="store_true", help="also print local efficiency")
    parser.add_argument("--sources", metavar="K", default=None,
                        type=options.bounded_int("--sources", 1, INT32_MAX),
                        help="estimate from K sampled sources (K >= nodes: exact)")
    parser.add_argument("--seed", metavar="S", default=DEFAULT_SEED,
                        type=options.bounded_int("--seed", 0, UINT32_MAX),
                        help=f"seed of the sampled sources and of the --attack runs "
                        f"(default {DEFAULT_SEED})")
    parser.add_argument("--json", action="store_true",
                        help="print one JSON object (with version, sha256 and the arguments)")
    notes.add_largest_component(parser)
    attack.add_attack_options(parser)
    add_reader_arguments(parser)
    options.add_run_options(parser)
    parser.set_defaults(run=run)
    return parser


def _column_writer(network: Network, name: str,
                   values: Iterable[float]) -> Callable[[Any], None]:
    def rows(stream: IO[str]) -> None:
        writer = csv.writer(stream, lineterminator="\n")
        writer.writerow(["node", "label", name])
        for node, (label, value) in enumerate(zip(network.labels, values)):
            writer.writerow([node, label, repr(float(value))])
    return writing.text_writer(rows)


def _steps(args: argparse.Namespace) -> List[str]:
    steps = ["efficiency"]
    if args.local:
        steps.append("local_efficiency")
    if args.nodal:
        steps.append("nodal_efficiency")
    if args.vulnerability:
        steps.append("vulnerability")
    return steps + [f"attack {name}" for name in args.attack or ()]


def _work(args: argparse.Namespace, network: Network, weighted: bool,
          positions: bool) -> List[Part]:
    """The parts of the command's work, for the estimate of its time."""
    n, m = network.num_nodes, network.num_edges
    sampled = args.sources is not None and args.sources < n
    parts = [efficiency_pass("efficiency", n, m, weighted, args.sources, positions,
                             shorten="" if sampled else
                             "--sources K estimates it from K sampled sources")]
    if args.local:
        edges = np.asarray(network.edges).reshape(-1)
        degrees: Collection[int] = []
        if n:
            degrees = np.bincount(edges, minlength=n)
        parts.append(local_pass(degrees))
    if args.nodal:
        parts.append(efficiency_pass("nodal_efficiency", n, m, weighted,
                                     shorten="leave out --nodal (it has no sampled form)"))
    if args.vulnerability:
        parts.append(efficiency_pass(
            "vulnerability", n, m, weighted, passes=n + 1,
            shorten="leave out --vulnerability (n + 1 efficiency passes, no sampled form), "
            "or use a smaller network such as its largest component"))
    return parts + attack.attack_work(args, n, m, weighted, positions)


def run(args: argparse.Namespace, out: IO[str]) -> None:
    """Runs `netstrain efficiency` with the parsed `args`, writing to `out`.

    Examples
    --------
    >>> import sys
    >>> from netstrain_tools.cli import main
    >>> main(["efficiency", "examples/data/karate.edges"])  # doctest: +ELLIPSIS
    examples/data/karate.edges: 34 nodes, 78 edges; lengths: hops; ideal: complete graph
    efficiency             0.49...
    0
    """
    attack.check_attack_options(args)
    outputs = [("nodal CSV", args.nodal), ("vulnerability CSV", args.vulnerability),
               ("attack CSV", args.attack_csv)]
    # Printed on standard output, where a CSV given as '-' goes alone: the
    # JSON, or the table with local efficiency or the attack table (which
    # --attack-csv - replaces).
    printed = ("JSON" if args.json else "local efficiency" if args.local else
               "efficiency under attack table" if args.attack and args.attack_csv != options.STDIO
               else None)
    if printed:
        outputs.append((printed, options.STDIO))
    writing.check_outputs(outputs, inputs.input_paths(args))
    to_stdout = options.STDIO in (args.nodal, args.vulnerability, args.attack_csv)
    inputs.check_standard_input(("FILE", args.file), ("--coordinates", args.coordinates),
                                ("--order", args.order))
    whole, digest = inputs.read_input(args, args.file)
    coordinates = inputs.read_positions(args.coordinates, whole, args.max_input_size)
    network, coordinates, component = notes.restrict(args, whole, coordinates)
    orders = attack.attack_orders(args, network)
    lengths = edge_lengths(network, None, coordinates)
    running.announce_long_work(args, _work(args, network, lengths is not None,
                                           coordinates is not None))
    steps = _steps(args)
    threads = args.threads
    with running.progress(args, len(steps), "measures") as bar:
        bar.describe("efficiency")
        record = efficiency(network, coordinates=coordinates, sources=args.sources,
                            seed=args.seed, threads=threads)
        bar.update(1)
        result = dict(num_nodes=whole.num_nodes, num_edges=whole.num_edges, **component,
                      lengths="hops" if lengths is None else
                      "weights" if network.weighted else "euclidean",
                      reference="euclidean" if coordinates is not None else "complete graph",
                      **record.as_dict())
        result["interval"] = list(record.interval)
        path_lengths: Union[NDArray[Any], str] = lengths if lengths is not None else "hops"
        if args.local:
            bar.describe("local_efficiency")
            result["local_efficiency"] = local_efficiency(network, path_lengths,
                                                          threads=threads)[0]
            bar.update(1)
        if args.nodal:
            bar.describe("nodal_efficiency")
            values = nodal_efficiency(network, path_lengths, threads=threads)
            bar.update(1)
            writing.write_output("nodal CSV", args.nodal, _column_writer(
                network, "nodal_efficiency", values), out)
        if args.vulnerability:
            bar.describe("vulnerability")
            values = vulnerability(network, path_lengths, threads=threads)
            bar.update(1)
            writing.write_output("vulnerability CSV", args.vulnerability, _column_writer(
                network, "vulnerability", values), out)
        curves = attack.run_attacks(args, network, coordinates, orders, bar)
    if curves:
        result["attack"] = attack.attack_records(curves, network.num_nodes)
        if args.attack_csv:
            writing.write_output("attack CSV", args.attack_csv, attack.attack_csv_writer(
                curves, network.num_nodes), out)
    notes.write_notes(record.notes, sys.stderr)
    if args.json:
        result.update(writing.provenance(args, args.file, digest))
        writing.dump_json(result, out)
        return
    if to_stdout:
        return
    out.write(f"{source_name(args.file)}: {whole.num_nodes} nodes, {whole.num_edges} edges"
              f"{notes.describe(component)}; lengths: {result['lengths']}; "
              f"ideal: {result['reference']}\n")
    # Sampled sources may all have the same sums (a cycle): the standard
    # error is then 0, and the sources line still says they were sampled.
    sampled = not record.exact
    if not sampled:
        out.write(f"efficiency             {record.value:.10g}  (E / E_ideal)\n")
    else:
        out.write(f"efficiency             {format_estimate(record.value, record.stderr)}  "
                  "(E / E_ideal; estimate ± stderr [95% interval])\n")
    out.write(f"raw efficiency         {record.raw:.10g}\n")
    out.write(f"ideal efficiency       {record.ideal:.10g}\n")
    if not sampled:
        out.write(f"sources                {record.sources} (exact)\n")
    else:
        out.write(f"sources                {record.sources} of {network.num_nodes} "
                  f"(sampled, seed {args.seed})\n")
    if args.local:
        out.write(f"local efficiency       {result['local_efficiency']:.10g}\n")
    if curves:
        attack.write_attack_table(curves, network.num_nodes, out)
    for path in (args.nodal, args.vulnerability, args.attack_csv):
        if path:
            out.write(f"wrote {path}\n")
