// Delayed performs, dispatch-after and timers on the virtual clock.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ClockTestSupport.h"
#include "core/Threads.h"
#include "testkit/Harness.h"

namespace plat {
namespace {

using test::Now;

// Carries no state: the tests need only its identity and its lifetime.
struct Target : Object {};

TEST(Timing, ReissuedPerformFiresOnceAfterTheLast) {
    test::Harness h;
    auto target = std::make_shared<Target>();
    std::vector<double> fired;
    PerformKey key{"delayDrawingFastMoving"};
    // Cancels under the same key before scheduling, so at most one perform is pending however
    // often this runs.
    auto issue = [&] {
        MainLoop::main().cancelPerforms(target.get(), key);
        MainLoop::main().performAfter(target, key, Seconds(0.6), [&] { fired.push_back(Now()); });
    };
    issue();
    h.advance(Seconds(0.3));
    issue();
    h.advance(Seconds(0.5));  // t = 0.8: the first would have fired at 0.6
    issue();
    // The clock is now at 0.8 + 0.59 = 1.39, past the due times of the first two issues (0.6 and
    // 0.9) and just short of the third's 1.4.
    h.advance(Seconds(0.59));
    EXPECT_TRUE(fired.empty());
    h.advance(Seconds(1.0));
    ASSERT_EQ(fired.size(), 1u);
    // Now() is read inside the callback, so it gives the due time 1.4 and not 2.39, where the
    // advance ends.
    EXPECT_NEAR(fired[0], 0.8 + 0.6, 1e-9);
}

TEST(Timing, PerformRetainsItsTargetUntilItFiresOrIsCancelled) {
    test::Harness h;
    auto target = std::make_shared<Target>();
    std::weak_ptr<Target> weak = target;
    MainLoop::main().performAfter(target, PerformKey{"a"}, Seconds(0.2), [] {});
    MainLoop::main().performAfter(target, PerformKey{"b", &h}, Seconds(0.4), [] {});
    // From here only the two pending performs keep the target alive.
    target.reset();
    EXPECT_FALSE(weak.expired());
    EXPECT_EQ(MainLoop::main().pendingPerforms(weak.lock().get()), 2u);
    // Same selector, other argument: not this one.
    MainLoop::main().cancelPerforms(weak.lock().get(), PerformKey{"b", nullptr});
    // At 0.3 "a" has fired and dropped its hold, while "b", due at 0.4, still has one. Had the
    // cancel with the null argument matched, the target would be gone by now.
    h.advance(Seconds(0.3));
    EXPECT_FALSE(weak.expired());
    // The temporary from lock() keeps the target alive through the call and dies at the end of the
    // statement, so the next line can already see it expired.
    MainLoop::main().cancelPerforms(weak.lock().get(), PerformKey{"b", &h});
    EXPECT_TRUE(weak.expired());
}

TEST(Timing, AfterSurvivesCancelPerforms) {
    test::Harness h;
    auto target = std::make_shared<Target>();
    int performs = 0, afters = 0;
    MainLoop::main().performAfter(target, PerformKey{"x"}, Seconds(0.6), [&] { ++performs; });
    MainLoop::main().after(Seconds(0.6), [&] { ++afters; });
    // Without a key this drops every perform of the target; the block given to after() names no
    // target, so it stays.
    MainLoop::main().cancelPerforms(target.get());
    h.advance(Seconds(0.6));
    EXPECT_EQ(performs, 0);
    EXPECT_EQ(afters, 1);
}

TEST(Timing, DelaysFireOnTimeAndEqualTimesInSchedulingOrder) {
    test::Harness h;
    struct Case {
        double delay;
        const char* label;
    };
    // Listed out of due order on purpose. With n % 3 choosing the kind, "three-a" (n = 3) goes
    // through after() and "three-b" (n = 5) through a timer, so their tie is settled across kinds.
    const Case cases[] = {{1.0, "one"}, {0.0, "zero-a"}, {0.05, "fifty"}, {0.3, "three-a"},
                          {0.0, "zero-b"}, {0.3, "three-b"}, {0.6, "six"},  {0.2, "two"}};
    auto target = std::make_shared<Target>();
    std::vector<std::pair<std::string, double>> fired;
    int n = 0;
    for (const Case& c : cases) {
        auto record = [&, c] { fired.emplace_back(c.label, Now()); };
        // Alternate the three kinds of delayed work: they share one order.
        if (n % 3 == 0) MainLoop::main().after(Seconds(c.delay), record);
        else if (n % 3 == 1) MainLoop::main().performAfter(target, PerformKey{c.label}, Seconds(c.delay), record);
        else MainLoop::main().timer(Seconds(c.delay), false, [record](TimerId) { record(); });
        ++n;
    }
    // Work due exactly at the end of the advance still runs, as "one" at 1.0 shows.
    h.advance(Seconds(1.0));
    const std::vector<std::pair<std::string, double>> expected = {
        {"zero-a", 0.0}, {"zero-b", 0.0}, {"fifty", 0.05}, {"two", 0.2},
        {"three-a", 0.3}, {"three-b", 0.3}, {"six", 0.6}, {"one", 1.0}};
    ASSERT_EQ(fired.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(fired[i].first, expected[i].first) << i;
        EXPECT_NEAR(fired[i].second, expected[i].second, 1e-9) << expected[i].first;
    }
}

TEST(Timing, RepeatingTimerFiresEachIntervalUntilInvalidated) {
    test::Harness h;
    std::vector<double> fired;
    // The callback stops the timer through the id it is handed, from within its own third firing.
    // Left running, it would have time for eight firings in two seconds.
    TimerId id = MainLoop::main().timer(Seconds(0.25), true, [&](TimerId self) {
        fired.push_back(Now());
        if (fired.size() == 3) MainLoop::main().invalidate(self);
    });
    h.advance(Seconds(2));
    EXPECT_EQ(fired, (std::vector<double>{0.25, 0.5, 0.75}));
    MainLoop::main().invalidate(id);  // again: harmless
}

TEST(Timing, PerformWorkerPostAndPerformCompleteInOneAdvance) {
    test::Harness h;
    OperationQueue queue("drawing");
    auto target = std::make_shared<Target>();
    std::vector<std::string> steps;
    std::string workerThread;
    MainLoop::main().performAfter(target, PerformKey{"draw"}, Seconds(0.6), [&] {
        steps.push_back("perform");
        // The block runs on the queue's thread, which bears the queue's name; the post then
        // returns to the main loop, so steps is touched only there.
        queue.addBlock([&] {
            workerThread = ThreadName();
            MainLoop::main().post([&] {
                steps.push_back("posted");
                MainLoop::main().performAfter(target, PerformKey{"show"}, Seconds(0.05), [&] {
                    // Adding 0.5 before the cast rounds to the nearest millisecond, so 0.65 stored
                    // slightly low still reads 650.
                    steps.push_back("shown at " + std::to_string(static_cast<int>(Now() * 1000 + 0.5)));
                });
            });
        });
    });
    // The clock has to wait at 0.6 for the worker and its post: "show" is then due at 0.65, inside
    // this advance.
    h.advance(Seconds(0.7));
    EXPECT_EQ(steps, (std::vector<std::string>{"perform", "posted", "shown at 650"}));
    EXPECT_EQ(workerThread, "drawing");
}

TEST(Timing, DateNowFollowsTheVirtualClock) {
    test::Harness h;
    EXPECT_EQ(Date::now().description(), "2026-01-01 00:00:00 +0000");
    h.advance(Seconds(61.5));
    // Compared as seconds so that the half second counts too.
    EXPECT_DOUBLE_EQ(Date::now().seconds, test::kVirtualEpoch + 61.5);
}

}  // namespace
}  // namespace plat
