# shellcheck shell=bash
# Sourced by the benchmark scripts: finds the programs they run.
#
#   lectra_bench_program ROOT GIVEN NAME
# prints GIVEN when set, else the release build's tools/NAME/NAME, else the
# test build's, else nothing.
lectra_bench_program() {
  local root=$1 given=$2 name=$3 candidate
  if [ -n "$given" ]; then echo "$given"; return; fi
  for candidate in "$root/build/release/tools/$name/$name" "$root/build/test/tools/$name/$name"; do
    if [ -x "$candidate" ]; then echo "$candidate"; return; fi
  done
}

#   lectra_bench_corpus ROOT GIVEN KIND
# prints GIVEN when set, else the shared corpus's KIND folder beside the
# checkout (or beside the folder of its worktree) where it is there, else
# nothing.
lectra_bench_corpus() {
  local root=$1 given=$2 kind=$3 candidate
  if [ -n "$given" ]; then echo "$given"; return; fi
  for candidate in "$root/../shared/corpus/$kind" "$root/../../shared/corpus/$kind"; do
    if [ -d "$candidate" ]; then echo "$candidate"; return; fi
  done
}

#   lectra_bench_require SCRIPT VARIABLES NAME=PATH... -- TOOL...
# exits with a message from SCRIPT when a NAME's PATH is not an executable
# (built, or named in VARIABLES) or a TOOL is not on the PATH.
lectra_bench_require() {
  local script=$1 variables=$2 named
  shift 2
  while [ $# -gt 0 ] && [ "$1" != "--" ]; do
    named=$1
    shift
    if [ ! -x "${named#*=}" ]; then
      echo "$script: build ${named%%=*} first (or name it in $variables)" >&2
      exit 1
    fi
  done
  [ $# -gt 0 ] && shift
  for named in "$@"; do
    if ! command -v "$named" >/dev/null; then
      echo "$script: $named is missing (bash scripts/install-deps.sh)" >&2
      exit 1
    fi
  done
}
