"""Pajek .net files: `*Vertices n`, then vertex lines `number "label" [x y
...]` (any of them may be left out), then `*Edges` / `*Arcs` lines
`i j [weight] [parameters]` or `*Edgeslist` / `*Arcslist` lines `i j k ...`
(edges i-j, i-k, ...). Lines starting with `%` are comments.

Vertex numbers 1 ... n, never labels, identify vertices: two vertices with
the same label stay two nodes (labelled by their numbers then, with a note),
and a number outside 1 ... n is refused. Arcs are directed.
"""
from __future__ import annotations

import re
import sys
from typing import Any, Callable, Optional, Sequence

from ..network import INT32_MAX, IndexLabels
from .edgelist import iter_clean_lines
from .graphs import attribute_number

NUMBER_START = re.compile(r"[0-9+\-.]")
VERTEX = re.compile(r'\s*([0-9]+)(?:\s+(?:"([^"]*)"|(\S+)))?')
SECTIONS = ("vertices", "edges", "arcs", "edgeslist", "arcslist")


def _vertex(field: str, n: int, fail: Callable[..., Exception], line: int) -> int:
    if not field.isdigit() or len(field) > 10 or not 1 <= int(field) <= n:
        raise fail(f"vertex {field[:40]!r} is not a vertex number in 1 ... {n} "
                   "(*Vertices declares the vertices)", line)
    return int(field) - 1


def parse(handle: Any, builder: Any) -> Optional[Sequence[Any]]:
    """Read the Pajek stream `handle` into `builder`; returns the labels.

    Examples
    --------
    >>> import io
    >>> from netstrain_tools.readers.pajek import parse
    >>> from netstrain_tools.readers.graphs import graph_builder
    >>> builder = graph_builder("<pajek>", "pajek")
    >>> text = b'*Vertices 2\\n1 "a"\\n2 "b"\\n*Edges\\n1 2\\n'
    >>> labels = parse(io.BufferedReader(io.BytesIO(text)), builder)
    >>> builder.network(None, "lengths", False, labels).edges.tolist()
    [[0, 1]]
    """
    source = builder.source
    fail = builder.refuse
    u, v = builder.u, builder.v
    weighted_name = builder.attribute == "weight"
    n = None
    labels = {}
    section = None
    for line, text, _ in iter_clean_lines(handle, source):
        if not text:
            continue
        stripped = text.strip()
        if not stripped or stripped.startswith("%"):
            continue
        if stripped.startswith("*"):
            word = stripped[1:].split(None, 1)[0].lower() if len(stripped) > 1 else ""
            if word == "network":
                if section is not None:
                    raise fail("a second *Network; netstrain reads one network a file", line)
                section = "network"
                continue
            if word not in SECTIONS:
                raise fail(f"section {stripped.split()[0][:40]!r} is not read (sections "
                           "read: *Network, *Vertices, *Edges, *Arcs, *Edgeslist, "
                           "*Arcslist)", line)
            if word == "vertices":
                if n is not None:
                    raise fail("a second *Vertices line", line)
                fields = stripped.split()
                if len(fields) not in (2, 3) or not all(
                        f.isdigit() and len(f) <= 10 for f in fields[1:]):
                    raise fail("expected '*Vertices n' (or '*Vertices n n1' for two modes)",
                               line)
                n = int(fields[1])
                if n > INT32_MAX or len(fields) == 3 and int(fields[2]) > n:
                    raise fail(f"vertex count {fields[1]} is outside 0 ... {INT32_MAX} or "
                               "below the first mode's", line)
            elif n is None:
                raise fail(f"{stripped.split()[0]} before the *Vertices line", line)
            elif word.startswith("arcs"):
                builder.directed(line)
            section = word
            continue
        if section is None or section == "network":
            raise fail("a data line before the *Vertices line", line)
        assert n is not None, "every other section comes after the *Vertices line"
        if section == "vertices":
            found = VERTEX.match(text)
            if found is None:
                raise fail("expected a vertex line 'number \"label\" ...'", line)
            index = _vertex(found.group(1), n, fail, line)
            if index in labels:
                raise fail(f"vertex {index + 1} is given twice", line)
            label = found.group(2) if found.group(2) is not None else found.group(3)
            labels[index] = str(index + 1) if label is None else label
            continue
        fields = stripped.split()
        if section.endswith("list"):
            first = _vertex(fields[0], n, fail, line)
            for field in fields[1:]:
                u.append(first)
                v.append(_vertex(field, n, fail, line))
                builder.values.append(0.0)
            continue
        if len(fields) < 2:
            raise fail("expected an edge line 'i j [weight]'", line)
        a, b = _vertex(fields[0], n, fail, line), _vertex(fields[1], n, fail, line)
        value = None
        if len(fields) > 2 and NUMBER_START.match(fields[2]):
            value = attribute_number(fields[2])
            if value is None:
                raise fail(f"weight {fields[2][:40]!r} is not a number", line)
            if not weighted_name:
                builder.numeric("weight")
                value = None
        builder.edge(a, b, value)
    if n is None:
        raise fail("no *Vertices line in this Pajek file")
    names: Sequence[str]
    if not labels:
        names = IndexLabels(range(1, n + 1), text=True)
    else:
        names = [labels.get(i, str(i + 1)) for i in range(n)]
        if len(set(names)) != n:
            seen = {}
            for i, name in enumerate(names):
                if name in seen:
                    break
                seen[name] = i
            print(f"{source}: note: vertices {seen[name] + 1} and {i + 1} have the same "
                  f"label {name!r}; nodes are labelled by their vertex numbers",
                  file=sys.stderr)
            names = [str(i + 1) for i in range(n)]
    builder.labels = names
    return names
