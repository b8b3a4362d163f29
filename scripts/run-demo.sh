#!/bin/sh
# The quick start: installs netstrain into ./venv (a virtual environment that
# sees Debian's NumPy and matplotlib), scores the power grid network shipped
# in examples/data and plots its robustness curves to examples/power-curve.png.
set -e
cd "$(dirname "$0")/.."
PYTHON="${PYTHON:-/usr/bin/python3}"
sh scripts/install-deps.sh
[ -x venv/bin/python ] || "$PYTHON" -m venv --system-site-packages venv
venv/bin/python -m pip install --no-build-isolation --no-deps --quiet .
venv/bin/netstrain score examples/data/power.edges --coordinates examples/data/power.pos
venv/bin/netstrain curve examples/data/power.edges --plot examples/power-curve.png \
    --csv examples/power-curve.csv
echo "wrote examples/power-curve.png and examples/power-curve.csv"
echo "the netstrain command is in venv/bin: run it as venv/bin/netstrain, or first"
echo "put it on PATH in this shell with: . venv/bin/activate"
