#!/usr/bin/env bash
# Installs the dependencies, builds every library and test with
# AddressSanitizer and UndefinedBehaviorSanitizer, runs all tests, then runs
# the threading tests under ThreadSanitizer, then every fuzz target over its
# seed corpus for a short bounded time.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh
# The desktop shell is optional: without its packages its tests are skipped.
if ! bash scripts/install-deps.sh --desktop; then
  echo "Desktop packages (GTK 3, WebKitGTK 4.1, Xvfb) could not be installed: the desktop tests are skipped."
fi

BUILD_DIR=${LECTRA_TEST_BUILD_DIR:-build/test}
JOBS=${LECTRA_JOBS:-$(nproc)}

cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=Debug \
      -DLECTRA_SANITIZE=ON -DLECTRA_TESTS=ON
cmake --build "$BUILD_DIR" -j "$JOBS"

export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
ctest --test-dir "$BUILD_DIR" --output-on-failure -j "$JOBS"

bash scripts/test-threads.sh

bash scripts/fuzz.sh
