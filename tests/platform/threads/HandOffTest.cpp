// Hand-offs to main while main waits, and the checks that keep lock holders
// from waiting.
#include <gtest/gtest.h>

#include <atomic>

#include "core/Threads.h"
#include "testkit/Harness.h"
#include "ui/View.h"

namespace plat {
namespace {

TEST(HandOff, WorkerInvokeCompletesWhileMainWaitsOnQueue) {
    test::Harness h;
    OperationQueue queue("loading");
    bool shown = false;
    queue.addBlock([&] {
        // A preparation that shows its result on main and waits for it.
        MainLoop::main().invokeAndWait([&] { shown = true; });
    });
    // Main blocks here while the worker blocks in invokeAndWait until main has run its block. The
    // wait itself has to run that block, or neither side could go on.
    queue.waitUntilAllFinished();
    EXPECT_TRUE(shown);
    // A served hand-off is listed under the name of the queue or thread main was waiting on, here
    // the queue's "loading".
    EXPECT_EQ(h.servedDuringWaits(), std::vector<std::string>{"loading"});
}

TEST(HandOff, WorkerInvokeCompletesWhileMainJoinsAThread) {
    test::Harness h;
    int answer = 0;
    auto thread = BackgroundThread::start("outline", [&](const std::atomic<bool>&) {
        MainLoop::main().invokeAndWait([&] { answer = 42; });
    });
    // The ten seconds are only a ceiling: the join returns true as soon as the thread has ended,
    // which it can do only after main has run the block that sets the answer.
    EXPECT_TRUE(thread.joinFor(Seconds(10)));
    EXPECT_EQ(answer, 42);
    EXPECT_EQ(h.servedDuringWaits(), std::vector<std::string>{"outline"});
}

TEST(HandOff, WorkerInvokeCompletesWhileMainWaitsOnCondition) {
    test::Harness h;
    Condition condition;
    bool ready = false;
    auto thread = BackgroundThread::start("pages", [&](const std::atomic<bool>&) {
        // Handed off before the lock is taken, since a thread that holds a lock may not wait for
        // main. As ready is set only afterwards, main cannot leave its loop below without having
        // served this.
        MainLoop::main().invokeAndWait([] {});
        condition.lock();
        ready = true;
        condition.signal();
        condition.unlock();
    });
    condition.lock();
    while (!ready) condition.wait();
    condition.unlock();
    thread.join();
    EXPECT_EQ(h.servedDuringWaits(), std::vector<std::string>{"pages"});
}

TEST(HandOff, WaitsOnMainServeNoPostedTasksOrTimers) {
    test::Harness h;
    int posted = 0, timed = 0;
    // Both are due at once, so only the kind of wait, not the time, can keep them from running
    // during the join.
    MainLoop::main().post([&] { ++posted; });
    MainLoop::main().after(Seconds(0), [&] { ++timed; });
    auto thread = BackgroundThread::start("idle", [](const std::atomic<bool>&) {});
    thread.join();
    EXPECT_EQ(posted, 0);
    EXPECT_EQ(timed, 0);
    // Advancing by nothing leaves the clock where it is but lets the loop run what is due.
    h.advance(Seconds(0));
    EXPECT_EQ(posted, 1);
    EXPECT_EQ(timed, 1);
}

TEST(HandOff, StopFlagEndsAPollingThread) {
    test::Harness h;
    std::atomic<int> rounds{0};
    auto thread = BackgroundThread::start("poller", [&](const std::atomic<bool>& stop) {
        while (!stop) {
            ++rounds;
            sleepFor(Seconds(0.01));
        }
    });
    // The body loops until it is told to stop, so this join must run out. It returns false and
    // leaves the thread running, still to be joined.
    EXPECT_FALSE(thread.joinFor(Seconds(0.03)));
    thread.requestStop();
    EXPECT_TRUE(thread.joinFor(Seconds(10)));
    EXPECT_FALSE(thread.isRunning());
}

TEST(HandOff, WaitingUnderALockIsRefused) {
    test::Harness h;
    Lock lock;
    OperationQueue queue("q");
    // On no queue, so nothing would ever finish it; the wait below returns only because it is
    // refused.
    auto op = InvocationOperation::make([] {});
    auto thread = BackgroundThread::start("t", [](const std::atomic<bool>&) {});
    // Held over all the calls below. Each must throw before it blocks, and the lock stays held
    // from one to the next.
    lock.lock();
    EXPECT_THROW(MainLoop::main().invokeAndWait([] {}), AssertionFailure);
    EXPECT_THROW(queue.waitUntilAllFinished(), AssertionFailure);
    EXPECT_THROW(op->waitUntilFinished(), AssertionFailure);
    EXPECT_THROW(thread.joinFor(Seconds(1)), AssertionFailure);
    EXPECT_THROW(sleepFor(Seconds(0.001)), AssertionFailure);
    EXPECT_THROW(lock.lock(), AssertionFailure);  // not re-entrant
    lock.unlock();
    // Off main as well: a worker that holds a lock may not hand off to main.
    std::atomic<bool> refused{false};
    auto worker = BackgroundThread::start("holder", [&](const std::atomic<bool>&) {
        Lock other;
        LockGuard g(other);
        try {
            MainLoop::main().invokeAndWait([] {});
        } catch (const AssertionFailure&) {
            // The exception is caught inside the thread's body and carried out as a flag, which
            // main reads after the join.
            refused = true;
        }
    });
    worker.join();
    EXPECT_TRUE(refused);
    // The refused joinFor left this thread unjoined; with the lock released, main may wait for it.
    thread.join();
}

TEST(HandOff, ConditionMayWaitHoldingOnlyItsOwnLock) {
    test::Harness h;
    Condition condition;
    condition.lock();
    // Nobody signals, so the wait times out and returns false. The condition's lock is held again
    // afterwards, hence the unlock that follows.
    EXPECT_FALSE(condition.waitFor(Seconds(0.01)));
    condition.unlock();
    Lock outer;
    outer.lock();
    condition.lock();
    // Waiting would give up the condition's lock but keep the outer one, so it is refused. The
    // condition's lock is still held after the throw.
    EXPECT_THROW(condition.waitFor(Seconds(0.01)), AssertionFailure);
    condition.unlock();
    outer.unlock();
}

TEST(HandOff, SettleNamesWhatStaysBusy) {
    test::HarnessOptions options;
    test::Harness h(options);
    std::atomic<bool> release{false};
    OperationQueue queue("stuck");
    queue.addBlock([&] {
        while (!release) std::this_thread::yield();
    });
    // The block spins until released, so settling gives up at its limit and returns what is still
    // busy, as the kind and the name: "queue stuck".
    auto busy = MainLoop::main().settle(Seconds(0.05));
    EXPECT_EQ(busy, std::vector<std::string>{"queue stuck"});
    // Has to come before the wait, which would otherwise never end.
    release = true;
    queue.waitUntilAllFinished();
}

}  // namespace
}  // namespace plat

