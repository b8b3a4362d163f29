"""Command-line options of the network readers, shared by every command that
reads a network file."""
from __future__ import annotations

import argparse
import re

from ..network import INT32_MAX, Network
from .files import read_network
from .opening import StrPath


def _node_count(text: str) -> int:
    try:
        value = int(text)
    except ValueError:
        raise argparse.ArgumentTypeError(f"--nodes must be an integer, not {text!r}")
    if not 0 <= value <= INT32_MAX:
        raise argparse.ArgumentTypeError(f"--nodes must lie in 0 ... {INT32_MAX}, not {value}")
    return value


_SIZE_UNITS = {"": 1, "k": 1 << 10, "m": 1 << 20, "g": 1 << 30, "t": 1 << 40}


def input_size(text: str) -> int:
    """argparse type of --max-input-size: a positive byte count, with an
    optional unit K, M, G or T (powers of 1024; KiB, MB, ... alike).

    Examples
    --------
    >>> from netstrain_tools.readers.options import input_size
    >>> input_size("8G"), input_size("500MiB"), input_size("4096")
    (8589934592, 524288000, 4096)
    """
    match = re.fullmatch(r"\s*([0-9]+)\s*([kmgt]?)(?:i?b)?\s*", text, re.IGNORECASE)
    if not match or len(match.group(1)) > 30:
        raise argparse.ArgumentTypeError(f"--max-input-size must be a byte count such as "
                                         f"500M or 8G, not {text!r}")
    value = int(match.group(1)) * _SIZE_UNITS[match.group(2).lower()]
    if value <= 0:
        raise argparse.ArgumentTypeError(f"--max-input-size must be positive, not {text!r}")
    return value


def add_reader_arguments(parser: argparse.ArgumentParser) -> None:
    """Add --nodes, --header/--no-header, --delimiter, --simplify, --weights,
    --max-input-size, --weight-attribute and --undirected to an argparse
    parser.

    The parsed values are the keyword arguments of `read_network` of the
    same names (--nodes: `num_nodes`, --weight-attribute: `weight_attribute`).

    Examples
    --------
    >>> import argparse
    >>> from netstrain_tools.readers.options import add_reader_arguments
    >>> parser = argparse.ArgumentParser()
    >>> add_reader_arguments(parser)
    >>> args = parser.parse_args(["--nodes", "40", "--no-header", "--weights", "ignore"])
    >>> args.nodes, args.header, args.delimiter, args.simplify, args.weights
    (40, False, None, False, 'ignore')
    """
    parser.add_argument("--nodes", metavar="COUNT", default=None, type=_node_count,
                        help="node count: node names must then be integer ids 0 ... COUNT-1 "
                        "and are used as they are; ids in no edge become isolated nodes")
    parser.add_argument("--header", default=None, action=argparse.BooleanOptionalAction,
                        help="skip (--header) or read (--no-header) the first data line of "
                        "an edge list; by default a first line of names above numeric "
                        "lines is skipped with a note")
    parser.add_argument("--delimiter", default=None,
                        choices=("tab", "comma", "semicolon", "whitespace"),
                        help="column separator of an edge list (default: tab if the first "
                        "data line has one, else comma if it has one, else whitespace)")
    parser.add_argument("--simplify", action="store_true",
                        help="drop self-loops and repeated rows (a node pair again, in "
                        "either order), keeping each pair's first row and weight")
    parser.add_argument("--weights", default="lengths",
                        choices=("lengths", "strengths", "ignore"),
                        help="read a weight column as edge lengths (default), as strengths "
                        "(length 1/weight), or ignore it")
    parser.add_argument("--max-input-size", metavar="SIZE", default=None, type=input_size,
                        help="refuse an input file larger than SIZE bytes after "
                        "decompression, such as 500M or 16G (default 4G)")
    parser.add_argument("--weight-attribute", metavar="NAME", default=None,
                        help="GraphML, GML, Pajek and DOT files: the edge attribute holding "
                        "the weights (default: weight)")
    parser.add_argument("--undirected", action="store_true",
                        help="read a directed graph file (GraphML, GML, Pajek arcs, DOT "
                        "digraph) as undirected, each arc an edge; refused otherwise")


class ReadError(ValueError):
    """A network file that cannot be opened or read at all."""


def read_network_from_args(args: argparse.Namespace, path: StrPath) -> Network:
    """The network in `path` (`-`: standard input), read with the reader
    options in `args` (as `add_reader_arguments` adds them). An OSError
    becomes ReadError ("cannot read PATH: why"), a missing optional reader
    package stays MissingDependencyError.

    Examples
    --------
    >>> import argparse
    >>> from netstrain_tools.readers.options import (add_reader_arguments,
    ...                                              read_network_from_args)
    >>> parser = argparse.ArgumentParser()
    >>> add_reader_arguments(parser)
    >>> args = parser.parse_args(["--nodes", "40"])
    >>> read_network_from_args(args, "examples/data/karate.edges").num_nodes
    40
    >>> read_network_from_args(args, "examples/data/missing.edges")
    Traceback (most recent call last):
    ...
    netstrain_tools.readers.options.ReadError: cannot read examples/data/missing.edges: ...
    """
    try:
        return read_network(path, args.nodes, header=args.header, delimiter=args.delimiter,
                            simplify=args.simplify, weights=args.weights,
                            max_input_size=getattr(args, "max_input_size", None),
                            weight_attribute=args.weight_attribute,
                            undirected=args.undirected)
    except OSError as error:
        raise ReadError(f"cannot read {path}: {error.strerror or error}") from None
