#!/bin/sh
# Builds netstrain in build/ and scores the karate club network.
set -e
cd "$(dirname "$0")/.."
PYTHON="${PYTHON:-/usr/bin/python3}"
sh scripts/install-deps.sh
[ -f build/build.ninja ] || meson setup build -Dunit_tests=disabled >/dev/null
meson compile -C build >/dev/null
PYTHONPATH="$PWD/build${PYTHONPATH:+:$PYTHONPATH}" "$PYTHON" examples/score_karate.py
