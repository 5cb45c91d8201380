#!/usr/bin/env bash
# Builds the libFuzzer targets with clang and runs each one over its seed
# corpus for a bounded time (LECTRA_FUZZ_SECONDS, default 20 per target).
# The seeds are copied to a scratch folder so the repository stays unchanged.
# The random seed is fixed (LECTRA_FUZZ_SEED, default 1) so that a run over
# the same code takes the same path and a failure can be replayed; set it to
# 0 for a fresh seed on each run when searching for new faults.
set -euo pipefail
cd "$(dirname "$0")/.."

BUILD_DIR=${LECTRA_FUZZ_BUILD_DIR:-build/fuzz}
SECONDS_PER_TARGET=${LECTRA_FUZZ_SECONDS:-20}
SEED=${LECTRA_FUZZ_SEED:-1}
JOBS=${LECTRA_JOBS:-$(nproc)}

CC=clang CXX=clang++ cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=Debug \
      -DLECTRA_FUZZ=ON -DLECTRA_TESTS=OFF
targets=$(cat "$BUILD_DIR/fuzz/fuzz_targets.txt")
cmake --build "$BUILD_DIR" -j "$JOBS" --target $targets

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
for target in $targets; do
  corpus="fuzz/corpus/${target#fuzz_}"
  work="$scratch/$target"
  mkdir -p "$work"
  if [ -d "$corpus" ]; then cp -r "$corpus/." "$work/"; fi
  echo "== $target (${SECONDS_PER_TARGET}s)"
  "$BUILD_DIR/fuzz/$target" -max_total_time="$SECONDS_PER_TARGET" -timeout=10 -seed="$SEED" \
      -rss_limit_mb=2048 -print_final_stats=0 -artifact_prefix="$scratch/" \
      "$work" 2>"$scratch/$target.log" || {
    tail -n 80 "$scratch/$target.log"
    echo "fuzz target $target failed" >&2
    exit 1
  }
done
