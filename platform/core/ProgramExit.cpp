// Stopping and joining the workers before the program's static objects go.
#include "core/ProgramExit.h"

#include <unistd.h>

#include <cstdio>
#include <mutex>

#include "core/Env.h"

namespace plat {

namespace {

// Rounds of dropping the single instances: a resumption the first drop runs
// may make an instance again, which the next round drops.
constexpr int kExitDropRounds = 3;

std::mutex g_exitStopMutex;

// Never destroyed: a worker may look at it while the program exits. A
// reset of the singletons makes it fresh. Called with g_exitStopMutex held.
std::stop_source& ExitStopSource() {
    static auto* source = new std::stop_source();
    static std::once_flag registered;
    std::call_once(registered, [] {
        SingletonRegistry::add("ExitStopToken", [] {
            std::lock_guard<std::mutex> hold(g_exitStopMutex);
            ExitStopSource() = std::stop_source();
        });
    });
    return *source;
}

void AskWorkToStop() {
    std::lock_guard<std::mutex> hold(g_exitStopMutex);
    ExitStopSource().request_stop();
}

// Waits for the workers; what is still busy at `limit` is asked to stop and
// waited for a little longer.
std::vector<std::string> SettleOrStop(MainLoop& loop, Seconds limit) {
    std::vector<std::string> busy = loop.settle(limit);
    if (busy.empty()) return busy;
    AskWorkToStop();
    return loop.settle(kExitCancelLimit);
}

}  // namespace

std::stop_token ExitStopToken() {
    std::lock_guard<std::mutex> hold(g_exitStopMutex);
    return ExitStopSource().get_token();
}

std::vector<std::string> StopWorkers(Seconds limit) {
    MainLoop& loop = MainLoop::main();
    // Off main it would run main's posted work and drop the single
    // instances under main's feet.
    if (!PLAT_REQUIRE(loop.isMainThread(), Refusal::WrongThread, "StopWorkers runs on main"))
        return {"StopWorkers off the main thread"};
    for (int round = 0; round < kExitDropRounds; ++round) {
        std::vector<std::string> busy = SettleOrStop(loop, limit);
        if (!busy.empty()) return busy;
        SingletonRegistry::resetAll();
        if (loop.runPending() == 0) break;
    }
    return SettleOrStop(loop, limit);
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
