#!/bin/sh
# Builds netstrain in build/ and runs every test: the C++ unit tests, the
# same tests under AddressSanitizer and UndefinedBehaviorSanitizer (in
# build-asan/; NETSTRAIN_SKIP_SANITIZERS=1 skips them), then the Python
# suite against the freshly built module and the companion package. Extra arguments go to pytest.
set -e
cd "$(dirname "$0")/.."
PYTHON="${PYTHON:-/usr/bin/python3}"
sh scripts/install-deps.sh --test
[ -f build/build.ninja ] || meson setup build >/dev/null
meson compile -C build >/dev/null
meson test -C build --print-errorlogs
if [ -z "$NETSTRAIN_SKIP_SANITIZERS" ]; then
    [ -f build-asan/build.ninja ] || meson setup build-asan -Db_sanitize=address,undefined \
        -Db_lundef=false -Dbuildtype=debugoptimized >/dev/null
    meson compile -C build-asan tests/unit_tests >/dev/null
    echo "unit tests under ASan + UBSan:"
    ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 \
        build-asan/tests/unit_tests --gtest_brief=1
fi
PYTHONPATH="$PWD/build:$PWD${PYTHONPATH:+:$PYTHONPATH}" "$PYTHON" -m pytest -q tests "$@"
