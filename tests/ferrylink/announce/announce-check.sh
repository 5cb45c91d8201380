#!/usr/bin/env bash
# The desktop check of the DNS-SD announcement: in a private network and
# mount namespace (loopback and a veth pair whose two ends both stay inside,
# so no multicast leaves it), starts a D-Bus daemon on a private socket and
# avahi-daemon on that bus, runs the transfer service with announcing on
# (CHECK_PROGRAM), and looks for "Ferrylink" with avahi-browse -rpt _http._tcp.
# Then the program itself (LECTRA, "lectra transfer" on the veth address):
# first before the daemon runs, when it serves unannounced and says so in
# one line; then with the daemon, when avahi-browse finds it under the host
# name it prints, a request naming that host with the port is served and one
# naming another host is refused, and once the run ends the service is
# withdrawn. Exits 77 (a skip), saying why, when any of that cannot be had
# here.
#   announce-check.sh CHECK_PROGRAM LECTRA
set -u
check=$1
lectra=$2
skip() {
  echo "announce check skipped: $*"
  exit 77
}

if [ -z "${LECTRA_ANNOUNCE_INSIDE:-}" ]; then
  for tool in unshare ip dbus-daemon avahi-daemon avahi-browse curl; do
    command -v "$tool" >/dev/null 2>&1 || skip "$tool is not installed"
  done
  [ "$(id -u)" = 0 ] || skip "a private network namespace needs root"
  unshare -n -m true 2>/dev/null || skip "no private network and mount namespace here"
  LECTRA_ANNOUNCE_INSIDE=1 exec unshare -n -m --propagation private "$0" "$@"
fi

