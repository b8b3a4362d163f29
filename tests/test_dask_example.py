"""The Scaling out example: scores on a local Dask cluster equal serial ones."""
import os
import pathlib
import runpy
import statistics
import subprocess
import sys
import types

import numpy as np
import pytest

import netstrain
from conftest import ROOT

pytest.importorskip("dask.distributed")

EXAMPLE = ROOT / "examples" / "dask_scaling.py"
PYTHON = "/usr/bin/python3" if os.path.exists("/usr/bin/python3") else sys.executable


def load_example():
    """The example's functions, without running its command line."""
    return types.SimpleNamespace(**runpy.run_path(str(EXAMPLE), run_name="dask_scaling"))


def test_dask_scaling_example_matches_serial_scores():
    module_dir = str(pathlib.Path(netstrain.__file__).resolve().parent)
    env = dict(os.environ, PYTHONPATH=os.pathsep.join(
        [module_dir, str(ROOT), os.environ.get("PYTHONPATH", "")]))
    result = subprocess.run([PYTHON, str(EXAMPLE), "--networks", "6", "--nodes", "40",
                             "--workers", "2", "--simulations", "3"],
                            capture_output=True, text=True, env=env, timeout=120)
    assert result.returncode == 0, result.stderr
    lines = result.stdout.splitlines()
    assert lines[0].startswith("scored 6 networks of 40 nodes on 2 worker processes")

    example = load_example()
    serial = [example.score_one(seed, 40, 3.0, 3)[1] for seed in range(6)]
    for line in lines[1:5]:
        name, _, mean = line.split()[:3]
        expected = statistics.fmean(getattr(scores, name) for scores in serial)
        assert mean == f"{expected:.4f}", name


RANGES_EXAMPLE = ROOT / "examples" / "dask_run_ranges.py"


def test_dask_run_ranges_example_matches_one_call():
    from dask.distributed import Client, LocalCluster

    from conftest import DATA
    from netstrain_tools import read_network

    example = types.SimpleNamespace(**runpy.run_path(str(RANGES_EXAMPLE),
                                                     run_name="dask_run_ranges"))
    assert example.run_ranges(10, 3) == [(1, 4), (5, 8), (9, 10)]
    network = read_network(DATA / "karate.edges")
    with LocalCluster(n_workers=2, threads_per_worker=1, processes=True,
                      dashboard_address=None) as cluster, Client(cluster) as client:
        results = example.score_on_cluster(client, network, 301, seed=7, multiplier=3,
                                           ranges=7)
    for name, (mean, runs) in results.items():
        args = (network.num_nodes, network.num_edges, network.edges)
        assert mean == getattr(netstrain, name)(*args, 301, 7, 3), name
        assert np.array_equal(runs, netstrain.run_scores(name, *args, 1, 301, 7, 3)), name


def test_dask_run_ranges_command_line():
    from conftest import DATA

    module_dir = str(pathlib.Path(netstrain.__file__).resolve().parent)
    env = dict(os.environ, PYTHONPATH=os.pathsep.join(
        [module_dir, str(ROOT), os.environ.get("PYTHONPATH", "")]))
    result = subprocess.run([PYTHON, str(RANGES_EXAMPLE), str(DATA / "karate.edges"),
                             "--simulations", "200", "--workers", "2", "--ranges", "5"],
                            capture_output=True, text=True, env=env, timeout=120)
    assert result.returncode == 0, result.stderr
    lines = result.stdout.splitlines()
    assert len(lines) == 5 and all("same bits as one call" in line for line in lines[1:])