namespace plat {
namespace {

TEST(HandOff, ViewsRefuseChangesOffTheMainThread) {
    if (!ChecksEnabled()) GTEST_SKIP() << "the main-thread checks are compiled into the debug and sanitizer builds only";
    test::Harness h;
    auto view = std::make_shared<View>(Rect(0, 0, 10, 10));
    std::atomic<int> refused{0};
    OperationQueue queue("drawing");
    queue.addBlock([&] {
        // The drawing worker must hand geometry to main, not set it.
        for (auto change : std::initializer_list<std::function<void()>>{
                 [&] { view->setFrame(Rect(0, 0, 20, 20)); }, [&] { view->setAlpha(0.5); },
                 [&] { view->addSubview(std::make_shared<View>()); }, [&] { view->setHidden(true); }}) {
            try {
                change();
            } catch (const AssertionFailure&) {
                // Caught for each change on its own, so one refusal does not skip the rest: four
                // changes give a count of 4.
                ++refused;
            }
        }
        MainLoop::main().post([&] { view->setFrame(Rect(0, 0, 30, 30)); });
    });
    // The wait ensures that the worker has posted its change but does not run it, as waits serve
    // no posted tasks. Settling then does, and the frame becomes 30 by 30.
    queue.waitUntilAllFinished();
    h.settle();
    EXPECT_EQ(refused, 4);
    EXPECT_EQ(view->frame(), Rect(0, 0, 30, 30));
}

}  // namespace
}  // namespace plat
