// Operation queues: priority order, cancellation at dequeue, wait-all that
// depends only on the queue's own bookkeeping, and a manual mode for tests.
#include <algorithm>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <optional>
#include <thread>

#include "core/Env.h"
#include "core/Threads.h"

namespace plat {

// Runs operations either on worker threads started on demand or, in manual mode, on whichever
// thread steps or waits. Added operations wait in one list; the best is taken under the queue's
// mutex, run with it released, then marked finished under it again. That mutex guards the lists,
// worker counts and shutdown flag, while an operation's own state is atomic and read without it.
// Waits on the main thread go through the main loop so it keeps serving work, and other threads
// block or poll.
extern thread_local std::atomic<int>* t_parkedCounter;

namespace {
// Seconds, about 31 years: in effect no timeout for the main loop's waits.
constexpr double kForever = 1e9;
}

struct OperationQueue::Impl : Activity {
    std::string name;
    int maxConcurrent = 1;
    QueueMode mode = QueueMode::Threaded;
    mutable std::mutex mutex;
    std::condition_variable workReady;
    std::condition_variable allDone;
    struct Entry {
        std::shared_ptr<Operation> operation;
        uint64_t seq;
    };
    std::deque<Entry> waiting;
    // An operation goes from waiting to running under one hold of the mutex, so both lists being
    // empty means no work is left.
    std::vector<std::shared_ptr<Operation>> running;
    std::vector<std::thread> workers;
    int idleWorkers = 0;
    int liveWorkers = 0;  // worker loops that have not returned yet
    uint64_t nextSeq = 0;
    bool shutdown = false;
    std::atomic<int> parked{0};

    std::string activityName() const override { return "queue " + name; }

    bool isIdle() const override {
        std::lock_guard<std::mutex> hold(mutex);
        // Running operations are offset by the parked count: 3 running with 3 parked is idle, 3
        // with 2 is not.
        return waiting.empty() && static_cast<int>(running.size()) <= parked.load();
    }

    // Highest priority first, then the earliest added. Priorities are read
    // now, so a priority changed while waiting takes effect.
    std::shared_ptr<Operation> takeBest() {
        // The caller holds the mutex and has checked that waiting is not empty, since begin() is
        // dereferenced. With priorities 0, 4, 4 and seq 5, 6, 7, seq 6 is taken.
        auto best = waiting.begin();
        for (auto it = waiting.begin(); it != waiting.end(); ++it) {
            int p = it->operation->m_priority.load();
            int bp = best->operation->m_priority.load();
            if (p > bp || (p == bp && it->seq < best->seq)) best = it;
        }
        auto operation = std::move(best->operation);
        waiting.erase(best);
        return operation;
    }

    void finish(const std::shared_ptr<Operation>& operation) {
        // Executing clears before finished sets, so a thread that sees the operation finished no
        // longer sees it executing. Both kinds of waiter are then woken: allDone for other
        // threads, the main loop for main.
        operation->m_executing.store(false);
        operation->m_finished.store(true);
        allDone.notify_all();
        MainLoop::main().wake();
    }

    // Runs one operation on the calling thread, the lock held on entry and
    // on return.
    void runOne(std::unique_lock<std::mutex>& hold, std::shared_ptr<Operation> operation) {
        // A cancelled operation never runs main() but still becomes finished, so waits on it end.
        if (operation->isCancelled()) {
            finish(operation);
            return;
        }
        running.push_back(operation);
        operation->m_executing.store(true);
        // Released so the operation can add to or query this queue and other workers can dequeue.
        hold.unlock();
        try {
            operation->main();
        } catch (const std::exception& e) {
            // An exception leaving a worker thread would terminate the process, and one leaving
            // here would skip finish() and strand the waiters.
            Log(std::string("operation on queue ") + name + " threw: " + e.what());
        } catch (...) {
            Log(std::string("operation on queue ") + name + " threw");
        }
        hold.lock();
        std::erase(running, operation);
        finish(operation);
    }

