#!/usr/bin/env bash
# Compiler launcher of the builds with precompiled headers (LECTRA_PCH_STD):
# compiles through ccache, except the precompiled headers themselves.
#
# A precompiled header records the absolute paths of its inputs, so ccache,
# which hashes it whole, would find nothing another clone of the project
# compiled with its own. Instead the header is compiled directly and written
# beside it, in "<header>.pch.sum", is a checksum of what it was made from:
# the compiler's version, its arguments without the checkout's path, and the
# headers' preprocessed text. ccache hashes that file in place of the header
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
  exec "$ccache" "${args[@]}"
fi

rm -f "$output.sum"
"$@" || exit
# The preprocessing run: the same arguments without the dependency file, the
# output and the header emission.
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
    -MD|-c) ;;
    -MT|-MF|-o) skip=1 ;;
    -emit-pch) unset 'args[${#args[@]}-1]' ;;  # and the -Xclang before it
    *) args+=("$arg") ;;
  esac
done
base=${CCACHE_BASEDIR:-$PWD}
{
  "$compiler" --version
  printf '%s\n' "${args[@]}" | sed "s|$base||g"
  "$compiler" "${args[@]}" -E -P -o - | sed "s|$base||g"
} | sha256sum > "$output.sum.new" && mv "$output.sum.new" "$output.sum"
