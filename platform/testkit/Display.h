// Whether the desktop tests have a display: DISPLAY names one. Without it
// they are skipped; a display that is named and does not answer fails them.
#pragma once

#include <cstdlib>

namespace plat::test {

inline bool displaySet() {
    const char* name = std::getenv("DISPLAY");
    return name != nullptr && *name != 0;
}

}  // namespace plat::test
