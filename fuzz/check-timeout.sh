#!/bin/sh
# Runs a fuzz target over a slow input with libFuzzer's time-out for one
# input at its smallest, one second, and fails unless libFuzzer stops it
# with its time-out report: a signal handler, a thread or a blocked signal
# that kept libFuzzer's alarm from the fuzzing thread would let the input
# run to its end instead.
#
#   check-timeout.sh TARGET INPUT
#
# libFuzzer looks at an input's time once a second, on a clock of its own,
# and reports once a look finds a whole second: a run of between one and
# two seconds can end between two looks. The input is run up to 20 times,
# each run timed anew and starting at another point between two looks, so
# that a run of more than a second is seen by one of them.
set -u
target=$1
input=$2
log=$(mktemp) || exit 1
trap 'rm -f "$log"' EXIT
"$target" -timeout=1 -runs=20 "$input" > "$log" 2>&1
status=$?
# libFuzzer's exit status for a time-out.
if [ "$status" -eq 70 ] && grep -q "ERROR: libFuzzer: timeout" "$log"; then
  echo "timeout: $target reported $input as slower than its time-out"
  exit 0
fi
cat "$log"
echo "timeout: $target ran $input 20 times under -timeout=1 without reporting a time-out (exit status $status)" >&2
exit 1
