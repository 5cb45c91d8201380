// One search step as an operation: a step cancelled while it waits never
// runs and tells no one, a step cancelled while it runs completes and tells
// its delegate, and every step ends finished and not executing.
#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>

#include "core/Threads.h"
#include "core/Value.h"
#include "search/SearchingOperation.h"

namespace searchingop_test {

using app::search::SearchingOperation;

class CountingDelegate final : public app::search::SearchOperationDelegate {
public:
    void done() override { ++doneCount; }
    std::atomic<int> doneCount{0};
};

TEST(SearchingOperation, CancelledWhileQueuedNeverRunsNorTellsItsDelegate) {
    plat::OperationQueue queue("search", 1, plat::QueueMode::Manual);
    CountingDelegate delegate;
    int calls = 0;
    auto search = plat::Dict::make();
    auto step = std::make_shared<SearchingOperation>([&](const std::shared_ptr<plat::Dict>&) { ++calls; }, search);
    step->setDelegate(&delegate);
    queue.add(step);
    step->cancel();
    while (queue.step()) {
    }
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(delegate.doneCount.load(), 0);
    EXPECT_TRUE(step->isCancelled());
    EXPECT_EQ(queue.operationCount(), 0u);

    // Its own main, reached regardless, still ends at once and finished.
    step->main();
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(delegate.doneCount.load(), 0);
    EXPECT_TRUE(step->isFinished());
    EXPECT_FALSE(step->isExecuting());
}

TEST(SearchingOperation, CancelledWhileRunningCompletesAndTellsItsDelegate) {
    plat::OperationQueue queue("search", 1, plat::QueueMode::Manual);
    CountingDelegate delegate;
    auto search = plat::Dict::make();
    std::shared_ptr<SearchingOperation> step;
    bool executingInside = false;
    step = std::make_shared<SearchingOperation>(
        [&](const std::shared_ptr<plat::Dict>& arg) {
            executingInside = step->isExecuting();
            step->cancel();  // comes in while the action runs
            arg->set("page", int64_t(2));
        },
        search);
    step->setDelegate(&delegate);
    queue.add(step);
    EXPECT_TRUE(queue.step());
    EXPECT_TRUE(executingInside);
    EXPECT_EQ(search->get("page").toInt(0), 2);  // the action ran to its end
    EXPECT_EQ(delegate.doneCount.load(), 1);
    EXPECT_TRUE(step->isFinished());
    EXPECT_FALSE(step->isExecuting());
}

// A step whose target cannot act, one without a delegate, and a plain one:
// after main each is finished and not executing.
TEST(SearchingOperation, EveryStepEndsFinishedAndNotExecuting) {
    CountingDelegate delegate;
    int calls = 0;
    struct Case {
        bool withAction;
        bool withDelegate;
        int calls;
        int done;
    };
    const Case cases[] = {{true, true, 1, 1}, {true, false, 1, 0}, {false, true, 0, 0}};
    for (const Case& c : cases) {
        calls = 0;
        delegate.doneCount = 0;
        SearchingOperation::Action action;
        if (c.withAction) action = [&](const std::shared_ptr<plat::Dict>&) { ++calls; };
        auto step = std::make_shared<SearchingOperation>(action, plat::Dict::make());
        if (c.withDelegate) step->setDelegate(&delegate);
        EXPECT_FALSE(step->isFinished());
        step->main();
        EXPECT_EQ(calls, c.calls);
        EXPECT_EQ(delegate.doneCount.load(), c.done);
        EXPECT_TRUE(step->isFinished());
        EXPECT_FALSE(step->isExecuting());
    }
}

// On a queue with its own thread: main cancels a step whose action is held,
// then waits for the queue; the step completes, its done comes, and the
// queue's wait ends.
TEST(SearchingOperation, ThreadCancelWhileRunningOnTheQueuesThread) {
    plat::OperationQueue queue("search", 1, plat::QueueMode::Threaded);
    CountingDelegate delegate;
    std::mutex lock;
    std::condition_variable wake;
    bool started = false;
    bool released = false;
    auto search = plat::Dict::make();
    auto step = std::make_shared<SearchingOperation>(
        [&](const std::shared_ptr<plat::Dict>& arg) {
            std::unique_lock<std::mutex> hold(lock);
            started = true;
            wake.notify_all();
            wake.wait(hold, [&] { return released; });
            arg->set("page", int64_t(3));
        },
        search);
    step->setDelegate(&delegate);
    queue.add(step);
    {
        std::unique_lock<std::mutex> hold(lock);
        wake.wait(hold, [&] { return started; });
    }
    step->cancel();
    queue.cancelAll();
    {
        std::lock_guard<std::mutex> hold(lock);
        released = true;
    }
    wake.notify_all();
    queue.waitUntilAllFinished();
    EXPECT_EQ(search->get("page").toInt(0), 3);
    EXPECT_EQ(delegate.doneCount.load(), 1);
    EXPECT_TRUE(step->isFinished());
    EXPECT_FALSE(step->isExecuting());
}

}  // namespace searchingop_test
