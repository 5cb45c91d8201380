#!/usr/bin/env bash
# The test command (CI runs it through .ci/run). Installs the dependencies,
# then:
# 1. builds every library, test and fuzz target once with clang (16; see
#    scripts/clang.sh),
#    AddressSanitizer and UndefinedBehaviorSanitizer, -Werror and the standard
#    library's assertions (build/test), runs all tests with CTest, including
#    the replay of every fuzz corpus, and runs every fuzz target for a
#    bounded time (scripts/fuzz.sh; LECTRA_FUZZ_BUDGET seconds on each core;
#    a target run that this same clean tree passed on this machine before,
#    built and run the same way, is not repeated: scripts/fuzz-records.sh);
#    this build compiles each target's sources in unity batches, and the
#    fuzz targets, one file each, with one precompiled header of the
#    standard headers for all of them (LECTRA_PCH_FUZZ);
# 2. builds the tests labelled "threads" with ThreadSanitizer (build/tsan;
#    only the libraries and test files they need) and runs them; this build
#    compiles file by file, so what a unity batch would hide in a library
#    (a missing include, a helper defined in another file) still fails. It
#    precompiles the standard headers most files include, once per target
#    (LECTRA_PCH_STD), which halves its time; a file that forgets one of
#    those is left to the developer build, which has no precompiled header;
# 3. builds the reader's build, GCC in Release, configured as the build
#    command (scripts/build.sh) configures it and in the same build folder
#    (scripts/release.sh), all of it but the benchmarks, and runs all its
#    tests: a build folder the build command made has nothing left to build
#    here, and the build command finds only the benchmarks to build after
#    this.
# The two sanitizer builds keep line tables only as debug information (all
# the sanitizers' reports need). Every build goes through ccache when it is
# installed, with the cache in the user's cache folder shared by every clone.
# A failing phase does not hide the others: the phases that do not need it
# still run, so one log shows every failure (a crash on a seed file fails the
# corpus replay in CTest and still leaves its input and bytes from the fuzz
# run). Finally prints the time each phase took and fails if any phase did.
# LECTRA_JOBS sets the parallelism (default: all cores).
set -uo pipefail
cd "$(dirname "$0")/.."
source scripts/phases.sh
source scripts/release.sh
source scripts/clang.sh
trap lectra_phases_report EXIT

BUILD_DIR=${LECTRA_TEST_BUILD_DIR:-build/test}
TSAN_BUILD_DIR=${LECTRA_TSAN_BUILD_DIR:-build/tsan}
RELEASE_DIR=$LECTRA_RELEASE_DIR
FUZZ_REPORT=$BUILD_DIR/fuzz/failures.txt
rm -f "$FUZZ_REPORT" "$BUILD_DIR/Testing/Temporary/LastTestsFailed.log" \
      "$TSAN_BUILD_DIR/Testing/Temporary/LastTestsFailed.log" "$RELEASE_DIR/Testing/Temporary/LastTestsFailed.log"
export LECTRA_JOBS=${LECTRA_JOBS:-$(nproc)}
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
export TSAN_OPTIONS=${TSAN_OPTIONS:-halt_on_error=1:second_deadlock_stack=1}
# The phases that run on one core, for the two-core projection (the fuzz
# run gives its own: scripts/fuzz.sh).
export LECTRA_PHASE_SERIAL="dependency check|desktop packages|configure|tsan configure|release configure"
# A test group (one suite) that runs longer than this fails.
CTEST_TIMEOUT=${LECTRA_CTEST_TIMEOUT:-900}
# CTest starts the groups that took longest in its last run first, so that
# a long one does not run alone at the end. A fresh clone has no last run:
# the times of this machine's last run are kept in the user's cache folder
# beside ccache's, and given to a build folder that has none; on a machine
# that has run none, the checkout's times of the groups that take a second
# or more (tests/ctest-costs/, from a two-core run) start those first, and
# the others follow in the order they are defined.
COST_CACHE=${XDG_CACHE_HOME:-$HOME/.cache}/lectra
# Runs ctest in build folder $1 with the test times of its last run, or else
# the kept ones, or else the checkout's file $2 (the rest: ctest's
# arguments), and keeps the new ones. The kept times get the checkout's for
# the groups they do not name (groups new or renamed since this machine's
# last run), which CTest would otherwise start last.
ctest_with_costs() {
  local dir=$1 seed=$2 kept
  shift 2
  kept="$COST_CACHE/ctest-costs-$(basename "$dir").txt"
  mkdir -p "$dir/Testing/Temporary"
  if [ ! -s "$dir/Testing/Temporary/CTestCostData.txt" ]; then
    if [ -s "$kept" ]; then
      # CTest's file: a line a test (name, runs, seconds), then "---" and
      # the tests that failed.
      {
        sed '/^---$/,$d' "$kept"
        if [ -s "$seed" ]; then
          awk 'NR == FNR { if ($0 == "---") failed = 1; else if (!failed) known[$1] = 1; next }
               !($1 in known)' "$kept" "$seed"
        fi
        sed -n '/^---$/,$p' "$kept"
      } > "$dir/Testing/Temporary/CTestCostData.txt"
    elif [ -s "$seed" ]; then
      cp "$seed" "$dir/Testing/Temporary/CTestCostData.txt"
    fi
  fi
  local status=0
  ctest --test-dir "$dir" "$@" || status=$?
  if [ -s "$dir/Testing/Temporary/CTestCostData.txt" ] && mkdir -p "$COST_CACHE"; then
    cp "$dir/Testing/Temporary/CTestCostData.txt" "$kept.new" && mv "$kept.new" "$kept"
  fi
  return "$status"
}

