# The clang that builds the sanitizer, fuzz and ThreadSanitizer builds of
# the test and fuzz commands (scripts/install-deps.sh installs it). clang 14,
# Debian's default clang, is refused by the build (see CMakeLists.txt).
# LECTRA_CLANG and LECTRA_CLANGXX choose another one, 15 or later.
export LECTRA_CLANG=${LECTRA_CLANG:-clang-16}
export LECTRA_CLANGXX=${LECTRA_CLANGXX:-clang++-16}
