// A test with the harness, its window and a touch driver on it.
#pragma once

#include <gtest/gtest.h>

#include "testkit/Harness.h"
#include "testkit/TouchDriver.h"
#include "ui/Controls.h"

namespace plat::test {

class ScreenTest : public ::testing::Test {
protected:
    Harness h;
    std::shared_ptr<Window> window = h.window();
    TouchDriver touch{h, *window};
};

}  // namespace plat::test
