"""What the commands share: input files and their digests, output files,
run options, provenance of JSON records, warnings and progress."""
from __future__ import annotations

import argparse
import contextlib
import hashlib
import json
import math
import os
import sys
import tempfile
from typing import IO, Any, Callable, Dict, Iterator, Optional, Sequence, Tuple

from ..cli import UserError, _bounded_int, _read
from ..network import Network

STDIO = "-"
# A progress bar appears once work has run this long (seconds).
PROGRESS_DELAY = 1.0

# The FILE argument of every command.
FILE_HELP = ("network file: edge list (any other name), .npy, .graphml, .gml, .net or "
             ".pajek, .dot or .gv, each also as .gz, .bz2 or .xz; '-' reads an edge list "
             "from standard input")


def add_run_options(parser: argparse.ArgumentParser) -> None:
    """--threads and --quiet.

    Examples
    --------
    >>> import argparse
    >>> from netstrain_tools.commands.common import add_run_options
    >>> parser = argparse.ArgumentParser()
    >>> add_run_options(parser)
    >>> parser.parse_args(["--threads", "2"]).threads
    2
    """
    parser.add_argument("--threads", metavar="N", default=None,
                        type=_bounded_int("--threads", 1, 1024),
                        help="worker threads (sets NETSTRAIN_NUM_THREADS for the call; "
                        "default: every CPU available); results do not depend on it")
    parser.add_argument("--quiet", action="store_true",
                        help="no progress bar (one is shown on a terminal for long work)")


@contextlib.contextmanager
def thread_setting(threads: Optional[int]) -> Iterator[None]:
    """NETSTRAIN_NUM_THREADS set to `threads` inside the block (when not
    None), restored afterwards.

    Examples
    --------
    >>> import os
    >>> from netstrain_tools.commands.common import thread_setting
    >>> with thread_setting(3):
    ...     os.environ["NETSTRAIN_NUM_THREADS"]
    '3'
    """
    if threads is None:
        yield
        return
    old = os.environ.get("NETSTRAIN_NUM_THREADS")
    os.environ["NETSTRAIN_NUM_THREADS"] = str(threads)
    try:
        yield
    finally:
        if old is None:
            del os.environ["NETSTRAIN_NUM_THREADS"]
        else:
            os.environ["NETSTRAIN_NUM_THREADS"] = old


