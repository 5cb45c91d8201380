#!/bin/sh
# Replays a fuzz target's seed folder with libFuzzer, without fuzzing: every
# seed runs once, with libFuzzer's leak check after each, and a crash, leak,
# time-out or out-of-memory seed fails the run and is named. Then compares
# the code the seeds reached with what an empty input reaches (libFuzzer's
# "cov:" figure, the edges run): seeds that stop at the input's first checks
# (a picture signature behind a stray byte, a selector byte the target reads
# otherwise) test nothing past them, and fail the replay.
#
#   replay-corpus.sh TARGET CORPUS-FOLDER
set -u
target=$1
corpus=$2
# Bytes that fail the first checks still take a few branches of them that
# an empty input does not (a wrong signature two edges more); seeds that
# reach the parser behind those checks add tens of edges at the least.
margin=16

work=$(mktemp -d) || exit 1
trap 'rm -rf "$work"' EXIT
mkdir "$work/empty" || exit 1

# libFuzzer cuts seeds to its input length limit, by default the longest
# seed but at most 1 MiB: the limit is the longest seed, whatever its size.
largest=1
for seed in "$corpus"/*; do
  size=$(wc -c < "$seed")
  [ "$size" -le "$largest" ] || largest=$size
done

"$target" -runs=0 -artifact_prefix="$work/" "$work/empty" > "$work/empty.log" 2>&1
status=$?
if [ "$status" -ne 0 ]; then
  cat "$work/empty.log"
  echo "replay: $target failed on an empty input (exit status $status)" >&2
  exit "$status"
fi

"$target" -runs=0 -max_len="$largest" -artifact_prefix="$work/" "$corpus" > "$work/seeds.log" 2>&1
status=$?
if [ "$status" -ne 0 ]; then
  cat "$work/seeds.log"
  # libFuzzer names the input it kept by its SHA-1: the seed of that sum.
  for artifact in "$work"/*-*; do
    [ -f "$artifact" ] || continue
    sum=${artifact##*-}
    for seed in "$corpus"/*; do
      if [ "$(sha1sum < "$seed" | cut -c1-40)" = "$sum" ]; then
        echo "replay: the input of that report is the seed $seed" >&2
      fi
    done
  done
  echo "replay: $target failed over $corpus (exit status $status)" >&2
  exit "$status"
fi

empty=$(sed -n 's/.*INITED cov: \([0-9]*\).*/\1/p' "$work/empty.log")
seeds=$(sed -n 's/.*INITED cov: \([0-9]*\).*/\1/p' "$work/seeds.log")
if [ -z "$empty" ] || [ -z "$seeds" ]; then
  cat "$work/empty.log" "$work/seeds.log"
  echo "replay: libFuzzer gave no coverage figure" >&2
  exit 1
fi
if [ "$seeds" -lt $((empty + margin)) ]; then
  echo "replay: the seeds of $corpus reach $seeds edges, an empty input $empty:" \
       "they stop at the input's first checks" >&2
  exit 1
fi
echo "replay: the seeds of $corpus reach $seeds edges, an empty input $empty"
