"""What GraphML, GML, Pajek and DOT files mean, read exactly: defaults,
vertex numbers, arcs, lists, subgraphs; refusals as one line naming the
file and the line; bounds on tokens, entities and Ctrl-C."""
import gzip
import os
import signal
import subprocess
import sys
import textwrap
import time

import pytest

from conftest import ROOT
from netstrain_tools import NetworkFormatError, read_network

GRAPHML = ('<?xml version="1.0"?>\n<graphml xmlns="http://graphml.graphdrawing.org/xmlns">\n'
           '{keys}<graph edgedefault="{default}">\n{body}</graph>\n</graphml>\n')
WEIGHT_KEY = '<key id="d0" for="edge" attr.name="weight" attr.type="double">{}</key>\n'


def graphml(body, keys="", default="undirected"):
    return GRAPHML.format(keys=keys, default=default, body=body)


NODES3 = '<node id="a"/><node id="b"/><node id="c"/>\n'


def read_pairs(tmp_path, name, text, **options):
    path = tmp_path / name
    path.write_bytes(text.encode() if isinstance(text, str) else text)
    network = read_network(path, **options)
    labels = [str(label) for label in network.labels]
    weights = network.weights.tolist() if network.weighted else [None] * network.num_edges
    return labels, [(labels[u], labels[v], w)
                    for (u, v), w in zip(network.edges.tolist(), weights)]


@pytest.mark.parametrize("name, text, options, labels, edges", [
    # GraphML: a key's <default> weight for edges without <data>, mixed
    # with explicit ones.
    ("d.graphml", graphml(NODES3 + '<edge source="a" target="b"/>'
                          '<edge source="b" target="c"><data key="d0">5</data></edge>\n',
                          WEIGHT_KEY.format("<default>2.5</default>")), {},
     ["a", "b", "c"], [("a", "b", 2.5), ("b", "c", 5.0)]),
    # Edges may name nodes defined later; an edge marked undirected in a
    # directed graph's file is undirected.
    ("e.graphml", graphml('<edge source="a" target="b" directed="false"/>'
                          '<node id="b"/><node id="a"/>', default="directed"), {},
     ["a", "b"], [("a", "b", None)]),
    # Pajek: vertex numbers identify vertices, whatever their labels.
    ("p.net", '*Vertices 3\n1 "x"\n2 "x"\n3 "y"\n*Edges\n1 2 2.0\n2 3 4.0\n', {},
     ["1", "2", "3"], [("1", "2", 2.0), ("2", "3", 4.0)]),
    ("p.net", '*Vertices 3\n*Edgeslist\n1 2 3\n2 3\n', {},
     ["1", "2", "3"], [("1", "2", None), ("1", "3", None), ("2", "3", None)]),
    ("p.net", '% comment\n*Network n\n*Vertices 2\n1 "a b" 0.1 0.2 ic Red\n*Edges\n'
     '1 2 1.5 c Blue\n', {}, ["a b", "2"], [("a b", "2", 1.5)]),
    ("p.net", '*Vertices 3\n*Edges\n1 2\n*Arcs\n2 3\n3 2\n', {"undirected": True},
     ["1", "2", "3"], [("1", "2", None), ("2", "3", None), ("3", "2", None)]),
    ("p.net", '*Vertices 3\n*Arcslist\n1 2 3\n', {"undirected": True},
     ["1", "2", "3"], [("1", "2", None), ("1", "3", None)]),
    # GML: an edge's nested lists are skipped, and so is a weight inside one.
    ("g.gml", 'Creator "x"\ngraph [ node [ id 7 label "a" graphics [ x 1 ] ] '
     'node [ id 3 label "b" ] edge [ source 7 target 3 graphics [ weight 9 ] weight 2 ] ]',
     {}, ["a", "b"], [("a", "b", 2.0)]),
    ("g.gml", 'graph [ node [ id 0 label "a &amp; \\"b\\"" ] node [ id 1 ] '
     'edge [ source 0 target 1 ] ]', {}, ["0", "1"], [("0", "1", None)]),
    # DOT: chains, subgraph ends, edge defaults in scope, ports, strings
    # joined by +, HTML names, comments, strict merging.
    ("d.dot", '/* c */ graph G { // c\n a -- b -- c [weight=2]\n# line\n}', {},
     ["a", "b", "c"], [("a", "b", 2.0), ("b", "c", 2.0)]),
    ("d.gv", 'graph { edge [weight=3] a -- {b c} subgraph s { edge [weight=1] '
     'b -- c } c -- a:p:n }', {}, ["a", "b", "c"],
     [("a", "b", 3.0), ("a", "c", 3.0), ("b", "c", 1.0), ("c", "a", 3.0)]),
    ("d.dot", 'graph { "x y" -- "x" + " y" [weight="1.5"]; <<b>h</b>> -- z [weight=.5] }', {},
     ["x y", "<b>h</b>", "z"], [("x y", "x y", 1.5), ("<b>h</b>", "z", 0.5)]),
    ("d.dot", 'strict graph { a -- b [weight=1] b -- a [weight=4] a -- c [weight=2] }', {},
     ["a", "b", "c"], [("a", "b", 4.0), ("a", "c", 2.0)]),
    ("d.dot", 'digraph { a -> b b -> a }', {"undirected": True},
     ["a", "b"], [("a", "b", None), ("b", "a", None)]),
])
def test_graph_files_mean_what_their_format_says(tmp_path, name, text, options, labels,
                                                 edges, capsys):
    assert read_pairs(tmp_path, name, text, **options) == (labels, edges)
    capsys.readouterr()


