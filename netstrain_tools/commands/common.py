"""What the commands share: input files and their digests, output files,
run options, provenance of JSON records, warnings and progress."""
from __future__ import annotations

import argparse
import contextlib
import fcntl
import hashlib
import json
import math
import os
import stat
import sys
import tempfile
from typing import IO, Any, Callable, Dict, Iterator, List, Optional, Sequence, Tuple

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
                        help="no progress bars (shown on a terminal for work over a "
                        "second) and no note of long work")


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
    """Hex SHA-256 of a file's bytes, read once. Time: O(file size).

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


@contextlib.contextmanager
def _one_digest(path: str) -> Iterator[List[str]]:
    """A list that holds, after the block, the SHA-256 of the bytes the
    readers read from `path` inside it: hashed as they were read, so that
    a pipe or standard input is read once."""
    from ..readers.opening import recording_digests

    result: List[str] = []
    with recording_digests() as digests:
        yield result
    if not digests:
        raise RuntimeError(f"reading {path} left no digest: its reader read no stream of "
                           "readers.opening.open_binary to its end")
    result.append(digests[-1][1])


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
    >>> from netstrain_tools.commands.common import read_input
    >>> from netstrain_tools.reader_options import add_reader_arguments
    >>> parser = argparse.ArgumentParser()
    >>> add_reader_arguments(parser)
    >>> network, digest = read_input(parser.parse_args([]), "examples/data/karate.edges")
    >>> network.num_nodes, len(digest)
    (34, 64)
    """
    options = argparse.Namespace(**{**vars(args), "file": path})
    try:
        with _one_digest(path) as digest:
            network = _read(options)
    except MemoryError as error:
        raise MemoryError(str(error) or f"reading the network in {path} "
                          f"({_file_size(path)})") from None
    return network, digest[0]


