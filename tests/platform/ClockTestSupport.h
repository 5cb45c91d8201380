// The main loop's clock as the tests read it: virtual time under the harness.
#pragma once

#include "core/Runtime.h"

namespace plat::test {

// Seconds on the main loop's clock now.
inline double Now() { return MainLoop::main().now().count(); }

}  // namespace plat::test
