// The test name of a paint fixture of tests/data/pdf/paint: its file name
// without the extension, '-' written as '_'.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace painttest {

inline std::string FixtureTestName(const ::testing::TestParamInfo<const char*>& info)
{
    std::string name = info.param;
    std::replace(name.begin(), name.end(), '-', '_');
    return name;
}

}  // namespace painttest
