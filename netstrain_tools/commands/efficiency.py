"""`netstrain efficiency FILE`: global efficiency (unreachable pairs count 0),
its normalised value, and on request nodal efficiency, node vulnerability
and local efficiency."""
from __future__ import annotations

import argparse
import csv
from typing import IO

from ..cli import _bounded_int
from ..efficiency import (DEFAULT_SEED, edge_lengths, efficiency, nodal_efficiency,
                          vulnerability)
from ..local_efficiency import local_efficiency
from ..reader_options import add_reader_arguments
from . import common

DESCRIPTION = """\
Print the global efficiency E of a network (the mean of 1/d over all ordered
pairs of distinct nodes, an unreachable pair adding 0; Latora and Marchiori
2001), its ideal E_ideal (1, the complete graph, or with --coordinates the
straight-line distances) and the normalised efficiency E / E_ideal. Distances
are the weights of a weighted network, else the straight-line edge lengths
with --coordinates, else hops. --sources K estimates from K sampled sources
with a standard error and a 95% interval."""


def register(commands) -> argparse.ArgumentParser:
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
                        help=common.FILE_HELP)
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
                        type=_bounded_int("--sources", 1, 2 ** 31 - 1),
                        help="estimate from K sampled sources (K >= nodes: exact)")
    parser.add_argument("--seed", metavar="S", default=DEFAULT_SEED,
                        type=_bounded_int("--seed", 0, 2 ** 32 - 1),
                        help=f"seed of the sampled sources (default {DEFAULT_SEED})")
    parser.add_argument("--json", action="store_true",
                        help="print one JSON object (with version, sha256 and the arguments)")
    add_reader_arguments(parser)
    common.add_run_options(parser)
    parser.set_defaults(run=run)
    return parser


def _column_writer(network, name, values):
    def write(target):
        def rows(stream):
            writer = csv.writer(stream, lineterminator="\n")
            writer.writerow(["node", "label", name])
            for node, (label, value) in enumerate(zip(network.labels, values)):
                writer.writerow([node, label, repr(float(value))])
        if isinstance(target, str):
            from ..plotting import replaced_atomically

            with replaced_atomically(target) as stream:
                rows(stream)
        else:
            rows(target)
    return write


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
    outputs = [("nodal CSV", args.nodal), ("vulnerability CSV", args.vulnerability)]
    if args.json or args.local:
        # Printed on standard output, where a CSV given as '-' goes alone.
        outputs.append(("JSON" if args.json else "local efficiency", common.STDIO))
    common.check_outputs(outputs, common.input_paths(args))
    to_stdout = common.STDIO in (args.nodal, args.vulnerability)
    network, digest = common.read_input(args, args.file)
    coordinates = common.read_positions(args.coordinates, network)
    with common.thread_setting(args.threads):
        record = efficiency(network, coordinates=coordinates, sources=args.sources,
                            seed=args.seed)
        lengths = edge_lengths(network, None, coordinates)
        result = dict(num_nodes=network.num_nodes, num_edges=network.num_edges,
                      lengths="hops" if lengths is None else
                      "weights" if network.weighted else "euclidean",
                      reference="euclidean" if coordinates is not None else "complete graph",
                      **record.as_dict())
        result["interval"] = list(record.interval)
        if args.local:
            result["local_efficiency"] = local_efficiency(
                network, lengths if lengths is not None else "hops")[0]
        path_lengths = lengths if lengths is not None else "hops"
        if args.nodal:
            common.write_output("nodal CSV", args.nodal, _column_writer(
                network, "nodal_efficiency", nodal_efficiency(network, path_lengths)), out)
        if args.vulnerability:
            common.write_output("vulnerability CSV", args.vulnerability, _column_writer(
                network, "vulnerability", vulnerability(network, path_lengths)), out)
    if args.json:
        result.update(common.provenance(args, args.file, digest))
        common.dump_json(result, out)
        return
    if to_stdout:
        return
    out.write(f"{args.file}: {network.num_nodes} nodes, {network.num_edges} edges; "
              f"lengths: {result['lengths']}; ideal: {result['reference']}\n")
    out.write(f"efficiency             {record.value:.10g}  (E / E_ideal)\n")
    out.write(f"raw efficiency         {record.raw:.10g}\n")
    out.write(f"ideal efficiency       {record.ideal:.10g}\n")
    if record.exact:
        out.write(f"sources                {record.sources} (exact)\n")
    else:
        low, high = record.interval
        out.write(f"sources                {record.sources} of {network.num_nodes} "
                  f"(sampled, seed {args.seed})\n")
        out.write(f"standard error         {record.stderr:.3g}; 95% interval "
                  f"{low:.10g} ... {high:.10g}\n")
    if args.local:
        out.write(f"local efficiency       {result['local_efficiency']:.10g}\n")
    for path in (args.nodal, args.vulnerability):
        if path:
            out.write(f"wrote {path}\n")
