// GoogleTest, precompiled once per test executable when LECTRA_PCH_STD is on
// (see CMakeLists.txt).
#include <gtest/gtest.h>
