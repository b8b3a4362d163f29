"""The edge-list reader of netstrain_tools: its ASCII grammar and bounds,
header and separator detection, repeated rows, weight modes, standard input,
and node labels that cost no memory per node."""
import io
import math
import os
import subprocess
import sys
import textwrap
import unicodedata

import numpy as np
import pytest
from hypothesis import given, settings, strategies as st

from conftest import ROOT
from netstrain_tools import (IndexLabels, NetworkFormatError, parse_edge_list,
                             read_edge_list, read_network)
from netstrain_tools.readers import MAX_LINE_BYTES
from netstrain_tools.readers.edgelist import MIN_LENGTH
from netstrain_tools.readers.names import invisible_problem

PYTHON = "/usr/bin/python3" if os.path.exists("/usr/bin/python3") else sys.executable


def parse(text, *args, **options):
    data = text.encode("utf-8") if isinstance(text, str) else text
    return parse_edge_list(io.BytesIO(data), "net.edges", *args, **options)


# --------------------------------------------------------------------------
# Grammar: plain ASCII numbers, ASCII separators, printable labels

REFUSED = [
    # text, num_nodes, options, line at fault, words of the message
    ("0 1_000\n", 2000, {}, 1, "'1_000' is not a non-negative integer id"),
    ("\u0663 1\n", 5, {}, 1, "is not a non-negative integer id"),          # Arabic-Indic 3
    ("0 1 1_0\n", None, {}, 1, "weight '1_0' is not a number"),
    ("0 1 \u0661\n", None, {}, 1, "is not a number"),
    ("0 1 0x10\n", None, {}, 1, "weight '0x10' is not a number"),
    ("0 1 2\n1 2 -2\n", None, {}, 2, "weight '-2' is negative"),
    ("0 1 0\n", None, {}, 1, "is zero"),
    ("0 1 -0.0\n", None, {}, 1, "is zero"),
    ("0 1 1e999\n", None, {}, 1, "not finite"),
    ("0 1 NaN\n", None, {}, 1, "'NaN' is not finite"),
    ("0 1 -Infinity\n", None, {}, 1, "not finite"),
    ("0 1 0\n", None, {"weights": "strengths"}, 1, "strength '0' is zero"),
    ("0 1 1e-320\n", None, {"weights": "strengths"}, 1, "overflows"),
    ("0\x1c1\n", None, {}, 1, "control character U+001C"),
    ("a b\nc\x00 d\n", None, {}, 2, "control character U+0000"),
    ("a\x85b c\n", None, {}, 1, "control character U+0085"),
    ("a\rb c\n", None, {}, 1, "control character U+000D"),
    ("0 " + "9" * 4301 + "\n", 5, {}, 1, "out of range for 5 nodes"),
    ("0 1\n" + "1 " + "7" * 30 + "\n", 5, {}, 2, "(30 digits) is out of range"),
    # The same faults on a line after the first edge.
    ("0 1\n0 1_000\n", 2000, {}, 2, "'1_000' is not a non-negative integer id"),
    ("0 1\n0 " + "9" * 4301 + "\n", 5, {}, 2, "out of range for 5 nodes"),
    ("0 1\n0 5\n", 5, {}, 2, "node 5 is out of range for 5 nodes"),
    ("0 1 2\n1 2 1_0\n", None, {}, 2, "weight '1_0' is not a number"),
    ("0 1 2\n1 2 nan\n", None, {}, 2, "not finite"),
    ("0 1 2\n1 2 0\n", None, {}, 2, "is zero"),
    ("0 1 2\n1 2 0\n", None, {"weights": "strengths"}, 2, "strength '0' is zero"),
    ("0 1\n1\x1c2 3\n", None, {}, 2, "control character U+001C"),
    ("0 1\n1 2\x00\n", None, {}, 2, "control character U+0000"),
    # Lengths whose reciprocal, the efficiency of the two ends, overflows.
    ("0 1 1e-320\n", None, {}, 1, "weight '1e-320' is so small that 1/weight"),
    ("0 1 2\n1 2 1e-310\n", None, {}, 2, "weight '1e-310' is so small"),
    (f"0 1 {math.nextafter(MIN_LENGTH, 0)!r}\n", None, {}, 1, "so small that 1/weight"),
    ("0 1 2\n1 2 1e-320\n", None, {"weights": "strengths"}, 2, "1/strength overflows"),
    # Characters that show nothing, inside names.
    ("a\u200bb c\n", None, {}, 1, "invisible character U+200B (ZERO WIDTH SPACE)"),
    ("0 1\n\ufeff1 2\n", None, {}, 2, "U+FEFF (ZERO WIDTH NO-BREAK SPACE), a byte-order mark"),
    ("0 1\nx\u2060 y\n", None, {}, 2, "U+2060 (WORD JOINER)"),
    ("Ol\u00ado Bergen\n", None, {}, 1, "U+00AD (SOFT HYPHEN)"),
    ("a\u202eb c\n", None, {}, 1, "U+202E (RIGHT-TO-LEFT OVERRIDE)"),
    ("a\u200cb c\n", None, {}, 1, "U+200C"),                 # a joiner beside ASCII
    ("\u3164 c\n", None, {}, 1, "U+3164 (HANGUL FILLER)"),
]


