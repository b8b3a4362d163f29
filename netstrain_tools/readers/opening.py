"""Opening network files: standard input, transparent decompression, a
bound on the size of every input, the hash of the bytes read, and telling
the formats apart by name (and refusing binary data no reader knows).
"""
from __future__ import annotations

import bz2
import contextlib
import contextvars
import errno
import gzip
import hashlib
import lzma
import numbers
import os
import sys
import zlib
from typing import Any, Callable, Dict, Iterator, List, Optional, Tuple, Union

from ..network import NetworkFormatError

# A file name as the readers take it.
StrPath = Union[str, "os.PathLike[str]"]

STDIN = "-"
STDIN_NAME = "<stdin>"

COMPRESSIONS: Dict[str, Callable[..., Any]] = {
    ".gz": gzip.open, ".bz2": bz2.open, ".xz": lzma.open}

# Extension (after any compression suffix) -> format name.
FORMATS = {".npy": "npy", ".graphml": "graphml", ".gml": "gml", ".net": "pajek",
           ".pajek": "pajek", ".dot": "dot", ".gv": "dot"}

FORMATS_READ = ("edge-list text (any other name), .npy, .graphml, .gml, .net or .pajek, "
                ".dot or .gv, each also compressed as .gz, .bz2 or .xz")

# Leading bytes of binary data that is no edge list: (magic, what it is).
MAGIC = ((b"\x1f\x8b", "gzip-compressed data"), (b"BZh", "bzip2-compressed data"),
         (b"\xfd7zXZ\x00", "xz-compressed data"), (b"PK\x03\x04", "a zip archive"),
         (b"7z\xbc\xaf\x27\x1c", "a 7z archive"), (b"\x93NUMPY", "a .npy array"),
         (b"(\xb5/\xfd", "zstd-compressed data"))

SNIFF_BYTES = 8192

# What a broken compressed stream raises while it is read.
DECOMPRESSION_ERRORS = (EOFError, lzma.LZMAError, zlib.error, gzip.BadGzipFile, OSError)


def source_name(path: StrPath) -> str:
    """How messages name the file `path`: its path, or <stdin> for `-`.

    Examples
    --------
    >>> import pathlib
    >>> from netstrain_tools.readers.opening import source_name
    >>> source_name(pathlib.Path("examples/data/karate.edges")), source_name("-")
    ('examples/data/karate.edges', '<stdin>')
    """
    path = os.fspath(path)
    return STDIN_NAME if path == STDIN else path


def split_name(path: StrPath) -> Tuple[str, str]:
    """(format, compression suffix) of a file name; format is "edges" for any
    name without a known extension, compression is "" when there is none.
    Letter case does not matter.

    Examples
    --------
    >>> from netstrain_tools.readers.opening import split_name
    >>> split_name("grid.GraphML.xz"), split_name("grid.npy"), split_name("grid.csv.gz")
    (('graphml', '.xz'), ('npy', ''), ('edges', '.gz'))
    >>> split_name("-")
    ('edges', '')
    """
    name = os.fspath(path)
    if name == STDIN:
        return "edges", ""
    lower = name.lower()
    compression = ""
    for suffix in COMPRESSIONS:
        if lower.endswith(suffix):
            compression = suffix
            lower = lower[:-len(suffix)]
            break
    return FORMATS.get(os.path.splitext(lower)[1], "edges"), compression


# Default bound on the bytes of one input after decompression: far above any
# network that fits in memory as an edge array, far below what a stream
# without end (or a decompression bomb) would cost before it is noticed.
DEFAULT_MAX_INPUT_SIZE = 4 << 30

# Bytes asked of a decompressor at a time: a Ctrl-C or the size limit is
# noticed between two such reads.
READ_BLOCK = 1 << 16

_LIMIT: contextvars.ContextVar[Optional[int]] = contextvars.ContextVar(
    "netstrain_input_limit", default=None)
_DIGESTS: contextvars.ContextVar[Optional[List[Tuple[str, str]]]] = contextvars.ContextVar(
    "netstrain_input_digests", default=None)


class InputTooLargeError(NetworkFormatError):
    """An input larger than the size limit of the readers."""


def check_max_input_size(value: Any) -> int:
    """`value` as a size limit in bytes: a positive integer.

    Examples
    --------
    >>> from netstrain_tools.readers.opening import check_max_input_size
    >>> check_max_input_size(1 << 20)
    1048576
    >>> check_max_input_size(0)
    Traceback (most recent call last):
    ...
    ValueError: max_input_size: expected a positive number of bytes, got 0
    """
    if isinstance(value, bool) or not isinstance(value, numbers.Integral):
        raise TypeError(f"max_input_size: expected an integer number of bytes, got "
                        f"{type(value).__name__}")
    if value <= 0:
        raise ValueError(f"max_input_size: expected a positive number of bytes, got {value}")
    return int(value)


