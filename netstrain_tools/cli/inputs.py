"""What a command reads: its network file with the SHA-256 of the bytes
read, node positions and removal orders."""
from __future__ import annotations

import argparse
import contextlib
import hashlib
import os
from typing import Any, Iterator, List, Optional, Tuple

from ..distances import read_coordinates
from ..network import Network, NetworkFormatError
from ..readers import MissingDependencyError
from ..readers.arrays import load_npy
from ..readers.opening import open_binary, recording_digests, source_name
from ..readers.options import read_network_from_args
from .errors import MissingError, UserError
from .options import STDIO


def file_sha256(path: str) -> str:
    """Hex SHA-256 of a file's bytes, read once. Time: O(file size).

    Examples
    --------
    >>> import pathlib, tempfile
    >>> from netstrain_tools.cli.inputs import file_sha256
    >>> path = pathlib.Path(tempfile.mkdtemp()) / "empty"
    >>> _ = path.write_bytes(b"")
    >>> file_sha256(path)[:16]
    'e3b0c44298fc1c14'
    """
    digest = hashlib.sha256()
    with open(path, "rb") as handle:
        for block in iter(lambda: handle.read(1 << 20), b""):
            digest.update(block)
    return digest.hexdigest()


@contextlib.contextmanager
def _one_digest(path: str) -> Iterator[List[str]]:
    """A list that holds, after the block, the SHA-256 of the bytes the
    readers read from `path` inside it: hashed as they were read, so that
    a pipe or standard input is read once."""
    result: List[str] = []
    with recording_digests() as digests:
        yield result
    if not digests:
        raise RuntimeError(f"reading {path} left no digest: its reader read no stream of "
                           "readers.opening.open_binary to its end")
    result.append(digests[-1][1])


def read_network_of(args: argparse.Namespace) -> Network:
    """The network of the command's FILE (`args.file`), read with its reader
    options; a missing optional reader package is a MissingError.

    Examples
    --------
    >>> import argparse
    >>> from netstrain_tools.cli.inputs import read_network_of
    >>> from netstrain_tools.readers.options import add_reader_arguments
    >>> parser = argparse.ArgumentParser()
    >>> add_reader_arguments(parser)
    >>> args = parser.parse_args([])
    >>> args.file = "examples/data/karate.edges"
    >>> read_network_of(args).num_nodes
    34
    """
    try:
        return read_network_from_args(args, args.file)
    except MissingDependencyError as error:
        raise MissingError(str(error)) from None


def read_input(args: argparse.Namespace, path: str) -> Tuple[Network, str]:
    """The network in `path` (standard input for '-') read with the
    command's reader options, and the SHA-256 of the bytes read (as stored,
    before any decompression).

    The file is read once, as a stream: a named pipe, process substitution
    or /dev/stdin gives the hash of what was read. Messages name standard
    input '<stdin>'.

    Examples
    --------
    >>> import argparse
    >>> from netstrain_tools.cli.inputs import read_input
    >>> from netstrain_tools.readers.options import add_reader_arguments
    >>> parser = argparse.ArgumentParser()
    >>> add_reader_arguments(parser)
    >>> network, digest = read_input(parser.parse_args([]), "examples/data/karate.edges")
    >>> network.num_nodes, len(digest)
    (34, 64)
    """
    options = argparse.Namespace(**{**vars(args), "file": path})
    try:
        with _one_digest(path) as digest:
            network = read_network_of(options)
    except MemoryError as error:
        raise MemoryError(str(error) or f"reading the network in {path} "
                          f"({_file_size(path)})") from None
    return network, digest[0]


