// Operation queues: order by priority, re-sorting, cancellation and wait-all,
// in both the threaded and the manual mode.
#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <vector>

#include "core/Threads.h"
#include "testkit/Harness.h"

namespace plat {
namespace {

// Records the order operations ran in.
struct Journal {
    // Operations add entries on the queue's thread while the test reads them on main, so both go
    // through this mutex.
    std::mutex mutex;
    std::vector<std::string> entries;
    void add(std::string s) {
        std::lock_guard<std::mutex> hold(mutex);
        entries.push_back(std::move(s));
    }
    // Returns a copy made under the mutex, so the caller can compare it without holding anything.
    std::vector<std::string> get() {
        std::lock_guard<std::mutex> hold(mutex);
        return entries;
    }
};

// Holds a serial queue's only thread until released, so that what is added
// meanwhile waits.
struct Gate {
    Condition condition;
    // Both flags change only under the condition's lock and are never set back, so a gate serves
    // once. A waiter that comes after the broadcast sees the flag and does not wait.
    bool open = false;
    bool entered = false;
    void pass() {
        condition.lock();
        entered = true;
        condition.broadcast();
        while (!open) condition.wait();
        condition.unlock();
    }
    // Returns once the gate's block is running. From then on it no longer waits in the queue, so
    // nothing added later can be sorted ahead of it.
    void awaitEntered() {
        condition.lock();
        while (!entered) condition.wait();
        condition.unlock();
    }
    void release() {
        condition.lock();
        open = true;
        condition.broadcast();
        condition.unlock();
    }
};

// The operation refers to the journal, which must outlive it, but holds its own copy of the name.
std::shared_ptr<Operation> Recording(Journal& journal, std::string name, QueuePriority priority) {
    auto op = InvocationOperation::make([&journal, name] { journal.add(name); });
    op->setQueuePriority(priority);
    return op;
}

// Each test runs in both modes. In the threaded mode a gate holds the
// queue's only thread, so that everything added meanwhile waits.
class QueueModes : public ::testing::TestWithParam<QueueMode> {
protected:
    void SetUp() override {
        test::HarnessOptions options;
        options.queueMode = GetParam();
        harness = std::make_unique<test::Harness>(options);
        // Made after the harness, whose options set the mode that a queue takes when it is given
        // none.
        queue = std::make_unique<OperationQueue>("order");
        if (GetParam() == QueueMode::Threaded) {
            queue->addBlock([this] { gate.pass(); });
            gate.awaitEntered();
        }
    }
    // The queue must go first. Left to the members' own reverse order, the journal and the gate
    // would be destroyed before the queue whose operations refer to them.
    void TearDown() override {
        queue.reset();
        harness.reset();
    }
    void add(std::string name, QueuePriority priority) { queue->add(Recording(journal, std::move(name), priority)); }
    std::vector<std::string> finish() {
        // Opened before the wait, which in the threaded mode would otherwise wait for the gate's
        // own block for good. In the manual mode nobody is at the gate, and the wait runs the
        // operations itself.
        gate.release();
        queue->waitUntilAllFinished();
        return journal.get();
    }
    std::unique_ptr<test::Harness> harness;
    std::unique_ptr<OperationQueue> queue;
    Journal journal;
    Gate gate;
};

TEST_P(QueueModes, HigherPriorityFirstAndFifoWithinOne) {
    add("a0", QueuePriority::Normal);
    add("b8", QueuePriority::VeryHigh);
    add("c4", QueuePriority::High);
    add("d0", QueuePriority::Normal);
    // The names sort as VeryHigh, High, then the two Normal ones in the order they were added: a0
    // before d0.
    EXPECT_EQ(finish(), (std::vector<std::string>{"b8", "c4", "a0", "d0"}));
}

TEST_P(QueueModes, RaisingAWaitingOperationMovesItForward) {
    add("first", QueuePriority::Normal);
    add("second", QueuePriority::Normal);
    auto last = Recording(journal, "last", QueuePriority::Normal);
    queue->add(last);
    // Changed after the operation was queued, so the queue has to re-sort what already waits; last
    // overtakes two that were added before it.
    last->setQueuePriority(QueuePriority::VeryHigh);
    EXPECT_EQ(finish(), (std::vector<std::string>{"last", "first", "second"}));
}

// An operation that keeps its own cancel flag, as the search screen's does,
// and never reports anything to the queue.
struct OwnFlagOperation : Operation {
    Journal* journal;
    std::atomic<bool> stopped{false};
    explicit OwnFlagOperation(Journal* j) : journal(j) {}
    void main() override { journal->add("own ran"); }
    // Does not call the base class, so the queue can learn of the cancellation only by asking
    // isCancelled.
    void cancel() override { stopped = true; }
    bool isCancelled() const override { return stopped; }
};

TEST_P(QueueModes, CancelledWhileWaitingNeverRunsAndWaitAllEnds) {
    auto plain = Recording(journal, "plain", QueuePriority::Normal);
    auto own = std::make_shared<OwnFlagOperation>(&journal);
    queue->add(plain);
    queue->add(own);
    add("kept", QueuePriority::Normal);
    plain->cancel();
    own->cancel();
    // Cancelling alone does not finish it; that happens when the queue comes to it and drops it
    // without running main.
    EXPECT_FALSE(own->isFinished());
    EXPECT_EQ(finish(), (std::vector<std::string>{"kept"}));
    EXPECT_TRUE(plain->isFinished());
    EXPECT_TRUE(own->isFinished());
    EXPECT_EQ(queue->operationCount(), 0u);
    own->waitUntilFinished();  // returns at once
}

TEST_P(QueueModes, CancelAllDropsEverythingWaiting) {
    for (int i = 0; i < 5; ++i) add(std::to_string(i), QueuePriority::Normal);
    // At least five, since in the threaded mode the gate's running block may be counted too.
    EXPECT_GE(queue->operationCount(), 5u);
    queue->cancelAll();
    // The gate's block writes no entry, so an empty journal means that none of the five ran.
    EXPECT_TRUE(finish().empty());
}

INSTANTIATE_TEST_SUITE_P(Modes, QueueModes, ::testing::Values(QueueMode::Threaded, QueueMode::Manual),
                         [](const auto& info) { return info.param == QueueMode::Threaded ? "Threaded" : "Manual"; });

TEST(Queue, ManualQueueRunsOnlyWhenSteppedOrWaitedOn) {
    test::HarnessOptions options;
    options.queueMode = QueueMode::Manual;
    test::Harness h(options);
    OperationQueue queue("manual");
    int ran = 0;
    auto a = InvocationOperation::make([&] { ++ran; });
    queue.add(a);
    queue.addBlock([&] { ++ran; });
    // Moving the clock on by a second does not step a manual queue.
    h.advance(Seconds(1));
    EXPECT_EQ(ran, 0);
    // Runs a single operation on the calling thread and answers whether there was one: ran goes
    // from 0 to 1, the wait below takes it to 2, and the last step finds nothing.
    EXPECT_TRUE(queue.step());
    EXPECT_EQ(ran, 1);
    EXPECT_TRUE(a->isFinished());
    queue.waitUntilAllFinished();
    EXPECT_EQ(ran, 2);
    EXPECT_FALSE(queue.step());
}

TEST(Queue, ConcurrentQueueRunsUpToItsLimit) {
    test::Harness h;
    OperationQueue queue("pool", 3);
    std::atomic<int> running{0}, peak{0};
    for (int i = 0; i < 12; ++i)
        queue.addBlock([&] {
            int now = ++running;
            int seen = peak.load();
            // Raises the peak without a lock. A failed exchange reloads seen: with now 2 and seen
            // 1, if another block stores 3 first, seen becomes 3 and the loop ends without
            // lowering the peak.
            while (now > seen && !peak.compare_exchange_weak(seen, now)) {
            }
            // Keeps each block running long enough for others to overlap with it.
            sleepFor(Seconds(0.005));
            --running;
        });
    queue.waitUntilAllFinished();
    EXPECT_LE(peak.load(), 3);
    // Only two are asked for, since scheduling may keep a third from overlapping; the limit of 3
    // above is strict.
    EXPECT_GE(peak.load(), 2);
}

}  // namespace
}  // namespace plat
