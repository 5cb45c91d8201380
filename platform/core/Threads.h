// Work off the main thread: operation queues with priorities, cancellation
// and wait-all; background threads with a stop flag; the non-re-entrant lock
// and the condition. Waiting for a queue, an operation or a thread, and
// sleeping, are refused while the caller holds a plat::Lock, so a lock holder
// can never wait for work that needs the same lock or the main thread.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "core/Runtime.h"

namespace plat {

enum class QueuePriority : int { VeryLow = -8, Low = -4, Normal = 0, High = 4, VeryHigh = 8 };

class OperationQueue;

// One unit of queued work. A subclass writes main(); it may keep its own
// cancel flag by overriding cancel()/isCancelled(). Whether the operation has
// finished is kept by its queue, never by overridable flags, so wait-all and
// waitUntilFinished always end.
class Operation : public Object {
public:
    Operation();
    ~Operation() override;
    virtual void main() = 0;
    virtual void cancel();
    virtual bool isCancelled() const;
    bool isFinished() const;
    bool isExecuting() const;
    QueuePriority queuePriority() const;
    // Raising or lowering a waiting operation moves it in its queue's order.
    void setQueuePriority(QueuePriority priority);
    // Blocks until the queue has finished or dropped the operation; on main
    // this serves invokeAndWait requests meanwhile.
    void waitUntilFinished();

private:
    friend class OperationQueue;
    std::atomic<bool> m_cancelled{false};
    std::atomic<bool> m_finished{false};
    std::atomic<bool> m_executing{false};
    std::atomic<int> m_priority{0};
    std::weak_ptr<void> m_queue;  // the queue it was added to
};

// An operation that calls a function.
class InvocationOperation final : public Operation {
public:
    explicit InvocationOperation(std::function<void()> work);
    static std::shared_ptr<InvocationOperation> make(std::function<void()> work);
    void main() override;

private:
    std::function<void()> m_work;
};

// How a queue runs its work: on its own threads (the program, and tests of
// timing across threads), or only when a test steps it or main waits on it.
enum class QueueMode { Threaded, Manual };

// Runs operations, higher priority first and in order of addition within one
// priority, on up to `maxConcurrent` threads. An operation that is cancelled
// while it waits never runs and counts as finished when it is dequeued.
class OperationQueue {
public:
    // The mode comes from Env unless given.
    explicit OperationQueue(std::string name, int maxConcurrent = 1);
    OperationQueue(std::string name, int maxConcurrent, QueueMode mode);
    // Cancels what waits and joins its threads; on main the wait for the
    // running operations serves invokeAndWait requests.
    ~OperationQueue();
    OperationQueue(const OperationQueue&) = delete;
    OperationQueue& operator=(const OperationQueue&) = delete;

    void add(std::shared_ptr<Operation> operation);
    void addBlock(std::function<void()> work);
    // Waiting and running operations.
    size_t operationCount() const;
    std::vector<std::shared_ptr<Operation>> operations() const;
    void cancelAll();
    // Blocks until nothing waits or runs. A manual queue waited on by main
    // runs its operations inline.
    void waitUntilAllFinished();
    // Manual mode: runs the next operation on the calling thread; answers
    // whether there was one.
    bool step();
    const std::string& name() const;
    QueueMode mode() const;

private:
    friend class Operation;
    struct Impl;
    std::shared_ptr<Impl> m;
};

// A thread running `body` with a stop flag that body polls. Its owner joins
// it before destroying it; the destructor of one that was not joined, and
// move-assignment over a running one, still stop and join it (the former
// logs the omission). Every join on main serves invokeAndWait requests, so
// a body that hands work to main and waits for it never deadlocks a join.
class BackgroundThread {
public:
    BackgroundThread() = default;
    static BackgroundThread start(std::string name,
                                  std::function<void(const std::atomic<bool>& stop)> body);
    BackgroundThread(BackgroundThread&&) noexcept;
    BackgroundThread& operator=(BackgroundThread&&) noexcept;
    ~BackgroundThread();

    void requestStop();
    bool isRunning() const;
    // Waits up to `limit` for the body to return; joins and answers true when
    // it did. The caller must hold no plat::Lock (checked).
    bool joinFor(Seconds limit);
    void join();
    bool joinable() const;

private:
    struct State;
    std::shared_ptr<State> m;
};

// A non-re-entrant mutual-exclusion lock. Taking it twice on one thread is a
// checked error; while any plat::Lock is held, the thread may not wait for
// main, a queue, an operation or a thread, nor sleep.
class Lock {
public:
    Lock();
    virtual ~Lock();
    Lock(const Lock&) = delete;
    Lock& operator=(const Lock&) = delete;
    void lock();
    bool tryLock();
    void unlock();
    // How many plat::Lock the calling thread holds.
    static int heldByThisThread();

protected:
    std::mutex m_mutex;
    std::atomic<uint64_t> m_owner{0};
};

// Scoped holding of a Lock.
class LockGuard {
public:
    explicit LockGuard(Lock& lock) : m_lock(lock) { m_lock.lock(); }
    ~LockGuard() { m_lock.unlock(); }
    LockGuard(const LockGuard&) = delete;
    LockGuard& operator=(const LockGuard&) = delete;

private:
    Lock& m_lock;
};

// A lock with a condition: wait() releases it while waiting. On main the wait
// serves invokeAndWait requests. Its own lock is the only one the waiting
// thread may hold.
class Condition : public Lock {
public:
    void wait();
    // Answers false when `limit` passed without a signal.
    bool waitFor(Seconds limit);
    void signal();
    void broadcast();

private:
    std::condition_variable_any m_cv;
    std::atomic<uint64_t> m_generation{0};
};

// Checked before any blocking wait: the caller holds no plat::Lock beyond
// `allowed`.
void AssertNoLockHeld(const char* what, int allowed = 0);

// Marks the calling thread as parked in a platform wait for `settle`.
class ParkedScope {
public:
    ParkedScope();
    ~ParkedScope();
};

}  // namespace plat