def check_standard_input(*inputs: Tuple[str, Optional[str]]) -> None:
    """Refuse standard input ('-') named for more than one input (what,
    path) of a call: it can be read once only. Raises UserError.

    Examples
    --------
    >>> from netstrain_tools.commands.common import check_standard_input
    >>> check_standard_input(("FILE", "-"), ("--coordinates", "pos.txt"))
    >>> check_standard_input(("FILE", "-"), ("--coordinates", "-"))
    Traceback (most recent call last):
    ...
    netstrain_tools.cli.UserError: standard input ('-') is given as FILE and as --coordinates, ...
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
    >>> from netstrain_tools.commands.common import input_paths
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


def _identity(path: str) -> Optional[Tuple[int, int]]:
    """(device, inode) of an existing file that is no character device (a
    terminal or /dev/null is read and written as a stream, never replaced,
    so sharing one is harmless); '-' stands for standard input."""
    try:
        status = os.fstat(0) if path == STDIO else os.stat(path)
    except (OSError, ValueError):
        return None
    if stat.S_ISCHR(status.st_mode):
        return None
    return status.st_dev, status.st_ino


def check_outputs(outputs: Sequence[Tuple[str, Optional[str]]], inputs: Sequence[str]) -> None:
    """Before any work: every output (what, path) can be written, is no
    input file and no other output (the same file by device and inode, or
    for a new file by its path with the symlinks followed), and no folder,
    block device or socket; '-' and names of standard output (/dev/stdout)
    count as standard output, which at most one output may use. Raises
    UserError naming the file.

    A regular file must be creatable in its folder (it is replaced by a
    temporary file moved over it); a character device or FIFO must be
    writable (it is written straight through).

    Examples
    --------
    >>> from netstrain_tools.commands.common import check_outputs
    >>> check_outputs([("CSV", "/nonexistent/k.csv")], [])
    Traceback (most recent call last):
    ...
    netstrain_tools.cli.UserError: cannot write CSV /nonexistent/k.csv: folder ... does not exist
    >>> check_outputs([("CSV", "examples/data/karate.edges")], ["examples/data/karate.edges"])
    Traceback (most recent call last):
    ...
    netstrain_tools.cli.UserError: refusing to write the CSV over the input file ...
    """
    from ..plotting import output_target

    read = [(source, _identity(source)) for source in inputs]
    seen: Dict[Any, str] = {}
    for what, path in outputs:
        if path is None:
            continue
        if path == STDIO:
            kind, where = "descriptor", 1
        else:
            try:
                kind, where = output_target(path)
            except OSError as error:
                raise UserError(f"cannot write {what} {path}: {error.strerror or error}") \
                    from None
        identity = None if path == STDIO else _identity(path)
        key: Any = ("standard output" if kind == "descriptor" and where == 1
                    else identity or ("path", where))
        if key in seen and not (identity is None and kind == "stream"):
            place = "standard output" if key == "standard output" else path
            raise UserError(f"the {what} and the {seen[key]} would both go to {place}")
        seen[key] = what
        for source, source_identity in read:
            if identity is not None and identity == source_identity:
                named = "" if source == path else f" {path}"
                source = "standard input" if source == STDIO else f"file {source}"
                raise UserError(f"refusing to write the {what}{named} over the input {source}")
        if kind == "descriptor":
            _check_descriptor(what, path, where)
        elif kind == "stream":
            _check_stream(what, path, where)
        else:
            _check_folder(what, path, where)


def _check_descriptor(what: str, path: str, descriptor: int) -> None:
    try:
        flags = fcntl.fcntl(descriptor, fcntl.F_GETFL)
    except OSError as error:
        raise UserError(f"cannot write {what} {path}: {error.strerror or error}") from None
    if flags & os.O_ACCMODE == os.O_RDONLY:
        raise UserError(f"cannot write {what} {path}: descriptor {descriptor} is open for "
                        "reading only")


def _check_stream(what: str, path: str, target: str) -> None:
    mode = os.stat(target).st_mode
    if stat.S_ISDIR(mode):
        raise UserError(f"cannot write {what} {path}: it is a folder")
    if not (stat.S_ISCHR(mode) or stat.S_ISFIFO(mode)):
        kind = "block device" if stat.S_ISBLK(mode) else "socket" if stat.S_ISSOCK(mode) \
            else "special file"
        raise UserError(f"refusing to write the {what} to {path}: it is a {kind}")
    if not os.access(target, os.W_OK):
        raise UserError(f"cannot write {what} {path}: permission denied")


def _check_folder(what: str, path: str, target: str) -> None:
    folder = os.path.dirname(target)
    if not os.path.isdir(folder):
        raise UserError(f"cannot write {what} {path}: folder {folder} does not exist")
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


def text_writer(rows: Callable[[IO[str]], None]) -> Callable[[Any], None]:
    """write(target) for write_output: rows(stream) into a file name,
    replaced atomically, or into an open text stream.

    Examples
    --------
    >>> import sys
    >>> from netstrain_tools.commands.common import text_writer
    >>> text_writer(lambda stream: stream.write("a,b\\n"))(sys.stdout)
    a,b
    """
    def write(target):
        if isinstance(target, str):
            from ..plotting import replaced_atomically

            with replaced_atomically(target) as stream:
                rows(stream)
        else:
            rows(target)
    return write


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


def progress(args: argparse.Namespace, total: Optional[int], unit: str,
             description: Optional[str] = None) -> Any:
    """The command's progress bar: on a terminal and without --quiet, a tqdm
    bar on standard error that appears once the work has lasted
    PROGRESS_DELAY seconds, also inside one long compiled call; else a
    stand-in that ignores updates. Its steps (strategies, measures) differ
    in cost, so it shows the time elapsed, not a rate. `bar.describe(name)`
    names the strategy or measure running.

    Examples
    --------
    >>> import argparse
    >>> from netstrain_tools.commands.common import progress
    >>> with progress(argparse.Namespace(quiet=True), 2, "strategies") as bar:
    ...     bar.describe("degree"); bar.update(1)
    """
    from ..progress import progress_bar

    return progress_bar(total, show_progress(args), unit, PROGRESS_DELAY, description,
                        rate=False)


def announce_long_work(args: argparse.Namespace, parts, what: str = "this") -> None:
    """The note on standard error, before work predicted to take longer than
    a minute, of how long `what` will take and how to shorten it (see
    commands.estimate); none with --quiet.

    Examples
    --------
    >>> import argparse
    >>> from netstrain_tools.commands.common import announce_long_work
    >>> from netstrain_tools.commands.estimate import Part
    >>> announce_long_work(argparse.Namespace(quiet=True, threads=1),
    ...                    [Part("vulnerability", 1e6, 1, "leave it out")])
    """
    from .estimate import announce

    announce(parts, getattr(args, "threads", None), args.quiet, sys.stderr, what)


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
    >>> from netstrain_tools.commands.common import read_positions
    >>> power = read_network("examples/data/power.edges")
    >>> read_positions("examples/data/power.pos", power).shape
    (4941, 2)
    """
    if not path:
        return None
    from ..distances import read_coordinates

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
    >>> from netstrain_tools.commands.common import read_order
    >>> folder = tempfile.mkdtemp()
    >>> np.save(os.path.join(folder, "order.npy"), np.array([2, 0, 1]))
    >>> read_order(os.path.join(folder, "order.npy")).tolist()
    [2, 0, 1]
    >>> np.save(os.path.join(folder, "half.npy"), np.array([0.5, 1.0]))
    >>> read_order(os.path.join(folder, "half.npy"))
    Traceback (most recent call last):
    ...
    netstrain_tools.cli.UserError: cannot read --order .../half.npy: expected integer ...
    """
    from ..network import NetworkFormatError
    from ..readers.arrays import load_npy
    from ..readers.opening import open_binary, source_name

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
