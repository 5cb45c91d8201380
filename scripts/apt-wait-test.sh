#!/usr/bin/env bash
# Checks that the installer's apt-get runs (scripts/apt-wait.sh) wait for a
# package manager's lock another process holds, and give up once their time
# has passed: apt-get refreshes the package lists of a private, empty
# package root (no sources, so nothing is fetched) while a Python process
# holds the lists' lock as apt does (an fcntl record lock).
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
holder=""
trap '[ -z "$holder" ] || kill "$holder" 2>/dev/null; rm -rf "$work"' EXIT
root=$work/root
mkdir -p "$root/etc/apt/sources.list.d" "$root/etc/apt/apt.conf.d" "$root/etc/apt/preferences.d" \
         "$root/var/lib/apt/lists/partial" "$root/var/cache/apt/archives/partial" "$root/var/lib/dpkg"
touch "$root/etc/apt/sources.list" "$root/var/lib/dpkg/status"
refresh=(apt-get -q -o Dir="$root" -o Dir::State::status="$root/var/lib/dpkg/status"
         -o APT::Sandbox::User="$(id -un)" update)
lock=$root/var/lib/apt/lists/lock

# Holds the lists' lock for $1 seconds, in the background, once it has it.
hold_lock() {
  rm -f "$work/held"
  python3 -c 'import fcntl, os, sys, time
fd = os.open(sys.argv[1], os.O_RDWR | os.O_CREAT, 0o640)
fcntl.lockf(fd, fcntl.LOCK_EX)
open(sys.argv[2], "w").close()
time.sleep(float(sys.argv[3]))' "$lock" "$work/held" "$1" &
  holder=$!
  while [ ! -e "$work/held" ]; do sleep 0.1; done
}

failures=0
# Runs the refresh with a wait of $2 seconds while the lock is held for $3;
# $1 is what is expected: "passes" or "fails".
check() {
  local expected=$1 wait=$2 held=$3 status=0 outcome=passes
  hold_lock "$held"
  (source "$here/apt-wait.sh" && APT_LOCK_WAIT=$wait && apt_waiting "${refresh[@]}") > "$work/log" 2>&1 || status=$?
  [ "$status" = 0 ] || outcome=fails
  if [ "$outcome" != "$expected" ]; then
    echo "with a wait of $wait s and the lock held for $held s, the refresh $outcome:"
    sed 's/^/   | /' "$work/log"
    failures=$(( failures + 1 ))
  fi
  kill "$holder" 2>/dev/null
  wait "$holder" 2>/dev/null
  holder=""
}

# Nothing holds the lock: apt-get itself refreshes the empty root.
"${refresh[@]}" > "$work/log" 2>&1 || { echo "apt-get cannot refresh a private package root:"; cat "$work/log"; exit 1; }
check passes 30 2
check fails 1 30
[ "$failures" = 0 ] && echo "the installer waits for a held lock and gives up after its time"
exit $(( failures > 0 ))
