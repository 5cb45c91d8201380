# Phase times of the build, test and fuzz commands (sourced by them).
#
#   lectra_phase "<name>" <command>...
#
# runs the command and records under the name its wall-clock time and the
# processor time of all the processes it ran (which tells more than the wall
# clock on a shared or busy machine); the exit status is the command's. The
# outermost script that sources this file owns the record and prints it with
# lectra_phases_report from its EXIT trap, after success and after failure
# alike; the scripts it calls add their phases to the same record
# (LECTRA_PHASE_LOG).
#
#   lectra_phase_note "<text>"
#
# adds a line the report prints below its table, for what a reader must not
# miss at the end of a long log (say, a part of the build left out).
#
# When the owner sets LECTRA_PHASE_SERIAL (the names of the phases that run
# on one core, "|" between them), the report adds what the run would take on
# two cores, CI's smallest machine, beside each phase and in all: a serial
# phase's wall clock, half the processor time of the others, or what a phase
# said itself with
#
#   lectra_phase_two_cores "<name>" <microseconds>
#
# (the fuzz run, whose length is its budget of wall-clock time, not its
# work). Past LECTRA_PHASE_WARN_MINUTES (default 60) it prints a warning
# line, not a failure.

# Processor time in microseconds used so far by the finished children of
# the script (user and system; fields cutime and cstime of its stat record).
lectra_phase_cpu() {
  local fields
  read -r -a fields < "/proc/$$/stat"
  echo $(( (fields[15] + fields[16]) * lectra_phase_tick ))
}

if [ -z "${LECTRA_PHASE_LOG:-}" ]; then
  LECTRA_PHASE_LOG=$(mktemp)
  export LECTRA_PHASE_LOG
  lectra_phase_owner=1
  lectra_phase_start=${EPOCHREALTIME/./}
  lectra_phase_load=$(cut -d' ' -f1-3 /proc/loadavg)
  lectra_phase_tick=$(( 1000000 / $(getconf CLK_TCK) ))
  export lectra_phase_tick
  lectra_phase_start_cpu=$(lectra_phase_cpu)
else
  lectra_phase_owner=0
fi

# Microseconds as "12.3 s" or "4 min 05.6 s".
lectra_phase_format() {
  local tenths=$(( ($1 + 50000) / 100000 ))
  local seconds=$(( tenths / 10 )) tenth=$(( tenths % 10 ))
  if [ "$seconds" -ge 60 ]; then
    printf '%d min %02d.%d s' $(( seconds / 60 )) $(( seconds % 60 )) "$tenth"
  else
    printf '%d.%d s' "$seconds" "$tenth"
  fi
}

# The command runs in a subshell with errexit on, so a failing step inside a
# phase function ends the phase at once, as it would in the script itself;
# bash ignores errexit in conditions, though, so a phase that is a shell
# function is called as a plain command, not in "if", "&&" or "||".
lectra_phase() {
  local name=$1
  shift
  local start=${EPOCHREALTIME/./} cpu status errexit=0
  cpu=$(lectra_phase_cpu)
  [[ $- == *e* ]] && errexit=1
  set +e
  ( set -e; "$@" )
  status=$?
  [ "$errexit" = 0 ] || set -e
  printf '%s\t%s\t%s\t%s\n' "$name" $(( ${EPOCHREALTIME/./} - start )) \
         $(( $(lectra_phase_cpu) - cpu )) "$status" >> "$LECTRA_PHASE_LOG"
  return "$status"
}

lectra_phase_note() {
  printf '%s\t%s\n' "#note" "$1" >> "$LECTRA_PHASE_LOG"
}

lectra_phase_two_cores() {
  printf '%s\t%s\t%s\n' "#two cores" "$1" "$2" >> "$LECTRA_PHASE_LOG"
}

# Prints the recorded phases (only in the owning script) and removes the record.
lectra_phases_report() {
  [ "$lectra_phase_owner" = 1 ] || return 0
  local name wall cpu status projection=0 projected=0
  [ -z "${LECTRA_PHASE_SERIAL:-}" ] || projection=1
  local -A two_cores
  while IFS=$'\t' read -r name wall cpu status; do
    [ "$name" != "#two cores" ] || two_cores[$wall]=$cpu
  done < "$LECTRA_PHASE_LOG"
  echo
  echo "== Phase times: ${LECTRA_JOBS:-$(nproc)} jobs on $(nproc) cores;" \
       "load average at start $lectra_phase_load, at end $(cut -d' ' -f1-3 /proc/loadavg)"
  printf '   %-18s %16s %18s' "phase" "wall clock" "processor time"
  [ "$projection" = 0 ] || printf ' %16s' "on two cores"
  echo
  while IFS=$'\t' read -r name wall cpu status; do
    [[ "$name" != "#"* ]] || continue
    printf '   %-18s %16s %18s' "$name" "$(lectra_phase_format "$wall")" "$(lectra_phase_format "$cpu")"
    if [ "$projection" = 1 ]; then
      local two=$(( cpu / 2 ))
      if [ -n "${two_cores[$name]:-}" ]; then
        two=${two_cores[$name]}
      elif [[ "|$LECTRA_PHASE_SERIAL|" == *"|$name|"* ]]; then
        two=$wall
      fi
      projected=$(( projected + two ))
      printf ' %16s' "$(lectra_phase_format "$two")"
    fi
    [ "$status" = 0 ] && echo || echo "   FAILED (exit status $status)"
  done < "$LECTRA_PHASE_LOG"
  printf '   %-18s %16s %18s' "total" "$(lectra_phase_format $(( ${EPOCHREALTIME/./} - lectra_phase_start )))" \
         "$(lectra_phase_format $(( $(lectra_phase_cpu) - lectra_phase_start_cpu )))"
  [ "$projection" = 0 ] || printf ' %16s' "$(lectra_phase_format "$projected")"
  echo
  while IFS=$'\t' read -r name wall; do
    [ "$name" != "#note" ] || echo "   NOTE: $wall"
  done < "$LECTRA_PHASE_LOG"
  if [ "$projection" = 1 ]; then
    echo "   on two cores this run would take about $(lectra_phase_format "$projected")" \
         "(serial phases' wall clock, the fuzz run's budget, half the other phases' processor time)"
    local limit=$(( ${LECTRA_PHASE_WARN_MINUTES:-60} * 60 * 1000000 ))
    if [ "$projected" -gt "$limit" ]; then
      echo "WARNING: the two-core projection passes ${LECTRA_PHASE_WARN_MINUTES:-60} minutes; CI allows 90 on two cores." \
           "Make the build or the tests cheaper before it is reached."
    fi
  fi
  rm -f "$LECTRA_PHASE_LOG"
}
