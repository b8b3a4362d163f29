"""The bench shows where it is: a line on standard error as each section
and row starts, a bar on a terminal, nothing with --quiet. The bench itself
is not part of the test run; one tiny section of it is run here."""
import os
import re
import subprocess

import pytest

import netstrain
from conftest import ROOT
from helpers import pty_script
from test_cli import PYTHON

BENCH = ["--quick", "--sections", "engine", "--networks", "karate", "--repeat", "3"]

# Runs the bench on a terminal and prints what the terminal showed.
PTY_CHILD = pty_script("os.execv(sys.executable, [sys.executable, *sys.argv[1:]])\n")


@pytest.mark.parametrize("quiet, terminal", [(False, False), (True, False), (False, True)])
def test_bench_progress(quiet, terminal):
    pytest.importorskip("tqdm")
    module_dir = os.path.dirname(os.path.abspath(netstrain.__file__))
    env = dict(os.environ, PYTHONPATH=module_dir)
    command = [str(ROOT / "bench" / "bench.py"), *BENCH, *(["--quiet"] if quiet else [])]
    if terminal:
        result = subprocess.run([PYTHON, "-c", PTY_CHILD, *command], capture_output=True,
                                text=True, env=env, timeout=300)
        shown = result.stdout
    else:
        result = subprocess.run([PYTHON, *command], capture_output=True, text=True, env=env,
                                timeout=300)
        shown = result.stderr
        assert "critical_fraction_random" in result.stdout   # the table
    assert result.returncode == 0, result.stderr
    lines = ["bench: section engine",
             *(f"bench: engine: karate {name}" for name in
               ("critical_fraction_random", "critical_fraction_targeted",
                "size_largest_component_random", "size_largest_component_targeted"))]
    if quiet:
        assert shown == ""
        return
    # (Text mode reads the terminal's CR LF as LF.)
    positions = [shown.find(line + "\n") for line in lines]
    assert -1 not in positions and positions == sorted(positions), shown
    # tqdm's bar: the description, then the networks done of one.
    assert bool(re.search(r"^engine: +\d+%.* \d/1 \[", shown, flags=re.M)) == terminal, shown
