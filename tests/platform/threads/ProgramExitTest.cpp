// The program's way out with work still on its workers: a step running on
// the worker pool when main ends finishes, and the pool joins, before the
// static objects the step reads are destroyed; work blocked past the limit
// is asked to stop (an HTTP transfer a server holds then ends, and its
// worker joins) or named, nothing is dropped under it, and the process
// still ends, with its code; off main it is refused. The first two run in a
// child process (a death test re-run of this binary), since what they check
// is what exit does.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "core/ProgramExit.h"
#include "core/Task.h"
#include "core/Threads.h"
#include "net/HttpClient.h"
#include "support/LoopbackHttpServer.h"
#include "support/TestWatchdog.h"
#include "testkit/Harness.h"

namespace plat {
namespace {

// Made after the worker pool, so exit destroys it before the pool's own
// destructor waits for the step that reads it. Long enough to live on the
// heap, where a read after its destruction is seen.
const std::string& ExitLateText() {
    static const std::string text(256, 'x');
    return text;
}

// Sets the death tests of this file to re-run the binary (the child has
// threads) and back.
class ProgramExitThreads : public ::testing::Test {
protected:
    void SetUp() override {
        style_ = GTEST_FLAG_GET(death_test_style);
        GTEST_FLAG_SET(death_test_style, "threadsafe");
    }
    void TearDown() override { GTEST_FLAG_SET(death_test_style, style_); }

private:
    std::string style_;
};

// A pool step that is still asleep when main ends, then reads a static; the
// child's status is 7 only when its exit finished cleanly (exiting without
// the way out, the step reads the string after exit freed it).
[[noreturn]] void EndMainWhileAStepRuns() {
    std::atomic<bool> started{false};
    WorkerPool().addBlock([&started] {
        started = true;
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        if (ExitLateText()[100] != 'x') std::abort();
    });
    ExitLateText();
    while (!started) std::this_thread::yield();
    std::exit(ExitAfterWorkers(7, Seconds(10)));
}

TEST_F(ProgramExitThreads, AStepStillRunningWhenMainEndsFinishesBeforeTheStaticsGo) {
    EXPECT_EXIT(EndMainWhileAStepRuns(), ::testing::ExitedWithCode(7), "");
}

// A step blocked for good: the way out gives up at its limit and ends the
// process with the program's code instead of hanging in the pool's join.
TEST_F(ProgramExitThreads, AStepBlockedPastTheLimitEndsTheProcessWithItsCode) {
    EXPECT_EXIT(
        {
            // A way out that waited for the step would hang the child.
            testsupport::TestWatchdog watchdog("the way out past its limit", std::chrono::seconds(30));
            WorkerPool().addBlock([] {
                for (;;) std::this_thread::sleep_for(std::chrono::milliseconds(50));
            });
            std::exit(ExitAfterWorkers(5, Seconds(0.3)));
        },
        ::testing::ExitedWithCode(5), "");
}

// An owner made on first use, as the services are, whose queue the way out
// joins when it drops the instance.
struct ExitQueueOwner {
    OperationQueue queue{"exit-owner", 1};
};

std::shared_ptr<ExitQueueOwner>& ExitOwnerSlot() {
    static auto* slot = new std::shared_ptr<ExitQueueOwner>();
    return *slot;
}

TEST(StopWorkersThreads, BusyWorkIsNamedAndKeptThenJoinedOnceItEnds) {
    test::Harness h;
    testsupport::TestWatchdog watchdog("stopping the workers", std::chrono::seconds(30));
    ExitOwnerSlot() = std::make_shared<ExitQueueOwner>();
    SingletonRegistry::add("ExitQueueOwner", [] {
        std::shared_ptr<ExitQueueOwner> old;
        old.swap(ExitOwnerSlot());
    });
    std::weak_ptr<ExitQueueOwner> watched = ExitOwnerSlot();
    OperationQueue& queue = ExitOwnerSlot()->queue;
    std::atomic<bool> release{false}, started{false}, queuedRan{false};
    queue.addBlock([&] {
        started = true;
        while (!release) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    });
    // Queued behind the blocked step: the way out runs it, never drops it.
    queue.addBlock([&] { queuedRan = true; });
    while (!started) std::this_thread::yield();

    const std::vector<std::string> busy = StopWorkers(Seconds(0.2));
    EXPECT_EQ(busy, std::vector<std::string>{"queue exit-owner"});
    EXPECT_FALSE(watched.expired()) << "an instance whose work is busy was dropped";

    release = true;
    EXPECT_TRUE(StopWorkers(Seconds(10)).empty());
    EXPECT_TRUE(queuedRan);
    EXPECT_TRUE(watched.expired());
}

// Off main the way out is refused in every build: it runs none of main's
// posted work and drops no single instance, and names itself as busy.
TEST(StopWorkersThreads, OffTheMainThreadTheWayOutIsRefused) {
    test::Harness h;
    test::RefusalWatch refusals;
    std::atomic<bool> ran{false};
    MainLoop::main().post([&] { ran = true; });
    std::vector<std::string> busy;
    Refusal code = Refusal::None;
    std::thread([&] {
        busy = StopWorkers(Seconds(0.1));
        code = LastRefusal();
    }).join();
    EXPECT_EQ(busy, std::vector<std::string>{"StopWorkers off the main thread"});
    EXPECT_EQ(code, Refusal::WrongThread);
    EXPECT_EQ(refusals.lines(), std::vector<std::string>{"refused (code 3): StopWorkers runs on main"});
    EXPECT_FALSE(ran) << "main's posted work ran off main";
    h.settle();
    EXPECT_TRUE(ran);
}

// A download whose server stops half way: the way out's wait runs out, the
// transfer is stopped and its worker joined, instead of the program waiting
// for the stall time-out or ending with the worker still busy.
TEST(StopWorkersThreads, AnHttpTransferItsServerHoldsIsStoppedAndItsWorkerJoined) {
    test::Harness h;
    testsupport::TestWatchdog watchdog("stopping a held download", std::chrono::seconds(60));
    testsupport::LoopbackHttpServer server;
    testsupport::ScriptedReply reply;
    reply.body = std::string(4096, 'b');
    reply.holdAfter = 100;
    server.reply(reply);
    enum Outcome { Running, Read, Stopped, Failed };
    std::atomic<Outcome> outcome{Running};
    WorkerPool().addBlock([&] {
        try {
            net::HttpClient client;
            net::HttpRequest request;
            request.url = server.url("/book");
            client.send(request)->readAll(1 << 20);
            outcome = Read;
        } catch (const net::HttpError& e) {
            outcome = e.kind() == net::HttpError::Kind::Cancelled ? Stopped : Failed;
        }
    });
    while (!server.holding()) std::this_thread::sleep_for(std::chrono::milliseconds(5));

    EXPECT_TRUE(StopWorkers(Seconds(0.3)).empty());
    EXPECT_EQ(outcome.load(), Stopped);
    server.release();
    // A transfer after the way out's reset is not stopped.
    EXPECT_FALSE(ExitStopToken().stop_requested());
}

}  // namespace
}  // namespace plat