def check_standard_input(*inputs: Tuple[str, Optional[str]]) -> None:
    """Refuse standard input ('-') named for more than one input (what,
    path) of a call: it can be read once only. Raises UserError.

    Examples
    --------
    >>> from netstrain_tools.cli.inputs import check_standard_input
    >>> check_standard_input(("FILE", "-"), ("--coordinates", "pos.txt"))
    >>> check_standard_input(("FILE", "-"), ("--coordinates", "-"))
    Traceback (most recent call last):
    ...
    netstrain_tools.cli.errors.UserError: standard input ('-') is given as FILE and as ...
    """
    named = [what for what, path in inputs if path == STDIO]
    if len(named) > 1:
        raise UserError(f"standard input ('-') is given as {' and as '.join(named)}, but it "
                        "can be read once only; give one of them as a file")


def _file_size(path: str) -> str:
    try:
        return f"a file of {os.path.getsize(path) / 1e6:.3g} MB"
    except OSError:
        return "size unknown"


# The options whose values name files a command reads; a command's outputs
# are checked against all of them.
INPUT_OPTIONS = ("file", "files", "coordinates", "order")


def input_paths(args: argparse.Namespace) -> List[str]:
    """The files the parsed command line reads: FILE (or FILEs) and the
    values of the options in INPUT_OPTIONS that it has.

    Examples
    --------
    >>> import argparse
    >>> from netstrain_tools.cli.inputs import input_paths
    >>> input_paths(argparse.Namespace(file="net.edges", coordinates="net.pos", order=None))
    ['net.edges', 'net.pos']
    """
    paths: List[str] = []
    for name in INPUT_OPTIONS:
        value = getattr(args, name, None)
        if value is not None:
            paths.extend(map(os.fspath, [value] if isinstance(value, (str, os.PathLike))
                             else value))
    return paths


def read_positions(path: Optional[str], network: Network,
                   max_input_size: Optional[int] = None) -> Optional[Any]:
    """The node positions of a --coordinates file for `network`, or None
    without a file: 'x y' rows (row i for node id i) or 'label x y' rows,
    two coordinates each (`read_coordinates` with dimensions=2), read once
    as a stream; `max_input_size` as --max-input-size. An unreadable file
    is a UserError naming it.

    Examples
    --------
    >>> from netstrain_tools import read_network
    >>> from netstrain_tools.cli.inputs import read_positions
    >>> power = read_network("examples/data/power.edges")
    >>> read_positions("examples/data/power.pos", power).shape
    (4941, 2)
    """
    if not path:
        return None
    try:
        return read_coordinates(path, network, dimensions=2, max_input_size=max_input_size)
    except OSError as error:
        raise UserError(f"cannot read {path}: {error.strerror or error}") from None


def read_order(path: str, max_input_size: Optional[int] = None) -> Any:
    """The removal orders of an --order file: a .npy integer array (also
    .npy.gz, .bz2, .xz) of shape (K,) or (runs, K), read once as a stream.
    Anything else is a UserError in one line naming the file.

    Examples
    --------
    >>> import os, tempfile
    >>> import numpy as np
    >>> from netstrain_tools.cli.inputs import read_order
    >>> folder = tempfile.mkdtemp()
    >>> np.save(os.path.join(folder, "order.npy"), np.array([2, 0, 1]))
    >>> read_order(os.path.join(folder, "order.npy")).tolist()
    [2, 0, 1]
    >>> np.save(os.path.join(folder, "half.npy"), np.array([0.5, 1.0]))
    >>> read_order(os.path.join(folder, "half.npy"))
    Traceback (most recent call last):
    ...
    netstrain_tools.cli.errors.UserError: cannot read --order .../half.npy: expected integer ...
    """
    source = source_name(path)
    try:
        with open_binary(path, max_input_size) as handle:
            order = load_npy(handle, source)
    except OSError as error:
        raise UserError(f"cannot read --order {path}: {error.strerror or error}") from None
    except NetworkFormatError as error:
        raise UserError(f"cannot read --order {path}: {error.reason}") from None
    if order.dtype.kind not in "iu" or order.ndim not in (1, 2):
        raise UserError(f"cannot read --order {path}: expected integer node (or row) "
                        f"indices of shape (K,) or (runs, K), got a {order.dtype} array of "
                        f"shape {order.shape}")
    return order