work=$(mktemp -d)
cleanup() {
  [ -n "${check_pid:-}" ] && kill "$check_pid" 2>/dev/null
  [ -n "${lectra_pid:-}" ] && kill "$lectra_pid" 2>/dev/null
  [ -f "$work/avahi.pid" ] && kill "$(cat "$work/avahi.pid")" 2>/dev/null
  avahi-daemon -k 2>/dev/null
  [ -f "$work/bus.pid" ] && kill "$(cat "$work/bus.pid")" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

ip link set lo up
ip link add flka type veth peer name flkb 2>/dev/null || skip "no veth pair in the private namespace"
ip addr add 169.254.77.1/16 dev flka
ip addr add 169.254.77.2/16 dev flkb
ip link set flka up
ip link set flkb up
mount -t tmpfs tmpfs /run 2>/dev/null || skip "cannot mount a private /run"
mkdir -p /run/avahi-daemon /run/dbus

cat > "$work/bus.conf" <<CONF
<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>system</type>
  <listen>unix:path=$work/bus</listen>
  <pidfile>$work/bus.pid</pidfile>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow user="*"/>
    <allow own="*"/>
    <allow send_destination="*"/>
    <allow receive_sender="*"/>
  </policy>
</busconfig>
CONF
dbus-daemon --config-file="$work/bus.conf" --fork || skip "the private D-Bus daemon did not start"
export DBUS_SYSTEM_BUS_ADDRESS="unix:path=$work/bus"

# No daemon yet: the service listens all the same, unannounced, and one
# line of the log says so.
"$lectra" transfer --home "$work/home" --bind 169.254.77.1 --port 0 --for 1 \
  > "$work/alone.out" 2> "$work/alone.err" < /dev/null
status=$?
if [ "$status" != 0 ] || ! grep -q '^address http://169.254.77.1:' "$work/alone.out" ||
   grep -q '^announced' "$work/alone.out" || [ "$(grep -c 'announce' "$work/alone.err")" != 1 ]; then
  echo "without a daemon lectra transfer did not serve unannounced with one line of log (status $status)"
  cat "$work/alone.out" "$work/alone.err"
  exit 1
fi
echo "announce check: without a daemon, served unannounced: $(grep announce "$work/alone.err")"

cat > "$work/avahi.conf" <<CONF
[server]
use-ipv4=yes
use-ipv6=no
allow-interfaces=flka
enable-dbus=yes
[wide-area]
enable-wide-area=no
[publish]
publish-hinfo=no
publish-workstation=no
[reflector]
enable-reflector=no
CONF
avahi-daemon --no-drop-root --no-chroot --no-rlimits -f "$work/avahi.conf" -D 2>"$work/avahi.log" ||
  skip "avahi-daemon did not start: $(tail -n 1 "$work/avahi.log")"
for _ in $(seq 50); do
  avahi-browse -atp >/dev/null 2>&1 && break
  sleep 0.1
done

"$check" 30 > "$work/check.out" 2> "$work/check.err" &
check_pid=$!
found=""
for _ in $(seq 40); do
  # Resolved entries ("=") name the service in their fourth field.
  if avahi-browse -rpt _http._tcp 2>/dev/null | grep -q '^=;[^;]*;[^;]*;Ferrylink;'; then
    found=yes
    break
  fi
  sleep 0.25
done
if [ -z "$found" ]; then
  echo "Ferrylink was not found by avahi-browse -rpt _http._tcp"
  cat "$work/check.out" "$work/check.err"
  avahi-browse -rpt _http._tcp
  exit 1
fi
avahi-browse -rpt _http._tcp | grep '^=;[^;]*;[^;]*;Ferrylink;'
echo "announce check: Ferrylink found"
kill "$check_pid" 2>/dev/null
wait "$check_pid" 2>/dev/null
check_pid=""
for _ in $(seq 40); do
  avahi-browse -rpt _http._tcp 2>/dev/null | grep -q ';Ferrylink;' || break
  sleep 0.25
done

# The program: announced under the host name it prints, and that name
# (with the port) is the only one besides the address that it serves.
"$lectra" transfer --home "$work/home" --bind 169.254.77.1 --port 0 --for 60 \
  > "$work/lectra.out" 2> "$work/lectra.err" < /dev/null &
lectra_pid=$!
announced=""
for _ in $(seq 200); do
  announced=$(sed -n 's|^announced http://||p' "$work/lectra.out")
  [ -n "$announced" ] && break
  kill -0 "$lectra_pid" 2>/dev/null || break
  sleep 0.1
done
if [ -z "$announced" ]; then
  echo "lectra transfer did not say it was announced"
  cat "$work/lectra.out" "$work/lectra.err"
  exit 1
fi
name=${announced%:*}
port=${announced##*:}
# Resolved: "=;interface;protocol;name;type;domain;host;address;port;txt".
entry=""
for _ in $(seq 40); do
  entry=$(avahi-browse -rpt _http._tcp 2>/dev/null | grep '^=;[^;]*;[^;]*;Ferrylink;' | head -n 1)
  [ -n "$entry" ] && break
  sleep 0.25
done
if [ -z "$entry" ] || [ "$(echo "$entry" | cut -d';' -f7)" != "$name" ] ||
   [ "$(echo "$entry" | cut -d';' -f8)" != 169.254.77.1 ] || [ "$(echo "$entry" | cut -d';' -f9)" != "$port" ]; then
  echo "avahi-browse did not find lectra's Ferrylink at $name ($announced): ${entry:-nothing}"
  avahi-browse -rpt _http._tcp
  cat "$work/lectra.err"
  exit 1
fi
echo "announce check: lectra transfer announced: $entry"
ask() {
  curl -s -o /dev/null -w '%{http_code}' --max-time 10 -H "Host: $1" "http://169.254.77.1:$port/"
}
for case in "$name:$port 200" "169.254.77.1:$port 200" "other.local:$port 403" "$name 403"; do
  host=${case% *}
  expected=${case##* }
  got=$(ask "$host")
  if [ "$got" != "$expected" ]; then
    echo "a request with Host: $host was answered $got, not $expected"
    exit 1
  fi
  echo "announce check: Host: $host answered $got"
done
kill -TERM "$lectra_pid"
wait "$lectra_pid"
status=$?
lectra_pid=""
if [ "$status" != 0 ]; then
  echo "lectra transfer ended with $status"
  cat "$work/lectra.err"
  exit 1
fi
withdrawn=""
for _ in $(seq 40); do
  if ! avahi-browse -rpt _http._tcp 2>/dev/null | grep -q ';Ferrylink;'; then
    withdrawn=yes
    break
  fi
  sleep 0.25
done
if [ -z "$withdrawn" ]; then
  echo "Ferrylink is still announced after lectra transfer ended"
  avahi-browse -rpt _http._tcp
  exit 1
fi
echo "announce check: withdrawn when the screen closed"
