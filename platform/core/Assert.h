// Run-time checks of the platform's usage rules (main-thread-only objects,
// no waiting while a lock is held). They are compiled in for debug and
// sanitizer builds (PLAT_CHECKS) and report through one replaceable handler,
// whose default logs the message and aborts.
//
// A rule whose breach would misuse memory (a shared buffer used without its
// hold, a lock released by a thread that does not hold it, a count taken
// below zero) is a precondition instead (PLAT_REQUIRE): it holds in every
// build. A call that breaks one is refused: it does nothing, answers its
// failure value, leaves the refusal's code for the calling thread
// (LastRefusal) and reports it through the platform's log; in the checked
// builds it also fails the check, through the handler.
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

// Why a call was refused; the values are stable, as they are logged.
enum class Refusal : int {
    None = 0,
    NotHeld = 1,      // a shared buffer or lock used by a thread that does not hold it
    Unbalanced = 2,   // an end without its beginning
    WrongThread = 3,  // a call on a thread that may not make it (one that would wait for itself)
};

// The code of the calling thread's last refused call (None before any, and
// after ClearRefusal).
Refusal LastRefusal();
void ClearRefusal();
// Refuses a call: keeps the code for the thread, logs the message with it
// and, in the checked builds, fails the check. Answers false, for
// PLAT_REQUIRE.
bool Refuse(Refusal code, const char* message, const char* file, int line);
// True while the calling thread's failed check is a refusal's, for a
// handler that lets refusals go on and stops at every other failed check.
bool Refusing();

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

// True when `cond` holds; else refuses the call (see Refuse) and is false:
// `if (!PLAT_REQUIRE(held, Refusal::NotHeld, "...")) return nullptr;`.
#define PLAT_REQUIRE(cond, code, message) \
    (static_cast<bool>(cond) || ::plat::Refuse((code), (message), __FILE__, __LINE__))

// Every mutator of a main-thread-only object starts with this.
#define PLAT_ASSERT_MAIN() PLAT_ASSERT(::plat::OnMainThread(), "UI object used off the main thread")