@pytest.mark.parametrize("text, num_nodes, options, line, words", REFUSED)
def test_parse_edge_list_refuses(text, num_nodes, options, line, words):
    with pytest.raises(NetworkFormatError) as caught:
        parse(text, num_nodes, **options)
    message = str(caught.value)
    assert caught.value.line == line and message.startswith(f"net.edges: line {line}: ")
    assert words in message and "\n" not in message and len(message) < 300


ACCEPTED = [
    # text, options, labels, edges, weights
    ("\ufeff0 1\n1 2\n2 0\n", {}, ("0", "1", "2"), [[0, 1], [1, 2], [2, 0]], None),
    ("a\u3000b c\n", {}, ("a\u3000b", "c"), [[0, 1]], None),       # U+3000 is no separator
    ("a b +2.5\nb c .5\nc a 5.\nc c 1E+2\n", {}, ("a", "b", "c"),
     [[0, 1], [1, 2], [2, 0], [2, 2]], [2.5, 0.5, 5.0, 100.0]),
    ("a b 2\nb c 0.5\n", {"weights": "strengths"}, ("a", "b", "c"), [[0, 1], [1, 2]],
     [0.5, 2.0]),
    ("a b heavy\nb c 0\n", {"weights": "ignore"}, ("a", "b", "c"), [[0, 1], [1, 2]], None),
    ("0 1\r\n1 2 # c\x01omment\r\n", {}, ("0", "1", "2"), [[0, 1], [1, 2]], None),
    (f"a b {MIN_LENGTH!r}\n", {}, ("a", "b"), [[0, 1]], [MIN_LENGTH]),
    ("a b 1e308\n", {"weights": "strengths"}, ("a", "b"), [[0, 1]], [1e-308]),
    # A zero-width non-joiner inside a Persian word is text.
    ("\u0645\u06cc\u200c\u062e\u0648\u0627\u0647\u0645 b\n", {},
     ("\u0645\u06cc\u200c\u062e\u0648\u0627\u0647\u0645", "b"), [[0, 1]], None),
]


@pytest.mark.parametrize("text, options, labels, edges, weights", ACCEPTED)
def test_parse_edge_list_accepts(text, options, labels, edges, weights):
    network = parse(text, **options)
    assert network.labels == labels and network.edges.tolist() == edges
    assert (network.weights is None if weights is None
            else network.weights.tolist() == weights)


def test_invisible_characters_cover_the_unicode_database():
    """Every format character and line or paragraph separator this Python
    knows is refused inside a name (the joiners beside ASCII)."""
    missed = [f"U+{code:04X}" for code in range(0x80, 0x110000)
              if unicodedata.category(chr(code)) in ("Cf", "Zl", "Zp")
              and invisible_problem(f"a{chr(code)}b") is None]
    assert missed == []


def test_read_edge_list_byte_order_mark_triangle(tmp_path):
    path = tmp_path / "triangle.edges"
    path.write_bytes(b"\xef\xbb\xbfa b\nb c\nc a\n")
    network = read_edge_list(path)
    assert network.num_nodes == 3 and network.labels == ("a", "b", "c")


