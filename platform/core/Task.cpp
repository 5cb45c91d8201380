// Tasks: finishing, resuming on main, worker steps and the worker pool.
#include "core/Task.h"

#include "core/Env.h"

namespace plat {

namespace task_detail {

// Takes the waiter and observer out under the lock but acts on them after it, so neither the
// observer nor the post runs with the mutex held.
void StateBase::finish() {
    std::coroutine_handle<> waiting;
    std::function<void(std::exception_ptr)> observer;
    std::exception_ptr failure;
    {
        std::lock_guard<std::mutex> hold(mutex);
        // Awaiter::await_suspend checks this under the same mutex: a coroutine either sees it set
        // and goes on, or has already left its handle here to be resumed.
        done = true;
        waiting = std::exchange(waiter, {});
        observer = std::move(whenDone);
        whenDone = nullptr;
        failure = error;
    }
    if (waiting) ResumeOnMain(waiting);
    if (observer) observer(failure);
}

void ResumeOnMain(std::coroutine_handle<> handle) {
    MainLoop::main().post([handle] { handle.resume(); });
}

void LogDetachedFailure(std::exception_ptr error) {
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        Log(std::string("a detached task failed: ") + e.what());
    } catch (...) {
        Log("a detached task failed");
    }
}

WorkerStep::WorkerStep(std::function<void()> work, std::function<void()> dropped, std::coroutine_handle<> waiter)
    : m_work(std::move(work)), m_dropped(std::move(dropped)), m_waiter(waiter) {}

WorkerStep::~WorkerStep() {
    // Dropped by a cancelled or destroyed queue: the coroutine still goes on,
    // with the failure, instead of waiting for ever.
    if (!m_ran) {
        // Stores the TaskCancelled error first, because the resumed coroutine reads it in
        // WorkerAwaitable::finish.
        m_dropped();
        ResumeOnMain(m_waiter);
    }
}

void WorkerStep::main() {
    // Set before the work, so the destructor does not resume the coroutine a second time.
    m_ran = true;
    m_work();
    ResumeOnMain(m_waiter);
}

}  // namespace task_detail

OperationQueue& WorkerPool() {
    static std::mutex mutex;
    static std::shared_ptr<OperationQueue> pool;
    std::lock_guard<std::mutex> hold(mutex);
    if (!pool) {
        pool = std::make_shared<OperationQueue>("workers", 4);
        SingletonRegistry::add("WorkerPool", [] {
            // Declared outside the inner block so that the queue's last reference held here goes
            // after the mutex is released. The next WorkerPool call makes a new pool and registers
            // again.
            std::shared_ptr<OperationQueue> old;
            {
                std::lock_guard<std::mutex> again(mutex);
                old.swap(pool);
            }
        });
    }
    return *pool;
}

}  // namespace plat
