// The main loop: posted tasks, invokeAndWait requests, timers on the loop's
// clock, fd watches through poll(2), and the waits that main may do.
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <cerrno>
#include <condition_variable>
#include <deque>
#include <exception>
#include <map>
#include <mutex>
#include <thread>

#include "core/Runtime.h"
#include "core/Threads.h"

namespace plat {

// Runs work on one main thread from four sources: hand-offs whose senders block, posted tasks,
// timers ordered by due time, and descriptors watched with poll. Threads add to these under one
// mutex and then call wake, which reaches main whether it sleeps in poll or on the condition
// variable. Tasks and handlers run after that mutex is released, so they may post, schedule or
// cancel again. runOnce drives the loop in real time, advance steps a virtual clock through the
// due timers, and waitServing lets main block while it still answers hand-offs.
Object::~Object() = default;
Clock::~Clock() = default;
Activity::~Activity() = default;

RealClock::RealClock() : m_start(std::chrono::steady_clock::now()) {}

Seconds RealClock::now() const { return std::chrono::steady_clock::now() - m_start; }

namespace {

double SystemWallNow() {
    return std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
}

}  // namespace

double RealClock::wallNow() const { return SystemWallNow(); }

VirtualClock::VirtualClock(double wallStart) : m_wallStart(wallStart) {}

VirtualClock::VirtualClock(SystemWall) : m_wallStart(0), m_systemWall(true) {}

Seconds VirtualClock::now() const { return Seconds(m_now.load()); }

// With a wall start of 1000 and the clock set to 5, this gives 1005. In system wall mode the wall
// time runs on by itself while now() moves only through set.
double VirtualClock::wallNow() const { return m_systemWall ? SystemWallNow() : m_wallStart + m_now.load(); }

void VirtualClock::set(Seconds t) { m_now.store(t.count()); }

namespace {

thread_local std::string t_threadName;

LogHook g_logHook = nullptr;
std::mutex g_logMutex;

// Shared by the blocked sender and main, so it outlives whichever lets go first. The error is
// stored before done is set under the mutex, which lets the sender read it once it has seen done.
struct InvokeRequest {
    std::function<void()> task;
    std::string from;
    bool done = false;
    std::exception_ptr error;
    std::mutex mutex;
    std::condition_variable cv;
};

struct Timer {
    TimerId id = 0;
    double interval = 0;
    bool repeats = false;
    std::function<void(TimerId)> task;
    std::shared_ptr<Object> target;  // retained by a delayed perform
    // Used only for comparison. The shared pointer beside it keeps the object alive, so the
    // address cannot pass to another object while the timer is queued.
    const Object* targetKey = nullptr;
    std::string selector;
    const void* arg = nullptr;
    bool isPerform = false;
};

struct Watch {
    int fd = -1;
    unsigned events = 0;
    // Shared so that the copy runOnce works from keeps the handler alive even if the handler
    // removes its own watch while running.
    std::shared_ptr<std::function<void(unsigned)>> handler;
};

using TimerKey = std::pair<double, uint64_t>;  // due time, scheduling order

constexpr size_t kServedLogLimit = 1000;

// Runs a hand-off on main and releases the thread that waits for it.
void RunRequest(const std::shared_ptr<InvokeRequest>& request) {
    // An exception is carried to the sender, where invokeAndWait rethrows it. If it escaped here,
    // done would stay false and the sender would block for ever.
    try {
        request->task();
    } catch (...) {
        request->error = std::current_exception();
    }
    {
        std::lock_guard<std::mutex> hold(request->mutex);
        request->done = true;
    }
    request->cv.notify_all();
}

// Limits on waits are measured on the steady clock, so they expire even when the loop's own clock
// is virtual and standing still.
double RealSeconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

}  // namespace

struct MainLoop::Impl {
    mutable std::mutex mutex;
    std::condition_variable cv;
    // The thread that first calls main() becomes the main thread, until reset names another.
    std::thread::id mainId = std::this_thread::get_id();
    std::shared_ptr<Clock> clock = std::make_shared<RealClock>();
    std::deque<std::function<void()>> posts;
    std::deque<std::shared_ptr<InvokeRequest>> invokes;
    std::map<TimerKey, Timer> timers;
    std::map<TimerId, TimerKey> timerKeys;
    // Breaks ties between equal due times, so such timers run in the order they were scheduled and
    // their map keys stay unique.
    uint64_t nextSeq = 1;
    TimerId nextTimerId = 1;
    std::map<WatchId, Watch> watches;
    WatchId nextWatchId = 1;
    std::vector<Activity*> activities;
    std::vector<std::string> served;
    int wakeFd = -1;
    bool quit = false;

