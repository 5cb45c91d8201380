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
        if (m && m->thread.joinable()) {
            m->stop.store(true);
            m->joinNow();
        }
        m = std::move(other.m);
    }
    return *this;
}

BackgroundThread::~BackgroundThread() {
    if (!m || !m->thread.joinable()) return;
    m->stop.store(true);
    m->joinNow();
    try {
        AssertFailed("BackgroundThread destroyed before it was joined", __FILE__, __LINE__);
    } catch (const AssertionFailure&) {
        // A destructor cannot throw; a test handler's report is dropped.
    }
}

void BackgroundThread::requestStop() {
    if (m) m->stop.store(true);
}

bool BackgroundThread::isRunning() const { return m && !m->finished.load(); }

bool BackgroundThread::joinable() const { return m && m->thread.joinable(); }

bool BackgroundThread::joinFor(Seconds limit) {
    AssertNoLockHeld("BackgroundThread::joinFor");
    if (!m || !m->thread.joinable()) return true;
    State* state = m.get();
    bool done;
    if (OnMainThread()) {
        done = MainLoop::main().waitServing([state] { return state->finished.load(); }, limit);
    } else {
        ParkedScope parked;
        auto deadline = std::chrono::steady_clock::now() +
                        std::chrono::duration_cast<std::chrono::steady_clock::duration>(limit);
        while (!(done = state->finished.load()) && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::microseconds(500));
    }
    if (!done) return false;
    m->joinNow();
    return true;
}

void BackgroundThread::join() {
    while (!joinFor(Seconds(3600))) {
    }
}

}  // namespace plat
