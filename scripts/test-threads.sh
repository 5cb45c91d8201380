#!/usr/bin/env bash
# Builds the test suites that hold threading tests with ThreadSanitizer (a
# build of its own: it cannot share one with AddressSanitizer) and runs the
# tests whose names say Thread or Concurrent.
set -euo pipefail
cd "$(dirname "$0")/.."

BUILD_DIR=${LECTRA_TSAN_BUILD_DIR:-build/tsan}
JOBS=${LECTRA_JOBS:-$(nproc)}
SUITES=${LECTRA_TSAN_SUITES:-pdf_tests drux_thread_tests}

cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DLECTRA_TSAN=ON -DLECTRA_TESTS=ON
# shellcheck disable=SC2086
cmake --build "$BUILD_DIR" -j "$JOBS" --target $SUITES

export TSAN_OPTIONS=${TSAN_OPTIONS:-halt_on_error=1:second_deadlock_stack=1}
ctest --test-dir "$BUILD_DIR" --output-on-failure -j "$JOBS" -R 'Thread|Concurrent'
