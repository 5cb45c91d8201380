// Run-time checks of the platform's usage rules (main-thread-only objects,
// no waiting while a lock is held). They are compiled in for debug and
// sanitizer builds (PLAT_CHECKS) and report through one replaceable handler,
// whose default logs the message and aborts.
#pragma once

#include <stdexcept>
#include <string>

namespace plat {

// Thrown by the handler that tests install to observe a failed check.
class AssertionFailure : public std::logic_error {
public:
    using std::logic_error::logic_error;
};

using AssertHandler = void (*)(const char* message, const char* file, int line);

// Installs a handler (null restores the default) and returns the previous one.
AssertHandler SetAssertHandler(AssertHandler handler);
// A handler for tests: throws AssertionFailure with the message.
void ThrowingAssertHandler(const char* message, const char* file, int line);
[[noreturn]] void AbortingAssertHandler(const char* message, const char* file, int line);
void AssertFailed(const char* message, const char* file, int line);

// True when the checks below are compiled in.
constexpr bool ChecksEnabled() {
#if PLAT_CHECKS
    return true;
#else
    return false;
#endif
}

// True on the loop's main thread (defined in MainLoop.cpp).
bool OnMainThread();

}  // namespace plat

#if PLAT_CHECKS
#define PLAT_ASSERT(cond, message)                                     \
    do {                                                               \
        if (!(cond)) ::plat::AssertFailed((message), __FILE__, __LINE__); \
    } while (0)
#else
#define PLAT_ASSERT(cond, message) \
    do {                           \
    } while (0)
#endif

// Every mutator of a main-thread-only object starts with this.
#define PLAT_ASSERT_MAIN() PLAT_ASSERT(::plat::OnMainThread(), "UI object used off the main thread")
