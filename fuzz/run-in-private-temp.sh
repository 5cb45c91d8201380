#!/bin/sh
# Runs a command with TMPDIR set to an empty folder of its own, and fails
# when the command leaves anything in it: a fuzz target removes the work
# folders it made when its process ends, and so must every target.
#
#   run-in-private-temp.sh FOLDER COMMAND [ARGUMENT...]
set -u
temp=$1
shift
rm -rf "$temp" && mkdir -p "$temp" || exit 1
TMPDIR=$temp "$@"
status=$?
left=$(ls -A "$temp")
rm -rf "$temp"
[ "$status" -eq 0 ] || exit "$status"
if [ -n "$left" ]; then
  echo "left in TMPDIR:" $left >&2
  exit 1
fi
