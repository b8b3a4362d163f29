"""DOT files (Graphviz's language) with one graph: `[strict] graph|digraph
[ID] { statements }`, the statements node, edge (`a -- b -- c`, with
subgraphs as ends: `a -- {b c}`), attribute (`edge [weight=2]`, applying to
the edges after it in its subgraph), `ID = ID`, and subgraphs. IDs are
names, numerals, "strings" (with \\" and + concatenation) and <HTML>;
ports (`a:p:n`) are dropped. Comments: `//`, `/* */` and `#` lines.

Edge attributes are strings; the weight attribute must hold a number. A
strict graph keeps one edge per node pair (the later attributes win).
"""
from __future__ import annotations

import re
from typing import Any, Dict, List, Optional, Set, Tuple, Union

from .graphs import attribute_number
from .tokens import tokens

PATTERN = re.compile(
    r'\s*(?:(?P<comment>//[^\n]*|/\*.*?\*/|#[^\n]*)'
    r'|(?P<string>"[^"\\]*(?:\\.[^"\\]*)*")'
    r'|(?P<html><(?:[^<>]|<(?:[^<>]|<[^<>]*>)*>)*>)'
    r'|(?P<open>/\*.*\Z|"[^"\\]*(?:\\.[^"\\]*)*\\?\Z|<.*\Z)'
    r'|(?P<edgeop>--|->)'
    r'|(?P<id>[A-Za-z_\u0080-\U0010ffff][A-Za-z0-9_\u0080-\U0010ffff]*'
    r'|-?(?:\.[0-9]+|[0-9]+(?:\.[0-9]*)?))'
    r'|(?P<punct>[{}\[\];,=:+])'
    r'|(?P<bad>\S))', re.S)

KEYWORDS = {"strict", "graph", "digraph", "node", "edge", "subgraph"}
MAX_DEPTH = 200

# (kind, text, line) of a token.
Token = Tuple[str, str, int]


