# Records of fuzz runs that passed, so that running the test command again
# over the same tree on the same machine does not repeat a fuzz run it has
# already passed (sourced by scripts/fuzz.sh).
#
# A target's run is a function of what it was built from and how it was run:
# the checkout's tree (sources, corpora, weights), the build's configuration
# and compiler, the installed packages it links and reads, the sanitizers'
# options, the fixed random seed, its seconds and its time-out per input. A
# run over all of those again takes the same path through the same code
# (the seed fixes the mutations), so it checks nothing the first did not.
# Its record is kept under the checksum of all of them; any change to one,
# an uncommitted change in the checkout or a checkout that is not a git
# clone gives no checksum, and the target is fuzzed. A failed run is never
# recorded. Records live in the user's cache folder
# (LECTRA_FUZZ_RECORDS, default ~/.cache/lectra/fuzz-passed) and go after 30
# days unused.

FUZZ_RECORDS=${LECTRA_FUZZ_RECORDS:-${XDG_CACHE_HOME:-$HOME/.cache}/lectra/fuzz-passed}

# Prints the checksum of the run's circumstances that do not depend on the
# target (build folder $1, seed $2), or nothing when runs are not to be
# recorded: a fresh seed on each run (seed 0), a checkout with changes or
# outside git, or LECTRA_FUZZ_AGAIN=1.
fuzz_records_key() {
  local build=$1 seed=$2 tree
  [ "${LECTRA_FUZZ_AGAIN:-0}" != 1 ] && [ "$seed" != 0 ] || return 0
  tree=$(git rev-parse -q --verify 'HEAD^{tree}' 2>/dev/null) || return 0
  [ -z "$(git status --porcelain 2>/dev/null)" ] || return 0
  local compiler
  compiler=$(sed -n 's/^CMAKE_CXX_COMPILER:[A-Z]*=//p' "$build/CMakeCache.txt" 2>/dev/null)
  [ -n "$compiler" ] || return 0
  {
    echo "tree $tree"
    "$compiler" --version
    # The options the build was configured with, the checkout's path
    # taken out (another clone of the tree builds the same targets); the
    # entries CMake keeps for itself name the clone's folders.
    grep -E '^(CMAKE_(C|CXX)_(COMPILER|FLAGS[A-Z_]*)|CMAKE_BUILD_TYPE|CMAKE_(EXE|SHARED)_LINKER_FLAGS[A-Z_]*|LECTRA_[A-Z0-9_]+):[A-Z]+=' \
        "$build/CMakeCache.txt" | grep -v '^[^:]*:INTERNAL=' | sed "s|$PWD|@|g"
    dpkg-query -W -f '${Package} ${Version}\n' 2>/dev/null
    env | grep -E '^[A-Z]+SAN_OPTIONS=' | sort
    echo "seed $seed"
  } | sha256sum | cut -d' ' -f1
}

# The record of target $2 run for $3 seconds with time-out $4 under key $1.
fuzz_record_path() {
  echo "$FUZZ_RECORDS/$(echo "$1 $2 $3 $4" | sha256sum | cut -d' ' -f1)"
}

# Whether record $1 exists (then marked used and its line printed).
fuzz_record_found() {
  [ -f "$1" ] || return 1
  touch "$1" 2>/dev/null
  cat "$1"
}

# Keeps record $1 of a passed run: its line $2.
fuzz_record_keep() {
  mkdir -p "$FUZZ_RECORDS" 2>/dev/null || return 0
  echo "$2" > "$1.$$.new" 2>/dev/null && mv "$1.$$.new" "$1" 2>/dev/null || rm -f "$1.$$.new"
}

# Removes records unused for 30 days.
fuzz_records_prune() {
  [ -d "$FUZZ_RECORDS" ] && find "$FUZZ_RECORDS" -type f -mtime +30 -delete 2>/dev/null
  return 0
}
