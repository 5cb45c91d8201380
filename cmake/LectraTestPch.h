// GoogleTest, precompiled once per test executable when LECTRA_PCH_STD is on
// (CMakeLists.txt reads the #include lines of this file).
#include <gtest/gtest.h>
