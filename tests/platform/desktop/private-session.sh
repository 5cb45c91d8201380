#!/usr/bin/env bash
# Runs a desktop test program (and its arguments) on a private session bus
# of its own, which ends with it, and with LECTRA_PRIVATE_SESSION_BUS set:
# the tests that put stand-in services on the bus then know that it is
# theirs. GTK's accessibility bridge stays off, so nothing else is started
# on it. Without dbus-run-session the program runs on as it is, and those
# tests skip, saying why.
#   private-session.sh PROGRAM [ARGUMENT...]
set -u
export NO_AT_BRIDGE=1
if command -v dbus-run-session >/dev/null 2>&1; then
  exec dbus-run-session -- env LECTRA_PRIVATE_SESSION_BUS=1 "$@"
fi
echo "private-session.sh: dbus-run-session is not installed; the session bus tests skip" >&2
exec "$@"
