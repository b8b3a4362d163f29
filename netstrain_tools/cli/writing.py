"""What a command writes: outputs checked before any work, written whole
or not at all, JSON records and their provenance."""
from __future__ import annotations

import argparse
import fcntl
import json
import math
import os
import stat
import tempfile
from typing import IO, Any, Callable, Dict, Optional, Sequence, Tuple, Union

from .. import __version__
from ..outputs import output_target, replaced_atomically
from .errors import UserError
from .options import STDIO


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
    >>> from netstrain_tools.cli.writing import check_outputs
    >>> check_outputs([("CSV", "/nonexistent/k.csv")], [])
    Traceback (most recent call last):
    ...
    netstrain_tools.cli.errors.UserError: cannot write CSV /nonexistent/k.csv: folder ...
    >>> check_outputs([("CSV", "examples/data/karate.edges")], ["examples/data/karate.edges"])
    Traceback (most recent call last):
    ...
    netstrain_tools.cli.errors.UserError: refusing to write the CSV over the input file ...
    """
    read = [(source, _identity(source)) for source in inputs]
    seen: Dict[Any, str] = {}
    for what, path in outputs:
        if path is None:
            continue
        where: Union[str, int]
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
            assert isinstance(where, int), "a descriptor is a number"
            _check_descriptor(what, path, where)
        else:
            assert isinstance(where, str), "a stream or file is a path"
            if kind == "stream":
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
    >>> from netstrain_tools.cli.writing import write_output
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
    >>> from netstrain_tools.cli.writing import text_writer
    >>> text_writer(lambda stream: stream.write("a,b\\n"))(sys.stdout)
    a,b
    """
    def write(target: Any) -> None:
        if isinstance(target, str):
            with replaced_atomically(target) as stream:
                rows(stream)
        else:
            rows(target)
    return write


def finite_or_none(value: Any) -> Any:
    """NaN and infinities (no JSON) as None, inside lists and tuples too.

    Examples
    --------
    >>> from netstrain_tools.cli.writing import finite_or_none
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
    >>> from netstrain_tools.cli.writing import dump_json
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
    >>> from netstrain_tools.cli.writing import arguments_used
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
    >>> from netstrain_tools.cli.writing import provenance
    >>> sorted(provenance(argparse.Namespace(seed=1), "net.edges", "ab12"))
    ['arguments', 'file', 'sha256', 'version']
    """
    return {"version": __version__, "file": path, "sha256": digest,
            "arguments": arguments_used(args)}
