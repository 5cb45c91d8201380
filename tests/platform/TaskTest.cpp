// Tasks: continuations on main after worker steps, failures carried to the
// awaiting coroutine, work dropped by its queue, detached failures logged;
// and the service locator.
#include <gtest/gtest.h>

#include <thread>

#include "core/Task.h"
#include "testkit/Harness.h"
#include "tk/ServiceLocator.h"

using namespace plat;

namespace {

// Runs small coroutines through the harness loop and checks where they resume and how they fail.
// The coroutines at the top are the subjects: they await worker steps or each other, and a failure
// travels outwards through each co_await until something catches it or the outermost task keeps
// it. AwaitOnMain turns such a task into a plain value or exception for the test. The last test
// registers, replaces and removes services by interface type.
template <class T>
decltype(auto) AwaitOnMain(test::Harness& h, const Task<T>& task) {
    // The loop has to run while waiting, since the coroutines resume on this thread; blocking here
    // would stall them. The limit turns a hang into a failure.
    if (!h.runUntil([&] { return task.isReady(); }, Seconds(20))) throw std::runtime_error("the task did not end");
    return task.result();
}

Task<std::thread::id> WorkerThreadId() {
    auto where = runOnWorker([] { return std::this_thread::get_id(); });
    co_return co_await where;
}

// Two worker steps and a nested task; records where each part ran.
Task<int> Chain(std::vector<bool>* onMain) {
    auto twenty = runOnWorker([] { return 20; });
    int a = co_await twenty;
    onMain->push_back(OnMainThread());
    auto where = WorkerThreadId();
    std::thread::id worker = co_await std::move(where);
    onMain->push_back(OnMainThread());
    // True if the nested task's step ran on a thread other than this one.
    onMain->push_back(worker != std::this_thread::get_id());
    co_return a + 22;
}

Task<int> Failing() {
    auto fail = runOnWorker([] { throw std::out_of_range("no such row"); });
    // The exception thrown on the worker comes out here, so the return below is not reached.
    co_await fail;
    co_return 1;
}

Task<std::string> CatchFailure() {
    try {
        auto failing = Failing();
        co_await std::move(failing);
    } catch (const std::out_of_range& e) {
        co_return std::string("caught: ") + e.what();
    }
    co_return std::string("not caught");
}

// The queue may be destroyed while this is suspended, so it is not used after the await.
Task<void> OnDroppedQueue(OperationQueue& queue, bool* cancelled) {
    try {
        auto step = runOnWorker(queue, [] { return 1; });
        co_await step;
    } catch (const TaskCancelled&) {
        *cancelled = true;
    }
}

std::vector<std::string>* g_taskLog = nullptr;
void TaskLogHook(std::string_view message) {
    if (g_taskLog) g_taskLog->emplace_back(message);
}

struct Greeter {
    virtual ~Greeter() = default;
    virtual std::string hello() = 0;
};
struct EnglishGreeter : Greeter {
    std::string hello() override { return "hello"; }
};

}  // namespace

TEST(TaskThreads, WorkerStepsResumeOnMain) {
    test::Harness h;
    std::vector<bool> onMain;
    EXPECT_EQ(AwaitOnMain(h, Chain(&onMain)), 42);
    EXPECT_EQ(onMain, (std::vector<bool>{true, true, true}));
    EXPECT_EQ(AwaitOnMain(h, CatchFailure()), "caught: no such row");
    auto failing = Failing();
    EXPECT_THROW(AwaitOnMain(h, failing), std::out_of_range);
    EXPECT_TRUE(failing.failed());
}

TEST(TaskThreads, WorkDroppedByItsQueueStillResumes) {
    test::Harness h;
    bool cancelled = false;
    Task<void> task;
    {
        // The step stays queued until the scope ends and destroys the queue. The task is declared
        // outside so that it outlives the queue and can be awaited afterwards.
        OperationQueue queue("dropping", 1, QueueMode::Manual);  // never stepped
        task = OnDroppedQueue(queue, &cancelled);
        EXPECT_FALSE(task.isReady());
    }
    AwaitOnMain(h, task);
    EXPECT_TRUE(cancelled);
}

TEST(TaskThreads, DetachedFailuresAreLogged) {
    test::Harness h;
    std::vector<std::string> log;
    // The hook is a plain function and cannot capture, so it finds the log through this pointer,
    // which is cleared before the log goes away.
    g_taskLog = &log;
    LogHook previous = SetLogHook(&TaskLogHook);
    detach(Failing());
    h.settle();
    SetLogHook(previous);
    g_taskLog = nullptr;
    ASSERT_EQ(log.size(), 1u);
    EXPECT_NE(log[0].find("no such row"), std::string::npos) << log[0];
}

TEST(ServiceLocator, GivesTheServiceRegisteredForAnInterfaceOrNone) {
    {
        test::Harness h;
        EXPECT_EQ(tk::ServiceLocator::get<Greeter>(), nullptr);
        tk::ServiceLocator::registerService<Greeter>(std::make_shared<EnglishGreeter>());
        ASSERT_NE(tk::ServiceLocator::get<Greeter>(), nullptr);
        EXPECT_EQ(tk::ServiceLocator::get<Greeter>()->hello(), "hello");
        EXPECT_EQ(tk::ServiceLocator::get<EnglishGreeter>(), nullptr);  // by the type asked for, not the class
        tk::ServiceLocator::remove<Greeter>();
        EXPECT_EQ(tk::ServiceLocator::get<Greeter>(), nullptr);
        // Left registered when the scope ends, so that the second harness has something to have
        // forgotten.
        tk::ServiceLocator::registerService<Greeter>(std::make_shared<EnglishGreeter>());
    }
    // The harness forgets every registration when a test ends.
    test::Harness h;
    EXPECT_EQ(tk::ServiceLocator::get<Greeter>(), nullptr);
}
