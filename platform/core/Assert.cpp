// The replaceable handler behind PLAT_ASSERT, and the refusals of
// PLAT_REQUIRE.
#include "core/Assert.h"

#include <atomic>
#include <cstdlib>
#include <string>

#include "core/Runtime.h"

namespace plat {

namespace {
// Null stands for the aborting default. Atomic, since one thread may swap the handler while
// another fails a check.
std::atomic<AssertHandler> g_handler{nullptr};
thread_local Refusal t_lastRefusal = Refusal::None;
thread_local bool t_refusing = false;
}  // namespace

AssertHandler SetAssertHandler(AssertHandler handler) { return g_handler.exchange(handler); }

void ThrowingAssertHandler(const char* message, const char* file, int line) {
    throw AssertionFailure(message);
}

void AbortingAssertHandler(const char* message, const char* file, int line) {
    std::string text = std::string("check failed: ") + message + " (" + file + ":" +
                       std::to_string(line) + ")";
    Log(text);
    std::abort();
}

// Loads the handler once, so a swap between the test and the call cannot leave a null to call. The
// default never returns; an installed handler may, and then the caller carries on past its failed
// check.
void AssertFailed(const char* message, const char* file, int line) {
    AssertHandler handler = g_handler.load();
    if (!handler) AbortingAssertHandler(message, file, line);
    handler(message, file, line);
}

Refusal LastRefusal() { return t_lastRefusal; }

void ClearRefusal() { t_lastRefusal = Refusal::None; }

bool Refuse(Refusal code, const char* message, const char* file, int line) {
    // Stored before the handler runs, which may throw or abort, so LastRefusal already answers
    // this code. A later call that succeeds does not reset it.
    t_lastRefusal = code;
    // Logged in every build; NotHeld, for instance, gives "refused (code 1): " and the message.
    Log(std::string("refused (code ") + std::to_string(static_cast<int>(code)) + "): " + message);
    if (ChecksEnabled()) {
        // Cleared also when the handler throws.
        struct Refusing {
            Refusing() { t_refusing = true; }
            ~Refusing() { t_refusing = false; }
        } refusing;
        AssertFailed(message, file, line);
    }
    return false;
}

bool Refusing() { return t_refusing; }

}  // namespace plat
