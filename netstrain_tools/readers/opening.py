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

from ..network import NetworkFormatError

STDIN = "-"
STDIN_NAME = "<stdin>"

COMPRESSIONS = {".gz": gzip.open, ".bz2": bz2.open, ".xz": lzma.open}

# Extension (after any compression suffix) -> format name.
FORMATS = {".npy": "npy", ".graphml": "graphml", ".gml": "gml", ".net": "pajek",
           ".pajek": "pajek"}

FORMATS_READ = ("edge-list text (any other name), .npy, .graphml, .gml, .net or .pajek, "
                "each also compressed as .gz, .bz2 or .xz")

# Leading bytes of binary data that is no edge list: (magic, what it is).
MAGIC = ((b"\x1f\x8b", "gzip-compressed data"), (b"BZh", "bzip2-compressed data"),
         (b"\xfd7zXZ\x00", "xz-compressed data"), (b"PK\x03\x04", "a zip archive"),
         (b"7z\xbc\xaf\x27\x1c", "a 7z archive"), (b"\x93NUMPY", "a .npy array"),
         (b"(\xb5/\xfd", "zstd-compressed data"))

SNIFF_BYTES = 8192

# What a broken compressed stream raises while it is read.
DECOMPRESSION_ERRORS = (EOFError, lzma.LZMAError, zlib.error, gzip.BadGzipFile, OSError)


def source_name(path) -> str:
    path = os.fspath(path)
    return STDIN_NAME if path == STDIN else path


def split_name(path):
    """(format, compression suffix) of a file name; format is "edges" for any
    name without a known extension, compression is "" when there is none."""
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
def open_binary(path):
    """Binary stream of a file, decompressed by its suffix; `-` is standard
    input. Decompression faults become NetworkFormatError naming the file."""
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


def refuse_binary(handle, source):
    """Raise NetworkFormatError when the stream starts like binary data that no
    reader of an edge list takes: compressed data under a plain name, an
    archive, or NUL bytes. Reads nothing from the stream."""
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
