"""GML files (Himsolt's Graph Modelling Language), as networkx, igraph and
graph-tool write them: `key value` pairs where a value is an integer, a real,
a "string" or a [ list ]; `#` starts a comment to the end of the line.

One `graph [ ... ]` list holds `node [ id N label "..." ... ]` and
`edge [ source N target N ... ]` lists; `directed 1` makes it directed.
Strings may hold line breaks, HTML entities (&quot;) and graph-tool's
backslash escapes (\\"). Lists nested inside nodes and edges (graphics) are
skipped without being kept, whatever their depth.
"""
from __future__ import annotations

import html
import re
from typing import Any, Dict, List, Optional, Tuple

from .graphs import attribute_number
from .tokens import tokens

PATTERN = re.compile(
    r'\s*(?:(?P<comment>#[^\n]*)'
    r'|(?P<string>"[^"\\]*(?:\\.[^"\\]*)*")'
    r'|(?P<open>"[^"\\]*(?:\\.[^"\\]*)*\\?\Z)'
    r'|(?P<begin>\[)|(?P<end>\])'
    r'|(?P<word>[^\s\[\]"#]+)'
    r'|(?P<bad>\S))', re.S)

KEY = re.compile(r"[A-Za-z_][A-Za-z0-9_\-]*")
INTEGER = re.compile(r"[+-]?[0-9]+")
ESCAPES = {"n": "\n", "t": "\t", "r": "\r", '"': '"', "\\": "\\"}
ESCAPE = re.compile(r"\\(.)", re.S)

# Edge keys that are part of the structure, never a weight.
STRUCTURE = {"id", "source", "target"}


def _string_value(token: str) -> str:
    """The text of a string token without its quotes, escapes resolved."""
    text = token[1:-1]
    if "\\" in text:
        text = ESCAPE.sub(lambda found: ESCAPES.get(found.group(1), found.group(0)), text)
    if "&" in text:
        text = html.unescape(text)
    return text


def _scalar(kind: str, token: str) -> Tuple[Any, bool]:
    """(value, is_number) of a value token."""
    if kind == "string":
        return token, False
    number = attribute_number(token)
    if number is None:
        return None, False
    if INTEGER.fullmatch(token):
        return int(token), True
    return number, True


def parse(handle: Any, builder: Any) -> Optional[List[Any]]:
    """Read the GML stream `handle` into `builder`; returns the labels (the
    node labels when every node has a distinct one, else None: the ids).

    Examples
    --------
    >>> import io
    >>> from netstrain_tools.readers.gml import parse
    >>> from netstrain_tools.readers.graphs import graph_builder
    >>> builder = graph_builder("<gml>", "gml")
    >>> text = b'graph [ node [ id 0 ] node [ id 1 ] edge [ source 0 target 1 ] ]'
    >>> labels = parse(io.BufferedReader(io.BytesIO(text)), builder)
    >>> builder.network(None, "lengths", False, labels).edges.tolist()
    [[0, 1]]
    """
    source = builder.source
    fail = builder.refuse
    attribute = builder.attribute
    # The lists open: "top", "graph", "node", "edge"; deeper lists are
    # counted in `skipped` only.
    stack = ["top"]
    skipped = 0
    key: Optional[str] = None
    key_line: Optional[int] = None
    seen_graph = False
    item: Any = None         # the attributes of the open node or edge
    labels: Dict[Any, Any] = {}
    for kind, token, line in tokens(handle, source, PATTERN, "GML"):
        if kind == "comment":
            continue
        if kind == "bad":
            raise fail(f"unexpected character {token!r}", line)
        if key is None:
            if kind == "end":
                if skipped:
                    skipped -= 1
                    continue
                if len(stack) == 1:
                    raise fail("a ']' closes no list", line)
                _close(stack.pop(), item, builder, labels, line)
                item = None
                continue
            if kind != "word" or not KEY.fullmatch(token):
                raise fail(f"expected a key, found {token[:40]!r}", line)
            key, key_line = token, line
            continue
        # A value for `key`.
        context = stack[-1] if not skipped else None
        if kind == "begin":
            if context == "top" and key == "graph":
                if seen_graph:
                    raise fail("a second graph in one GML file; netstrain reads one", line)
                seen_graph = True
                stack.append("graph")
            elif context == "graph" and key in ("node", "edge"):
                stack.append(key)
                item = {"line": line}
            else:
                skipped += 1
            key = None
            continue
        if kind == "end":
            raise fail(f"key {key!r} has no value", key_line)
        value: Any                 # a str, int or float
        if kind == "string":
            value, number = token, False
        else:
            value, number = _scalar(kind, token)
            if value is None:
                raise fail(f"{token[:40]!r} is no GML value (an integer, real or string)",
                           line)
        if context == "graph" and key == "directed":
            if value not in (0, 1):
                raise fail(f"directed {token!r}: expected 0 or 1", line)
            if value == 1:
                builder.directed(line)
        elif context == "node" and key in ("id", "label"):
            if key in item:
                raise fail(f"a node with two {key!r} keys", line)
            item[key] = value if key == "id" or number else _string_value(value)
        elif context == "edge":
            if key in item:
                raise fail(f"an edge with two {key!r} keys", line)
            if key in ("source", "target") or key == attribute:
                item[key] = value if number else (_string_value(value) if key == attribute
                                                  else value)
            if number and key not in STRUCTURE:
                builder.numeric(key)
        key = None
    if key is not None or len(stack) > 1 or skipped:
        raise fail("the file ends inside a list")
    if not seen_graph:
        raise fail("no 'graph [ ... ]' in this GML file")
    builder.check_declared()
    names = builder.labels
    if labels and len(labels) == len(names):
        chosen = [labels[index] for index in range(len(names))]
        if len(set(chosen)) == len(chosen):
            return chosen
    return None


def _close(context: Any, item: Any, builder: Any,
           labels: Dict[Any, Any], line: int) -> None:
    """Add the node or edge whose list just closed."""
    if context == "node":
        node_id = item.get("id")
        if not isinstance(node_id, int):
            raise builder.refuse("a node without an integer 'id'", item["line"])
        index = builder.declare(node_id, item["line"])
        if "label" in item:
            labels[index] = item["label"]
    elif context == "edge":
        ends = [item.get("source"), item.get("target")]
        if not all(isinstance(end, int) for end in ends):
            raise builder.refuse("an edge without integer 'source' and 'target'",
                                 item["line"])
        value = item.get(builder.attribute)
        builder.edge(builder.node(ends[0], item["line"]), builder.node(ends[1], item["line"]),
                     value if not isinstance(value, int) else float(value))
