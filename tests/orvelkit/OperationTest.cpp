// The queued operation on the platform's queues, stepped by hand and on
// worker threads: work that is cancelled, no longer wanted or without a
// target never runs and still ends finished, so waiting for the queue ends.
#include <gtest/gtest.h>

#include <atomic>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

#include "support/CMKOperation.h"
#include "testkit/Harness.h"
#include "ui/View.h"

namespace {

// Stands in for the object an operation works on. The count is atomic because on a threaded queue
// the work raises it on a worker while the test holds the same object.
struct OperationTarget : plat::Object {
    std::atomic<int> calls{0};
};

// Answers from a script, then `rest`; counts the questions.
struct ScriptedDelegate : CMKOperationDelegate {
    // Guards the script and the records below, since questions can come from a worker thread. The
    // tests read `asked` and `lastTarget` without it, but only once the queue has been waited for.
    std::mutex mutex;
    std::deque<bool> answers;
    // Given when the script has run out, so a row with no answers still counts as wanted.
    bool rest = true;
    int asked = 0;
    // A strong reference: once asked, the delegate itself keeps the target alive.
    std::shared_ptr<plat::Object> lastTarget;
    bool isNeedLoading(const std::shared_ptr<plat::Object>& target) override {
        std::lock_guard<std::mutex> hold(mutex);
        ++asked;
        lastTarget = target;
        if (answers.empty()) return rest;
        bool answer = answers.front();
        answers.pop_front();
        return answer;
    }
};

// The work reaches its target through its argument and captures nothing, so the closure never
// keeps the target alive. The cast is unchecked, so the target must be an OperationTarget. The
// empty weak pointer passed last is what arrives as a null `arg`.
std::shared_ptr<CMKOperation> CountingOperation(const std::shared_ptr<OperationTarget>& target,
                                                const std::shared_ptr<ScriptedDelegate>& delegate) {
    auto operation = std::make_shared<CMKOperation>(
        target,
        [](const std::shared_ptr<plat::Object>& t, const std::shared_ptr<plat::Object>& arg) {
            static_cast<OperationTarget&>(*t).calls++;
            EXPECT_EQ(arg, nullptr);
        },
        std::weak_ptr<plat::Object>());
    operation->setOperationDelegate(delegate);
    return operation;
}

plat::test::HarnessOptions OperationOptions(plat::QueueMode mode) {
    plat::test::HarnessOptions options;
    options.queueMode = mode;
    return options;
}

TEST(QueuedOperation, RunsOnlyWhileWantedOnBothKindsOfQueue) {
    struct Row {
        const char* name;
        bool cancelFirst;
        // Taken from the front, one per question. With {true, false}, main gets yes, doAction gets
        // no, so `asked` ends at 2 and `calls` at 0.
        std::deque<bool> answers;  // main's question, then doAction's
        bool dropTarget;
        bool emptyWork;
        int calls;
        int asked;
    } rows[] = {
        {"wanted", false, {true, true}, false, false, 1, 2},
        {"cancelled before it starts", true, {}, false, false, 0, 0},
        {"the delegate answers no", false, {false}, false, false, 0, 1},
        {"yes in main, then no in doAction", false, {true, false}, false, false, 0, 2},
        {"the target has gone", false, {}, true, false, 0, 1},
        {"no work to call", false, {}, false, true, 0, 1},
    };
    for (plat::QueueMode mode : {plat::QueueMode::Manual, plat::QueueMode::Threaded}) {
        for (const Row& row : rows) {
            SCOPED_TRACE(testing::Message() << row.name << (mode == plat::QueueMode::Manual ? ", manual" : ", threaded"));
            // Declared before the queue, so it is destroyed after it.
            plat::test::Harness h(OperationOptions(mode));
            plat::OperationQueue queue("drawing");
            auto target = std::make_shared<OperationTarget>();
            auto delegate = std::make_shared<ScriptedDelegate>();
            delegate->answers = row.answers;
            auto operation = row.emptyWork
                                 ? std::make_shared<CMKOperation>(target, nullptr, std::weak_ptr<plat::Object>())
                                 : CountingOperation(target, delegate);
            // Needed for the operation without work, which is built without a delegate; for the
            // other it sets the same one again.
            operation->setOperationDelegate(delegate);
            EXPECT_FALSE(operation->isFinished());
            EXPECT_FALSE(operation->isCancelled());
            // Cancelled before it is queued, so the operation must end without putting even main's
            // question: `asked` stays 0.
            if (row.cancelFirst) operation->cancel();
            // Taken before the reset below, as it is the only way left to look the target up
            // afterwards.
            std::weak_ptr<OperationTarget> watched = target;
            if (row.dropTarget) target.reset();
            queue.add(operation);
            // Nothing here steps the manual queue, so the wait itself has to run what is queued.
            queue.waitUntilAllFinished();
            EXPECT_TRUE(operation->isFinished());
            EXPECT_FALSE(operation->isExecuting());
            // Ending without running is not the same as being cancelled: a refusal, a lost target
            // or missing work leaves this flag false.
            EXPECT_EQ(operation->isCancelled(), row.cancelFirst);
            // With the target gone there is no count to read, and `asked` alone is checked.
            if (auto alive = watched.lock()) {
                EXPECT_EQ(alive->calls.load(), row.calls);
            }
            EXPECT_EQ(delegate->asked, row.asked);
            if (row.asked > 0 && !row.dropTarget) {
                EXPECT_EQ(delegate->lastTarget, watched.lock());
            }
        }
    }
}

TEST(QueuedOperation, WithoutADelegateNothingRuns) {
    plat::test::Harness h(OperationOptions(plat::QueueMode::Manual));
    auto target = std::make_shared<OperationTarget>();
    auto delegate = std::make_shared<ScriptedDelegate>();
    auto operation = CountingOperation(target, delegate);
    // This was the last strong reference. If the operation kept the delegate alive, `rest` would
    // answer yes and the work would be called.
    delegate.reset();  // the owner went away
    plat::OperationQueue queue("preparing");
    queue.add(operation);
    // The step counts as done although no work is called: the operation is still taken up and
    // finished.
    EXPECT_TRUE(queue.step());
    EXPECT_TRUE(operation->isFinished());
    EXPECT_EQ(target->calls.load(), 0);
}

TEST(QueuedOperation, WaitingForAQueueOfCancelledOperationsReturns) {
    for (plat::QueueMode mode : {plat::QueueMode::Manual, plat::QueueMode::Threaded}) {
        plat::test::Harness h(OperationOptions(mode));
        plat::OperationQueue queue("drawing");
        auto target = std::make_shared<OperationTarget>();
        auto delegate = std::make_shared<ScriptedDelegate>();
        std::vector<std::shared_ptr<CMKOperation>> operations;
        // The first one holds the queue until the rest are cancelled.
        std::atomic<bool> started{false}, release{false};
        // Its work leaves `calls` alone, so the zero expected at the end speaks for the five later
        // operations only.
        auto first = std::make_shared<CMKOperation>(
            target,
            [&](const std::shared_ptr<plat::Object>&, const std::shared_ptr<plat::Object>&) {
                started = true;
                while (!release.load()) std::this_thread::yield();
            },
            std::weak_ptr<plat::Object>());
        first->setOperationDelegate(delegate);
        queue.add(first);
        // A manual queue runs the work on this very thread, where waiting for `release` would
        // never end, so it is set beforehand. On a threaded queue the test waits until the work is
        // under way and occupies the worker.
        if (mode == plat::QueueMode::Manual) {
            release = true;
        } else {
            while (!started.load()) std::this_thread::yield();
        }
        for (int i = 0; i < 5; ++i) {
            operations.push_back(CountingOperation(target, delegate));
            // Gives Normal, High, Normal, High, Normal, so the cancelling has to reach operations
            // of both priorities.
            operations.back()->setQueuePriority(i % 2 ? plat::QueuePriority::High : plat::QueuePriority::Normal);
            queue.add(operations.back());
        }
        queue.cancelAll();
        // Only after cancelAll; released earlier, the worker could start one of the five before it
        // was cancelled.
        release = true;
        // Also keeps the captured flags valid: they are declared after the queue and so are
        // destroyed before it.
        queue.waitUntilAllFinished();
        EXPECT_EQ(queue.operationCount(), 0u);
        for (const auto& operation : operations) {
            EXPECT_TRUE(operation->isCancelled());
            EXPECT_TRUE(operation->isFinished());
        }
        EXPECT_EQ(target->calls.load(), 0);
    }
}

TEST(QueuedOperationThreads, CancelFromAnotherThreadLetsTheRunningWorkFinish) {
    // The default options must give a queue with its own thread, because main blocks in join()
    // until the work has started.
    plat::test::Harness h;
    plat::OperationQueue queue("drawing");
    auto target = std::make_shared<OperationTarget>();
    auto delegate = std::make_shared<ScriptedDelegate>();
    std::atomic<bool> started{false}, cancelled{false};
    std::atomic<bool> sawCancelWhileRunning{false};
    // Declared ahead of its construction because the work captures it by reference; a copy would
    // be taken while the pointer was still null.
    std::shared_ptr<CMKOperation> operation;
    operation = std::make_shared<CMKOperation>(
        target,
        [&](const std::shared_ptr<plat::Object>& t, const std::shared_ptr<plat::Object>&) {
            started = true;
            while (!cancelled.load()) std::this_thread::yield();
            // Both must hold at once: cancelling marks running work but does not end its
            // execution.
            sawCancelWhileRunning = operation->isCancelled() && operation->isExecuting();
            static_cast<OperationTarget&>(*t).calls++;
        },
        std::weak_ptr<plat::Object>());
    operation->setOperationDelegate(delegate);
    queue.add(operation);
    std::thread canceller([&] {
        while (!started.load()) std::this_thread::yield();
        operation->cancel();
        // Set after cancel(), or the work could go on and read isCancelled() too early.
        cancelled = true;
    });
    canceller.join();
    queue.waitUntilAllFinished();
    EXPECT_TRUE(sawCancelWhileRunning.load());
    EXPECT_EQ(target->calls.load(), 1);
    EXPECT_TRUE(operation->isFinished());
    EXPECT_FALSE(operation->isExecuting());
    EXPECT_TRUE(operation->isCancelled());
}

// The target of running work is often a view that main owns: when main drops
// it meanwhile, the work's hold is the last, and it is let go on main.
TEST(QueuedOperationThreads, AViewDroppedWhileItsWorkRunsIsFreedOnMain) {
    struct FreedWhereTarget : plat::View {
        std::atomic<int>* freed;  // 1 on main, 2 elsewhere
        explicit FreedWhereTarget(std::atomic<int>* where) : plat::View(plat::Rect(0, 0, 10, 10)), freed(where) {}
        ~FreedWhereTarget() override { *freed = plat::MainLoop::main().isMainThread() ? 1 : 2; }
    };
    // Keeps no reference to the target, unlike ScriptedDelegate, whose `lastTarget` would hold the
    // view after the work had let it go.
    struct WantsAll : CMKOperationDelegate {
        bool isNeedLoading(const std::shared_ptr<plat::Object>&) override { return true; }
    };
    plat::test::Harness h;
    plat::OperationQueue queue("preparing");
    // Declared before the view, whose destructor writes to it; 0 means not freed yet.
    std::atomic<int> freed{0};
    std::atomic<bool> started{false}, dropped{false};
    auto target = std::make_shared<FreedWhereTarget>(&freed);
    auto delegate = std::make_shared<WantsAll>();
    auto operation = std::make_shared<CMKOperation>(
        target,
        [&](const std::shared_ptr<plat::Object>&, const std::shared_ptr<plat::Object>&) {
            started = true;
            while (!dropped.load()) std::this_thread::yield();
        },
        std::weak_ptr<plat::Object>());
    operation->setOperationDelegate(delegate);
    queue.add(operation);
    ASSERT_TRUE(h.runUntil([&] { return started.load(); }, plat::Seconds(10)));
    // Dropped only once the work is running and holds the view. Any earlier, main's reference
    // would be the last and the case would not arise.
    target.reset();
    // Follows the reset, so the work cannot end and give up its hold while main still has one.
    dropped = true;
    // Keeps main's loop turning, since the last release has to be carried out there.
    ASSERT_TRUE(h.runUntil([&] { return freed.load() != 0; }, plat::Seconds(10)));
    EXPECT_EQ(freed.load(), 1) << "freed on the queue's thread";
    queue.waitUntilAllFinished();
}

}  // namespace
