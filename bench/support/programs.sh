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
