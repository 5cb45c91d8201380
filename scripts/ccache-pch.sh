#!/usr/bin/env bash
# Compiler launcher of the builds with precompiled headers (LECTRA_PCH_STD,
# LECTRA_PCH_FUZZ): compiles through ccache, except the precompiled headers
# themselves.
#
# A precompiled header records the absolute paths of its inputs, so ccache,
# which hashes it whole, would find nothing another clone of the project
# compiled with its own. Instead the header is made here (compiled, or taken
# from this script's own cache, below) and written beside it, in
# "<header>.pch.sum" (GCC's "<header>.gch.sum"), is a checksum of what it
# was made from: the compiler's version, its arguments without the
# checkout's path, and the headers' preprocessed text. ccache hashes that
# file in place of the header (pch_external_checksum), so the objects
# compiled with it are found again from any clone, and a change to any
# header it holds or to its flags still misses.
#   ccache-pch.sh <ccache> <compiler> <arguments>...
set -u
ccache=$1
shift
export CCACHE_PCH_EXTSUM=true
export CCACHE_SLOPPINESS=${CCACHE_SLOPPINESS:-pch_defines,time_macros,include_file_mtime,include_file_ctime}

# clang makes a header with -emit-pch, GCC when it compiles a C++ header
# (as clang's compile of one does too).
emits_pch=0
output=""
previous=""
for arg in "$@"; do
  if [ "$arg" = "-emit-pch" ]; then
    emits_pch=clang
  elif [ "$previous $arg" = "-x c++-header" ] && [ "$emits_pch" = 0 ]; then
    emits_pch=gcc
  fi
  [ "$previous" = "-o" ] && output=$arg
  previous=$arg
