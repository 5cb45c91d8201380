# The clang that builds the sanitizer, fuzz and ThreadSanitizer builds of
# the test and fuzz commands (scripts/install-deps.sh installs it). clang 14,
# Debian's default clang, is refused by the build (see CMakeLists.txt).
# LECTRA_CLANG and LECTRA_CLANGXX choose another one, 15 or later.
export LECTRA_CLANG=${LECTRA_CLANG:-clang-16}
export LECTRA_CLANGXX=${LECTRA_CLANGXX:-clang++-16}
# The sanitizer runtimes name the functions and lines of a report's frames
# through llvm-symbolizer: clang 16's (scripts/install-deps.sh installs it)
# they find by themselves, but not another version's through PATH (Debian
# 12's llvm-symbolizer is a link into llvm-14's folder), and without one a
# report's frames are bare addresses. So they are given it by its path.
if [ -z "${ASAN_SYMBOLIZER_PATH:-}" ] || [ -z "${TSAN_SYMBOLIZER_PATH:-}" ]; then
  for lectra_symbolizer in "$(command -v llvm-symbolizer-16 || true)" "$(command -v llvm-symbolizer || true)"; do
    if [ -n "$lectra_symbolizer" ] && [ -x "$lectra_symbolizer" ]; then
      lectra_symbolizer=$(readlink -f "$lectra_symbolizer")
      export ASAN_SYMBOLIZER_PATH=${ASAN_SYMBOLIZER_PATH:-$lectra_symbolizer}
      export TSAN_SYMBOLIZER_PATH=${TSAN_SYMBOLIZER_PATH:-$lectra_symbolizer}
      break
    fi
  done
  unset lectra_symbolizer
fi
