#!/usr/bin/env bash
# Builds the project with AddressSanitizer and UndefinedBehaviorSanitizer and
# runs every test. The build folder lives outside the sources (build-asan/ by
# default, BUILD_DIR to choose another); ccache keeps its cache in ~/.cache.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${BUILD_DIR:-$here/build-asan}"
jobs="$(nproc)"
export CCACHE_DIR="${CCACHE_DIR:-$HOME/.cache/ccache}"
cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DENABLE_SANITIZERS=ON -DBUILD_BENCHMARKS=ON
cmake --build "$build" -j "$jobs"
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"
export QT_QPA_PLATFORM=offscreen
# A broken soft assertion (winapi/soft_assert.h) aborts the test that met it.
export PLATFORM_FATAL_ASSERTS=1
status=0
# Twice as many tests as cores: a test spends a good part of its time waiting
# (its child processes, pipes, the disk), and one test per core leaves the
# cores idle then (on two cores: 154% busy and 8.6 minutes, against 193% and
# 7.4 minutes). The tests wait on events, not on the clock: the whole suite
# passes at that load.
ctest --test-dir "$build" --output-on-failure -j "$((2 * jobs))" --timeout 300 || status=$?
# Where the time goes, so a slow new test or compile unit shows in every run's
# log; the summary never changes the run's result.
/usr/bin/python3 "$here/tools/slowest.py" "$build" --top 15 || true
exit "$status"
