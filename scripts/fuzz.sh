#!/usr/bin/env bash
# Builds the libFuzzer targets with clang (scripts/clang.sh; AddressSanitizer and
# UndefinedBehaviorSanitizer, optimised) and runs all of them over their seed
# corpora, in parallel on LECTRA_JOBS cores (default: all).
#
# Time: LECTRA_FUZZ_BUDGET is the fuzz run's wall-clock time in seconds
# (default 240): BUDGET seconds on each of the LECTRA_JOBS cores, shared by
# the targets by their weights (fuzz/weights.txt: targets whose inputs cost
# much get more), at least MIN_SECONDS each; the longest runs start first, so
# the phase takes about BUDGET seconds however many targets and cores there
# are: fewer cores give each target fewer seconds, not the phase more.
# LECTRA_FUZZ_SECONDS instead gives every target that many seconds, for long
# searches.
#
# The random seed is fixed (LECTRA_FUZZ_SEED, default 1) so that a run over the
# same code takes the same path and a failure can be replayed; set it to 0 for
# a fresh seed on each run when searching for new faults. Because the path is
# the same, a target run that passed is recorded (scripts/fuzz-records.sh)
# and not repeated when the same clean tree is fuzzed again on this machine,
# built and run the same way; LECTRA_FUZZ_AGAIN=1 repeats it. The seeds are copied
# to a scratch folder so the repository stays unchanged.
#
# A crash, leak, time-out (LECTRA_FUZZ_TIMEOUT seconds for one input, default
# 10, or the longer time-out a target's line in fuzz/weights.txt gives) or
# out-of-memory input is kept in
# build/fuzz/artifacts/ (LECTRA_FUZZ_ARTIFACTS); the log shows its size, its
# bytes when it is small, and the commands that replay it.
#
# The build folder is build/fuzz (LECTRA_FUZZ_BUILD_DIR); a folder already
# configured with LECTRA_FUZZ (such as the test command's) is used as it is.
# The reports of the targets that failed are also written to
# LECTRA_FUZZ_REPORT (default build/fuzz/artifacts/failures.txt; emptied at the
# start of a run), so a caller that prints only the end of its log, as CI
# does, can show them again last.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/phases.sh
source scripts/clang.sh
source scripts/fuzz-records.sh

BUILD_DIR=${LECTRA_FUZZ_BUILD_DIR:-build/fuzz}
ARTIFACTS=${LECTRA_FUZZ_ARTIFACTS:-build/fuzz/artifacts}
BUDGET=${LECTRA_FUZZ_BUDGET:-240}
SEED=${LECTRA_FUZZ_SEED:-1}
# libFuzzer's time-out per input counts wall-clock time, which a machine
# shared by several builds stretches: the slowest seed of any target takes
# about 1 s under the sanitizers (3.4 s with the machine loaded four times
# over), so 10 s leaves room and still stops a run that hangs.
TIMEOUT=${LECTRA_FUZZ_TIMEOUT:-10}
JOBS=${LECTRA_JOBS:-$(nproc)}
# A run's first second or so goes to starting the target and reading its
# seeds; below this it would hardly fuzz.
MIN_SECONDS=3
HEX_LIMIT=4096
REPORT=${LECTRA_FUZZ_REPORT:-$ARTIFACTS/failures.txt}

scratch=$(mktemp -d)
trap 'status=$?; kill $(jobs -p) 2>/dev/null || true; rm -rf "$scratch"; lectra_phases_report; exit $status' EXIT

fuzz_build() {
  if ! grep -q '^LECTRA_FUZZ:BOOL=ON$' "$BUILD_DIR/CMakeCache.txt" 2>/dev/null; then
    cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_C_COMPILER="$LECTRA_CLANG" -DCMAKE_CXX_COMPILER="$LECTRA_CLANGXX" \
          -DCMAKE_BUILD_TYPE=Debug -DLECTRA_FUZZ=ON -DLECTRA_TESTS=OFF || return
  fi
  cmake --build "$BUILD_DIR" -j "$JOBS" --target $(cat "$BUILD_DIR/fuzz/fuzz_targets.txt")
}
lectra_phase "fuzz build" fuzz_build
read -r -d '' -a targets < "$BUILD_DIR/fuzz/fuzz_targets.txt" || true

# Seconds per target: its weight's share of the budget; and the time-out of
# one input, TIMEOUT unless its line gives a longer one.
declare -A weight seconds input_timeout
for target in "${targets[@]}"; do
  weight[$target]=1
  input_timeout[$target]=$TIMEOUT
