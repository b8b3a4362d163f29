"""The Scaling out example: scores on a local Dask cluster equal serial ones."""
import os
import pathlib
import runpy
import statistics
import subprocess
import sys
import types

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
