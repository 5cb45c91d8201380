// Waiting on the main loop for work whose length grows with its input.
#pragma once

#include <cstdint>
#include <functional>

#include "core/Runtime.h"

namespace app::shell {

// Runs the main loop until `done` answers true. The work may take as long as
// it needs while it moves: the wait gives up (false) only when `progress`
// has not changed for `stall` of real time, so a large library is scanned
// whole while a book that hangs its import still ends the wait.
inline bool RunUntilDoneWhileMoving(const std::function<bool()>& done, const std::function<uint64_t()>& progress,
                                    plat::Seconds stall) {
    for (;;) {
        const uint64_t before = progress();
        const bool stopped = plat::MainLoop::main().runUntil([&] { return done() || progress() != before; }, stall);
        if (done()) return true;
        if (!stopped) return false;
    }
}

}  // namespace app::shell
