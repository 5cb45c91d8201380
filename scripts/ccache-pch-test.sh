#!/usr/bin/env bash
# Checks scripts/ccache-pch.sh across clones, on a small CMake project laid
# out as the builds with precompiled headers are: with clang, a precompiled
# header made in one clone and kept in the header cache serves a second
# clone after the first is gone (it names no file of the first clone); with
# either compiler, the second clone's objects are found in ccache, a second
# build there has nothing to do (an object that names a missing file among
# its dependencies is rebuilt by every build, and ccache stops finding it by
# its dependencies), and its objects are found again after the header is
# compiled once more.
#   ccache-pch-test.sh [C++ compiler]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
compiler=${1:-${LECTRA_CLANGXX:-clang++-16}}
ccache=$(command -v ccache) || { echo "ccache is not installed: nothing to check"; exit 0; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export CCACHE_DIR=$work/ccache LECTRA_PCH_CACHE=$work/pch CCACHE_NOHASHDIR=1
unset CCACHE_DEPEND CCACHE_DISABLE CCACHE_READONLY

make_clone() {
  mkdir -p "$1/src"
  cat > "$1/CMakeLists.txt" <<EOF
cmake_minimum_required(VERSION 3.20)
project(pchclone CXX)
set(CMAKE_CXX_STANDARD 20)
set(CMAKE_CXX_COMPILER_LAUNCHER bash $here/ccache-pch.sh $ccache)
add_subdirectory(src)
EOF
  cat > "$1/src/CMakeLists.txt" <<EOF
add_library(counts STATIC a.cpp b.cpp)
target_precompile_headers(counts PRIVATE <vector> <string>)
EOF
  printf 'int a(const std::vector<std::string>& v) { return static_cast<int>(v.size()); }\n' > "$1/src/a.cpp"
  printf 'int b(const std::string& s) { return static_cast<int>(s.size()); }\n' > "$1/src/b.cpp"
}

build_clone() {
  (export CCACHE_BASEDIR=$1 &&
   cmake -S "$1" -B "$1/build/tsan" -G Ninja -DCMAKE_CXX_COMPILER="$compiler" > /dev/null &&
   cmake --build "$1/build/tsan" > /dev/null)
}

stat_of() {
  "$ccache" --print-stats | awk -v key="$1" '$1 == key { print $2 }'
}

make_clone "$work/first"
build_clone "$work/first"
status=0
# clang's header is kept for other clones, and names the files it was made
# from; none may be a file of the clone that made it, which another clone
# finds missing when the compiler, finding the file gone, does not map it to
# its own build folder.
if "$compiler" --version | grep -q clang && ! ls "$LECTRA_PCH_CACHE"/*.pch > /dev/null 2>&1; then
  echo "clang's precompiled header was not kept for other clones"
  status=1
fi
for kept in "$LECTRA_PCH_CACHE"/*.pch; do
  [ -f "$kept" ] || continue
  if grep -aq "$work/first" "$kept"; then
    echo "the kept header names a file of the clone that made it: $(grep -ao "$work/first[^[:cntrl:]]*" "$kept" | head -n 1)"
    status=1
  fi
done
rm -rf "$work/first"

make_clone "$work/second"
hits=$(stat_of direct_cache_hit)
build_clone "$work/second"
if [ "$(stat_of direct_cache_hit)" -lt $(( hits + 2 )) ]; then
  echo "the second clone's objects were not found in ccache by their dependencies"
  status=1
fi
again=$(cd "$work/second/build/tsan" && ninja -n -d explain 2>&1 | grep -v 'VerifyGlobs\|verify_globs' || true)
if [ -n "$again" ] && ! grep -q '^ninja: no work to do' <<< "$again"; then
  echo "a second build of the second clone has work to do:"
  echo "$again" | head -n 20
  status=1
fi
# The header compiled again, outside ccache: the objects compiled with it
# are still found (GCC's header differs in its bytes from one compile to
# the next).
header=$(cd "$work/second/build/tsan" && ninja -t targets all | grep -o '^[^:]*cmake_pch\.hxx\.[gp]ch' | head -n 1)
hits=$(stat_of direct_cache_hit)
(export CCACHE_BASEDIR=$work/second && cd "$work/second/build/tsan" && rm -f "$header" &&
 CCACHE_DISABLE=1 ninja "$header" > /dev/null && ninja > /dev/null)
if [ "$(stat_of direct_cache_hit)" -lt $(( hits + 2 )) ]; then
  echo "after the header was compiled again, its objects were not found in ccache"
  status=1
fi
[ "$status" = 0 ] && echo "the objects compiled with a precompiled header serve another clone"
exit "$status"
