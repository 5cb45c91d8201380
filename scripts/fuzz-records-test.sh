#!/usr/bin/env bash
# Checks that scripts/fuzz.sh repeats no fuzz run that the same tree passed
# before and skips nothing else, and that it shares its budget of seconds on
# each core by the targets' weights: the fuzz command and its scripts copied
# into a scratch git repository, with a build folder of two stand-in targets
# (one that passes, one that fails) that note each time they run and the
# time they are given.
#   fuzz-records-test.sh [C++ compiler]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
compiler=${1:-c++}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
repo=$work/repo fuzz_repo=$work/repo
export LECTRA_FUZZ_RECORDS=$work/records LECTRA_FUZZ_ARTIFACTS=$work/artifacts
export LECTRA_FUZZ_BUDGET=10 LECTRA_JOBS=2
unset LECTRA_FUZZ_SECONDS LECTRA_FUZZ_AGAIN LECTRA_FUZZ_SEED
# Each run here keeps its own phase times: run from the test command, the
# runs would otherwise add their phases, failed on purpose, to its table.
unset LECTRA_PHASE_LOG LECTRA_PHASE_SERIAL lectra_phase_tick

mkdir -p "$repo/scripts" "$repo/fuzz/corpus/good" "$repo/fuzz/corpus/bad"
cp "$here/fuzz.sh" "$here/fuzz-records.sh" "$here/phases.sh" "$here/clang.sh" "$repo/scripts/"
: > "$repo/fuzz/weights.txt"
echo seed > "$repo/fuzz/corpus/good/one"
echo seed > "$repo/fuzz/corpus/bad/one"
printf '/build/\n' > "$repo/.gitignore"
# A build folder of checkout $1: its cache names the checkout's folders
# as CMake's does.
make_build() {
  local build=$1/build/fuzz
  mkdir -p "$build/fuzz"
  cat > "$build/CMakeCache.txt" <<EOF
CMAKE_GENERATOR:INTERNAL=Ninja
CMAKE_PROJECT_NAME:STATIC=stand_in
CMAKE_MAKE_PROGRAM:FILEPATH=$(command -v ninja)
CMAKE_CXX_COMPILER:FILEPATH=$compiler
CMAKE_CXX_FLAGS:STRING=-O1
LECTRA_FUZZ:BOOL=ON
LECTRA_RESOURCE_BUNDLE_DIR:INTERNAL=$build/Resources.bundle
LECTRA_TOOL_SCRIPT:FILEPATH=$1/tools/make.py
EOF
  printf 'build fuzz_good: phony\nbuild fuzz_bad: phony\n' > "$build/build.ninja"
  printf 'fuzz_good fuzz_bad' > "$build/fuzz/fuzz_targets.txt"
  local name status
  for name in good bad; do
    status=0
    [ "$name" = good ] || status=1
    printf '#!/bin/sh\necho run >> %s\necho "$*" > %s\necho "Done 7 runs in 1 second(s)"\nexit %s\n' \
        "$work/ran-$name" "$work/args-$name" "$status" > "$build/fuzz/fuzz_$name"
    chmod +x "$build/fuzz/fuzz_$name"
  done
}
make_build "$repo"
git -C "$repo" init -q
git -C "$repo" -c user.name=t -c user.email=t@t add -A
git -C "$repo" -c user.name=t -c user.email=t@t commit -q -m first

failures=0
# Runs the fuzz command of checkout $fuzz_repo ($@: extra environment), expecting it to fail
# (fuzz_bad always does), and checks which targets ran: $1 and $2 are
# whether fuzz_good and fuzz_bad are to run (1 or 0).
check_run() {
  local what=$1 good=$2 bad=$3
  shift 3
  rm -f "$work/ran-good" "$work/ran-bad"
  if env LECTRA_FUZZ_BUILD_DIR="$fuzz_repo/build/fuzz" "$@" bash "$fuzz_repo/scripts/fuzz.sh" > "$work/log" 2>&1; then
    echo "$what: the fuzz command passed with a failing target"
    failures=$(( failures + 1 ))
  fi
  local ran_good=0 ran_bad=0
  [ ! -e "$work/ran-good" ] || ran_good=1
  [ ! -e "$work/ran-bad" ] || ran_bad=1
  if [ "$ran_good$ran_bad" != "$good$bad" ]; then
    echo "$what: fuzz_good ran $ran_good (expected $good), fuzz_bad ran $ran_bad (expected $bad)"
    sed 's/^/   | /' "$work/log" | head -n 30
    failures=$(( failures + 1 ))
  fi
}

check_run "first run" 1 1
check_run "same tree again: the passed run is not repeated, the failed one is" 0 1
check_run "LECTRA_FUZZ_AGAIN=1" 1 1 LECTRA_FUZZ_AGAIN=1
check_run "a fresh seed on each run" 1 1 LECTRA_FUZZ_SEED=0
check_run "another seed" 1 1 LECTRA_FUZZ_SEED=2
check_run "another budget, so other seconds" 1 1 LECTRA_FUZZ_BUDGET=40
check_run "long searches always run" 1 1 LECTRA_FUZZ_SECONDS=3
check_run "other sanitizer options" 1 1 ASAN_OPTIONS=detect_leaks=0
echo change >> "$repo/fuzz/corpus/good/one"
check_run "a change not committed" 1 1
git -C "$repo" -c user.name=t -c user.email=t@t commit -q -am second
check_run "a new commit" 1 1
check_run "that commit again" 0 1
git clone -q "$repo" "$work/another-clone"
make_build "$work/another-clone"
fuzz_repo=$work/another-clone
check_run "the same commit in another clone" 0 1
fuzz_repo=$repo
sed -i 's/^CMAKE_CXX_FLAGS:STRING=-O1$/CMAKE_CXX_FLAGS:STRING=-O2/' "$repo/build/fuzz/CMakeCache.txt"
check_run "another build configuration" 1 1
touch "$repo/untracked"
check_run "an untracked file" 1 1
rm -f "$repo/untracked"
rm -rf "$repo/.git"
check_run "outside git" 1 1

# The budget is LECTRA_FUZZ_BUDGET seconds on each core, shared by weight;
# a share below 3 s is raised to 3 s and the other target gets the rest.
# libFuzzer is given a second less than the share, which it then takes
# (the checkout is outside git by now, so every run fuzzes).
printf 'good 1\nbad 3\n' > "$repo/fuzz/weights.txt"
check_seconds() {
  local jobs=$1 good=$2 bad=$3 given
  check_run "LECTRA_JOBS=$jobs" 1 1 LECTRA_JOBS="$jobs"
  given="$(grep -o -- '-max_total_time=[0-9]*' "$work/args-good") $(grep -o -- '-max_total_time=[0-9]*' "$work/args-bad")"
  if [ "$given" != "-max_total_time=$good -max_total_time=$bad" ]; then
    echo "LECTRA_JOBS=$jobs: the targets of weights 1 and 3 were given $given, not $good and $bad s"
    failures=$(( failures + 1 ))
  fi
}
check_seconds 2 4 14
check_seconds 1 2 6

[ "$failures" = 0 ] && echo "passed runs are kept and not repeated over the same tree, nothing else is skipped," \
                            "and the budget is shared by the cores and the weights"
exit $(( failures > 0 ))