def test_parse_edge_list_line_length_bound():
    longest = b"0 " + b"1" * (MAX_LINE_BYTES - 2) + b"\n"
    assert parse(longest).num_nodes == 2
    with pytest.raises(NetworkFormatError, match=r"line 2: line longer than 1048576 bytes"):
        parse(b"0 1\n0 " + b"1" * (MAX_LINE_BYTES - 1) + b"\n")
    with pytest.raises(NetworkFormatError, match=r"line 1: line longer"):
        parse_edge_list(["a" * (MAX_LINE_BYTES + 1)], "lines")


@pytest.mark.parametrize("text, words", [
    ("", "the file is empty"),
    ("\ufeff\n", "the file holds only comments and blank lines"),
    ("# only\n\n  \t\n", "the file holds only comments and blank lines"),
])
def test_parse_edge_list_refuses_files_without_edges(text, words):
    with pytest.raises(NetworkFormatError, match=f"net.edges: no edges: {words}"):
        parse(text)
    # With a node count the same file is that many isolated nodes.
    assert parse(text, 3).num_nodes == 3


# --------------------------------------------------------------------------
# Header lines

@pytest.mark.parametrize("text, num_nodes, labels, edges, weights", [
    ("source,target\n0,1\n1,2\n", None, ("0", "1", "2"), [[0, 1], [1, 2]], None),
    ("from to\n1 2\n", None, ("1", "2"), [[0, 1]], None),
    ("# a comment\nsource target weight\n0 1 0.5\n1 2 2\n", None, ("0", "1", "2"),
     [[0, 1], [1, 2]], [0.5, 2.0]),
    ("source\ttarget\tweight\n2\t0\t1.5\n", 3, ("0", "1", "2"), [[2, 0]], [1.5]),
    ("a 1\n2 3\n", None, ("2", "3"), [[0, 1]], None),           # not all numbers above
    # Column words above lines of names.
    ("from\tto\nOslo\tBergen\nBergen\tStavanger\n", None, ("Oslo", "Bergen", "Stavanger"),
     [[0, 1], [1, 2]], None),
    ("Source,Target,Weight\nOslo,Bergen,463\n", None, ("Oslo", "Bergen"), [[0, 1]], [463.0]),
    ("node_1 node_2\nx y\n", None, ("x", "y"), [[0, 1]], None),
    ("U V LENGTH\nx y 2\n", None, ("x", "y"), [[0, 1]], [2.0]),
    ("from to\n0 1\n", 2, ("0", "1"), [[0, 1]], None),
    # Names of the first line again below it: numbered by first appearance after it.
    ("0 1 weight\n1 2 2.5\n0 1 1\n", None, ("1", "2", "0"), [[0, 1], [2, 0]], [2.5, 1.0]),
    ("x 1\n1 2\n2 3\n", None, ("1", "2", "3"), [[0, 1], [1, 2]], None),
])
def test_parse_edge_list_detects_header(capsys, text, num_nodes, labels, edges, weights):
    network = parse(text, num_nodes)
    assert network.labels == labels and network.edges.tolist() == edges
    assert (network.weights is None if weights is None
            else network.weights.tolist() == weights)
    first = [line for line in text.splitlines() if not line.startswith("#")][0]
    err = capsys.readouterr().err
    assert "header" in err and repr(first) in err and err.count("\n") == 1


@pytest.mark.parametrize("text, labels, edges", [
    ("a b\nc d\n", ("a", "b", "c", "d"), [[0, 1], [2, 3]]),       # names all through
    ("a b\n0 1\nc d\n", ("a", "b", "0", "1", "c", "d"), [[0, 1], [2, 3], [4, 5]]),
    ("source target\n", ("source", "target"), [[0, 1]]),         # nothing below it
    # Column words whose names occur below: the nodes u, v, from.
    ("u v\nv w\n", ("u", "v", "w"), [[0, 1], [1, 2]]),
    ("from to\nx from\n", ("from", "to", "x"), [[0, 1], [2, 0]]),
    ("source target\n0 1\nx target\n", ("source", "target", "0", "1", "x"),
     [[0, 1], [2, 3], [4, 1]]),
    # Not column words: a pair unknown, or a third field no weight's name.
    ("to from2\nx y\n", ("to", "from2", "x", "y"), [[0, 1], [2, 3]]),
    ("node1 node3\nx y\n", ("node1", "node3", "x", "y"), [[0, 1], [2, 3]]),
])
def test_parse_edge_list_keeps_edges_that_look_like_no_header(capsys, text, labels, edges):
    network = parse(text)
    assert network.labels == labels and network.edges.tolist() == edges
    assert "header" not in capsys.readouterr().err


