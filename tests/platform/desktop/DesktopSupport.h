// For the desktop tests: their loop, GTK (and through it the platform loop
// and GLib's default context) pumped until a condition holds or time runs
// out; and the lines the platform logs meanwhile.
#pragma once

#include <gtk/gtk.h>

#include <chrono>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "core/Runtime.h"

namespace plat::test {

inline bool PumpUntil(const std::function<bool()>& done, double seconds) {
    auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < end) {
        while (gtk_events_pending()) gtk_main_iteration_do(FALSE);
        MainLoop::main().runPending();
        if (done()) return true;
        g_usleep(5000);
    }
    return done();
}

// Keeps the lines logged (on main) while it lives, in place of the log's
// hook.
class KeptLog {
public:
    KeptLog() : m_before(SetLogHook(&Keep)) { lines().clear(); }
    ~KeptLog() { SetLogHook(m_before); }
    KeptLog(const KeptLog&) = delete;
    KeptLog& operator=(const KeptLog&) = delete;
    static std::vector<std::string>& lines() {
        static std::vector<std::string> kept;
        return kept;
    }

private:
    static void Keep(std::string_view line) { lines().emplace_back(line); }
    LogHook m_before;
};

}  // namespace plat::test
