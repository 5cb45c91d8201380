// Stopping and joining the workers before the program's static objects go.
#include "core/ProgramExit.h"

#include <unistd.h>

#include <cstdio>

#include "core/Env.h"

namespace plat {

namespace {

// Rounds of dropping the single instances: a resumption the first drop runs
// may make an instance again, which the next round drops.
constexpr int kExitDropRounds = 3;

}  // namespace

std::vector<std::string> StopWorkers(Seconds limit) {
    MainLoop& loop = MainLoop::main();
    PLAT_ASSERT(loop.isMainThread(), "StopWorkers runs on main");
    for (int round = 0; round < kExitDropRounds; ++round) {
        std::vector<std::string> busy = loop.settle(limit);
        if (!busy.empty()) return busy;
        SingletonRegistry::resetAll();
        if (loop.runPending() == 0) break;
    }
    return loop.settle(limit);
}

int ExitAfterWorkers(int code, Seconds limit) {
    const std::vector<std::string> busy = StopWorkers(limit);
    if (busy.empty()) return code;
    std::string names;
    for (const std::string& name : busy) names += (names.empty() ? "" : ", ") + name;
    Log("still busy at exit: " + names + "; the program ends without waiting for it");
    std::fflush(nullptr);
    _exit(code);
}

}  // namespace plat