def test_parse_edge_list_header_option(capsys):
    text = "source target\n0 1\n"
    assert parse(text, header=False).labels == ("source", "target", "0", "1")
    assert parse("0 1\n1 2\n", header=True).edges.tolist() == [[0, 1]]
    assert "header" not in capsys.readouterr().err
    with pytest.raises(NetworkFormatError, match="line 1: node 'source' is not a non-neg"):
        parse(text, 5, header=False)
    with pytest.raises(NetworkFormatError, match="no edges: the file holds only a header"):
        parse("source target\n", header=True)
    with pytest.raises(TypeError, match="header"):
        parse(text, header="yes")


@pytest.mark.parametrize("text, num_nodes, line, words", [
    ("a b w\nc d 1\n", None, 1, "weight 'w' is not a number"),
    ("from to Oslo\nx y 1\n", None, 1, "weight 'Oslo' is not a number"),
    ("from to weight extra\n0 1 2\n", None, 1, "found 4"),
    ("Oslo Bergen\nx y\n", 5, 1, "node 'Oslo' is not a non-negative integer id"),
])
def test_parse_edge_list_first_line_errors_name_the_header_option(text, num_nodes, line, words):
    with pytest.raises(NetworkFormatError) as caught:
        parse(text, num_nodes)
    message = str(caught.value)
    assert caught.value.line == line and words in message
    assert "(if line 1 is a header, header=True or --header skips it)" in message
    assert "\n" not in message


HEADER_WORDS = [("from", "to"), ("Source", "Target"), ("source", "target", "weight"),
                ("Node1", "Node2", "Weight"), ("u", "v"), ("SRC", "DST", "value"),
                ("protein_1", "protein_2", "combined_score")]


@settings(max_examples=150, deadline=None)
@given(words=st.sampled_from(HEADER_WORDS),
       rows=st.lists(st.tuples(st.sampled_from(["Oslo", "Bergen", "a b", "x", "from", "u",
                                                "Target", "Node1", "7"]),
                               st.sampled_from(["Oslo", "Bergen", "x", "to", "v", "2"]),
                               st.integers(1, 9)), min_size=1, max_size=8),
       separator=st.sampled_from(["\t", ","]), capital=st.booleans())
def test_parse_edge_list_column_words_against_model(words, rows, separator, capital):
    """A first line of column words is a header exactly when none of its
    two names occurs on a later line; as a header it is left out, else it
    is the first edge (the model: header=True or header=False)."""
    if capital:
        words = tuple(word.upper() for word in words)
    weighted = len(words) == 3
    if separator == ",":
        rows = [(u.replace(" ", "_"), v, w) for u, v, w in rows]
    lines = [separator.join(words)] + [
        separator.join([u, v] + ([str(w)] if weighted else [])) for u, v, w in rows]
    text = "\n".join(lines) + "\n"
    later = {name for u, v, _ in rows for name in (u, v)}
    header = (not {words[0], words[1]} & later
              or all(name.isdigit() for name in later))
    if not header and weighted:
        with pytest.raises(NetworkFormatError, match="line 1: weight .* --header skips it"):
            parse(text)
        return
    network = parse(text)
    model = parse(text, header=header)
    assert network.labels == model.labels
    assert network.edges.tolist() == model.edges.tolist()
    if header:
        assert network.num_edges == len(rows)


def test_parse_edge_list_header_first_line_weight_checked_when_edge():
    # A first line of names is an edge when the lines below have names too,
    # and its weight is then read like any other.
    with pytest.raises(NetworkFormatError, match="line 1: weight 'w' is not a number"):
        parse("a b w\nc d 1\n")
    with pytest.raises(NetworkFormatError, match="line 2: edge has no weight, but the first "
                       r"edge \(line 1\) has one"):
        parse("a b 1\nc d\n")