@contextlib.contextmanager
def input_limit(max_input_size: Optional[int]) -> Iterator[None]:
    """Inside the block, `open_binary` bounds every input to `max_input_size`
    bytes (None: the limit in force, by default DEFAULT_MAX_INPUT_SIZE).

    Examples
    --------
    >>> import io, sys
    >>> from netstrain_tools.readers.opening import input_limit, open_binary
    >>> with input_limit(4), open_binary("examples/data/karate.edges") as handle:
    ...     handle.read()
    Traceback (most recent call last):
    ...
    netstrain_tools.readers.opening.InputTooLargeError: examples/data/karate.edges: ...
    """
    if max_input_size is None:
        yield
        return
    token = _LIMIT.set(check_max_input_size(max_input_size))
    try:
        yield
    finally:
        _LIMIT.reset(token)


@contextlib.contextmanager
def recording_digests() -> Iterator[List[Tuple[str, str]]]:
    """A list that receives (source, hex SHA-256 of the bytes as stored) of
    every input `open_binary` reads to its end inside the block.

    Examples
    --------
    >>> from netstrain_tools.readers.opening import open_binary, recording_digests
    >>> with recording_digests() as digests:
    ...     with open_binary("examples/data/karate.edges") as handle:
    ...         _ = handle.read()
    >>> digests[0][0], len(digests[0][1])
    ('examples/data/karate.edges', 64)
    """
    digests: List[Tuple[str, str]] = []
    token = _DIGESTS.set(digests)
    try:
        yield digests
    finally:
        _DIGESTS.reset(token)


def _limit_reason(limit: int, compressed: bool) -> str:
    what = "decompressed data" if compressed else "input"
    return (f"{what} larger than the input size limit of {limit} bytes "
            "(--max-input-size or max_input_size= raises it)")


class _HashingFile:
    """The bytes of a file as stored, hashed and counted as they are read,
    by the reader or by the decompressor in between."""

    def __init__(self, handle: Any):
        self._handle = handle
        self.digest = hashlib.sha256()
        self.count = 0

    def read(self, size: int = -1) -> bytes:
        data: bytes = self._handle.read(size)
        self.digest.update(data)
        self.count += len(data)
        return data

    def readinto(self, buffer: Any) -> int:
        data = self.read(len(buffer))
        buffer[:len(data)] = data
        return len(data)

    def readable(self) -> bool:
        return True

    def seekable(self) -> bool:
        return False


class _InputStream:
    """The binary stream `open_binary` yields: read(n), readinto and peek of
    the decompressed bytes, at most `limit` of them (more raises
    InputTooLargeError), decompression faults as NetworkFormatError."""

    def __init__(self, stream: Any, raw: _HashingFile, source: str, limit: int,
                 compression: str) -> None:
        self._stream = stream
        self._raw = raw
        self._source = source
        self._limit = limit
        self._compression = compression
        self._buffer = b""
        self.count = 0          # bytes handed out or buffered so far

    @property
    def source(self) -> str:
        return self._source

    @property
    def limit(self) -> int:
        return self._limit

    def _pull(self, size: int) -> bytes:
        """At most `size` further bytes of the inner stream, never more than
        one past the limit; b"" at its end."""
        remaining = self._limit - self.count
        want = min(size, remaining + 1, READ_BLOCK if self._compression else size)
        try:
            data: bytes = self._stream.read(max(want, 1))
        except DECOMPRESSION_ERRORS as error:
            if isinstance(error, OSError) and error.errno is not None:
                raise
            raise NetworkFormatError(self._source, f"cannot decompress "
                                     f"{self._compression} data ({error})") from None
        self.count += len(data)
        if self.count > self._limit:
            raise InputTooLargeError(self._source,
                                     _limit_reason(self._limit, bool(self._compression)))
        return data

    def read(self, size: Optional[int] = -1) -> bytes:
        if size is None or size < 0:
            parts = [self._buffer]
            self._buffer = b""
            while True:
                data = self._pull(1 << 20)
                if not data:
                    return b"".join(parts)
                parts.append(data)
        if self._buffer:
            data, self._buffer = self._buffer[:size], self._buffer[size:]
            return data
        if size == 0:
            return b""
        # One block may come back short: the readers loop until b"".
        return self._pull(size)

    def readinto(self, buffer: Any) -> int:
        data = self.read(len(memoryview(buffer)))
        memoryview(buffer).cast("B")[:len(data)] = data
        return len(data)

    def peek(self, size: int = 1) -> bytes:
        while len(self._buffer) < size:
            data = self._pull(size - len(self._buffer))
            if not data:
                break
            self._buffer += data
        return self._buffer

    def readable(self) -> bool:
        return True

    def seekable(self) -> bool:
        return False

    def remaining(self) -> int:
        """Bytes that may still be read before the limit."""
        return self._limit - self.count + len(self._buffer)

    def finish(self) -> str:
        """Hash the stored bytes the reader left unread; the hex SHA-256 of
        all of them."""
        self._buffer = b""
        while True:
            data = self._raw.read(1 << 20)
            if not data:
                break
            if self._raw.count > self._limit:
                raise InputTooLargeError(self._source, _limit_reason(self._limit, False))
        return self._raw.digest.hexdigest()