done
while read -r name value longer _; do
  [[ -z "$name" || "$name" == \#* ]] && continue
  [ -n "${weight[fuzz_$name]:-}" ] || continue
  weight[fuzz_$name]=$value
  if [ -n "${longer:-}" ] && [ "$longer" -gt "$TIMEOUT" ]; then
    input_timeout[fuzz_$name]=$longer
  fi
done < fuzz/weights.txt
total_weight=0
for target in "${targets[@]}"; do
  total_weight=$(( total_weight + weight[$target] ))
done
# Fills the array named $2 with each target's seconds on $1 cores: the
# phase's BUDGET seconds on each core, shared by weight. A target whose share
# falls short of MIN_SECONDS gets MIN_SECONDS and the others share what is
# left, until none falls short; the whole seconds of their shares fall short
# of what they share by up to one a target, and those seconds go to the
# targets whose shares lost most in the rounding, so that the shares add up
# to the budget. Only when the minimums alone pass it (a hundred targets on
# one core) does the phase take longer.
fuzz_shares() {
  local cores=$1 target more=1 handed=0
  local -n share=$2
  if [ -n "${LECTRA_FUZZ_SECONDS:-}" ]; then
    for target in "${targets[@]}"; do
      share[$target]=$LECTRA_FUZZ_SECONDS
    done
    return
  fi
  local pool=$(( BUDGET * cores )) pool_weight=$total_weight
  local -A least=()
  # A target left short only ever leaves the others less, so one that falls
  # short on the way falls short at the end too.
  while [ "$more" = 1 ]; do
    more=0
    for target in "${targets[@]}"; do
      if [ -z "${least[$target]:-}" ] && [ $(( pool * weight[$target] )) -lt $(( MIN_SECONDS * pool_weight )) ]; then
        least[$target]=1
        pool=$(( pool - MIN_SECONDS ))
        pool_weight=$(( pool_weight - weight[$target] ))
        more=1
      fi
    done
  done
  for target in "${targets[@]}"; do
    if [ -n "${least[$target]:-}" ]; then
      share[$target]=$MIN_SECONDS
    else
      share[$target]=$(( pool * weight[$target] / pool_weight ))
      handed=$(( handed + share[$target] ))
    fi
  done
  while read -r _ target; do
    [ "$handed" -lt "$pool" ] || break
    share[$target]=$(( share[$target] + 1 ))
    handed=$(( handed + 1 ))
  done < <(for target in "${targets[@]}"; do
             [ -n "${least[$target]:-}" ] || echo "$(( pool * weight[$target] % pool_weight )) $target"
           done | sort -k1,1nr -k2,2)
}
# The seconds of this run, and those of a run on two cores, CI's smallest
# machine, for the test command's projection of its time there.
declare -A two_core_seconds
fuzz_shares "$JOBS" seconds
fuzz_shares 2 two_core_seconds
# The longest runs first, so that the last ones end together.
mapfile -t targets < <(for target in "${targets[@]}"; do echo "${seconds[$target]} $target"; done |
                       sort -k1,1nr -k2,2 | cut -d' ' -f2)

# A run that this same tree, built and run the same way, passed on this
# machine before is not repeated (scripts/fuzz-records.sh); long searches
# (LECTRA_FUZZ_SECONDS) always run.
records_key=""
if [ -z "${LECTRA_FUZZ_SECONDS:-}" ]; then
  records_key=$(fuzz_records_key "$BUILD_DIR" "$SEED")
  fuzz_records_prune
fi

# Runs one target in its own scratch folder; leaves its exit status in "status".
run_target() {
  local target=$1 corpus="fuzz/corpus/${1#fuzz_}" work="$scratch/$1" record="" before
  mkdir -p "$work/corpus" "$work/artifacts"
  if [ -n "$records_key" ]; then
    record=$(fuzz_record_path "$records_key" "$target" "${seconds[$target]}" "${input_timeout[$target]}")
    if before=$(fuzz_record_found "$record"); then
      echo 0 > "$work/status"
      touch "$work/skipped"
      printf '   %-24s passed before over this tree (%s); not fuzzed again\n' "$target" "$before"
      return
    fi
  fi
  cp -r "$corpus/." "$work/corpus/"
  local status=0
  # libFuzzer stops once the whole seconds since its start pass
  # -max_total_time, so a run lasts about a second longer than that: it is
  # given one second less than its share, which it then takes.
  local limit=$(( seconds[$target] - 1 ))
  [ "$limit" -ge 1 ] || limit=1
  # Its temporary files go in its scratch folder, which goes at the end: a
  # target that crashes or times out cannot remove them itself.
  mkdir -p "$work/tmp"
  TMPDIR="$work/tmp" "$BUILD_DIR/fuzz/$target" -max_total_time="$limit" -timeout="${input_timeout[$target]}" -seed="$SEED" \
      -rss_limit_mb=2048 -print_final_stats=0 -artifact_prefix="$work/artifacts/" \
      "$work/corpus" > "$work/log" 2>&1 || status=$?
  echo "$status" > "$work/status"
  local runs
  runs=$(grep -o 'Done [0-9]* runs' "$work/log" | tail -n 1 | cut -d' ' -f2)
  if [ "$status" = 0 ]; then
    printf '   %-24s passed, %s runs in %s s\n' "$target" "${runs:-?}" "${seconds[$target]}"
    [ -z "$record" ] || fuzz_record_keep "$record" "${runs:-?} runs in ${seconds[$target]} s, seed $SEED, $(date -u '+%Y-%m-%d %H:%M UTC')"
  else
    printf '   %-24s FAILED (exit status %s)\n' "$target" "$status"
  fi
}

# Shows what a failed target left behind, so the log alone lets a developer
# reproduce it.
report_failure() {
  local target=$1 work="$scratch/$1" artifact kept size
  echo
  echo "== $target failed; its report:"
  # From the sanitizer's or libFuzzer's first line of the fault, without the
  # shadow-memory map; the end of the log when there is no such line.
  awk '/ERROR: |runtime error:|ALARM: working on the last Unit|out-of-memory|deadly signal/ { on = 1 }
       /^Shadow bytes around/ { skip = 1 } /^==[0-9]+==ABORTING/ { skip = 0 }
       on && !skip' "$work/log" | head -n 120 > "$work/report"
  if [ -s "$work/report" ]; then cat "$work/report"; else tail -n 60 "$work/log"; fi
  mkdir -p "$ARTIFACTS"
  for artifact in "$work"/artifacts/*; do
    [ -f "$artifact" ] || continue
    kept="$ARTIFACTS/$target-$(basename "$artifact")"
    cp "$artifact" "$kept"
    size=$(stat -c %s "$kept")
    echo
    echo "== $target input kept: $kept ($size bytes)"
    if [ "$size" -le "$HEX_LIMIT" ]; then
      echo "   its bytes in hex (write them back with: xxd -r -p > input):"
      od -An -v -tx1 "$kept" | tr -d ' \n' | fold -w 64 | sed 's/^/   /'
      echo
    fi
    echo "   replay with libFuzzer:         $BUILD_DIR/fuzz/$target $kept"
    echo "   replay in a build without libFuzzer: <build>/fuzz/${target}_replay $kept"
    echo "   once fixed, keep it as a test: cp $kept fuzz/corpus/${target#fuzz_}/"
  done
}

fuzz_run() {
  if [ -n "${LECTRA_FUZZ_SECONDS:-}" ]; then
    echo "Fuzzing ${#targets[@]} targets for $LECTRA_FUZZ_SECONDS s each, $JOBS at a time, seed $SEED"
  else
    echo "Fuzzing ${#targets[@]} targets, $JOBS at a time, seed $SEED:" \
         "$BUDGET s on each core, shared by the weights of fuzz/weights.txt"
  fi
  local target running=0 failed=()
  for target in "${targets[@]}"; do
    if [ "$running" -ge "$JOBS" ]; then
      wait -n || true
      running=$(( running - 1 ))
    fi
    run_target "$target" &
    running=$(( running + 1 ))
  done
  wait
  local skipped=0
  for target in "${targets[@]}"; do
    [ "$(cat "$scratch/$target/status")" = 0 ] || failed+=("$target")
    [ ! -e "$scratch/$target/skipped" ] || skipped=$(( skipped + 1 ))
  done
  if [ "$skipped" -gt 0 ]; then
    echo "$skipped of ${#targets[@]} targets were not fuzzed again: this tree, built and run the same way," \
         "passed their runs on this machine before (LECTRA_FUZZ_AGAIN=1 fuzzes them again)"
  fi
  mkdir -p "$(dirname "$REPORT")"
  : > "$REPORT"
  for target in "${failed[@]}"; do
    report_failure "$target" | tee -a "$REPORT"
  done
  if [ ${#failed[@]} -gt 0 ]; then
    echo "fuzz targets failed: ${failed[*]}" >&2
    return 1
  fi
}
fuzz_status=0
lectra_phase "fuzz run" fuzz_run || fuzz_status=$?
# On two cores the run takes the two-core shares of the targets that ran
# here, two at a time.
two_core_total=0
for target in "${targets[@]}"; do
  [ -e "$scratch/$target/skipped" ] || two_core_total=$(( two_core_total + two_core_seconds[$target] ))
done
lectra_phase_two_cores "fuzz run" $(( two_core_total * 1000000 / 2 ))
exit "$fuzz_status"