@pytest.mark.parametrize("name, text, words, line", [
    ("a.graphml", graphml(NODES3) + graphml(NODES3).split("?>", 1)[1], "junk after document",
     8),
    ("a.graphml", '<graphml><graph edgedefault="undirected"><node id="a"/></graph>'
     '<graph edgedefault="undirected"/></graphml>', "a second <graph>", 1),
    ("a.graphml", graphml('<node id="a"><graph edgedefault="undirected"/></node>'),
     "a nested graph", 4),
    ("a.graphml", graphml('<node id="a"/><edge source="a" target="z"/>'),
     "an edge names node 'z', which the file does not define", 4),
    ("a.graphml", graphml('<node id="a"/><node id="a"/>'), "node 'a' is defined twice", 4),
    ("a.graphml", graphml(NODES3 + '<edge source="a" target="b"><data key="d0">1</data>'
                          '</edge><edge source="b" target="c"/>', WEIGHT_KEY.format("")),
     "1 of 2 edges have a 'weight' attribute", None),
    ("a.graphml", graphml(NODES3 + '<edge source="a" target="b" directed="true"/>'),
     "a directed GraphML graph", None),
    ("a.graphml", graphml('<node id="a"/>', '<key id="d0" for="edge"/>').replace(
        '<node id="a"/>', '<node id="a"/><edge source="a" target="a"><data key="d9"/></edge>'),
     "<data key='d9'>: no edge <key>", 4),
    ("a.graphml", '<?xml version="1.0"?>\n<!DOCTYPE g [<!ENTITY a "aaaa">]>\n<graphml/>',
     "an entity declaration", 2),
    ("a.graphml", '<?xml version="1.0"?>\n<!DOCTYPE g SYSTEM "http://x/g.dtd">\n'
     '<graphml>&ext;</graphml>', "a reference to the entity &ext;", 3),
    ("a.graphml", '<nodes/>', "the root element is <nodes>", 1),
    ("a.net", '*Vertices 2\n1 "a"\n2 "b"\n*Edges\n1 3\n', "vertex '3' is not a vertex number "
     "in 1 ... 2", 5),
    ("a.net", '*Edges\n1 2\n*Vertices 2\n', "*Edges before the *Vertices line", 1),
    ("a.net", '*Vertices 3\n*Edges\n1 2\n*Arcs\n2 3\n', "a directed Pajek graph", 4),
    ("a.net", '*Vertices 3\n1 "a"\n1 "b"\n', "vertex 1 is given twice", 3),
    ("a.net", '\n' * 1000, "no *Vertices line", None),
    ("a.net", '*Vertices 2\n*Edges\n1 2 1,5\n', "weight '1,5' is not a number", 3),
    ("a.net", '*Vertices 2\n*Matrix\n0 1\n1 0\n', "section '*Matrix' is not read", 2),
    ("a.gml", 'graph [ node [ id 0 ] ] graph [ node [ id 1 ] ]', "a second graph", 1),
    ("a.gml", 'graph [ node [ id 0 ]\n edge [ source 0 target 5 ] ]',
     "an edge names node 5, which the file does not define", 2),
    ("a.gml", 'graph [ directed 1 node [ id 0 ] edge [ source 0 target 0 ] ]',
     "a directed GML graph", 1),
    ("a.gml", 'graph [ node [ id 0 label "a\n ]', "a string or comment that never ends", 1),
    ("a.gml", 'graph [ node [ id 0 ] node [ id 0 ] ]', "node 0 is defined twice", 1),
    ("a.gml", 'The file lesmis.gml contains', "is no GML value", 1),
    ("a.dot", 'graph { a -- b }\ngraph { c -- d }', "a second graph", 2),
    ("a.dot", 'graph { a -> b }', "'->' in a graph", 1),
    ("a.dot", 'digraph {\n a -> b }', "a directed DOT graph", 1),
    ("a.dot", 'graph { a -- b [weight=heavy] }', "weight 'heavy' is not a number", "('a', 'b')"),
    ("a.dot", 'graph { a -- b /* open', "a string or comment that never ends", 1),
    ("a.dot", 'graph {\n a -- }', "expected a node, found '}'", 2),
    ("a.dot", 'graph ' + '{' * 300, "subgraphs nested deeper than 200", 1),
    ("a.dot", '0 1\n1 2\n', "expected 'graph' or 'digraph'", 1),
    # Lengths without a finite reciprocal, as in edge lists.
    ("a.gml", 'graph [ node [ id 0 ] node [ id 1 ] edge [ source 0 target 1 weight 1e-320 ] ]',
     "weight 1e-320 is so small that 1/length", "(0, 1)"),
    ("a.net", '*Vertices 2\n*Edges\n1 2 1e-320\n', "weight 1e-320 is so small that 1/length",
     "('1', '2')"),
])
def test_graph_files_refused_in_one_line(tmp_path, name, text, words, line):
    path = tmp_path / name
    path.write_bytes(text.encode())
    with pytest.raises(NetworkFormatError) as caught:
        read_network(path)
    message = str(caught.value)
    assert message.startswith(f"{path}: ") and words in message and "\n" not in message
    assert caught.value.line == line