class _Parser:
    def __init__(self, handle: Any, builder: Any) -> None:
        self.builder = builder
        self.fail = builder.refuse
        self.attribute = builder.attribute
        self.stream = (item for item in tokens(handle, builder.source, PATTERN, "DOT")
                       if item[0] != "comment")
        self.ahead: Optional[Token] = None
        self.line = 1
        # Strict graphs: (u, v) -> row of the edge, and the rows given a value.
        self.seen: Optional[Dict[Tuple[int, int], int]] = None
        self.valued: Optional[Set[int]] = None

    def peek(self) -> Token:
        if self.ahead is None:
            self.ahead = next(self.stream, ("eof", "", self.line))
        return self.ahead

    def take(self) -> Token:
        item = self.peek()
        self.ahead = None
        self.line = item[2]
        if item[0] == "bad":
            raise self.fail(f"unexpected character {item[1]!r}", item[2])
        return item

    def keyword(self, item: Token) -> Optional[str]:
        return item[1].lower() if item[0] == "id" and item[1].lower() in KEYWORDS else None

    def is_punct(self, text: str) -> bool:
        item = self.peek()
        return item[0] == "punct" and item[1] == text

    def expect(self, text: str) -> None:
        item = self.take()
        if item[0] != "punct" or item[1] != text:
            raise self.fail(f"expected {text!r}, found {item[1][:40]!r}" if item[1] else
                            f"expected {text!r}, found the end of the file", item[2])

    def ident(self, what: str = "an ID") -> str:
        """The text of one ID (quoted strings concatenated by +)."""
        kind, text, line = self.take()
        if kind == "string":
            value = _unquote(text)
            while self.is_punct("+"):
                self.take()
                kind, text, line = self.take()
                if kind != "string":
                    raise self.fail("'+' joins quoted strings only", line)
                value += _unquote(text)
            return value
        if kind == "html":
            return text[1:-1]
        if kind == "id" and self.keyword((kind, text, line)) is None:
            return text
        raise self.fail(f"expected {what}, found {text[:40]!r}" if text else
                        f"expected {what}, found the end of the file", line)

    def attributes(self) -> Dict[str, str]:
        """The attributes of one or more [ ... ] lists, as a dict."""
        found = {}
        while self.is_punct("["):
            self.take()
            while not self.is_punct("]"):
                name = self.ident("an attribute name")
                value = "true"
                if self.is_punct("="):
                    self.take()
                    value = self.ident("an attribute value")
                found[name] = value
                if self.is_punct(",") or self.is_punct(";"):
                    self.take()
            self.take()
        return found

    def edge_value(self, attributes: Dict[str, str],
                   default: Optional[str]) -> Union[float, str, None]:
        """The weight of an edge with `attributes` (and its scope's default),
        noting its other numeric attributes."""
        for name, value in attributes.items():
            if name != self.attribute and attribute_number(value) is not None:
                self.builder.numeric(name)
        text = attributes.get(self.attribute, default)
        if text is None:
            return None
        number = attribute_number(text)
        return text if number is None else number

    def graph(self) -> None:
        item = self.take()
        strict = self.keyword(item) == "strict"
        if strict:
            self.seen, self.valued = {}, set()
            item = self.take()
        kind = self.keyword(item)
        if kind not in ("graph", "digraph"):
            raise self.fail("expected 'graph' or 'digraph' (is this a DOT file?)", item[2])
        self.directed = kind == "digraph"
        if self.directed:
            self.builder.directed(item[2])
        if not self.is_punct("{"):
            self.ident("the graph's name")
        self.expect("{")
        self.statements({}, 0)
        if self.peek()[0] != "eof":
            raise self.fail("a second graph in one DOT file; netstrain reads one",
                            self.peek()[2])

    def statements(self, defaults: Dict[str, str], depth: int) -> List[Any]:
        """Read statements up to the closing '}'; returns the nodes named."""
        if depth > MAX_DEPTH:
            raise self.fail(f"subgraphs nested deeper than {MAX_DEPTH}", self.line)
        defaults = dict(defaults)
        # The subgraph's nodes, once each in order of mention (an edge to a
        # subgraph reaches each); the graph itself needs none.
        nodes: Optional[Dict[Any, None]] = {} if depth else None
        while True:
            item = self.peek()
            if item[0] == "eof":
                raise self.fail("the file ends inside a graph", item[2])
            if item[0] == "punct" and item[1] == "}":
                self.take()
                return list(nodes or ())
            if item[0] == "punct" and item[1] == ";":
                self.take()
                continue
            word = self.keyword(item)
            if word in ("graph", "node", "edge"):
                self.take()
                if not self.is_punct("["):
                    raise self.fail(f"expected '[' after {word!r}", item[2])
                found = self.attributes()
                if word == "edge":
                    for name, setting in found.items():
                        defaults[name] = setting
                continue
            if word == "subgraph" or item[0] == "punct" and item[1] == "{":
                first = self.subgraph(defaults, depth)
            else:
                name = self.ident()
                if self.is_punct("="):
                    self.take()
                    self.ident("a value")
                    continue
                first = [self.builder.node(name, item[2])]
                if self.is_punct(":"):
                    self.take()
                    self.ident("a port")
                    if self.is_punct(":"):
                        self.take()
                        self.ident("a compass point")
            if nodes is not None:
                nodes.update(dict.fromkeys(first))
            if self.peek()[0] != "edgeop":
                if word is None:
                    self.attributes()
                continue
            ends = [first]
            while self.peek()[0] == "edgeop":
                op = self.take()
                if (op[1] == "->") != self.directed:
                    raise self.fail(f"{op[1]!r} in a {'di' * self.directed}graph", op[2])
                item = self.peek()
                if self.keyword(item) == "subgraph" or item[0] == "punct" and item[1] == "{":
                    end = self.subgraph(defaults, depth)
                else:
                    end = [self.builder.node(self.ident("a node"), item[2])]
                    while self.is_punct(":"):
                        self.take()
                        self.ident("a port")
                ends.append(end)
                if nodes is not None:
                    nodes.update(dict.fromkeys(end))
            value = self.edge_value(self.attributes(), defaults.get(self.attribute))
            for tails, heads in zip(ends, ends[1:]):
                for u in tails:
                    for v in heads:
                        self.add_edge(u, v, value)

    def subgraph(self, defaults: Dict[str, str], depth: int) -> List[Any]:
        if self.keyword(self.peek()) == "subgraph":
            self.take()
            if not self.is_punct("{"):
                self.ident("the subgraph's name")
        self.expect("{")
        return self.statements(defaults, depth + 1)

    def add_edge(self, u: int, v: int, value: Union[float, str, None]) -> None:
        builder = self.builder
        if self.seen is None or self.valued is None:
            builder.edge(u, v, value)
            return
        key = (u, v) if self.directed or u <= v else (v, u)
        row = self.seen.get(key)
        if row is None:
            self.seen[key] = len(builder.u)
            builder.edge(u, v, value)
            if value is not None:
                self.valued.add(len(builder.u) - 1)
        elif value is not None:
            if row not in self.valued:
                self.valued.add(row)
                builder.present += 1
            if isinstance(value, str):
                builder.bad_value = builder.bad_value or (row, value)
            else:
                builder.values[row] = value


def _unquote(token: str) -> str:
    return token[1:-1].replace('\\"', '"').replace("\\\r\n", "").replace("\\\n", "")


def parse(handle: Any, builder: Any) -> Optional[List[Any]]:
    """Read the DOT stream `handle` into `builder`; the node names are the
    labels (returns None).

    Examples
    --------
    >>> import io
    >>> from netstrain_tools.readers.dot import parse
    >>> from netstrain_tools.readers.graphs import graph_builder
    >>> builder = graph_builder("<dot>", "dot")
    >>> text = b'graph { a -- b }'
    >>> labels = parse(io.BufferedReader(io.BytesIO(text)), builder)
    >>> builder.network(None, "lengths", False, labels).edges.tolist()
    [[0, 1]]
    """
    _Parser(handle, builder).graph()
    return None
