"""What a name in a text file may hold, and which first lines of an edge
list name its columns."""
from __future__ import annotations

import re
import unicodedata
from typing import Optional, Sequence

BOM = "\ufeff"

# Characters that show nothing: Unicode's format characters (Cf: zero-width
# spaces, byte-order marks, bidirectional controls, ...), the line and
# paragraph separators, and the fillers that render as blanks. Inside a name
# they make two names that look the same differ (a byte-order mark in the
# middle of two files joined by cat). The zero-width (non-)joiner is text
# between two non-ASCII characters (Persian, Indic scripts, emoji).
_INVISIBLE_RANGES = (
    (0x00AD, 0x00AD), (0x034F, 0x034F), (0x0600, 0x0605), (0x061C, 0x061C),
    (0x06DD, 0x06DD), (0x070F, 0x070F), (0x0890, 0x0891), (0x08E2, 0x08E2),
    (0x115F, 0x1160), (0x17B4, 0x17B5), (0x180E, 0x180E), (0x200B, 0x200B),
    (0x200E, 0x200F), (0x2028, 0x202E), (0x2060, 0x2064), (0x2066, 0x206F),
    (0x3164, 0x3164), (0xFEFF, 0xFEFF), (0xFFA0, 0xFFA0), (0xFFF9, 0xFFFB),
    (0x110BD, 0x110BD), (0x110CD, 0x110CD), (0x13430, 0x1343F), (0x1BCA0, 0x1BCA3),
    (0x1D173, 0x1D17A), (0xE0001, 0xE0001), (0xE0020, 0xE007F))
INVISIBLE = re.compile("[" + "".join(f"\\U{low:08x}-\\U{high:08x}"
                                     for low, high in _INVISIBLE_RANGES) + "]"
                       "|(?:^|(?<=[\x00-\x7f]))[\u200c\u200d]|[\u200c\u200d](?=[\x00-\x7f]|$)")


def invisible_problem(text: str) -> Optional[str]:
    """Why `text` is refused for a character that shows nothing, or None.

    Examples
    --------
    >>> from netstrain_tools.readers.edgelist import invisible_problem
    >>> invisible_problem("Oslo\u200b Bergen")
    'invisible character U+200B (ZERO WIDTH SPACE) in a name; names are visible text'
    >>> invisible_problem("\u0645\u06cc\u200c\u062e\u0648\u0627\u0647\u0645 Tehran") is None
    True
    """
    bad = INVISIBLE.search(text)
    if bad is None:
        return None
    char = bad.group()
    name = unicodedata.name(char, "unnamed")
    why = f"invisible character U+{ord(char):04X} ({name})"
    if char == BOM:
        why += ", a byte-order mark inside the file: were two files joined?"
    return why + " in a name; names are visible text"


# Names of the two node columns of an edge list that make a first line of
# names a header even above lines of names (compared without case, blanks,
# '_', '-' and '.'), and names of a weight column.
NODE_COLUMN_PAIRS = frozenset(frozenset(pair) for pair in (
    ("from", "to"), ("source", "target"), ("src", "dst"), ("src", "dest"), ("src", "tgt"),
    ("origin", "destination"), ("orig", "dest"), ("head", "tail"), ("start", "end"),
    ("u", "v"), ("i", "j"), ("fromnode", "tonode"), ("sourcenode", "targetnode"),
    ("fromid", "toid"), ("sourceid", "targetid"), ("nodea", "nodeb"),
    ("interactora", "interactorb"), ("left", "right")))
WEIGHT_COLUMNS = frozenset((
    "weight", "weights", "w", "length", "len", "distance", "dist", "value", "cost",
    "capacity", "strength", "score", "combinedscore", "time", "flow", "count", "km",
    "miles", "similarity", "correlation", "resistance", "impedance"))
_NOT_IN_WORDS = re.compile(r"[\s_.\-]+")


def column_words(fields: Sequence[str]) -> bool:
    """Whether `fields` (2 or 3) name the columns of an edge list: a known
    pair of node columns (from/to, source/target, u/v, ..., or two names
    alike but for a last 1 and 2: node1/node2, protein1/protein2), then
    optionally a known weight column (weight, length, value, ...).
    Letter case, blanks, '_', '-' and '.' do not matter.

    Examples
    --------
    >>> from netstrain_tools.readers.edgelist import column_words
    >>> column_words(["Source", "Target", "Weight"]), column_words(["node_1", "node_2"])
    (True, True)
    >>> column_words(["Oslo", "Bergen"]), column_words(["from", "to", "Oslo"])
    (False, False)
    """
    words = [_NOT_IN_WORDS.sub("", field.lower()) for field in fields]
    if len(words) == 3 and words[2] not in WEIGHT_COLUMNS:
        return False
    a, b = words[0], words[1]
    if frozenset((a, b)) in NODE_COLUMN_PAIRS:
        return True
    return (len(a) > 1 and a[:-1] == b[:-1] and a[:-1].isalpha()
            and {a[-1], b[-1]} == {"1", "2"})