@contextlib.contextmanager
def open_binary(path: StrPath, max_size: Optional[int] = None) -> Iterator[_InputStream]:
    r"""Binary stream of a file, decompressed by its suffix; `-` is standard
    input. The file is opened once and read as a stream, so a named pipe,
    process substitution or /dev/stdin works as a plain file does.

    The stream has read(n), readinto and peek. It hands out at most
    `max_size` bytes (default: the limit of `input_limit`, else
    DEFAULT_MAX_INPUT_SIZE) after decompression, and stops decompressing
    there: one more raises InputTooLargeError (a NetworkFormatError).
    Decompression faults become NetworkFormatError naming the file. The
    bytes as stored (before decompression) are hashed as they are read:
    when the block ends without an error, what is left of the file is read
    and hashed too, and (source, hex SHA-256) goes to `recording_digests`.

    A context manager; a file that cannot be opened raises OSError.

    Examples
    --------
    >>> import bz2, os, tempfile
    >>> from netstrain_tools.readers.opening import open_binary
    >>> with tempfile.TemporaryDirectory() as folder:
    ...     path = os.path.join(folder, "pair.edges.bz2")
    ...     with bz2.open(path, "wb") as handle:
    ...         _ = handle.write(b"0 1\n")
    ...     with open_binary(path) as handle:
    ...         handle.read()
    b'0 1\n'
    """
    source = source_name(path)
    limit = check_max_input_size(max_size) if max_size is not None else (
        _LIMIT.get() or DEFAULT_MAX_INPUT_SIZE)
    _, compression = split_name(path)
    with contextlib.ExitStack() as stack:
        if os.fspath(path) == STDIN:
            if sys.stdin is None:
                raise OSError(errno.EBADF, "standard input is closed")
            handle = sys.stdin.buffer
        else:
            # Open the file first so that a missing file is an OSError as for
            # any other.
            handle = stack.enter_context(open(path, "rb"))
        raw = _HashingFile(handle)
        inner = raw
        if compression:
            inner = stack.enter_context(COMPRESSIONS[compression](raw, "rb"))
        stream = _InputStream(inner, raw, source, limit, compression)
        try:
            yield stream
        except DECOMPRESSION_ERRORS as error:
            if isinstance(error, OSError) and error.errno is not None:
                raise
            raise NetworkFormatError(source, f"cannot decompress {compression} data "
                                     f"({error})") from None
        digest = stream.finish()
        digests = _DIGESTS.get()
        if digests is not None:
            digests.append((source, digest))


def refuse_binary(handle: Any, source: str) -> None:
    r"""Raise NetworkFormatError when the stream starts like binary data that no
    reader of an edge list takes: compressed data under a plain name, an
    archive, or NUL bytes. Reads nothing from the stream (a stream without
    `peek` is not looked at).

    Examples
    --------
    >>> import gzip, io
    >>> from netstrain_tools.readers.opening import refuse_binary
    >>> refuse_binary(io.BufferedReader(io.BytesIO(b"0 1\n")), "pair.edges")
    >>> data = io.BufferedReader(io.BytesIO(gzip.compress(b"0 1\n")))
    >>> refuse_binary(data, "pair.edges")
    Traceback (most recent call last):
    ...
    netstrain_tools.network.NetworkFormatError: pair.edges: holds gzip-compressed data, ...
    >>> data.read(2)
    b'\x1f\x8b'
    """
    peek = getattr(handle, "peek", None)
    if peek is None:
        return
    head = peek(SNIFF_BYTES)[:SNIFF_BYTES]
    for magic, what in MAGIC:
        if head.startswith(magic):
            raise NetworkFormatError(source, f"holds {what}, which is no edge list by its "
                                     f"name; the formats read are {FORMATS_READ}")
    if b"\0" in head:
        raise NetworkFormatError(source, f"holds binary data (NUL bytes), which is no edge "
                                 f"list; the formats read are {FORMATS_READ}")