def file_sha256(path: str) -> str:
    """Hex SHA-256 of a file's bytes. Time: O(file size).

    Examples
    --------
    >>> import pathlib, tempfile
    >>> from netstrain_tools.commands.common import file_sha256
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


def read_input(args: argparse.Namespace, path: str) -> Tuple[Network, str]:
    """The network in `path` (standard input for '-') read with the
    command's reader options, and the SHA-256 of the bytes read.

    Standard input is read as any file is, and messages name it '<stdin>'.

    Examples
    --------
    >>> import argparse
    >>> from netstrain_tools.commands.common import read_input
    >>> from netstrain_tools.reader_options import add_reader_arguments
    >>> parser = argparse.ArgumentParser()
    >>> add_reader_arguments(parser)
    >>> network, digest = read_input(parser.parse_args([]), "examples/data/karate.edges")
    >>> network.num_nodes, len(digest)
    (34, 64)
    """
    options = argparse.Namespace(**{**vars(args), "file": path})
    if path != STDIO:
        try:
            network = _read(options)
        except MemoryError as error:
            raise MemoryError(str(error) or f"reading the network in {path} "
                              f"({_file_size(path)})") from None
        try:
            return network, file_sha256(path)
        except OSError as error:
            raise UserError(f"cannot read {path}: {error.strerror or error}") from None
    # The readers read standard input as a stream (their line bounds hold);
    # the bytes are hashed on their way through.
    hashing = _HashingReader(sys.stdin.buffer)
    saved = sys.stdin
    sys.stdin = argparse.Namespace(buffer=hashing)
    try:
        network = _read(options)
    finally:
        sys.stdin = saved
    return network, hashing.digest.hexdigest()


class _HashingReader:
    """A binary stream that passes reads through and hashes what they return."""

    def __init__(self, stream):
        self._stream = stream
        self.digest = hashlib.sha256()

    def read(self, size=-1):
        data = self._stream.read(size)
        self.digest.update(data)
        return data

    def readinto(self, buffer):
        count = self._stream.readinto(buffer)
        self.digest.update(memoryview(buffer)[:count or 0])
        return count

    def __getattr__(self, name):
        return getattr(self._stream, name)


def _file_size(path: str) -> str:
    try:
        return f"a file of {os.path.getsize(path) / 1e6:.3g} MB"
    except OSError:
        return "size unknown"


def check_outputs(outputs: Sequence[Tuple[str, Optional[str]]], inputs: Sequence[str]) -> None:
    """Before any work: every output file (what, path) can be created in its
    folder, is no input file, no folder and no other output; at most one
    output is standard output ('-'). Raises UserError naming the file.

    Examples
    --------
    >>> from netstrain_tools.commands.common import check_outputs
    >>> check_outputs([("CSV", "/nonexistent/k.csv")], [])
    Traceback (most recent call last):
    ...
    netstrain_tools.cli.UserError: cannot write CSV /nonexistent/k.csv: folder ... does not exist
    """
    seen: Dict[str, str] = {}
    for what, path in outputs:
        if path is None:
            continue
        key = path if path == STDIO else os.path.realpath(path)
        if key in seen:
            place = "standard output" if path == STDIO else path
            raise UserError(f"the {what} and the {seen[key]} would both go to {place}")
        seen[key] = what
        if path == STDIO:
            continue
        folder = os.path.dirname(os.path.abspath(path))
        if not os.path.isdir(folder):
            raise UserError(f"cannot write {what} {path}: folder {folder} does not exist")
        if os.path.isdir(path):
            raise UserError(f"cannot write {what} {path}: it is a folder")
        for source in inputs:
            if source != STDIO and os.path.exists(path) and os.path.exists(source) \
                    and os.path.samefile(path, source):
                raise UserError(f"refusing to write the {what} over the input file {path}")
        try:
            descriptor, probe = tempfile.mkstemp(dir=folder, prefix=".netstrain-probe-")
        except OSError as error:
            raise UserError(f"cannot write {what} {path}: {error.strerror or error} "
                            f"(folder {folder})") from None
        os.close(descriptor)
        os.unlink(probe)


def write_output(what: str, path: str, write: Callable[[Any], None], out: IO[str]) -> None:
    """write(path), or write(out) for '-'; an OSError becomes a UserError
    naming the file.

    Examples
    --------
    >>> import sys
    >>> from netstrain_tools.commands.common import write_output
    >>> write_output("text", "-", lambda handle: handle.write("hello\\n"), sys.stdout)
    hello
    """
    try:
        write(out if path == STDIO else path)
    except BrokenPipeError:
        raise
    except OSError as error:
        raise UserError(f"cannot write {what} {path}: {error.strerror or error}") from None


def finite_or_none(value: Any) -> Any:
    """NaN and infinities (no JSON) as None, inside lists and tuples too.

    Examples
    --------
    >>> from netstrain_tools.commands.common import finite_or_none
    >>> finite_or_none([1.0, float("nan"), (float("inf"), 2)])
    [1.0, None, [None, 2]]
    """
    if isinstance(value, float) and not math.isfinite(value):
        return None
    if isinstance(value, (list, tuple)):
        return [finite_or_none(item) for item in value]
    return value


def dump_json(record: Dict[str, Any], out: IO[str]) -> None:
    """One JSON object on one line, NaN and infinities as null.

    Examples
    --------
    >>> import sys
    >>> from netstrain_tools.commands.common import dump_json
    >>> dump_json({"score": float("nan"), "runs": 3}, sys.stdout)
    {"score": null, "runs": 3}
    """
    json.dump({key: finite_or_none(value) for key, value in record.items()}, out,
              allow_nan=False)
    out.write("\n")


def arguments_used(args: argparse.Namespace) -> Dict[str, Any]:
    """Every option the command was given or defaulted, by its name, for a
    record that says how to repeat it.

    Examples
    --------
    >>> import argparse
    >>> from netstrain_tools.commands.common import arguments_used
    >>> arguments_used(argparse.Namespace(seed=1, run=print, command="score"))
    {'seed': 1}
    """
    return {key: value for key, value in sorted(vars(args).items())
            if key not in ("run", "command") and not callable(value)}


def provenance(args: argparse.Namespace, path: str, digest: str) -> Dict[str, Any]:
    """version, file, sha256 and the arguments, for a JSON record.

    Examples
    --------
    >>> import argparse
    >>> from netstrain_tools.commands.common import provenance
    >>> sorted(provenance(argparse.Namespace(seed=1), "net.edges", "ab12"))
    ['arguments', 'file', 'sha256', 'version']
    """
    from .. import __version__

    return {"version": __version__, "file": path, "sha256": digest,
            "arguments": arguments_used(args)}


def warn_repeated_seeds(seed: int, multiplier: int, runs: int, err: IO[str]) -> None:
    """A warning on `err` when runs 1 ... runs draw fewer distinct random
    sequences than there are runs.

    Examples
    --------
    >>> import sys
    >>> from netstrain_tools.commands.common import warn_repeated_seeds
    >>> warn_repeated_seeds(2 ** 31, 1, 100, sys.stdout)
    netstrain: warning: seed 2147483648 and multiplier 1 give only 2 distinct run seeds ...
    """
    from ..scoring import distinct_run_seeds

    distinct = distinct_run_seeds(seed, multiplier, runs)
    if distinct < runs:
        err.write(f"netstrain: warning: seed {seed} and multiplier {multiplier} give only "
                  f"{distinct} distinct run seeds for {runs} runs; the other runs repeat "
                  "them\n")


def show_progress(args: argparse.Namespace) -> bool:
    """A progress bar only on a terminal, and not with --quiet.

    Examples
    --------
    >>> import argparse
    >>> from netstrain_tools.commands.common import show_progress
    >>> show_progress(argparse.Namespace(quiet=True))
    False
    """
    return not args.quiet and sys.stderr.isatty()


def read_positions(path: Optional[str], network: Network) -> Optional[Any]:
    """The node positions of a --coordinates file for `network`, or None
    without a file; an unreadable file is a UserError naming it.

    Examples
    --------
    >>> from netstrain_tools import read_network
    >>> from netstrain_tools.commands.common import read_positions
    >>> power = read_network("examples/data/power.edges")
    >>> read_positions("examples/data/power.pos", power).shape
    (4941, 2)
    """
    if not path:
        return None
    from ..distances import read_coordinates

    try:
        return read_coordinates(path, network)
    except OSError as error:
        raise UserError(f"cannot read {path}: {error.strerror or error}") from None
