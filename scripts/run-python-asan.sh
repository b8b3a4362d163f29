#!/bin/sh
# Runs the Python suite against netstrain built with AddressSanitizer and
# UndefinedBehaviorSanitizer (in build-asan/). Leak checking is off: the
# interpreter itself keeps memory until exit. Extra arguments go to pytest.
set -e
cd "$(dirname "$0")/.."
PYTHON="${PYTHON:-/usr/bin/python3}"
sh scripts/install-deps.sh --test
[ -f build-asan/build.ninja ] || meson setup build-asan -Db_sanitize=address,undefined \
    -Db_lundef=false -Dbuildtype=debugoptimized >/dev/null
meson compile -C build-asan >/dev/null
LIBASAN="$(g++ -print-file-name=libasan.so)"
LIBUBSAN="$(g++ -print-file-name=libubsan.so)"
LD_PRELOAD="$LIBASAN $LIBUBSAN" \
ASAN_OPTIONS=detect_leaks=0:abort_on_error=1:allocator_may_return_null=1 \
UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 \
PYTHONPATH="$PWD/build-asan:$PWD${PYTHONPATH:+:$PYTHONPATH}" \
    "$PYTHON" -m pytest -q -p no:cacheprovider tests "$@"