    // The caller holds the mutex and calls wake after releasing it, so that a sleeping loop takes
    // the new due time into account.
    TimerId schedule(double delay, Timer timer) {
        // Written as a negation so that NaN also becomes 0; a NaN in the key would break the map's
        // ordering.
        if (!(delay >= 0)) delay = 0;
        double due = clock->now().count() + delay;
        timer.id = timer.id ? timer.id : nextTimerId++;
        TimerKey key{due, nextSeq++};
        timerKeys[timer.id] = key;
        TimerId id = timer.id;
        timers.emplace(key, std::move(timer));
        return id;
    }

    // Unlinks a timer and hands it back, so that the caller destroys its task
    // and target after releasing the mutex: either may own objects whose
    // destructors post, schedule or cancel on this loop.
    Timer removeTimer(std::map<TimerKey, Timer>::iterator it) {
        Timer removed = std::move(it->second);
        timerKeys.erase(removed.id);
        timers.erase(it);
        return removed;
    }

    // Takes the earliest timer due at or before `limit`, rescheduling a
    // repeating one; the caller runs it outside the lock.
    bool takeDue(double limit, Timer& out, double& due) {
        std::lock_guard<std::mutex> hold(mutex);
        if (timers.empty()) return false;
        auto it = timers.begin();
        if (it->first.first > limit) return false;
        due = it->first.first;
        Timer timer = removeTimer(it);
        // The next run is queued before this one executes and under the same id, so a task can
        // invalidate its own timer. The due time counts from the previous due time, not from now:
        // due 1.0 with interval 0.5 gives 1.5 even when the loop is late. The floor of one
        // millisecond lets a loop over due timers get past an interval of zero.
        if (timer.repeats) {
            Timer again;
            again.id = timer.id;
            again.interval = timer.interval;
            again.repeats = true;
            again.task = timer.task;
            TimerKey key{due + std::max(timer.interval, 1e-3), nextSeq++};
            timerKeys[again.id] = key;
            timers.emplace(key, std::move(again));
        }
        out = std::move(timer);
        return true;
    }
};

MainLoop::MainLoop() : m(std::make_unique<Impl>()) {
    // Non-blocking, so that the draining read in runOnce ends once the counter is zero and wake
    // never stalls its caller.
    m->wakeFd = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
}

MainLoop::~MainLoop() {
    if (m->wakeFd >= 0) close(m->wakeFd);
}

MainLoop& MainLoop::main() {
    static MainLoop* loop = new MainLoop();  // lives for the process: threads may post late
    return *loop;
}

bool OnMainThread() { return MainLoop::main().isMainThread(); }

// Takes the mutex because reset can change the main thread; do not call it with that mutex held.
bool MainLoop::isMainThread() const {
    std::lock_guard<std::mutex> hold(m->mutex);
    return std::this_thread::get_id() == m->mainId;
}

// Two signals are needed: the condition variable reaches waitServing and settle, the descriptor
// reaches poll in runOnce.
void MainLoop::wake() {
    m->cv.notify_all();
    if (m->wakeFd >= 0) {
        uint64_t one = 1;
        // The result can be ignored: when the counter is too full to take another 1, the
        // descriptor is already readable and poll returns anyway.
        ssize_t written = write(m->wakeFd, &one, sizeof one);
        (void)written;
    }
}

int MainLoop::wakeDescriptor() const { return m->wakeFd; }

bool MainLoop::hasPendingWork() const {
    std::lock_guard<std::mutex> hold(m->mutex);
    return !m->posts.empty() || !m->invokes.empty();
}

bool MainLoop::hasFdWatches() const {
    std::lock_guard<std::mutex> hold(m->mutex);
    return !m->watches.empty();
}

void MainLoop::post(std::function<void()> task) {
    {
        std::lock_guard<std::mutex> hold(m->mutex);
        m->posts.push_back(std::move(task));
    }
    wake();
}

void MainLoop::invokeAndWait(std::function<void()> task) {
    // Main might need the very lock the caller holds, and then neither thread could go on.
    AssertNoLockHeld("invokeAndWait");
    // Main runs the task directly, since queueing it would make main wait for itself.
    if (isMainThread()) {
        task();
        return;
    }
    auto request = std::make_shared<InvokeRequest>();
    request->task = std::move(task);
    request->from = ThreadName().empty() ? std::string("unnamed thread") : ThreadName();
    {
        std::lock_guard<std::mutex> hold(m->mutex);
        m->invokes.push_back(request);
    }
    wake();
    std::unique_lock<std::mutex> hold(request->mutex);
    // The predicate covers a hand-off that main finished before this wait began.
    request->cv.wait(hold, [&] { return request->done; });
    if (request->error) std::rethrow_exception(request->error);
}

TimerId MainLoop::after(Seconds delay, std::function<void()> task) {
    Timer timer;
    timer.task = [task = std::move(task)](TimerId) { task(); };
    TimerId id;
    {
        std::lock_guard<std::mutex> hold(m->mutex);
        id = m->schedule(delay.count(), std::move(timer));
    }
    wake();
    return id;
}

void MainLoop::performAfter(std::shared_ptr<Object> target, PerformKey key, Seconds delay,
                            std::function<void()> task) {
    Timer timer;
    timer.task = [task = std::move(task)](TimerId) { task(); };
    // Must come before the move on the next line, which leaves the pointer null.
    timer.targetKey = target.get();
    timer.target = std::move(target);
    timer.selector = key.selector ? key.selector : "";
    timer.arg = key.arg;
    timer.isPerform = true;
    {
        std::lock_guard<std::mutex> hold(m->mutex);
        m->schedule(delay.count(), std::move(timer));
    }
    wake();
}

void MainLoop::cancelPerforms(const Object* target, PerformKey key) {
    std::string selector = key.selector ? key.selector : "";
    // Locals are destroyed in reverse order, so this has to stay declared above the lock guard.
    std::vector<Timer> released;  // destroyed after the lock is released
    std::lock_guard<std::mutex> hold(m->mutex);
    for (auto it = m->timers.begin(); it != m->timers.end();) {
        const Timer& t = it->second;
        // Taken first because removing the timer invalidates its iterator.
        auto next = std::next(it);
        if (t.isPerform && t.targetKey == target && t.selector == selector && t.arg == key.arg)
            released.push_back(m->removeTimer(it));
        it = next;
    }
}

void MainLoop::cancelPerforms(const Object* target) {
    std::vector<Timer> released;  // destroyed after the lock is released
    std::lock_guard<std::mutex> hold(m->mutex);
    for (auto it = m->timers.begin(); it != m->timers.end();) {
        auto next = std::next(it);
        if (it->second.isPerform && it->second.targetKey == target)
            released.push_back(m->removeTimer(it));
        it = next;
    }
}

size_t MainLoop::pendingPerforms(const Object* target) const {
    std::lock_guard<std::mutex> hold(m->mutex);
    size_t count = 0;
    for (const auto& [key, t] : m->timers)
        if (t.isPerform && t.targetKey == target) ++count;
    return count;
}

TimerId MainLoop::timer(Seconds interval, bool repeats, std::function<void(TimerId)> task) {
    Timer timer;
    timer.task = std::move(task);
    timer.repeats = repeats;
    timer.interval = interval.count();
    TimerId id;
    {
        std::lock_guard<std::mutex> hold(m->mutex);
        id = m->schedule(interval.count(), std::move(timer));
    }
    wake();
    return id;
}

// An unknown id, or that of a one-shot timer that was already taken to run, is ignored.
void MainLoop::invalidate(TimerId id) {
    Timer released;  // destroyed after the lock is released
    std::lock_guard<std::mutex> hold(m->mutex);
    auto key = m->timerKeys.find(id);
    if (key == m->timerKeys.end()) return;
    auto it = m->timers.find(key->second);
    if (it != m->timers.end()) released = m->removeTimer(it);
}

WatchId MainLoop::watchFd(int fd, unsigned events, std::function<void(unsigned)> handler) {
    WatchId id;
    {
        std::lock_guard<std::mutex> hold(m->mutex);
        // Watches are keyed by their own id and not by descriptor, so one descriptor can have
        // several.
        id = m->nextWatchId++;
        m->watches[id] = Watch{fd, events,
                               std::make_shared<std::function<void(unsigned)>>(std::move(handler))};
    }
    wake();
    return id;
}

// Leaves the descriptor open, as closing it is up to the caller. A poll already under way may
// still report it, which is why runOnce looks the id up again before calling a handler.
void MainLoop::unwatchFd(WatchId id) {
    Watch released;  // its handler is destroyed after the lock is released
    std::lock_guard<std::mutex> hold(m->mutex);
    auto it = m->watches.find(id);
    if (it == m->watches.end()) return;
    released = std::move(it->second);
    m->watches.erase(it);
}

// Takes one item per turn, hand-offs first because a thread is blocked on each. Work queued by a
// task is run too, so this returns only when both queues are found empty.
size_t MainLoop::runPending() {
    size_t ran = 0;
    for (;;) {
        std::shared_ptr<InvokeRequest> request;
        std::function<void()> task;
        {
            std::lock_guard<std::mutex> hold(m->mutex);
            if (!m->invokes.empty()) {
                request = std::move(m->invokes.front());
                m->invokes.pop_front();
            } else if (!m->posts.empty()) {
                task = std::move(m->posts.front());
                m->posts.pop_front();
            } else {
                return ran;
            }
        }
        ++ran;
        if (request) RunRequest(request);
        else task();
    }
}

bool MainLoop::waitServing(const std::function<bool()>& done, Seconds realLimit) {
    double deadline = RealSeconds() + realLimit.count();
    bool onMain = isMainThread();
    for (;;) {
        // Only hand-offs are served here. Posted tasks, timers and watches stay queued until the
        // loop itself runs, so code that waits on main does not see them run in the middle of its
        // wait.
        if (onMain) {
            for (;;) {
                std::shared_ptr<InvokeRequest> request;
                {
                    std::lock_guard<std::mutex> hold(m->mutex);
                    if (m->invokes.empty()) break;
                    request = std::move(m->invokes.front());
                    m->invokes.pop_front();
                    // The newest entries are kept; a long-running program
                    // does not grow the log for ever.
                    if (m->served.size() >= kServedLogLimit) m->served.erase(m->served.begin());
                    m->served.push_back(request->from);
                }
                RunRequest(request);
            }
        }
        if (done()) return true;
        double left = deadline - RealSeconds();
        if (left <= 0) return false;
        std::unique_lock<std::mutex> hold(m->mutex);
        // A hand-off may have arrived since the queue was drained; this second look under the
        // mutex keeps main from sleeping on it.
        if (onMain && !m->invokes.empty()) continue;
        // Sleeps at most 2 ms at a time, because done() is evaluated without the mutex and a wake
        // just before this wait would otherwise be lost.
        m->cv.wait_for(hold, std::chrono::duration<double>(std::min(left, 0.002)));
    }
}

std::vector<std::string> MainLoop::servedDuringWaits() const {
    std::lock_guard<std::mutex> hold(m->mutex);
    return m->served;
}

void MainLoop::clearServedLog() {
    std::lock_guard<std::mutex> hold(m->mutex);
    m->served.clear();
}

std::shared_ptr<Clock> MainLoop::clock() const {
    std::lock_guard<std::mutex> hold(m->mutex);
    return m->clock;
}

Seconds MainLoop::now() const { return clock()->now(); }

std::optional<Seconds> MainLoop::nextDeadline() const {
    std::lock_guard<std::mutex> hold(m->mutex);
    if (m->timers.empty()) return std::nullopt;
    return Seconds(m->timers.begin()->first.first);
}

void MainLoop::registerActivity(Activity* activity) {
    std::lock_guard<std::mutex> hold(m->mutex);
    m->activities.push_back(activity);
}

void MainLoop::unregisterActivity(Activity* activity) {
    {
        std::lock_guard<std::mutex> hold(m->mutex);
        std::erase(m->activities, activity);
    }
    wake();
}

// Runs posted tasks and hand-offs until the activities are idle, but no timers or watches. An
// empty result means quiet; otherwise it names what was still busy when the guard time ran out.
std::vector<std::string> MainLoop::settle(Seconds guard) {
    double deadline = RealSeconds() + guard.count();
    int quietRounds = 0;
    for (;;) {
        if (runPending() > 0) {
            quietRounds = 0;
            continue;
        }
        std::vector<std::string> busy;
        {
            std::lock_guard<std::mutex> hold(m->mutex);
            // isIdle and activityName are called with the mutex held, so they must not call loop
            // methods that take it.
            for (Activity* activity : m->activities)
                if (!activity->isIdle()) busy.push_back(activity->activityName());
            if (busy.empty() && m->posts.empty() && m->invokes.empty()) {
                // Two quiet looks in a row: work handed over between the
                // activity check and the queue check is not missed.
                if (++quietRounds >= 2) return {};
                continue;
            }
        }
        quietRounds = 0;
        if (RealSeconds() > deadline) return busy.empty() ? std::vector<std::string>{"posted work"} : busy;
        std::unique_lock<std::mutex> hold(m->mutex);
        if (!m->posts.empty() || !m->invokes.empty()) continue;
        m->cv.wait_for(hold, std::chrono::milliseconds(1));
    }
}

// At time 10 with delta 5 and timers due at 12 and 14, the clock is set to 12, the first runs and
// its work settles, then the same at 14, and the clock ends at 15. A timer scheduled along the way
// and due by 15 runs as well. Only the first failure to settle is returned, though the stepping
// goes on.
std::vector<std::string> MainLoop::advance(Seconds delta, Seconds guard) {
    auto clock = std::dynamic_pointer_cast<VirtualClock>(this->clock());
    PLAT_ASSERT(clock != nullptr, "advance needs the virtual clock");
    if (!clock) return {"real clock"};
    std::vector<std::string> firstFailure;
    auto settleOnce = [&] {
        auto busy = settle(guard);
        if (!busy.empty() && firstFailure.empty()) firstFailure = std::move(busy);
    };
    // Work already posted may schedule timers, so it settles before the first due timer is looked
    // for.
    settleOnce();
    double target = clock->now().count() + delta.count();
    for (;;) {
        Timer timer;
        double due = 0;
        if (!m->takeDue(target, timer, due)) break;
        // An overdue timer runs at the present time; the clock is not turned back for it.
        if (due > clock->now().count()) clock->set(Seconds(due));
        timer.task(timer.id);
        timer = Timer();  // a perform's target is released before settling
        settleOnce();
    }
    clock->set(Seconds(target));
    settleOnce();
    return firstFailure;
}

bool MainLoop::runUntil(const std::function<bool()>& done, Seconds realLimit) {
    double deadline = RealSeconds() + realLimit.count();
    for (;;) {
        // The short wait bounds how long a change that no wake announces goes unnoticed. One round
        // runs before done() is asked, even with a limit of zero.
        runOnce(Seconds(0.005));
        if (done()) return true;
        if (RealSeconds() > deadline) return false;
    }
}

// One round: poll, then watch handlers, then due timers, then hand-offs and posted tasks.
void MainLoop::runOnce(Seconds maxWait) {
    double wait = maxWait.count();
    std::vector<pollfd> fds;
    std::vector<std::pair<WatchId, Watch>> watches;
    {
        std::lock_guard<std::mutex> hold(m->mutex);
        if (!m->posts.empty() || !m->invokes.empty()) wait = 0;
        // Virtual timers do not come due by real waiting, so they do not shorten the poll.
        if (!m->timers.empty() && !m->clock->isVirtual())
            wait = std::min(wait, m->timers.begin()->first.first - m->clock->now().count());
        // The wake descriptor takes slot 0, so watch i - 1 belongs to fds[i]. Work queued after
        // the mutex is released makes this descriptor readable, and poll then returns at once.
        fds.push_back(pollfd{m->wakeFd, POLLIN, 0});
        for (const auto& [id, w] : m->watches) {
            short events = 0;
            if (w.events & kFdRead) events |= POLLIN;
            if (w.events & kFdWrite) events |= POLLOUT;
            fds.push_back(pollfd{w.fd, events, 0});
            watches.emplace_back(id, w);
        }
    }
    // Rounds up: 0.0042 s becomes 5 ms. Cutting it to 4 would wake the loop before the timer is
    // due and make it spin. The cap of an hour keeps the value within int.
    int timeoutMs = wait <= 0 ? 0 : static_cast<int>(std::min(wait, 3600.0) * 1000.0 + 0.999);
    int ready = poll(fds.data(), fds.size(), timeoutMs);
    if (ready > 0) {
        if (fds[0].revents & POLLIN) {
            uint64_t count;
            // One read resets the counter to zero and the next one fails, which ends the loop;
            // left unread, it would make every later poll return at once.
            while (read(m->wakeFd, &count, sizeof count) > 0) {
            }
        }
        for (size_t i = 1; i < fds.size(); ++i) {
            unsigned events = 0;
            if (fds[i].revents & POLLIN) events |= kFdRead;
            if (fds[i].revents & POLLOUT) events |= kFdWrite;
            // poll reports these conditions unasked, so a handler must expect kFdError even if it
            // watches only for reading.
            if (fds[i].revents & (POLLERR | POLLHUP | POLLNVAL)) events |= kFdError;
            if (!events) continue;
            bool stillWatched;
            {
                std::lock_guard<std::mutex> hold(m->mutex);
                // A handler called earlier in this round may have removed this watch.
                stillWatched = m->watches.count(watches[i - 1].first) != 0;
            }
            if (stillWatched) (*watches[i - 1].second.handler)(events);
        }
    }
    // Read once for the whole round, so a repeating timer that is due again later waits for the
    // next round and does not hold up the queues.
    double now = clock()->now().count();
    for (;;) {
        Timer timer;
        double due;
        if (!m->takeDue(now, timer, due)) break;
        timer.task(timer.id);
    }
    runPending();
}

void MainLoop::run() {
    {
        std::lock_guard<std::mutex> hold(m->mutex);
        // Clears an earlier request, so a quit made before run has no effect on it.
        m->quit = false;
    }
    for (;;) {
        {
            std::lock_guard<std::mutex> hold(m->mutex);
            if (m->quit) return;
        }
        runOnce(Seconds(1.0));
    }
}

void MainLoop::quit() {
    {
        std::lock_guard<std::mutex> hold(m->mutex);
        m->quit = true;
    }
    // Ends the poll in progress, so run sees the flag without waiting out its second.
    wake();
}

// The calling thread becomes main. Queued hand-offs and registered activities are kept, as a
// sender stays blocked until its hand-off has run. The id counters go on too, so an id from before
// the reset cannot match a new timer or watch.
void MainLoop::reset(std::shared_ptr<Clock> clock) {
    if (!clock) clock = std::make_shared<RealClock>();
    // What is dropped is moved out under the lock and destroyed after it:
    // tasks, targets and handlers may own objects whose destructors post,
    // schedule or cancel on this loop.
    std::map<TimerKey, Timer> oldTimers;
    std::deque<std::function<void()>> oldPosts;
    std::map<WatchId, Watch> oldWatches;
    {
        std::lock_guard<std::mutex> hold(m->mutex);
        m->mainId = std::this_thread::get_id();
        m->clock.swap(clock);  // the old clock lives on with whoever still holds it
        oldTimers.swap(m->timers);
        oldPosts.swap(m->posts);
        oldWatches.swap(m->watches);
        m->timerKeys.clear();
        m->served.clear();
        m->quit = false;
    }
}

void sleepFor(Seconds duration) {
    AssertNoLockHeld("sleepFor");
    if (OnMainThread()) {
        // The condition is never true, so main sleeps the full duration but answers hand-offs
        // meanwhile.
        MainLoop::main().waitServing([] { return false; }, duration);
        return;
    }
    ParkedScope parked;
    std::this_thread::sleep_for(duration);
}

LogHook SetLogHook(LogHook hook) {
    std::lock_guard<std::mutex> hold(g_logMutex);
    LogHook previous = g_logHook;
    g_logHook = hook;
    return previous;
}

void Log(std::string_view message) {
    LogHook hook;
    {
        std::lock_guard<std::mutex> hold(g_logMutex);
        hook = g_logHook;
    }
    // Called after the mutex is released, so a hook may itself log or install another hook.
    if (hook) hook(message);
}

void SetThreadName(std::string name) { t_threadName = std::move(name); }

std::string ThreadName() { return t_threadName; }

}  // namespace plat
