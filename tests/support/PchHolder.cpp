// An executable of no tests, compiled as the suites are, in which the build
// with precompiled headers makes the one header the suites share: the
// standard headers and GoogleTest (see tests/CMakeLists.txt). Its main is
// GoogleTest's.
