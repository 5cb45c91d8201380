// The headless test harness: a virtual clock with the test thread as main,
// a pinned device profile, a temporary sandbox, the bundle fixtures, fonts
// pinned through a private fontconfig file, TZ=CST-8 and a UTF-8 LC_CTYPE.
// It resets singletons and settles workers when the test ends, and fails the
// running test (naming the busy queues and threads) when work does not
// settle within the real-time guard.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/Env.h"
#include "core/Files.h"
#include "core/Runtime.h"
#include "core/Threads.h"

namespace plat {
class Window;
}

namespace plat::test {

// 2026-01-01T00:00Z, the virtual clock's wall time at start.
constexpr double kVirtualEpoch = 1767225600.0;

struct HarnessOptions {
    DeviceProfile profile = DeviceProfile::tablet();
    QueueMode queueMode = QueueMode::Threaded;
    Seconds guard = Seconds(10);
};

class Harness {
public:
    Harness();
    explicit Harness(HarnessOptions options);
    ~Harness();
    Harness(const Harness&) = delete;
    Harness& operator=(const Harness&) = delete;

    // Runs due timers one at a time up to now + d, settling between them.
    void advance(Seconds d);
    void settle();
    bool runUntil(const std::function<bool()>& done, Seconds realLimit);
    Seconds now() const;

    // The window of the profile's screen (made on first use).
    std::shared_ptr<Window> window();
    // Composites the window into "<output>/<name>.png" and returns the path.
    std::string snap(const std::string& name);
    std::vector<std::string> servedDuringWaits() const;
    // Answers the toolkit alert in front as its accept (true) or cancel
    // button would, then settles; false when no alert is open.
    bool answerAlert(bool accept);

    const Sandbox& sandbox() const { return *m_sandbox; }
    // A folder for the test's output files (kept when LECTRA_TEST_OUTPUT is
    // set, else removed with the sandbox).
    const std::string& outputFolder() const { return m_output; }
    // The folder of the platform's test fixtures (bundles, images).
    static std::string fixtures();

private:
    void failIfBusy(const std::vector<std::string>& busy, const char* what);
    HarnessOptions m_options;
    std::unique_ptr<fs::TempFolder> m_temp;
    std::unique_ptr<Sandbox> m_sandbox;
    std::string m_output;
    std::shared_ptr<Window> m_window;
    AssertHandler m_previousHandler = nullptr;
};

// Watches refused calls (PLAT_REQUIRE) for its lifetime, alike in every
// build: in the checked builds a refusal's failed check lets the call go on
// to its refusal instead of ending the test (every other failed check goes
// to the handler that was there before), and in every build the refusals'
// log lines are kept (the other lines go to the log hook that was there
// before). One at a time.
class RefusalWatch {
public:
    RefusalWatch();
    ~RefusalWatch();
    RefusalWatch(const RefusalWatch&) = delete;
    RefusalWatch& operator=(const RefusalWatch&) = delete;

    // The refusals logged since it began, "refused (code N): <message>" each.
    std::vector<std::string> lines() const;

private:
    AssertHandler m_previousHandler = nullptr;
    LogHook m_previousLog = nullptr;
};

}  // namespace plat::test
