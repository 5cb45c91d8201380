// The replaceable handler behind PLAT_ASSERT.
#include "core/Assert.h"

#include <atomic>
#include <cstdlib>
#include <string>

#include "core/Runtime.h"

namespace plat {

namespace {
std::atomic<AssertHandler> g_handler{nullptr};
}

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

void AssertFailed(const char* message, const char* file, int line) {
    AssertHandler handler = g_handler.load();
    if (!handler) AbortingAssertHandler(message, file, line);
    handler(message, file, line);
}

}  // namespace plat