# --------------------------------------------------------------------------
# Separators: one per file

@pytest.mark.parametrize("text, options, labels", [
    ("KUPERMAN, M\tABRAMSON, G\nABRAMSON, G\tNEWMAN, M\n", {},
     ("KUPERMAN, M", "ABRAMSON, G", "NEWMAN, M")),
    ("New York,Boston\n", {"delimiter": "comma"}, ("New York", "Boston")),
    ("a b;c d;2\n", {"delimiter": "semicolon"}, ("a b", "c d")),
    ("a,b c,d\n", {"delimiter": "whitespace"}, ("a,b", "c,d")),
    ("a;b\nb;c\n", {}, ("a", "b", "c")),                            # semicolons detected
    ("a\tb;c,d\n", {}, ("a", "b;c,d")),                            # anything in tab fields
])
def test_parse_edge_list_delimiter(text, options, labels):
    assert parse(text, **options).labels == labels


@pytest.mark.parametrize("text, options, line, words", [
    ("0\t1\n1 2\n", {}, 2, "found 1 (separated by tabs, as chosen from line 1"),
    ("New York,Boston\n", {}, 1, "inner spaces"),
    ("a;b\n", {"delimiter": "comma"}, 1, "found 1 (separated by commas, as delimiter says"),
    ("a\t\tb\n", {}, 1, "empty field in a tab-separated line"),
    # Separators mixed in a file whose separator was detected.
    ("0;1;1,5\n", {}, 1, "field '0;1;1' holds ';', but the columns are separated by commas"),
    ("0;1;2\n1;2;2,5\n", {}, 2, "field '2,5' holds ','"),
    ("0,1\n1;2,3\n", {}, 2, "field '1;2' holds ';'"),
    ("a b\nc,d e\n", {}, 2, "field 'c,d' holds ','"),
    ("0 1\n1 2;3\n", {}, 2, "field '2;3' holds ';'"),
    ("0 1\n" * 3 + "1 2,5\n", {}, 4, "mixes separators (or writes decimal commas"),
])
def test_parse_edge_list_delimiter_refuses(text, options, line, words):
    with pytest.raises(NetworkFormatError) as caught:
        parse(text, **options)
    assert caught.value.line == line and words in str(caught.value)


def test_parse_edge_list_refuses_unknown_options():
    with pytest.raises(ValueError, match="delimiter: expected"):
        parse("0 1\n", delimiter="pipe")
    with pytest.raises(ValueError, match="weights: expected"):
        parse("0 1\n", weights="costs")
    with pytest.raises(TypeError, match="simplify"):
        parse("0 1\n", simplify=1)


# --------------------------------------------------------------------------
# Repeated rows and self-loops

def test_parse_edge_list_repeated_rows(capsys):
    text = "a b 1\nb a 2\nc c 3\na b 4\nb c 5\nc c 6\n"
    kept = parse(text)
    assert kept.edges.tolist() == [[0, 1], [1, 0], [2, 2], [0, 1], [1, 2], [2, 2]]
    err = capsys.readouterr().err
    assert err.count("\n") == 1 and "2 repeated rows" in err and "2 self-loops" in err
    simple = parse(text, simplify=True)
    assert simple.edges.tolist() == [[0, 1], [1, 2]]
    assert simple.weights.tolist() == [1.0, 5.0]
    assert "dropped" in capsys.readouterr().err
    parse("a b\nb c\n")
    assert capsys.readouterr().err == ""


rows = st.lists(st.tuples(st.integers(0, 5), st.integers(0, 5), st.integers(1, 9)),
                min_size=1, max_size=25)


