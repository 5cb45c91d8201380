# What the build command (scripts/build.sh) and the test command share,
# sourced by both (after scripts/phases.sh). First the reader's build: the
# one the build command makes and the test command tests too, configured
# alike by both, so that a build folder one of them built serves the other
# as it is. GCC (the system's
# compiler), Release, with the tests and the benchmarks, each target's
# sources compiled in unity batches (cmake/LectraUnity.cmake) and the fuzz
# targets' replays with one precompiled header of the standard headers
# (LECTRA_PCH_FUZZ), as in the test command's sanitizer build.
LECTRA_RELEASE_DIR=${LECTRA_BUILD_DIR:-build/release}
LECTRA_RELEASE_OPTIONS=(-G Ninja -DCMAKE_BUILD_TYPE=Release -DLECTRA_TESTS=ON -DLECTRA_BENCH=ON
                        -DLECTRA_UNITY=ON -DLECTRA_PCH_FUZZ=ON)
# ccache: paths below the checkout are hashed relative to it and the build
# folder is not hashed, so another clone of the project finds the same
# objects (CMakeLists.txt maps the checkout out of what is compiled).
export CCACHE_BASEDIR=${CCACHE_BASEDIR:-$PWD}
export CCACHE_NOHASHDIR=${CCACHE_NOHASHDIR:-1}
# The desktop shell is optional: its packages are installed when they can
# be (scripts/install-deps.sh --desktop), and a build without them says so
# at the end of the phase table, where it is not lost in the log.
lectra_desktop_packages() {
  if ! lectra_phase "desktop packages" bash scripts/install-deps.sh --desktop; then
    lectra_phase_note "the desktop packages (GTK 3, WebKitGTK 4.1, Xvfb) could not be installed: $1"
  fi
}
