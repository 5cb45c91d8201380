#!/usr/bin/env bash
# Runs the credential store's keyring test (TEST_PROGRAM) three times, each
# in a private home (HOME and the XDG folders in a temporary folder, so the
# reader's own keyring is never touched): without a session bus; on a
# private session bus with a keyring daemon whose login collection is
# created and unlocked with a one-time random password; and on a new bus
# with the same collection left locked. Exits 77 (a skip), saying why, when
# the bus or the daemon cannot be had here.
#   keyring-check.sh TEST_PROGRAM
set -u
program=$1
skip() {
  echo "keyring check skipped: $*"
  exit 77
}
for tool in dbus-run-session gnome-keyring-daemon base64 head; do
  command -v "$tool" >/dev/null 2>&1 || skip "$tool is not installed"
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export HOME="$work/home" XDG_DATA_HOME="$work/data" XDG_CONFIG_HOME="$work/config" XDG_CACHE_HOME="$work/cache"
export XDG_RUNTIME_DIR="$work/run"
mkdir -p "$HOME" "$XDG_DATA_HOME" "$XDG_CONFIG_HOME" "$XDG_CACHE_HOME" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"
# No display: nothing may start a bus or a prompt of its own.
unset DISPLAY WAYLAND_DISPLAY DBUS_SESSION_BUS_ADDRESS GNOME_KEYRING_CONTROL

echo "== no session bus"
DBUS_SESSION_BUS_ADDRESS="unix:path=$work/no-bus" LECTRA_KEYRING=none "$program" || exit 1

echo "== an unlocked keyring on a private session bus"
# The keyring's password is made here, read by the daemon from its
# standard input and forgotten; the collection is removed with the folder.
dbus-run-session -- bash -c '
  head -c 24 /dev/urandom | base64 | tr -d "\n" |
    gnome-keyring-daemon --unlock --components=secrets >/dev/null || exit 77
  LECTRA_KEYRING=unlocked "$0"' "$program"
status=$?
[ "$status" = 77 ] && skip "the keyring daemon did not start"
[ "$status" = 0 ] || exit 1
[ -d "$XDG_DATA_HOME/keyrings" ] || skip "the keyring daemon kept no collection"

echo "== the same keyring, locked"
dbus-run-session -- bash -c '
  gnome-keyring-daemon --start --components=secrets >/dev/null </dev/null || exit 77
  LECTRA_KEYRING=locked "$0"' "$program"
status=$?
[ "$status" = 77 ] && skip "the keyring daemon did not start"
exit "$status"
