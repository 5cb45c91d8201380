// The main loop and its clock: posting work to the main thread, handing work
// over with a wait, delayed performs, timers, file-descriptor watches and the
// one waiting primitive the main thread uses. The clock is real in the program
// and virtual in tests, where `advance` runs due timers one at a time and lets
// every queue and worker thread settle between them.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/Assert.h"

namespace plat {

using Seconds = std::chrono::duration<double>;

// Base of objects that are shared, retained by delayed performs and named as
// senders; identity is the object's address.
class Object : public std::enable_shared_from_this<Object> {
public:
    virtual ~Object();
};

// A delayed perform is keyed by its target, a selector name and an argument,
// so that it can be cancelled by the same key later.
struct PerformKey {
    const char* selector;
    const void* arg = nullptr;
};

using TimerId = uint64_t;
using WatchId = uint64_t;

enum FdEvent : unsigned { kFdRead = 1, kFdWrite = 2, kFdError = 4 };

// Time for the loop: `now` is monotonic from the clock's start, `wallNow` is
// seconds since 1970-01-01T00:00Z.
class Clock {
public:
    virtual ~Clock();
    virtual Seconds now() const = 0;
    virtual double wallNow() const = 0;
    virtual bool isVirtual() const = 0;
};

class RealClock final : public Clock {
public:
    RealClock();
    Seconds now() const override;
    double wallNow() const override;
    bool isVirtual() const override { return false; }

private:
    std::chrono::steady_clock::time_point m_start;
};

// A clock that moves only when told; its wall time starts at `wallStart`
// and moves with it (for tests). Made with SystemWall, its wall time is the
// system's instead: a program may run its loop on virtual time (delays and
// animations done at once) while what it dates, such as a reader's marks,
// carries the time it happened.
class VirtualClock final : public Clock {
public:
    struct SystemWall {};
    explicit VirtualClock(double wallStart);
    explicit VirtualClock(SystemWall);
    Seconds now() const override;
    double wallNow() const override;
    bool isVirtual() const override { return true; }
    void set(Seconds t);

private:
    double m_wallStart;
    bool m_systemWall = false;
    std::atomic<double> m_now{0.0};  // read from any thread
};

// Something whose business `settle` waits for: a threaded queue, a worker
// pool or a registered thread.
class Activity {
public:
    virtual ~Activity();
    virtual std::string activityName() const = 0;
    virtual bool isIdle() const = 0;
};

class MainLoop {
public:
    static MainLoop& main();
    bool isMainThread() const;

    // Any thread; tasks run on main in FIFO order.
    void post(std::function<void()> task);
    // Runs `task` on main and returns when it has run: inline on main. The
    // caller must hold no plat::Lock (checked).
    void invokeAndWait(std::function<void()> task);

    // Runs `task` after `delay`; not cancellable by cancelPerforms.
    TimerId after(Seconds delay, std::function<void()> task);
    // A delayed perform: retains `target` until it fires or is cancelled.
    void performAfter(std::shared_ptr<Object> target, PerformKey key, Seconds delay,
                      std::function<void()> task);
    void cancelPerforms(const Object* target, PerformKey key);
    void cancelPerforms(const Object* target);
    size_t pendingPerforms(const Object* target) const;
    TimerId timer(Seconds interval, bool repeats, std::function<void(TimerId)> task);
    void invalidate(TimerId id);

    WatchId watchFd(int fd, unsigned events, std::function<void(unsigned)> handler);
    void unwatchFd(WatchId id);

    // On main: waits until `done()` answers true, serving meanwhile only the
    // invokeAndWait requests of other threads (each is logged), never posted
    // tasks or timers. Gives up after `realLimit` of real time and answers
    // false. Off main it simply polls `done`.
    bool waitServing(const std::function<bool()>& done, Seconds realLimit);
    // What the waits above served, oldest first, and a reset.
    std::vector<std::string> servedDuringWaits() const;
    void clearServedLog();

    // The loop's clock, shared: a reset replaces it, and a caller that still
    // holds the old one keeps it alive.
    std::shared_ptr<Clock> clock() const;
    Seconds now() const;

    // Running the loop in the program: until quit().
    void run();
    void quit();
    // One pass: waits for input or the next timer up to `maxWait` (real
    // clock), then runs due timers, ready fd handlers and posted tasks.
    void runOnce(Seconds maxWait);

    // Driving the loop from a test or a shell.
    // Runs posted tasks and pending invokeAndWait requests; answers how many.
    size_t runPending();
    // The due time of the earliest timer.
    std::optional<Seconds> nextDeadline() const;
    // Runs posted work, then waits in real time until every registered
    // activity is idle and nothing is posted, repeatedly. Answers the names
    // of the busy ones when `guard` of real time passes first.
    std::vector<std::string> settle(Seconds guard);
    // Virtual clock only: runs each timer due within `delta` in (time,
    // scheduling) order, with the clock set to its due time, settling after
    // each, then moves the clock to the end and settles. Answers the busy
    // names of the first settle that failed.
    std::vector<std::string> advance(Seconds delta, Seconds guard);
    // Polls fds and runs posted work, the clock frozen, until `done()` or
    // `realLimit`; answers whether `done()` became true.
    bool runUntil(const std::function<bool()>& done, Seconds realLimit);

    void registerActivity(Activity* activity);
    void unregisterActivity(Activity* activity);

    // Resets the loop for a new owner: the calling thread becomes main, the
    // clock is replaced, timers, posts and watches are dropped.
    void reset(std::shared_ptr<Clock> clock);

    // Wakes a main thread that waits in waitServing or runOnce.
    void wake();
    // For a shell that runs its own event loop: the descriptor that becomes
    // readable when work is posted, whether posted work waits, and whether
    // fds are watched (the shell then polls them through runOnce).
    int wakeDescriptor() const;
    bool hasPendingWork() const;
    bool hasFdWatches() const;

    ~MainLoop();

private:
    MainLoop();
    struct Impl;
    std::unique_ptr<Impl> m;
};

// Sleeps in real time. On main it goes through waitServing; the caller must
// hold no plat::Lock (checked).
void sleepFor(Seconds duration);

// The platform's messages (never secrets). The default hook drops them; the
// program or a test installs one.
using LogHook = void (*)(std::string_view message);
LogHook SetLogHook(LogHook hook);
void Log(std::string_view message);

// Names the calling thread for diagnostics ("settle" guards, served log).
void SetThreadName(std::string name);
std::string ThreadName();

}  // namespace plat
