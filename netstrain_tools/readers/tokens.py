"""A linear tokeniser over a binary stream, for the GML and DOT readers.

The stream is decoded as UTF-8 block by block and matched against one
compiled pattern of named alternatives. A token that reaches the end of a
block is carried into the next one; a carried token longer than
MAX_TOKEN_BYTES is refused, and the next read grows with it, so that a long
token is scanned a bounded number of times and the work stays linear.
"""
from __future__ import annotations

import codecs
import re
from typing import Any, Iterator, Pattern, Tuple, cast

from ..network import NetworkFormatError
from .graphs import BLOCK_BYTES, MAX_TOKEN_BYTES

# Alternatives of the form `(?P<open>...\Z)` match a token that is still
# open at the end of the data: carried at a block's end, an error at the
# file's end.
OPEN = "open"
WHITE_SPACE = re.compile(r"\s*")


def tokens(handle: Any, source: str, pattern: Pattern[str],
           what: str) -> Iterator[Tuple[str, str, int]]:
    r"""(kind, text, line) of each token of the stream: kind is the name of
    the pattern's group that matched, line the 1-based line the token
    starts on. `pattern` must match (after any leading white space) at
    every position where anything but white space is left, and has a group
    `open` for tokens cut off by the end of the data. Raises
    NetworkFormatError for bytes that are no UTF-8, an open token at the end
    of the file, and a token longer than MAX_TOKEN_BYTES.
    Time: O(size of the stream).

    Examples
    --------
    >>> import io, re
    >>> from netstrain_tools.readers.tokens import tokens
    >>> pattern = re.compile(r'\s*(?:(?P<word>\w+)|(?P<string>"[^"]*")|(?P<open>"[^"]*\Z)'
    ...                      r'|(?P<bad>\S))', re.S)
    >>> list(tokens(io.BytesIO(b'a "b\nc"\nd'), "f", pattern, "strings"))
    [('word', 'a', 1), ('string', '"b\nc"', 1), ('word', 'd', 3)]
    >>> list(tokens(io.BytesIO(b'a "b'), "f", pattern, "strings"))
    Traceback (most recent call last):
    ...
    netstrain_tools.network.NetworkFormatError: f: line 1: a string or comment that never ends
    """
    decoder = codecs.getincrementaldecoder("utf-8")()
    read = handle.read
    match = pattern.match
    skip = WHITE_SPACE.match
    carry = ""
    line = 1
    first = True
    size = BLOCK_BYTES
    while True:
        block = read(size)
        final = not block
        try:
            text = decoder.decode(block, final)
        except UnicodeDecodeError as error:
            where = line + carry.count("\n") + block.count(b"\n", 0, max(error.start, 0))
            raise NetworkFormatError(source, "not UTF-8 text", where) from None
        if first and text:
            first = False
            if text.startswith("\ufeff"):
                text = text[1:]
        buffer = carry + text if carry else text
        end = len(buffer)
        pos = 0
        while pos < end:
            # White space first, on its own: a pattern failing after a long
            # run of it would try its alternatives at every position.
            start = skip(buffer, pos).end()  # type: ignore[union-attr]  # \s* always matches
            if start == end:
                line += buffer.count("\n", pos, end)
                pos = end
                break
            found = match(buffer, start)
            assert found is not None, "the pattern matches wherever text is left"
            kind = cast(str, found.lastgroup)  # every alternative is a named group
            start = found.start(kind)
            line += buffer.count("\n", pos, start)
            pos = start
            if found.end() == end and not final:
                break
            if kind == OPEN:
                raise NetworkFormatError(source, "a string or comment that never ends", line)
            token = found.group(kind)
            if len(token) > MAX_TOKEN_BYTES:
                raise _too_long(source, what, line)
            yield kind, token, line
            line += token.count("\n")
            pos = found.end()
        if final:
            return
        carry = buffer[pos:]
        if len(carry) > MAX_TOKEN_BYTES:
            raise _too_long(source, what, line)
        size = max(BLOCK_BYTES, len(carry))


def _too_long(source: str, what: str, line: int) -> NetworkFormatError:
    return NetworkFormatError(source, f"a token longer than {MAX_TOKEN_BYTES} bytes (is this "
                              f"a {what} file?)", line)
