// The non-re-entrant lock, the condition, and the per-thread bookkeeping that
// lets blocking waits check that no lock is held.
#include <atomic>
#include <thread>

#include "core/Threads.h"

namespace plat {

namespace {

// Tags each lock with its owning thread and counts the locks a thread holds, which blocking waits
// test before they sleep. A condition wait gives up its own lock, lowering count and owner, and
// restores both before returning. Signals advance a generation number and also wake the main loop,
// because main waits there and not on the condition variable.
thread_local int t_locksHeld = 0;
std::atomic<uint64_t> g_nextThreadTag{1};

// Tags start at 1, so an owner of 0 means unlocked.
uint64_t ThreadTag() {
    thread_local uint64_t tag = g_nextThreadTag.fetch_add(1);
    return tag;
}

}  // namespace

// The parked counter of the activity the calling thread belongs to, if any.
thread_local std::atomic<int>* t_parkedCounter = nullptr;

ParkedScope::ParkedScope() {
    if (t_parkedCounter) t_parkedCounter->fetch_add(1);
}

ParkedScope::~ParkedScope() {
    if (t_parkedCounter) t_parkedCounter->fetch_sub(1);
    MainLoop::main().wake();
}

void AssertNoLockHeld(const char* what, int allowed) {
    if (t_locksHeld > allowed) {
        std::string message = std::string(what) + " while a plat::Lock is held";
        AssertFailed(message.c_str(), __FILE__, __LINE__);
    }
}

Lock::Lock() = default;
Lock::~Lock() = default;

int Lock::heldByThisThread() { return t_locksHeld; }

void Lock::lock() {
    // Checked before locking, since relocking a std::mutex on the same thread is undefined.
    if (m_owner.load() == ThreadTag())
        AssertFailed("plat::Lock taken twice by one thread", __FILE__, __LINE__);
    m_mutex.lock();
    m_owner.store(ThreadTag());
    ++t_locksHeld;
}

bool Lock::tryLock() {
    if (!m_mutex.try_lock()) return false;
    m_owner.store(ThreadTag());
    ++t_locksHeld;
    return true;
}

void Lock::unlock() {
    m_owner.store(0);
    --t_locksHeld;
    m_mutex.unlock();
}

void Condition::wait() { waitFor(Seconds(1e9)); }

bool Condition::waitFor(Seconds limit) {
    AssertNoLockHeld("Condition::wait", 1);
    // Read while the mutex is held, so a signal from a thread that locks afterwards changes it.
    uint64_t generation = m_generation.load();
    auto signalled = [&] { return m_generation.load() != generation; };
    m_owner.store(0);
    --t_locksHeld;
    bool woken;
    if (OnMainThread()) {
        m_mutex.unlock();
        woken = MainLoop::main().waitServing(signalled, limit);
        m_mutex.lock();
    } else {
        std::unique_lock<std::mutex> hold(m_mutex, std::adopt_lock);
        ParkedScope parked;
        // wait() passes 1e9 seconds and so takes this untimed branch.
        if (limit.count() > 1e6) {
            m_cv.wait(hold, signalled);
            woken = true;
        } else {
            woken = m_cv.wait_for(hold, limit, signalled);
        }
        // Leaves the mutex locked for the caller's own unlock.
        hold.release();
    }
    m_owner.store(ThreadTag());
    ++t_locksHeld;
    return woken;
}

void Condition::signal() {
    m_generation.fetch_add(1);
    m_cv.notify_one();
    MainLoop::main().wake();
}

void Condition::broadcast() {
    m_generation.fetch_add(1);
    m_cv.notify_all();
    MainLoop::main().wake();
}

}  // namespace plat
