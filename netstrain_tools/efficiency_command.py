"""`netstrain efficiency FILE`: global efficiency (unreachable pairs count 0),
its normalised value, and on request nodal efficiency, node vulnerability
and local efficiency."""
from __future__ import annotations

import argparse
import csv
import json
import math

DESCRIPTION = """\
Print the global efficiency E of a network (the mean of 1/d over all ordered
pairs of distinct nodes, an unreachable pair adding 0; Latora and Marchiori
2001), its ideal E_ideal (1, the complete graph, or with --coordinates the
straight-line distances) and the normalised efficiency E / E_ideal. Distances
are the weights of a weighted network, else the straight-line edge lengths
with --coordinates, else hops. --sources K estimates from K sampled sources
with a standard error and a 95% interval."""


def add_parser(subparsers):
    from .cli import _bounded_int
    from .efficiency import DEFAULT_SEED

    parser = subparsers.add_parser("efficiency", help="print the global efficiency of a "
                                   "network (works on disconnected networks)",
                                   description=DESCRIPTION,
                                   formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("file", metavar="FILE", help="edge-list text file, or .npy edge array")
    parser.add_argument("--coordinates", metavar="POS",
                        help="node positions, one 'x y' row per node: the ideal uses "
                        "straight-line distances (and edge lengths when there are no weights)")
    parser.add_argument("--nodal", metavar="OUT.csv",
                        help="write nodal efficiency per node: node, label, nodal_efficiency")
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
    parser.add_argument("--nodes", metavar="COUNT", default=None,
                        type=_bounded_int("--nodes", 0, 2 ** 31 - 1),
                        help="node count: node names are then integer ids 0 ... COUNT-1")
    parser.add_argument("--json", action="store_true", help="print one JSON object")
    parser.set_defaults(run=run)
    return parser


def _write_column(path, network, name, values):
    with open(path, "w", newline="") as stream:
        writer = csv.writer(stream)
        writer.writerow(["node", "label", name])
        for node, (label, value) in enumerate(zip(network.labels, values)):
            writer.writerow([node, label, repr(float(value))])


def _local(network):
    import netstrain_tools

    local = getattr(netstrain_tools, "local_efficiency", None)
    if local is None:
        return None
    result = local(network)
    value = getattr(result, "value", result)
    try:
        return float(value)
    except TypeError:
        import numpy as np

        return float(np.mean(np.asarray(value, dtype=float)))


def _finite_or_none(value):
    return value if not isinstance(value, float) or math.isfinite(value) else None


def run(args, out) -> int:
    from .efficiency import edge_lengths, efficiency, nodal_efficiency, vulnerability
    from .cli import MissingError, UserError, _check_output, _read
    from .distances import read_coordinates

    import netstrain_tools

    if args.local and not hasattr(netstrain_tools, "local_efficiency"):
        raise MissingError("local efficiency is unavailable in this installation "
                           "(netstrain_tools has no local_efficiency)")
    for path, what in ((args.nodal, "nodal CSV"), (args.vulnerability, "vulnerability CSV")):
        if path:
            _check_output(path, what)
    network = _read(args)
    coordinates = None
    if args.coordinates:
        try:
            coordinates = read_coordinates(args.coordinates, network)
        except OSError as error:
            raise UserError(f"cannot read {args.coordinates}: "
                            f"{error.strerror or error}") from None
    record = efficiency(network, coordinates=coordinates, sources=args.sources,
                               seed=args.seed)
    lengths = edge_lengths(network, None, coordinates)
    result = dict(file=args.file, num_nodes=network.num_nodes, num_edges=network.num_edges,
                  lengths="hops" if lengths is None else
                  "weights" if network.weighted else "euclidean",
                  reference="euclidean" if coordinates is not None else "complete graph",
                  **record.as_dict())
    result["interval"] = list(record.interval)
    if args.local:
        result["local_efficiency"] = _local(network)
    try:
        if args.nodal:
            _write_column(args.nodal, network, "nodal_efficiency",
                          nodal_efficiency(network, lengths=lengths if lengths
                                                  is not None else "hops"))
        if args.vulnerability:
            _write_column(args.vulnerability, network, "vulnerability",
                          vulnerability(network, lengths=lengths if lengths
                                               is not None else "hops"))
    except OSError as error:
        raise UserError(f"cannot write {error.filename or 'output'}: "
                        f"{error.strerror or error}") from None
    if args.json:
        clean = {k: _finite_or_none(v) for k, v in result.items()}
        clean["interval"] = [_finite_or_none(v) for v in record.interval]
        json.dump(clean, out, allow_nan=False)
        out.write("\n")
        return 0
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
    return 0