done
if [ "$emits_pch" = 0 ] || [ -z "$output" ]; then
  # ccache leaves arguments passed on with -Xclang as they are: the
  # precompiled header's own paths are given relative to the build folder
  # (the working directory), so that they are the same in every clone.
  args=()
  previous=""
  for arg in "$@"; do
    case $arg in
      "$PWD"/*) [ "$previous" = "-Xclang" ] && arg=${arg#"$PWD"/} ;;
    esac
    args+=("$arg")
    previous=$arg
  done
  # Depend mode: ccache takes the headers from the compiler's dependency
  # file (the precompiled header's checksum among them) instead of running
  # the preprocessor before each compile it has not seen, which cost a fifth
  # of a cold per-file build.
  export CCACHE_DEPEND=${CCACHE_DEPEND:-1}
  exec "$ccache" "${args[@]}"
fi

rm -f "$output.sum"
# The preprocessing run: the same arguments without the output, the
# compilation and the header emission; it writes the dependency file, which
# a header taken from the cache below needs as much as a compiled one.
compiler=$1
shift
args=()
skip=0
for arg in "$@"; do
  if [ "$skip" = 1 ]; then
    skip=0
    continue
  fi
  case $arg in
    -c) ;;
    -o) skip=1 ;;
    -emit-pch) unset 'args[${#args[@]}-1]' ;;  # and the -Xclang before it
    *) args+=("$arg") ;;
  esac
done
base=${CCACHE_BASEDIR:-$PWD}
sum=$(set -o pipefail
      {
        # The layout of the kept files: a header kept before its included
        # header was kept too named the build folder that made it.
        echo "kept header and source"
        "$compiler" --version
        printf '%s\n' "${args[@]}" | grep -v '^-M[DTF]$' | sed "s|$base||g"
        "$compiler" "${args[@]}" -E -P -o - | sed "s|$base||g"
      } | sha256sum) || sum=""

if [ "$emits_pch" = gcc ]; then
  # GCC's header is compiled here each time, in two or three seconds. Two
  # compiles of one header differ in their bytes, so objects looked up by
  # the header itself would be found only while ccache kept that one copy;
  # by its checksum they are found in any clone, whenever it was compiled.
  "$compiler" "$@" || exit
  [ -n "$sum" ] && echo "$sum" > "$output.sum.new" && mv "$output.sum.new" "$output.sum"
  exit 0
fi

# Precompiled headers are kept between builds and clones under that
# checksum, in the user's cache folder beside ccache's, each with the source
# it was compiled from (CMake's empty cmake_pch.hxx.cxx) and the header that
# source includes (cmake_pch.hxx): a header records both paths, an object
# compiled with it names both among its dependencies (ccache stops looking
# objects up by their headers, and ninja rebuilds them every time, when one
# of those is missing), and preprocessing a file that uses the header (ccache
# does when it finds nothing in direct mode) reads them again, so they must
# outlive the build folder that made them. Made with
# -fmodules-embed-all-files, the header carries the text of every other file
# it was made from, so it serves a clone whose checkout or build folder is
# elsewhere. The least recently used go when the folder passes
# LECTRA_PCH_CACHE_MB (default 2048).
cache=${LECTRA_PCH_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/lectra/pch}
# Copies $1 to $2 whole (through a new file renamed over it), or fails.
keep_copy() {
  if cp "$1" "$2.$$.new" 2>/dev/null && mv "$2.$$.new" "$2" 2>/dev/null; then
    return 0
  fi
  rm -f "$2.$$.new"
  return 1
}
key=${sum%% *}
if [ -n "$key" ] && [ -f "$cache/$key.pch" ] && [ -f "$cache/$key.cxx" ] && [ -f "$cache/$key.hxx" ] &&
   cp "$cache/$key.pch" "$output.new" 2>/dev/null && mv "$output.new" "$output"; then
  # Only the header's time marks it used: the kept source and included
  # header are among the dependencies of every object compiled with it, so
  # touching them would make those objects out of date in every build folder.
  touch "$cache/$key.pch" 2>/dev/null
else
  rm -f "$output.new"
  # The source is the argument after -c; the header it includes (CMake's
  # cmake_pch.hxx, which holds the #include lines) the argument after
  # "-Xclang -include -Xclang".
  compile=("$@")
  source_at=-1
  header_at=-1
  for (( i = 1; i + 1 < ${#compile[@]}; i++ )); do
    case ${compile[$i]} in
      -c) source_at=$(( i + 1 )) ;;
      -include)
        if [ "${compile[$(( i - 1 ))]}" = "-Xclang" ] && [ "${compile[$(( i + 1 ))]}" = "-Xclang" ]; then
          header_at=$(( i + 2 ))
        fi ;;
    esac
  done
  # Both are kept beside the header under its checksum and the header is
  # compiled from the kept copies: the header records their paths, and
  # every object compiled with it names them as its dependencies (for the
  # compiler cache and for ninja), so they must be files that outlive the
  # build folder, and the clone, that made it.
  kept_source=""
  if [ -n "$key" ] && [ "$source_at" -gt 0 ] && [ "$header_at" -gt 0 ] &&
     [ "$header_at" -lt "${#compile[@]}" ] && mkdir -p "$cache" 2>/dev/null &&
     keep_copy "${compile[$source_at]}" "$cache/$key.cxx" &&
     keep_copy "${compile[$header_at]}" "$cache/$key.hxx"; then
    kept_source="$cache/$key.cxx"
    compile[$source_at]=$kept_source
    compile[$header_at]=$cache/$key.hxx
  fi
  "$compiler" "${compile[@]}" -Xclang -fmodules-embed-all-files || exit
  if [ -n "$kept_source" ]; then
    kept="$cache/$key.pch.$$.new"
    if cp "$output" "$kept" 2>/dev/null && mv "$kept" "$cache/$key.pch" 2>/dev/null; then
      limit=${LECTRA_PCH_CACHE_MB:-2048}
      # Oldest first, until the folder is within its limit.
      while [ "$(du -sm "$cache" 2>/dev/null | cut -f1)" -gt "$limit" ]; do
        oldest=$(ls -1tr "$cache"/*.pch 2>/dev/null | head -n 1)
        [ -n "$oldest" ] && [ "$oldest" != "$cache/$key.pch" ] || break
        rm -f "$oldest" "${oldest%.pch}.cxx" "${oldest%.pch}.hxx"
      done
    else
      rm -f "$kept"
    fi
  fi
fi
[ -n "$sum" ] && echo "$sum" > "$output.sum.new" && mv "$output.sum.new" "$output.sum"
