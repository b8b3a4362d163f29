"""`netstrain efficiency`: its records against the Python API, its files and
its one-line errors."""
import csv
import json

import numpy as np
import pytest

import netstrain_tools
from conftest import DATA
from netstrain_tools import efficiency, nodal_efficiency, read_coordinates, read_network
from test_cli import run

NETSCIENCE = str(DATA / "netscience.edges")
POWER = str(DATA / "power.edges")


@pytest.mark.parametrize("extra,kwargs", [
    ([], {}),
    (["--sources", 200, "--seed", 9], {"sources": 200, "seed": 9}),
])
def test_efficiency_command_json_matches_api(extra, kwargs):
    # netscience is disconnected: the legacy function gives -1 there.
    result = run("efficiency", NETSCIENCE, "--json", *extra)
    assert result.returncode == 0, result.stderr
    record = json.loads(result.stdout)
    expected = efficiency(read_network(NETSCIENCE), **kwargs)
    for name in ("value", "raw", "ideal", "sources", "stderr"):
        assert record[name] == getattr(expected, name), name
    assert record["interval"] == list(expected.interval)
    assert record["lengths"] == "hops" and record["reference"] == "complete graph"


def test_efficiency_command_coordinates_and_files(tmp_path):
    nodal_path, vulnerability_path = tmp_path / "nodal.csv", tmp_path / "v.csv"
    small = tmp_path / "small.edges"
    small.write_text("0 1\n1 2\n2 3\n3 0\n0 2\n4 5\n")
    positions = tmp_path / "small.pos"
    positions.write_text("0 0\n1 0\n1 1\n0 1\n3 3\n4 3\n")
    result = run("efficiency", small, "--coordinates", positions, "--json",
                 "--nodal", nodal_path, "--vulnerability", vulnerability_path)
    assert result.returncode == 0, result.stderr
    network = read_network(small)
    points = read_coordinates(positions, network)
    record = json.loads(result.stdout)
    assert record["value"] == efficiency(network, coordinates=points).value
    assert record["lengths"] == "euclidean" and record["reference"] == "euclidean"
    for path, name, values in ((nodal_path, "nodal_efficiency",
                                nodal_efficiency(network, lengths=np.hypot(
                                    *(points[network.edges[:, 0]] -
                                      points[network.edges[:, 1]]).T))),
                               (vulnerability_path, "vulnerability", None)):
        rows = list(csv.DictReader(open(path)))
        assert [row["label"] for row in rows] == [str(label) for label in network.labels]
        if values is not None:
            np.testing.assert_array_equal([float(row[name]) for row in rows], values)
    assert len(rows) == 6 and all(float(row["vulnerability"]) >= 0 for row in rows)


def test_efficiency_command_table():
    result = run("efficiency", POWER, "--sources", 100)
    assert result.returncode == 0, result.stderr
    assert "sources                100 of 4941 (sampled, seed 12345)" in result.stdout
    assert "95% interval" in result.stdout


def test_efficiency_command_local():
    result = run("efficiency", str(DATA / "karate.edges"), "--local")
    if hasattr(netstrain_tools, "local_efficiency"):
        assert result.returncode == 0 and "local efficiency" in result.stdout
    else:
        assert result.returncode == 1
        assert result.stderr.count("\n") == 1 and "unavailable" in result.stderr


@pytest.mark.parametrize("args,words", [
    (["efficiency", NETSCIENCE, "--sources", 0], "--sources must lie in 1"),
    (["efficiency", NETSCIENCE, "--nodal", "/nonexistent/x.csv"], "folder /nonexistent"),
    (["efficiency", "/nonexistent.edges"], "cannot read /nonexistent.edges"),
])
def test_efficiency_command_errors(args, words):
    result = run(*args)
    assert result.returncode == 2
    assert result.stderr.count("\n") == 1 and words in result.stderr


def test_score_command_works_on_disconnected_networks():
    result = run("score", NETSCIENCE, "--json", "--simulations", 1)
    assert result.returncode == 0, result.stderr
    assert json.loads(result.stdout)["global_efficiency"] == \
        efficiency(read_network(NETSCIENCE)).value
    legacy = run("score", NETSCIENCE, "--json", "--simulations", 1, "--reference-efficiency")
    assert json.loads(legacy.stdout)["global_efficiency"] == -1.0