@settings(max_examples=200, deadline=None)
@given(rows=rows)
def test_parse_edge_list_simplify_against_networkx(rows):
    """Simplified network = networkx Graph of the rows without loops, each
    pair keeping its first weight, in order of first appearance."""
    nx = pytest.importorskip("networkx")
    text = "".join(f"n{u} n{v} {w}\n" for u, v, w in rows)
    network = parse(text, simplify=True) if any(u != v for u, v, _ in rows) else None
    graph = nx.Graph()
    for u, v, w in rows:
        if u != v and not graph.has_edge(f"n{u}", f"n{v}"):
            graph.add_edge(f"n{u}", f"n{v}", weight=float(w))
    if network is None:
        assert graph.number_of_edges() == 0
        return
    labels = network.labels
    got = [(labels[a], labels[b], w) for (a, b), w in zip(network.edges.tolist(),
                                                          network.weights.tolist())]
    assert len(got) == graph.number_of_edges()
    for u, v, w in got:
        assert graph[u][v]["weight"] == w
    assert sorted(got, key=lambda e: network.edges.tolist().index(
        [labels.index(e[0]), labels.index(e[1])])) == got


# --------------------------------------------------------------------------
# A model of the grammar, on generated files

def separators():
    return st.sampled_from([(" ", "whitespace"), ("\t", "tab"), (",", "comma"),
                            (" \t ", "whitespace"), (", ", "comma"), (";", "semicolon")])


@settings(max_examples=200, deadline=None)
@given(rows=st.lists(st.tuples(st.integers(0, 40), st.integers(0, 40),
                               st.floats(1e-3, 1e6)), min_size=1, max_size=20),
       separator=separators(), weighted=st.booleans(), crlf=st.booleans(),
       bom=st.booleans(), junk=st.lists(st.sampled_from(["", "# c", "  # x, y\t"]),
                                        max_size=3))
def test_parse_edge_list_against_model(rows, separator, weighted, crlf, bom, junk):
    sep, name = separator
    end = "\r\n" if crlf else "\n"
    lines = list(junk)
    for u, v, w in rows:
        fields = [str(u), str(v)] + ([repr(w)] if weighted else [])
        lines.append(sep.join(fields))
    text = ("\ufeff" if bom else "") + end.join(lines) + end
    options = {"delimiter": name} if name == "semicolon" else {}
    network = parse(text, 41, **options)
    assert network.edges.tolist() == [[u, v] for u, v, _ in rows]
    if weighted:
        assert network.weights.tolist() == [w for _, _, w in rows]
    else:
        assert network.weights is None
    relabelled = parse(text, **options)
    assert [[int(relabelled.labels[i]) for i in row] for row in relabelled.edges.tolist()] \
        == [[u, v] for u, v, _ in rows]


@settings(max_examples=300, deadline=None)
@given(text=st.text(st.sampled_from("01 2\t,;#.e-+_\u0663\x1c\x00\ufeffab\r\n\u00a0"),
                    max_size=40),
       num_nodes=st.sampled_from([None, 3]),
       delimiter=st.sampled_from([None, "tab", "comma", "semicolon", "whitespace"]))
def test_parse_edge_list_only_refuses_with_a_line(text, num_nodes, delimiter):
    """Any text is read or refused with NetworkFormatError; what is read has
    only ASCII-grammar weights and labels without control characters."""
    try:
        network = parse(text, num_nodes, delimiter=delimiter)
    except NetworkFormatError as error:
        assert str(error).startswith("net.edges") and "\n" not in str(error)
        return
    for label in network.labels:
        assert not any(ord(c) < 32 and c != "\t" or c in "\x85\x1c" for c in label)
        assert label == label.strip(" \t") and label
    if network.weights is not None:
        assert (network.weights > 0).all() and np.isfinite(network.weights).all()


# --------------------------------------------------------------------------
# Standard input

def test_read_network_standard_input(monkeypatch):
    monkeypatch.setattr(sys, "stdin", io.TextIOWrapper(io.BytesIO(b"x y\ny z 0\n")))
    with pytest.raises(NetworkFormatError, match=r"<stdin>: line 2: edge has a weight"):
        read_network("-")
    monkeypatch.setattr(sys, "stdin", io.TextIOWrapper(io.BytesIO(b"x y\ny z\n")))
    assert read_network("-").labels == ("x", "y", "z")


# --------------------------------------------------------------------------
# Memory: bounded lines, labels without one object per node

