#!/usr/bin/env bash
# Compiler launcher of the builds with precompiled headers (LECTRA_PCH_STD):
# compiles through ccache, except the precompiled headers themselves.
#
# A precompiled header records the absolute paths of its inputs, so ccache,
# which hashes it whole, would find nothing another clone of the project
# compiled with its own. Instead the header is made here (compiled, or taken
# from this script's own cache, below) and written beside it, in
# "<header>.pch.sum", is a checksum of what it was made from: the compiler's
# version, its arguments without the checkout's path, and the headers'
# preprocessed text. ccache hashes that file in place of the header
# (pch_external_checksum), so the objects compiled with it are found again
# from any clone, and a change to any header it holds or to its flags still
# misses.
#   ccache-pch.sh <ccache> <compiler> <arguments>...
set -u
ccache=$1
shift
export CCACHE_PCH_EXTSUM=true
export CCACHE_SLOPPINESS=${CCACHE_SLOPPINESS:-pch_defines,time_macros,include_file_mtime,include_file_ctime}

emits_pch=0
output=""
previous=""
for arg in "$@"; do
  [ "$arg" = "-emit-pch" ] && emits_pch=1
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
        "$compiler" --version
        printf '%s\n' "${args[@]}" | grep -v '^-M[DTF]$' | sed "s|$base||g"
        "$compiler" "${args[@]}" -E -P -o - | sed "s|$base||g"
      } | sha256sum) || sum=""

# Precompiled headers are kept between builds and clones under that
# checksum, in the user's cache folder beside ccache's, each with the source
# it was compiled from (CMake's empty cmake_pch.hxx.cxx): a header records
# its source's path, and preprocessing a file that uses the header (ccache
# does when it finds nothing in direct mode) reads that source again, so it
# must outlive the build folder that made it. Made with
# -fmodules-embed-all-files, the header carries the text of every other file
# it was made from, so it serves a clone whose checkout or build folder is
# elsewhere. The least recently used go when the folder passes
# LECTRA_PCH_CACHE_MB (default 2048).
cache=${LECTRA_PCH_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/lectra/pch}
key=${sum%% *}
if [ -n "$key" ] && [ -f "$cache/$key.pch" ] && [ -f "$cache/$key.cxx" ] &&
   cp "$cache/$key.pch" "$output.new" 2>/dev/null && mv "$output.new" "$output"; then
  touch "$cache/$key.pch" "$cache/$key.cxx" 2>/dev/null
else
  rm -f "$output.new"
  # The source is the argument after -c.
  compile=()
  source_at=-1
  for arg in "$@"; do
    [ "$source_at" = 0 ] && source_at=${#compile[@]}
    [ "$arg" = "-c" ] && source_at=0
    compile+=("$arg")
  done
  kept_source=""
  if [ -n "$key" ] && [ "$source_at" -gt 0 ] && mkdir -p "$cache" 2>/dev/null &&
     cp "${compile[$source_at]}" "$cache/$key.cxx.$$.new" 2>/dev/null &&
     mv "$cache/$key.cxx.$$.new" "$cache/$key.cxx" 2>/dev/null; then
    kept_source="$cache/$key.cxx"
    compile[$source_at]=$kept_source
  else
    rm -f "$cache/$key.cxx.$$.new"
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
        rm -f "$oldest" "${oldest%.pch}.cxx"
      done
    else
      rm -f "$kept"
    fi
  fi
fi
[ -n "$sum" ] && echo "$sum" > "$output.sum.new" && mv "$output.sum.new" "$output.sum"
