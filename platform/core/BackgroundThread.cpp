// Background threads with a stop flag, registered with the main loop so that
// tests can wait for them to go quiet.
#include <thread>

#include "core/Threads.h"

namespace plat {

extern thread_local std::atomic<int>* t_parkedCounter;

struct BackgroundThread::State : Activity {
    std::string name;
    std::thread thread;
    std::atomic<bool> stop{false};
    std::atomic<bool> finished{false};
    std::atomic<int> parked{0};
    bool registered = false;

    std::string activityName() const override { return "thread " + name; }
    bool isIdle() const override { return finished.load() || parked.load() > 0; }

    void joinNow() {
        if (thread.joinable()) thread.join();
        if (registered) {
            MainLoop::main().unregisterActivity(this);
            registered = false;
        }
    }

    // Waits up to `limit` for the body to return. On main the wait serves
    // invokeAndWait requests, so a body that hands work to main and waits
    // for it can still finish; elsewhere the caller counts as parked.
    bool waitFinished(Seconds limit) {
        if (OnMainThread())
            return MainLoop::main().waitServing([this] { return finished.load(); }, limit);
        ParkedScope parkedHere;
        auto deadline = std::chrono::steady_clock::now() +
                        std::chrono::duration_cast<std::chrono::steady_clock::duration>(limit);
        bool done;
        while (!(done = finished.load()) && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::microseconds(500));
        return done;
    }

    // Asks the body to stop and joins it, however long it takes: the
    // destructor's and move-assignment's teardown.
    void stopAndJoin() {
        stop.store(true);
        while (!waitFinished(Seconds(3600))) {
        }
        joinNow();
    }
};

BackgroundThread BackgroundThread::start(std::string name,
                                         std::function<void(const std::atomic<bool>&)> body) {
    BackgroundThread result;
    result.m = std::make_shared<State>();
    State* state = result.m.get();
    state->name = std::move(name);
    MainLoop::main().registerActivity(state);
    state->registered = true;
    state->thread = std::thread([state, body = std::move(body)] {
        SetThreadName(state->name);
        t_parkedCounter = &state->parked;
        try {
            body(state->stop);
        } catch (...) {
            Log("background thread " + state->name + " ended by an exception");
        }
        t_parkedCounter = nullptr;
        state->finished.store(true);
        MainLoop::main().wake();
    });
    return result;
}

BackgroundThread::BackgroundThread(BackgroundThread&&) noexcept = default;

BackgroundThread& BackgroundThread::operator=(BackgroundThread&& other) noexcept {
    if (this != &other) {
        if (m && m->thread.joinable()) m->stopAndJoin();
        m = std::move(other.m);
    }
    return *this;
}

BackgroundThread::~BackgroundThread() {
    if (!m || !m->thread.joinable()) return;
    // The owner should have joined; stopping and joining here is still safe,
    // so the omission is reported, not treated as fatal.
    Log("background thread " + m->name + " destroyed before it was joined");
    m->stopAndJoin();
}

void BackgroundThread::requestStop() {
    if (m) m->stop.store(true);
}

bool BackgroundThread::isRunning() const { return m && !m->finished.load(); }

bool BackgroundThread::joinable() const { return m && m->thread.joinable(); }

bool BackgroundThread::joinFor(Seconds limit) {
    AssertNoLockHeld("BackgroundThread::joinFor");
    if (!m || !m->thread.joinable()) return true;
    if (!m->waitFinished(limit)) return false;
    m->joinNow();
    return true;
}

void BackgroundThread::join() {
    while (!joinFor(Seconds(3600))) {
    }
}

}  // namespace plat
