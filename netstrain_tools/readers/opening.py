"""Opening network files: standard input, transparent decompression, and
telling the formats apart by name (and refusing binary data no reader knows).
"""
from __future__ import annotations

import bz2
import contextlib
import gzip
import lzma
import os
import sys
import zlib
from typing import BinaryIO, Iterator, Tuple

from ..network import NetworkFormatError

STDIN = "-"
STDIN_NAME = "<stdin>"

COMPRESSIONS = {".gz": gzip.open, ".bz2": bz2.open, ".xz": lzma.open}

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


def source_name(path) -> str:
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


def split_name(path) -> Tuple[str, str]:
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


@contextlib.contextmanager
def open_binary(path) -> Iterator[BinaryIO]:
    r"""Binary stream of a file, decompressed by its suffix; `-` is standard
    input. Decompression faults become NetworkFormatError naming the file.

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
    if os.fspath(path) == STDIN:
        yield sys.stdin.buffer
        return
    _, compression = split_name(path)
    if not compression:
        with open(path, "rb") as handle:
            yield handle
        return
    # Open the file first so that a missing file is an OSError as for any other.
    with open(path, "rb") as raw, COMPRESSIONS[compression](raw, "rb") as handle:
        try:
            yield handle
        except DECOMPRESSION_ERRORS as error:
            if isinstance(error, OSError) and error.errno is not None:
                raise
            raise NetworkFormatError(source, f"cannot decompress {compression} data "
                                     f"({error})") from None


def refuse_binary(handle, source) -> None:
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