def run_limited(code, stdin=None, limit_mb=700):
    """`code` in a fresh interpreter whose address space is capped, so that a
    reader that holds a long line or one object per node dies of it."""
    prelude = textwrap.dedent(f"""
        import resource, sys
        resource.setrlimit(resource.RLIMIT_AS, ({limit_mb} << 20, {limit_mb} << 20))
        sys.path[:0] = [{str(ROOT)!r}]
        from netstrain_tools import *
    """)
    return subprocess.run([PYTHON, "-c", prelude + textwrap.dedent(code)], input=stdin,
                          capture_output=True, env=limited_env(), timeout=120)


def limited_env():
    """The environment of a child under an address-space limit: without the
    sanitizer runtime that scripts/run-python-asan.sh preloads, which
    reserves terabytes of address space and so cannot start under one. The
    child runs the pure-Python readers only (the compiled module is never
    imported), so nothing of what the sanitizer checks runs there."""
    env = dict(os.environ, OPENBLAS_NUM_THREADS="1", OMP_NUM_THREADS="1")
    env.pop("LD_PRELOAD", None)
    return env


def test_read_edge_list_huge_id_costs_no_memory_per_node(tmp_path):
    path = tmp_path / "one.edges"
    path.write_text("0 2147483646\n")
    result = run_limited(f"""
        network = read_edge_list({str(path)!r}, 2**31 - 1)
        assert network.labels[-1] == "2147483646" and len(network.labels) == 2**31 - 1
        array = network_from_array([[0, 2147483646]])
        assert array.labels[2147483646] == 2147483646 and array.num_nodes == 2**31 - 1
        print("ok")
    """)
    assert result.stdout == b"ok\n", result.stderr.decode()[-2000:]


def test_read_network_unbroken_stream_is_bounded():
    # 1 GiB without a line break on standard input: refused after the first MiB.
    code = """
        try:
            read_network("-")
        except NetworkFormatError as error:
            print(error)
    """
    process = subprocess.Popen([PYTHON, "-c", textwrap.dedent("""
        import resource, sys
        resource.setrlimit(resource.RLIMIT_AS, (700 << 20, 700 << 20))
        sys.path[:0] = [%r]
        from netstrain_tools import *
    """ % str(ROOT)) + textwrap.dedent(code)], stdin=subprocess.PIPE,
        stdout=subprocess.PIPE, stderr=subprocess.PIPE, env=limited_env())
    chunk = b"a" * (1 << 20)
    try:
        for _ in range(1024):
            process.stdin.write(chunk)
        process.stdin.close()
    except BrokenPipeError:
        pass
    out, err = process.communicate(timeout=120)
    assert out == b"<stdin>: line 1: line longer than 1048576 bytes (is this an edge list?)\n", \
        err.decode()[-2000:]


def test_read_network_dev_zero_is_refused():
    result = run_limited("""
        try:
            read_network("/dev/zero")
        except NetworkFormatError as error:
            print(error)
    """)
    assert b"/dev/zero: holds binary data" in result.stdout, result.stderr.decode()[-2000:]


# --------------------------------------------------------------------------
# IndexLabels

@pytest.mark.parametrize("text", [False, True])
def test_index_labels_behave_like_the_tuple(text):
    labels = IndexLabels(7, text=text)
    model = tuple(str(i) if text else i for i in range(7))
    assert labels == model and model == labels and labels != list(model)
    assert len(labels) == 7 and tuple(labels) == model and list(reversed(labels)) == \
        list(reversed(model))
    assert labels[0] == model[0] and labels[-1] == model[-1]
    for part in (slice(2, 5), slice(None, None, -2), slice(5, 2), slice(-3, None)):
        assert labels[part] == model[part] and isinstance(labels[part], IndexLabels)
    assert hash(labels) == hash(model)
    assert labels + ("x",) == model + ("x",) and ("x",) + labels == ("x",) + model
    assert labels != model[:-1] and labels != IndexLabels(7, text=not text)
    for label in model:
        assert label in labels and labels.index(label) == model.index(label)
    for absent in ([7, -1, "7", "01", True] if not text else ["7", "-1", "01", 3, " 1"]):
        assert absent not in labels
        with pytest.raises(ValueError):
            labels.index(absent)
    with pytest.raises(IndexError):
        labels[7]
    assert IndexLabels(0) == () and np.array_equal(np.array(IndexLabels(3)), [0, 1, 2])