    void workerLoop() {
        SetThreadName(name);
        t_parkedCounter = &parked;
        std::unique_lock<std::mutex> hold(mutex);
        for (;;) {
            ++idleWorkers;
            workReady.wait(hold, [&] { return shutdown || !waiting.empty(); });
            --idleWorkers;
            // Shutdown alone does not end the loop: whatever still waits is taken first, so a
            // worker leaves only once the list is empty.
            if (waiting.empty()) break;
            runOne(hold, takeBest());
        }
        --liveWorkers;
        hold.unlock();
        // The destructor may be waiting on main for liveWorkers to reach zero, so main must look
        // again.
        MainLoop::main().wake();
    }
};

Operation::Operation() = default;
Operation::~Operation() = default;

// Only sets a flag. An operation already in main() carries on unless it checks isCancelled()
// itself.
void Operation::cancel() { m_cancelled.store(true); }
bool Operation::isCancelled() const { return m_cancelled.load(); }
bool Operation::isFinished() const { return m_finished.load(); }
bool Operation::isExecuting() const { return m_executing.load(); }

QueuePriority Operation::queuePriority() const {
    return static_cast<QueuePriority>(m_priority.load());
}

void Operation::setQueuePriority(QueuePriority priority) {
    m_priority.store(static_cast<int>(priority));
}

void Operation::waitUntilFinished() {
    AssertNoLockHeld("Operation::waitUntilFinished");
    if (isFinished()) return;
    if (OnMainThread()) {
        // The lock() gives null if the operation was never added or its queue is gone. A manual
        // queue is run in priority order until this operation finishes, so others may run before
        // it.
        auto queue = std::static_pointer_cast<OperationQueue::Impl>(m_queue.lock());
        if (queue && queue->mode == QueueMode::Manual) {
            // Main waiting on a manual queue runs it inline.
            std::unique_lock<std::mutex> hold(queue->mutex);
            while (!isFinished() && !queue->waiting.empty()) queue->runOne(hold, queue->takeBest());
            return;
        }
        MainLoop::main().waitServing([this] { return isFinished(); }, Seconds(kForever));
        return;
    }
    ParkedScope parked;
    while (!isFinished()) std::this_thread::sleep_for(std::chrono::microseconds(200));
}

InvocationOperation::InvocationOperation(std::function<void()> work) : m_work(std::move(work)) {}

std::shared_ptr<InvocationOperation> InvocationOperation::make(std::function<void()> work) {
    return std::make_shared<InvocationOperation>(std::move(work));
}

void InvocationOperation::main() {
    if (m_work) m_work();
}

OperationQueue::OperationQueue(std::string name, int maxConcurrent)
    : OperationQueue(std::move(name), maxConcurrent, Env::current().queueMode) {}

OperationQueue::OperationQueue(std::string name, int maxConcurrent, QueueMode mode)
    : m(std::make_shared<Impl>()) {
    m->name = std::move(name);
    // With a limit of zero or less, add() would never start a worker.
    m->maxConcurrent = std::max(1, maxConcurrent);
    m->mode = mode;
    // The main loop is given a raw pointer, so the destructor must unregister it before Impl goes.
    if (mode == QueueMode::Threaded) MainLoop::main().registerActivity(m.get());
}

OperationQueue::~OperationQueue() {
    cancelAll();
    std::vector<std::thread> workers;
    {
        std::lock_guard<std::mutex> hold(m->mutex);
        // Set under the mutex so a worker between testing its condition and going to sleep cannot
        // miss it.
        m->shutdown = true;
        // Moved out so the joins run without the mutex, which each worker needs in order to leave
        // its loop.
        workers.swap(m->workers);
    }
    m->workReady.notify_all();
    // The workers finish what they run and drop what is cancelled. Their
    // operations may hand work to main and wait for it, so main waits through
    // the serving wait before the joins, which are then immediate.
    Impl* impl = m.get();
    auto workersDone = [impl] {
        std::lock_guard<std::mutex> hold(impl->mutex);
        return impl->liveWorkers == 0;
    };
    std::optional<ParkedScope> parked;
    // Optional because only threads other than main park, yet the scope must last through the wait
    // and the joins.
    if (!OnMainThread()) parked.emplace();
    MainLoop::main().waitServing(workersDone, Seconds(kForever));
    for (auto& worker : workers) worker.join();
    {
        // A manual queue's leftovers count as finished, so no waiter hangs.
        std::lock_guard<std::mutex> hold(m->mutex);
        for (auto& entry : m->waiting) m->finish(entry.operation);
        m->waiting.clear();
    }
    if (m->mode == QueueMode::Threaded) MainLoop::main().unregisterActivity(m.get());
}

void OperationQueue::add(std::shared_ptr<Operation> operation) {
    if (!operation) return;
    {
        std::lock_guard<std::mutex> hold(m->mutex);
        operation->m_queue = m;
        m->waiting.push_back(Impl::Entry{std::move(operation), m->nextSeq++});
        // Threads start only when work arrives and no worker is idle. The list does not shrink
        // before the destructor, so its size is the number ever started and a limit of 2 means at
        // most 2 threads.
        if (m->mode == QueueMode::Threaded && m->idleWorkers == 0 &&
            static_cast<int>(m->workers.size()) < m->maxConcurrent) {
            Impl* impl = m.get();
            // Counted here rather than in the new thread, so the destructor cannot read zero while
            // a worker is still starting.
            ++m->liveWorkers;
            m->workers.emplace_back([impl] { impl->workerLoop(); });
        }
    }
    m->workReady.notify_one();
}

void OperationQueue::addBlock(std::function<void()> work) {
    add(InvocationOperation::make(std::move(work)));
}

size_t OperationQueue::operationCount() const {
    std::lock_guard<std::mutex> hold(m->mutex);
    return m->waiting.size() + m->running.size();
}

std::vector<std::shared_ptr<Operation>> OperationQueue::operations() const {
    std::lock_guard<std::mutex> hold(m->mutex);
    // A snapshot: running operations first, then the waiting ones in the order added, not by
    // priority.
    std::vector<std::shared_ptr<Operation>> all = m->running;
    for (const auto& entry : m->waiting) all.push_back(entry.operation);
    return all;
}

void OperationQueue::cancelAll() {
    // Works on a snapshot, so the mutex is not held while cancelling. Cancelled operations stay
    // queued and counted until they are dequeued.
    for (auto& operation : operations()) operation->cancel();
    m->workReady.notify_all();
}

void OperationQueue::waitUntilAllFinished() {
    AssertNoLockHeld("OperationQueue::waitUntilAllFinished");
    auto done = [this] {
        std::lock_guard<std::mutex> hold(m->mutex);
        return m->waiting.empty() && m->running.empty();
    };
    if (m->mode == QueueMode::Manual) {
        // Also runs operations that these ones add, since each step looks at the list afresh.
        while (step()) {
        }
        return;
    }
    if (OnMainThread()) {
        MainLoop::main().waitServing(done, Seconds(kForever));
        return;
    }
    ParkedScope parked;
    std::unique_lock<std::mutex> hold(m->mutex);
    m->allDone.wait(hold, [&] { return m->waiting.empty() && m->running.empty(); });
}

bool OperationQueue::step() {
    std::unique_lock<std::mutex> hold(m->mutex);
    if (m->waiting.empty()) return false;
    // A cancelled operation is dropped here without running, and the step still returns true.
    m->runOne(hold, m->takeBest());
    return true;
}

const std::string& OperationQueue::name() const { return m->name; }

QueueMode OperationQueue::mode() const { return m->mode; }

}  // namespace plat
