"""GraphML files, parsed by expat as the blocks of the stream arrive.

`<key>` declares an attribute (its `<default>` applies to the edges without
a `<data>` for it), one `<graph edgedefault=...>` holds `<node id>` and
`<edge source target [directed]>`; edges may name nodes defined later.
Several graphs, nested graphs and hyperedges are refused. Entity
declarations are refused, so no entity is ever expanded, and nothing
external is loaded. Attribute types beyond the standard ones (graph-tool's
vector_float, ...) are read as text.
"""
from __future__ import annotations

import xml.parsers.expat as expat
from typing import Any, Callable, Dict, List, NoReturn, Optional, Set, Tuple, Union

from .graphs import BLOCK_BYTES, MAX_TOKEN_BYTES, attribute_number

NAMESPACE = "http://graphml.graphdrawing.org/xmlns"
NUMERIC = {"int", "long", "float", "double", "short", "byte"}
# The longest text of a weight's <data> kept; a number is far shorter.
MAX_VALUE_CHARS = 256


class _Refused(Exception):
    pass


class _Reader:
    line: Callable[[], int]  # the parser's line, set by parse

    def __init__(self, builder: Any) -> None:
        self.builder = builder
        self.attribute = builder.attribute
        self.keys: Dict[Optional[str], Tuple[str, str, bool]] = {}  # key id -> (for, name, numeric)
        self.defaults: Dict[Optional[str], Optional[str]] = {}  # key id -> default text
        self.path: List[str] = []  # open GraphML elements (local names)
        self.foreign = 0        # depth inside elements of other namespaces
        self.graphs = 0
        self.edgedefault = "undirected"
        self.any_directed = False
        self.edges = 0
        self.key: Optional[str] = None  # the <key> open, and its default's text
        self.text: Optional[List[str]] = None  # text collected for the weight or a default
        # weight keys given by the open edge's <data>
        self.edge_data: Set[Optional[str]] = set()
        self.edge_value: Optional[str] = None
        self.edge_ends: Optional[Tuple[Optional[str], Optional[str]]] = None
        self.numeric_seen: Set[str] = set()

    def fail(self, message: str) -> NoReturn:
        raise _Refused(message)

    def start(self, tag: str, attributes: Dict[str, str]) -> None:
        namespace, _, name = tag.rpartition(" ")
        if self.foreign or namespace not in ("", NAMESPACE):
            self.foreign += 1
            return
        parent = self.path[-1] if self.path else None
        self.path.append(name)
        if parent is None:
            if name != "graphml":
                self.fail(f"the root element is <{name}>, not <graphml>")
        elif name == "key" and parent == "graphml":
            key_id = attributes.get("id")
            if key_id is None:
                self.fail("a <key> without an id")
            kind = attributes.get("for", "all")
            numeric = attributes.get("attr.type", "string") in NUMERIC
            self.keys[key_id] = (kind, attributes.get("attr.name", key_id), numeric)
            self.key = key_id
        elif name == "default" and parent == "key":
            kind, key_name, numeric = self.keys[self.key]
            if kind in ("edge", "all"):
                self.defaults[self.key] = None
                if key_name == self.attribute:
                    self.text = []
        elif name == "graph":
            if parent != "graphml":
                self.fail("a nested graph (a <graph> inside a node or edge); netstrain reads "
                          "flat graphs only")
            self.graphs += 1
            if self.graphs > 1:
                self.fail("a second <graph> in one GraphML file; netstrain reads one")
            self.edgedefault = attributes.get("edgedefault", "undirected")
            if self.edgedefault not in ("directed", "undirected"):
                self.fail(f"edgedefault {self.edgedefault!r}: expected 'directed' or "
                          "'undirected'")
        elif name == "node" and parent == "graph":
            node_id = attributes.get("id")
            if node_id is None:
                self.fail("a <node> without an id")
            self.builder.declare(node_id, self.line())
        elif name == "edge" and parent == "graph":
            ends = attributes.get("source"), attributes.get("target")
            if None in ends:
                self.fail("an <edge> without source and target")
            directed = attributes.get("directed")
            if directed not in (None, "true", "false"):
                self.fail(f"directed {directed!r}: expected 'true' or 'false'")
            if (directed or ("true" if self.edgedefault == "directed" else "false")) == "true":
                self.any_directed = True
            self.edge_ends = ends
            self.edge_data = set()
            self.edge_value = None
        elif name == "data" and parent == "edge":
            key_id = attributes.get("key")
            key = self.keys.get(key_id)
            if key is None or key[0] not in ("edge", "all"):
                self.fail(f"<data key={key_id!r}>: no edge <key> of that id")
            if key[1] == self.attribute:
                self.edge_data.add(key_id)
                self.text = []
            elif key[2]:
                self.numeric_seen.add(key[1])
        elif name == "hyperedge":
            self.fail("a hyperedge; netstrain reads graphs of edges between two nodes")

    def end(self, tag: str) -> None:
        if self.foreign:
            self.foreign -= 1
            return
        name = self.path.pop()
        parent = self.path[-1] if self.path else None
        if name == "default" and parent == "key":
            if self.text is not None:
                self.defaults[self.key] = "".join(self.text)
            self.text = None
        elif name == "key":
            self.key = None
        elif name == "data" and self.text is not None:
            self.edge_value = "".join(self.text)
            self.text = None
        elif name == "edge" and parent == "graph":
            value = self.edge_value
            if value is None:
                for text in self.defaults.values():
                    if text is not None:
                        value = text
            builder = self.builder
            line = self.line()
            ends = self.edge_ends
            assert ends is not None, "an <edge> start sets its ends"
            u = builder.node(ends[0], line)
            v = builder.node(ends[1], line)
            weight: Union[float, str, None] = None
            if value is not None:
                number = attribute_number(value)
                weight = value.strip() if number is None else number
            builder.edge(u, v, weight)
            self.edges += 1
            self.edge_ends = None

    def characters(self, data: str) -> None:
        if self.text is not None:
            if sum(map(len, self.text)) + len(data) > MAX_VALUE_CHARS:
                self.fail(f"a weight's text longer than {MAX_VALUE_CHARS} characters")
            self.text.append(data)

    def refuse_reference(self, name: str, *_: Any) -> None:
        self.fail(f"a reference to the entity &{name}; that the file does not define")

    def refuse_entity(self, *_: Any) -> None:
        self.fail("an entity declaration; netstrain reads GraphML without entities")


