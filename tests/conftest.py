"""Shared fixtures: the built module and small networks that show faults."""
import pathlib
import sys

import numpy as np
import pytest

ROOT = pathlib.Path(__file__).resolve().parent.parent
DATA = ROOT / "examples" / "data"


def load_edges(name):
    """Edge rows of a shipped network file as an (m, 2) int32 array."""
    rows = np.loadtxt(DATA / name, comments="#", dtype=np.int64, ndmin=2)
    return rows.astype(np.int32)


@pytest.fixture(scope="session")
def ns():
    import netstrain

    return netstrain


@pytest.fixture(scope="session")
def karate():
    edges = load_edges("karate.edges")
    return int(edges.max()) + 1, edges


def edges_of(*rows):
    return np.array(rows, dtype=np.int32).reshape(-1, 2)


def pytest_terminal_summary(terminalreporter):
    fuzz = sys.modules.get("test_fuzz")
    if fuzz is not None and fuzz.CALLS["count"]:
        terminalreporter.write_line(f"fuzzed calls: {fuzz.CALLS['count']}")
