#!/usr/bin/env bash
# Runs a command under a virtual X server of its own and stops the server
# afterwards; exits with the command's status.
#
# The server picks a free display itself and writes its number once it
# accepts clients (-displayfd), so runs started at the same moment never take
# the same display, as `xvfb-run -a` can (it looks for a free number before
# its server takes it, and the loser fails at once). Clients get in with a
# cookie made for this run only, kept in a private folder. The server does
# not reset when its last client leaves (-noreset): a reset drops the
# connections made while it runs, so a test program that connects after
# the previous one left would find no display now and then.
#
# Usage: with-xvfb.sh [-s "SERVER ARGUMENTS"] COMMAND [ARGUMENT...]
set -uo pipefail
server_args="-screen 0 1280x1100x24"
if [ "${1:-}" = -s ]; then
  server_args=${2:-}
  shift 2 || true
fi
if [ $# -eq 0 ]; then
  echo "usage: with-xvfb.sh [-s 'server arguments'] command [argument...]" >&2
  exit 64
fi
work=$(mktemp -d) || exit 70
server=
cleanup() {
  if [ -n "$server" ]; then
    kill "$server" 2> /dev/null
    wait "$server" 2> /dev/null
  fi
  rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

# The cookie under a wildcard entry of no display number (family ffff, empty
# address and number), which serves whatever display the server then takes:
# the fields are xauth's hex list form, each after its length.
export XAUTHORITY="$work/auth"
cookie=$(od -An -N16 -tx1 /dev/urandom | tr -d ' \n')
protocol=4d49542d4d414749432d434f4f4b49452d31  # "MIT-MAGIC-COOKIE-1"
touch "$XAUTHORITY"
printf 'ffff 0000  0000  0012 %s 0010 %s\n' "$protocol" "$cookie" | xauth -q nmerge - ||
  { echo "with-xvfb.sh: xauth could not write the cookie" >&2; exit 70; }

# shellcheck disable=SC2086 # the server's arguments are words
Xvfb -displayfd 3 -nolisten tcp -noreset -auth "$XAUTHORITY" $server_args 3> "$work/display" 2> "$work/server.log" &
server=$!
for _ in $(seq 1 300); do
  [ -s "$work/display" ] && break
  if ! kill -0 "$server" 2> /dev/null; then
    server=
    echo "with-xvfb.sh: the X server did not start:" >&2
    cat "$work/server.log" >&2
    exit 70
  fi
  sleep 0.1
done
if [ ! -s "$work/display" ]; then
  echo "with-xvfb.sh: the X server gave no display within 30 s" >&2
  exit 70
fi
DISPLAY=":$(head -n 1 "$work/display" | tr -d '[:space:]')"
export DISPLAY
"$@"
