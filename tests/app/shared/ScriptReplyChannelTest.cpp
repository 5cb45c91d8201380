// The reply channel: one process-wide callback, answers dropped without it,
// and raising, setting and clearing from several threads at once.
#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <mutex>
#include <thread>

#include "shared/ScriptReplyChannel.h"
#include "testkit/Harness.h"

using app::ScriptCall;
using app::ScriptReplyChannel;

TEST(ScriptReplyChannel, AnswersReachTheCallbackSetLastOnceEach) {
    plat::test::Harness h;
    auto channel = ScriptReplyChannel::Instance();
    // Every caller must get the same channel, otherwise a callback set through one would miss
    // answers raised through another.
    EXPECT_EQ(channel, ScriptReplyChannel::Instance());
    std::vector<std::string> first, second;
    channel->Raise(ScriptCall{"f", {1}});  // before any callback: dropped
    channel->SetCallback([&](const ScriptCall& c) { first.push_back(c.text()); });
    channel->Raise(ScriptCall{"f", {2}});
    // A second web view replaces the first one's callback.
    channel->SetCallback([&](const ScriptCall& c) { second.push_back(c.text()); });
    channel->Raise(ScriptCall{"f", {3}});
    channel->ClearCallback();
    channel->Raise(ScriptCall{"f", {4}});  // after clearing: dropped, not kept
    channel->SetCallback([&](const ScriptCall& c) { second.push_back(c.text()); });
    channel->Raise(ScriptCall{"f", {5}});
    // Of the five answers, 1 and 4 were raised with no callback set and appear in neither list; 3
    // went to the replacement alone.
    EXPECT_EQ(first, std::vector<std::string>{"f(2)"});
    EXPECT_EQ(second, (std::vector<std::string>{"f(3)", "f(5)"}));
}

TEST(ScriptReplyChannel, ACallbackMayClearOrRaiseItself) {
    plat::test::Harness h;
    auto channel = ScriptReplyChannel::Instance();
    int calls = 0;
    // Raise must not hold a plain lock while it calls this, or the nested Raise and ClearCallback
    // would deadlock.
    channel->SetCallback([&](const ScriptCall& c) {
        ++calls;
        if (c.function == "again") channel->Raise(ScriptCall{"last", {}});
        else channel->ClearCallback();
    });
    channel->Raise(ScriptCall{"again", {}});
    channel->Raise(ScriptCall{"dropped", {}});
    // "again" is the first call and raises "last", the second, which clears the callback;
    // "dropped" then finds none.
    EXPECT_EQ(calls, 2);
}

TEST(ScriptReplyChannelThreads, AnswersRaisedWhileTheCallbackChangesArriveAtMostOnce) {
    plat::test::Harness h;
    auto channel = ScriptReplyChannel::Instance();
    std::mutex mutex;
    std::map<int64_t, int> received;
    auto record = [&](const ScriptCall& c) {
        // Several raisers can be inside the callback at once, and the map needs its own lock.
        std::lock_guard<std::mutex> hold(mutex);
        // One key for each answer: thread 2 with answer 7 gives 200007. Keys cannot collide while
        // kAnswers stays below 100000.
        ++received[c.args.at(0).toInt() * 100000 + c.args.at(1).toInt()];
    };
    constexpr int kThreads = 4, kAnswers = 3000;
    std::atomic<int> running{kThreads};
    std::vector<std::thread> raisers;
    for (int t = 0; t < kThreads; ++t) {
        // `t` is copied because the loop goes on changing it while the thread runs.
        raisers.emplace_back([&, t] {
            for (int i = 0; i < kAnswers; ++i) channel->Raise(ScriptCall{"answer", {t, i}});
            --running;
        });
    }
    int changes = 0;
    while (running.load() > 0) {
        channel->SetCallback(record);
        channel->ClearCallback();
        // Wrapped in another lambda, so the callback is replaced by one of a different type that
        // still records into the same map.
        channel->SetCallback([&](const ScriptCall& c) { record(c); });
        ++changes;
    }
    for (auto& raiser : raisers) raiser.join();
    EXPECT_GT(changes, 0);
    // Read without the mutex, which is fine once all raisers have been joined. Answers raised
    // while no callback was set are missing from the map, so only duplicates count as failures.
    for (const auto& [id, count] : received) ASSERT_EQ(count, 1) << id;
    EXPECT_LE(received.size(), static_cast<size_t>(kThreads * kAnswers));
}