failed=()
# Runs a phase and notes its failure.
phase() {
  if lectra_phase "$@"; then
    return 0
  fi
  failed+=("$1")
  return 1
}

phase "dependency check" bash scripts/install-deps.sh || exit 1
# Without the desktop packages the builds have no desktop shell, and its
# tests are skipped.
lectra_desktop_packages "the builds have no desktop shell, and its tests are skipped"

if phase "configure" cmake -S . -B "$BUILD_DIR" -G Ninja \
       -DCMAKE_C_COMPILER="$LECTRA_CLANG" -DCMAKE_CXX_COMPILER="$LECTRA_CLANGXX" -DCMAKE_BUILD_TYPE=Debug \
       -DLECTRA_SANITIZE=ON -DLECTRA_FUZZ=ON -DLECTRA_TESTS=ON -DLECTRA_UNITY=ON -DLECTRA_PCH_FUZZ=ON \
       -DLECTRA_DEBUG_INFO=lines &&
   phase "build" cmake --build "$BUILD_DIR" -j "$LECTRA_JOBS"; then
  phase "ctest" ctest_with_costs "$BUILD_DIR" tests/ctest-costs/test.txt --no-tests=error --output-on-failure \
      -j "$LECTRA_JOBS" --timeout "$CTEST_TIMEOUT"
  LECTRA_FUZZ_BUILD_DIR=$BUILD_DIR LECTRA_FUZZ_REPORT=$FUZZ_REPORT bash scripts/fuzz.sh || failed+=("fuzz")
fi

if phase "tsan configure" cmake -S . -B "$TSAN_BUILD_DIR" -G Ninja \
       -DCMAKE_C_COMPILER="$LECTRA_CLANG" -DCMAKE_CXX_COMPILER="$LECTRA_CLANGXX" -DCMAKE_BUILD_TYPE=Debug \
       -DLECTRA_TSAN=ON -DLECTRA_TESTS=ON -DLECTRA_UNITY=OFF -DLECTRA_PCH_STD=ON \
       -DLECTRA_DEBUG_INFO=lines &&
   phase "tsan build" cmake --build "$TSAN_BUILD_DIR" -j "$LECTRA_JOBS" --target lectra_thread_tests; then
  phase "tsan ctest" ctest_with_costs "$TSAN_BUILD_DIR" tests/ctest-costs/tsan.txt -L threads --no-tests=error \
      --output-on-failure -j "$LECTRA_JOBS" --timeout "$CTEST_TIMEOUT"
fi

# lectra_suite is every target of the build command's build but the
# benchmarks, which no test runs.
if phase "release configure" cmake -S . -B "$RELEASE_DIR" "${LECTRA_RELEASE_OPTIONS[@]}" &&
   phase "release build" cmake --build "$RELEASE_DIR" -j "$LECTRA_JOBS" --target lectra_suite; then
  phase "release ctest" ctest_with_costs "$RELEASE_DIR" tests/ctest-costs/release.txt --no-tests=error \
      --output-on-failure -j "$LECTRA_JOBS" --timeout "$CTEST_TIMEOUT"
fi

# CI shows only the end of the log: what failed is said again here, the
# failed test groups by name and the fuzz targets' reports (the full output
# of each stands above, where it happened).
failure_summary() {
  local dir list
  echo
  echo "== What failed"
  for dir in "$BUILD_DIR" "$TSAN_BUILD_DIR" "$RELEASE_DIR"; do
    list="$dir/Testing/Temporary/LastTestsFailed.log"
    if [ -s "$list" ]; then
      echo "-- test groups that failed in $dir:"
      sed 's/^/   /' "$list"
    fi
  done
  if [ -s "$FUZZ_REPORT" ]; then
    echo "-- fuzz targets' reports (at most 80 lines):"
    head -n 80 "$FUZZ_REPORT"
  fi
}

if [ ${#failed[@]} -gt 0 ]; then
  failure_summary
  echo "test command failed in: ${failed[*]}" >&2
  exit 1
fi
