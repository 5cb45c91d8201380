#!/usr/bin/env bash
# The desktop check of the DNS-SD announcement: in a private network and
# mount namespace (loopback and a veth pair whose two ends both stay inside,
# so no multicast leaves it), starts a D-Bus daemon on a private socket and
# avahi-daemon on that bus, runs the transfer service with announcing on
# (CHECK_PROGRAM), and looks for "Ferrylink" with avahi-browse -rpt _http._tcp.
# Exits 77 (a skip), saying why, when any of that cannot be had here.
#   announce-check.sh CHECK_PROGRAM
set -u
check=$1
skip() {
  echo "announce check skipped: $*"
  exit 77
}

if [ -z "${LECTRA_ANNOUNCE_INSIDE:-}" ]; then
  for tool in unshare ip dbus-daemon avahi-daemon avahi-browse; do
    command -v "$tool" >/dev/null 2>&1 || skip "$tool is not installed"
  done
  [ "$(id -u)" = 0 ] || skip "a private network namespace needs root"
  unshare -n -m true 2>/dev/null || skip "no private network and mount namespace here"
  LECTRA_ANNOUNCE_INSIDE=1 exec unshare -n -m --propagation private "$0" "$@"
fi

work=$(mktemp -d)
cleanup() {
  [ -n "${check_pid:-}" ] && kill "$check_pid" 2>/dev/null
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
