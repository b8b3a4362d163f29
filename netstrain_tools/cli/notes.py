"""What every command shares for the numbers the input decides alone: the
--largest-component option and the notes on standard error."""
from __future__ import annotations

import argparse
from typing import IO, Any, Dict, Iterable, Optional, Tuple

from ..components import largest_component_nodes
from ..network import Network

LARGEST_COMPONENT_HELP = ("work on the largest connected component only (of equally large "
                          "ones, the one holding the lowest node index)")


def add_largest_component(parser: argparse.ArgumentParser) -> None:
    """--largest-component.

    Examples
    --------
    >>> import argparse
    >>> from netstrain_tools.cli.notes import add_largest_component
    >>> parser = argparse.ArgumentParser()
    >>> add_largest_component(parser)
    >>> parser.parse_args(["--largest-component"]).largest_component
    True
    """
    parser.add_argument("--largest-component", action="store_true",
                        help=LARGEST_COMPONENT_HELP)


def restrict(args: argparse.Namespace, network: Network, coordinates: Optional[Any] = None
             ) -> Tuple[Network, Optional[Any], Dict[str, Any]]:
    """(network, coordinates, record): with --largest-component the largest
    component and its nodes' coordinates, and the record keys that say so
    (largest_component, and component_nodes, component_edges); without it
    the input as it is.

    Examples
    --------
    >>> import argparse
    >>> from netstrain_tools import Network
    >>> from netstrain_tools.cli.notes import restrict
    >>> network = Network(5, [[0, 1], [2, 3], [3, 4]], None, "abcde")
    >>> part, _, record = restrict(argparse.Namespace(largest_component=True), network)
    >>> part.num_nodes, record
    (3, {'largest_component': True, 'component_nodes': 3, 'component_edges': 2})
    """
    if not getattr(args, "largest_component", False):
        return network, coordinates, {"largest_component": False}
    part, keep = largest_component_nodes(network)
    if coordinates is not None:
        coordinates = coordinates[keep]
    return part, coordinates, {"largest_component": True, "component_nodes": part.num_nodes,
                               "component_edges": part.num_edges}


def describe(record: Dict[str, Any]) -> str:
    """The header's words on the component scored, or "".

    Examples
    --------
    >>> from netstrain_tools.cli.notes import describe
    >>> describe({"largest_component": True, "component_nodes": 3, "component_edges": 2})
    '; largest component 3 nodes, 2 edges'
    """
    if not record.get("largest_component"):
        return ""
    return (f"; largest component {record['component_nodes']} nodes, "
            f"{record['component_edges']} edges")


def write_notes(notes: Iterable[str], err: IO[str], source: Optional[str] = None) -> None:
    """One line on `err` per note, naming `source` when given.

    Examples
    --------
    >>> import sys
    >>> from netstrain_tools.cli.notes import write_notes
    >>> write_notes(["no edges"], sys.stdout, "net.edges")
    netstrain: note: net.edges: no edges
    """
    where = f"{source}: " if source else ""
    for note in notes:
        err.write(f"netstrain: note: {where}{note}\n")