def test_undirected_keeps_refusing_what_is_no_arc(tmp_path):
    path = tmp_path / "a.net"
    path.write_text("*Vertices 2\n*Arcs\n1 3\n")
    with pytest.raises(NetworkFormatError, match="line 3: vertex '3'"):
        read_network(path, undirected=True)


# --------------------------------------------------------------------------
# Bounds: one endless token, entity expansion, Ctrl-C

BIG = 17 << 20


@pytest.mark.parametrize("name, head, filler, tail", [
    ("t.gml.gz", b'graph [ note "', b"a", b'" ]'),
    ("t.dot.gz", b"graph { /*", b"a", b"*/ a -- b }"),
    ("t.graphml.gz", b"<graphml><!--", b"a", b"--></graphml>"),
    ("t.graphml.gz", b'<graphml><graph edgedefault="undirected"><node id="', b"a", b'"/>'),
])
def test_an_endless_token_is_refused(tmp_path, name, head, filler, tail):
    path = tmp_path / name
    path.write_bytes(gzip.compress(head + filler * BIG + tail, 1))
    with pytest.raises(NetworkFormatError, match=r"longer than 16777216 bytes") as caught:
        read_network(path)
    assert "\n" not in str(caught.value)


def test_entity_expansion_is_refused_before_any_expansion(tmp_path):
    lines = ['<!ENTITY e0 "aaaaaaaaaa">'] + [
        f'<!ENTITY e{i} "{("&e%d;" % (i - 1)) * 10}">' for i in range(1, 10)]
    path = tmp_path / "bomb.graphml"
    path.write_text('<?xml version="1.0"?>\n<!DOCTYPE g [\n' + "\n".join(lines)
                    + "\n]>\n<graphml>&e9;</graphml>\n")
    with pytest.raises(NetworkFormatError, match="line 3: an entity declaration"):
        read_network(path)


CTRL_C = textwrap.dedent("""
    import os, sys, threading
    sys.path[:0] = sys.argv[1:3]
    from netstrain_tools import read_network
    path = sys.argv[3]
    head, filler = {head!r}, {filler!r}

    def feed():
        with open(path, "wb") as handle:
            handle.write(head)
            while True:
                handle.write(filler * 65536)

    threading.Thread(target=feed, daemon=True).start()
    print("reading", flush=True)
    try:
        read_network(path)
    except KeyboardInterrupt:
        print("interrupted", flush=True)
        os._exit(0)
    os._exit(3)
""")


@pytest.mark.parametrize("name, head, filler", [
    ("c.graphml", b'<graphml><graph edgedefault="undirected">', b" "),
    ("c.gml", b"graph [ ", b"x 1 "),
    ("c.net", b"*Vertices 1\n", b"\n"),
    ("c.dot", b"graph { ", b"a; "),
])
def test_ctrl_c_while_parsing_an_endless_stream(tmp_path, name, head, filler):
    fifo = tmp_path / name
    os.mkfifo(fifo)
    script = CTRL_C.format(head=head, filler=filler)
    child = subprocess.Popen([sys.executable, "-c", script, str(ROOT / "build"), str(ROOT),
                              str(fifo)], stdout=subprocess.PIPE, text=True)
    try:
        assert child.stdout.readline() == "reading\n"
        # Let the reader get going on the stream, then interrupt it.
        time.sleep(0.5)
        child.send_signal(signal.SIGINT)
        out, _ = child.communicate(timeout=30)
    finally:
        child.kill()
    assert out == "interrupted\n" and child.returncode == 0