def parse(handle: Any, builder: Any) -> Optional[List[Any]]:
    """Read the GraphML stream `handle` into `builder`; the node ids are the
    labels (returns None).

    Examples
    --------
    >>> import io
    >>> from netstrain_tools.readers.graphml import parse
    >>> from netstrain_tools.readers.graphs import graph_builder
    >>> builder = graph_builder("<graphml>", "graphml")
    >>> text = (b'<graphml><graph edgedefault="undirected"><node id="a"/><node id="b"/>'
    ...          b'<edge source="a" target="b"/></graph></graphml>')
    >>> labels = parse(io.BufferedReader(io.BytesIO(text)), builder)
    >>> builder.network(None, "lengths", False, labels).edges.tolist()
    [[0, 1]]
    """
    reader = _Reader(builder)
    parser = expat.ParserCreate(namespace_separator=" ")
    parser.SetParamEntityParsing(expat.XML_PARAM_ENTITY_PARSING_NEVER)
    # Where the last item began: expat rescans an open item on every block,
    # so a bound on the bytes fed since keeps the time linear.
    last = [0]

    def counted(handler: Callable[..., None]) -> Callable[..., None]:
        def call(*arguments: Any) -> None:
            last[0] = parser.CurrentByteIndex
            return handler(*arguments)
        return call

    reader.line = lambda: parser.CurrentLineNumber
    parser.StartElementHandler = counted(reader.start)
    parser.EndElementHandler = counted(reader.end)
    parser.CharacterDataHandler = counted(reader.characters)
    parser.CommentHandler = counted(lambda _: None)
    parser.ProcessingInstructionHandler = counted(lambda *_: None)
    parser.EntityDeclHandler = reader.refuse_entity
    parser.SkippedEntityHandler = reader.refuse_reference
    parser.ExternalEntityRefHandler = lambda *_: 0
    fed = 0
    try:
        while True:
            block = handle.read(BLOCK_BYTES)
            parser.Parse(block, not block)
            if not block:
                break
            fed += len(block)
            if fed - last[0] > MAX_TOKEN_BYTES:
                reader.fail(f"an XML item (tag, comment or declaration) longer than "
                            f"{MAX_TOKEN_BYTES} bytes")
    except _Refused as error:
        raise builder.refuse(str(error), parser.CurrentLineNumber) from None
    except expat.ExpatError as error:
        raise builder.refuse(f"not a readable GraphML file ({expat.ErrorString(error.code)})",
                             error.lineno) from None
    if not reader.graphs:
        raise builder.refuse("no <graph> in this GraphML file")
    if reader.any_directed or reader.edgedefault == "directed" and not reader.edges:
        builder.directed()
    for name in reader.numeric_seen:
        builder.numeric(name)
    for key_id in reader.defaults:
        _, name, numeric = reader.keys[key_id]
        if numeric:
            builder.numeric(name)
    builder.check_declared()
    return None
