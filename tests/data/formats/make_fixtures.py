"""Writes the GraphML, GML, DOT and Pajek fixtures of test_tools_graph_files
with graph-tool and igraph (run once by hand; the tests read the files):

    /usr/bin/python3 tests/data/formats/make_fixtures.py

small.edges holds the truth: `u v value` per edge, u and v vertex indices.
"""
import os
import random

import graph_tool.all as gt
import igraph

HERE = os.path.dirname(os.path.abspath(__file__))
N, M = 24, 50


def random_edges():
    rng = random.Random(7)
    edges = []
    while len(edges) < M:
        u, v = rng.randrange(N), rng.randrange(N)
        if u != v:
            edges.append((u, v, rng.choice([0.5, 1.0, 1.5, 2.25, 3.0, 4.0])))
    return edges


def main():
    edges = random_edges()
    with open(os.path.join(HERE, "small.edges"), "w") as handle:
        for u, v, w in edges:
            handle.write(f"{u} {v} {w}\n")
    for directed in (False, True):
        g = gt.Graph(directed=directed)
        g.add_vertex(N)
        value = g.new_ep("double")
        vector = g.new_ep("vector<float>")
        text = g.new_ep("string")
        for u, v, w in edges:
            e = g.add_edge(u, v)
            value[e] = w
            vector[e] = [w, 2.0]
            text[e] = 'say "hi"'
        pos = g.new_vp("vector<double>")
        for vertex in g.vertices():
            pos[vertex] = [float(int(vertex)), -1.0]
        g.ep["value"], g.ep["vec"], g.ep["note"], g.vp["pos"] = value, vector, text, pos
        g.gp["readme"] = g.new_gp("string")
        g.gp["readme"] = 'The file small.gml holds "quotes"\nand line breaks.'
        stem = "gt-directed" if directed else "gt"
        for ext in ("graphml", "gml", "dot"):
            g.save(os.path.join(HERE, f"{stem}.{ext}"))
        h = igraph.Graph(n=N, edges=[(u, v) for u, v, _ in edges], directed=directed)
        h.es["cost"] = [w for _, _, w in edges]
        h.es["weight"] = [w for _, _, w in edges]
        stem = "ig-directed" if directed else "ig"
        h.write_graphml(os.path.join(HERE, f"{stem}.graphml"))
        h.write_gml(os.path.join(HERE, f"{stem}.gml"))
        h.write_dot(os.path.join(HERE, f"{stem}.dot"))
        h.write_pajek(os.path.join(HERE, f"{stem}.net"))
    lesmis = gt.collection.data["lesmis"]
    lesmis.save(os.path.join(HERE, "gt-lesmis.gml"))


if __name__ == "__main__":
    main()
