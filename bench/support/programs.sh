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
