# Waiting for the package manager's locks (sourced by scripts/install-deps.sh).
#
# Another install, or the system's own refresh of the package lists (on a
# fresh machine it often runs just after boot), holds the package manager's
# locks for minutes; the installer waits for them, up to LECTRA_APT_LOCK_WAIT
# seconds (default 900), instead of failing at once. apt-get waits for the
# package database's locks itself when given -o DPkg::Lock::Timeout, but
# fails at once on those of the package lists and the download folder, so
#
#   apt_waiting <command>...
#
# runs the command (an apt-get given -o DPkg::Lock::Timeout="$APT_LOCK_WAIT")
# and, while it fails on a lock, again every few seconds until that time has
# passed; its exit status is the command's last.
APT_LOCK_WAIT=${LECTRA_APT_LOCK_WAIT:-900}
apt_waiting() {
  local deadline=$(( SECONDS + APT_LOCK_WAIT )) status errors
  errors=$(mktemp "${TMPDIR:-/tmp}/lectra-apt.XXXXXX") || return
  while :; do
    status=0
    "$@" 2> "$errors" || status=$?
    cat "$errors" >&2
    if [ "$status" = 0 ] || [ "$SECONDS" -ge "$deadline" ] || ! grep -q 'Could not get lock\|Unable to lock' "$errors"; then
      rm -f "$errors"
      return "$status"
    fi
    echo "install-deps: the package manager's lock is held; trying again for up to $(( deadline - SECONDS )) s"
    sleep 3
  done
}
