#!/usr/bin/env bash
# Installs the dependencies and builds Lectra in Release, with its tests and
# benchmarks, then runs the main job.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh

BUILD_DIR=${LECTRA_BUILD_DIR:-build/release}
JOBS=${LECTRA_JOBS:-$(nproc)}

cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=Release \
      -DLECTRA_TESTS=ON -DLECTRA_BENCH=ON
cmake --build "$BUILD_DIR" -j "$JOBS"

# Until a book can be opened, the main job is the build itself plus a quick
# self-check of the engine foundation.
"$BUILD_DIR/tests/foundation/foundation_tests" --gtest_brief=1
