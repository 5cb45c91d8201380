// Teardown on main while other threads wait for main: destroying or replacing
// a background thread and destroying a queue serve the hand-offs of the work
// they join; dropping timers, performs, watches and the clock never runs a
// destructor under the loop's own mutex. Each scenario runs under a watchdog,
// so a deadlock fails its test instead of hanging the suite.
#include <gtest/gtest.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "core/Threads.h"
#include "core/Value.h"
#include "support/TestWatchdog.h"
#include "testkit/Harness.h"

namespace plat {
namespace {

// The deadlocks these tests catch would otherwise hang the suite.
using TeardownWatchdog = testsupport::TestWatchdog;
constexpr std::chrono::seconds kTeardownLimit{10};

// Blocks main until a worker's invokeAndWait request is queued, so that the
// teardown that follows certainly meets a worker waiting for main.
void AwaitHandOffPending() {
    while (!MainLoop::main().hasPendingWork()) std::this_thread::yield();
}

// The platform's log, collected for the duration of a test.
std::mutex g_teardownLogMutex;
std::vector<std::string> g_teardownLog;

void CollectTeardownLog(std::string_view message) {
    std::lock_guard<std::mutex> hold(g_teardownLogMutex);
    g_teardownLog.emplace_back(message);
}

TEST(Teardown, DroppingAThreadWhoseBodyWaitsForMainServesTheHandOff) {
    test::Harness h;
    {
        std::lock_guard<std::mutex> hold(g_teardownLogMutex);
        g_teardownLog.clear();
    }
    LogHook previous = SetLogHook(CollectTeardownLog);
    std::atomic<bool> delivered{false};
    {
        TeardownWatchdog watchdog("destroying an unjoined BackgroundThread", kTeardownLimit);
        auto thread = BackgroundThread::start("worker", [&](const std::atomic<bool>&) {
            MainLoop::main().invokeAndWait([&] { delivered = true; });
        });
        AwaitHandOffPending();
    }
    SetLogHook(previous);
    EXPECT_TRUE(delivered);
    EXPECT_EQ(h.servedDuringWaits(), std::vector<std::string>{"worker"});
    std::lock_guard<std::mutex> hold(g_teardownLogMutex);
    EXPECT_EQ(g_teardownLog,
              std::vector<std::string>{"background thread worker destroyed before it was joined"});
}

TEST(Teardown, ReplacingARunningThreadServesTheOldOnesHandOff) {
    test::Harness h;
    std::atomic<bool> delivered{false}, secondRan{false};
    TeardownWatchdog watchdog("move-assigning over a running BackgroundThread", kTeardownLimit);
    auto thread = BackgroundThread::start("loader", [&](const std::atomic<bool>&) {
        MainLoop::main().invokeAndWait([&] { delivered = true; });
    });
    AwaitHandOffPending();
    thread = BackgroundThread::start("loader2", [&](const std::atomic<bool>&) { secondRan = true; });
    EXPECT_TRUE(delivered);
    thread.join();
    EXPECT_TRUE(secondRan);
    EXPECT_EQ(h.servedDuringWaits(), std::vector<std::string>{"loader"});
}

TEST(Teardown, DestroyingAQueueServesItsRunningOperationAndDropsTheWaitingOnes) {
    test::Harness h;
    std::atomic<bool> delivered{false}, laterRan{false};
    {
        TeardownWatchdog watchdog("destroying an OperationQueue", kTeardownLimit);
        OperationQueue queue("decode", 1, QueueMode::Threaded);
        queue.addBlock([&] { MainLoop::main().invokeAndWait([&] { delivered = true; }); });
        queue.addBlock([&] { laterRan = true; });
        AwaitHandOffPending();
    }
    EXPECT_TRUE(delivered);
    EXPECT_FALSE(laterRan);
    EXPECT_EQ(h.servedDuringWaits(), std::vector<std::string>{"decode"});
}

// Owned by a task, target or handler; its destructor goes back to the loop.
struct PostsWhenDestroyed {
    explicit PostsWhenDestroyed(std::atomic<int>* counter) : destroyed(counter) {}
    PostsWhenDestroyed(const PostsWhenDestroyed&) = delete;
    PostsWhenDestroyed& operator=(const PostsWhenDestroyed&) = delete;
    std::atomic<int>* destroyed;
    ~PostsWhenDestroyed() {
        MainLoop::main().post([] {});
        ++*destroyed;
    }
};

struct PostingTarget : Object {
    explicit PostingTarget(std::atomic<int>* counter) : owned(counter) {}
    PostsWhenDestroyed owned;
};

TEST(Teardown, DroppedTasksTargetsAndHandlersAreDestroyedOutsideTheLoopsLock) {
    struct Case {
        const char* name;
        // Schedules work that owns `owner` (and may return a target), then
        // removes it; the last reference to `owner` goes with the removal.
        std::function<void(std::shared_ptr<PostsWhenDestroyed>)> run;
    };
    const PerformKey key{"refresh", nullptr};
    const Case cases[] = {
        {"invalidate of an after",
         [](auto owner) {
             TimerId id = MainLoop::main().after(Seconds(10), [owner] {});
             owner.reset();
             MainLoop::main().invalidate(id);
         }},
        {"invalidate of a repeating timer",
         [](auto owner) {
             TimerId id = MainLoop::main().timer(Seconds(1), true, [owner](TimerId) {});
             owner.reset();
             MainLoop::main().invalidate(id);
         }},
        {"cancelPerforms by key",
         [key](auto owner) {
             auto target = std::make_shared<Object>();
             MainLoop::main().performAfter(target, key, Seconds(10), [owner] {});
             owner.reset();
             MainLoop::main().cancelPerforms(target.get(), key);
         }},
        {"cancelPerforms of a target",
         [key](auto owner) {
             auto target = std::make_shared<Object>();
             MainLoop::main().performAfter(target, key, Seconds(10), [owner] {});
             owner.reset();
             MainLoop::main().cancelPerforms(target.get());
         }},
        {"reset with a timer pending",
         [](auto owner) {
             MainLoop::main().after(Seconds(10), [owner] {});
             owner.reset();
             MainLoop::main().reset(std::make_shared<VirtualClock>(0.0));
         }},
        {"unwatchFd",
         [](auto owner) {
             int fd = eventfd(0, EFD_CLOEXEC);
             ASSERT_GE(fd, 0);
             WatchId id = MainLoop::main().watchFd(fd, kFdRead, [owner](unsigned) {});
             owner.reset();
             MainLoop::main().unwatchFd(id);
             close(fd);
         }},
        {"reset with a watch",
         [](auto owner) {
             int fd = eventfd(0, EFD_CLOEXEC);
             ASSERT_GE(fd, 0);
             MainLoop::main().watchFd(fd, kFdRead, [owner](unsigned) {});
             owner.reset();
             MainLoop::main().reset(std::make_shared<VirtualClock>(0.0));
             close(fd);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::Harness h;
        std::atomic<int> destroyed{0};
        {
            TeardownWatchdog watchdog(c.name, kTeardownLimit);
            c.run(std::make_shared<PostsWhenDestroyed>(&destroyed));
        }
        EXPECT_EQ(destroyed, 1);
        EXPECT_EQ(MainLoop::main().runPending(), 1u);
    }
    // A perform's retained target is released the same way.
    test::Harness h;
    std::atomic<int> destroyed{0};
    {
        TeardownWatchdog watchdog("cancelPerforms releasing its target", kTeardownLimit);
        auto target = std::make_shared<PostingTarget>(&destroyed);
        const Object* raw = target.get();
        MainLoop::main().performAfter(std::move(target), key, Seconds(10), [] {});
        MainLoop::main().cancelPerforms(raw);
    }
    EXPECT_EQ(destroyed, 1);
    EXPECT_EQ(MainLoop::main().runPending(), 1u);
}

TEST(Teardown, ClockReadersSurviveConcurrentResets) {
    test::Harness h;
    std::shared_ptr<Clock> held = MainLoop::main().clock();
    MainLoop::main().reset(std::make_shared<VirtualClock>(100.0));
    EXPECT_EQ(held->wallNow(), test::kVirtualEpoch);  // the old clock is still whole
    EXPECT_EQ(MainLoop::main().clock()->wallNow(), 100.0);

    // Readers on another thread while main replaces the clock again and
    // again: each reading uses a clock that stays alive while it is read.
    std::atomic<bool> stop{false};
    std::atomic<long> readings{0};
    std::thread reader([&] {
        while (!stop) {
            double seconds = MainLoop::main().now().count() + Date::now().seconds;
            if (seconds >= 0) ++readings;
        }
    });
    {
        TeardownWatchdog watchdog("resetting the clock under readers", kTeardownLimit);
        for (int i = 0; i < 2000; ++i) MainLoop::main().reset(std::make_shared<VirtualClock>(i));
        while (readings < 100) std::this_thread::yield();
    }
    stop = true;
    reader.join();
    MainLoop::main().reset(std::make_shared<VirtualClock>(test::kVirtualEpoch));
}

}  // namespace
}  // namespace plat
