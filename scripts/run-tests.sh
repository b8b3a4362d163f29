#!/bin/sh
# Builds netstrain in build/ and runs every test: the C++ unit tests, then
# the Python suite against the freshly built module and the companion package.
set -e
cd "$(dirname "$0")/.."
PYTHON="${PYTHON:-/usr/bin/python3}"
sh scripts/install-deps.sh --test
if [ ! -f build/build.ninja ]; then
    meson setup build >/dev/null
fi
meson compile -C build >/dev/null
meson test -C build --print-errorlogs
PYTHONPATH="$PWD/build:$PWD${PYTHONPATH:+:$PYTHONPATH}" "$PYTHON" -m pytest -q tests "$@"
