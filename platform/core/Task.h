// Tasks: C++20 coroutines whose continuations run on the main loop, for the
// application's asynchronous services. A Task starts running as soon as it is
// called, keeps its result or its failure, and resumes the one coroutine that
// awaits it on the main thread (through MainLoop::post), whichever thread
// finished it. `runOnWorker` runs a function on an operation queue (the shared
// worker pool, or a queue of the caller's) and resumes the awaiting coroutine
// on main with the function's result or failure. `detach` lets a task run with
// nobody awaiting it; its failure goes to plat::Log.
//
//     plat::Task<int> CountAsync() {
//         auto count = plat::runOnWorker([] { return CountRows(); });
//         int n = co_await count;
//         co_return n + 1;   // back on main
//     }
//
// Coroutines take their arguments by value: a reference parameter may dangle
// once the caller's statement has ended. A lambda that is a coroutine
// captures nothing, for the same reason: its captures live in the closure,
// which ends with the statement that called it.
//
// What is awaited is a name: `auto step = runOnWorker(...); co_await step;`,
// `auto load = LoadAsync(key); Row row = co_await std::move(load);`. GCC 12
// compiles two other forms wrongly, with no warning: a temporary made by
// aggregate initialisation in a co_await's statement (a braced awaiter, a
// braced argument, a lambda capturing a string by value) is destroyed twice
// once the coroutine resumes, and a temporary awaited in the condition of an
// if or a while breaks the coroutine's frame. A worker step cannot be awaited
// as a temporary at all, and the awaiters of tasks and steps hold nothing
// that needs destroying; scripts/check-coroutines.py (the coroutine_shapes
// test) reports every other co_await that is not of a name.
#pragma once

#include <atomic>
#include <coroutine>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <type_traits>
#include <utility>

#include "core/Threads.h"

namespace plat {

// The failure a task awaiting worker code gets when its queue dropped the
// work unrun (the queue was cancelled or destroyed).
class TaskCancelled : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

namespace task_detail {

// What a task and its coroutine share: done, the failure, the awaiting
// coroutine and the detached task's observer.
struct StateBase {
    std::mutex mutex;
    bool done = false;
    std::exception_ptr error;
    std::coroutine_handle<> waiter;
    std::function<void(std::exception_ptr)> whenDone;

    bool isDone() {
        std::lock_guard<std::mutex> hold(mutex);
        return done;
    }
    // Marks the task done (its value or failure stored before), resumes the
    // awaiting coroutine on main and tells a detached task's observer.
    void finish();
};

template <class T>
struct State : StateBase {
    std::optional<T> value;
};

template <>
struct State<void> : StateBase {};

// Resumes `handle` on the main thread, after the work posted before it.
void ResumeOnMain(std::coroutine_handle<> handle);
// Logs the failure of a task that nobody awaits.
void LogDetachedFailure(std::exception_ptr error);

template <class T>
struct PromiseResult {
    std::shared_ptr<State<T>> state = std::make_shared<State<T>>();
    template <class U>
    void return_value(U&& value) {
        {
            std::lock_guard<std::mutex> hold(state->mutex);
            state->value.emplace(std::forward<U>(value));
        }
        state->finish();
    }
};

template <>
struct PromiseResult<void> {
    std::shared_ptr<State<void>> state = std::make_shared<State<void>>();
    void return_void() { state->finish(); }
};

}  // namespace task_detail

template <class T = void>
class [[nodiscard]] Task {
public:
    struct promise_type : task_detail::PromiseResult<T> {
        Task get_return_object() { return Task(this->state); }
        std::suspend_never initial_suspend() noexcept { return {}; }
        std::suspend_never final_suspend() noexcept { return {}; }
        void unhandled_exception() {
            {
                std::lock_guard<std::mutex> hold(this->state->mutex);
                this->state->error = std::current_exception();
            }
            this->state->finish();
        }
    };

    // An empty task (not valid): what a moved-from task is.
    Task() = default;

    bool valid() const { return static_cast<bool>(m_state); }
    // Whether the task has its value or its failure.
    bool isReady() const { return m_state && m_state->isDone(); }
    // Whether it finished with a failure.
    bool failed() const {
        if (!isReady()) return false;
        std::lock_guard<std::mutex> hold(m_state->mutex);
        return static_cast<bool>(m_state->error);
    }
    // The result of a ready task: its value, or its failure thrown again.
    // Throws std::logic_error when the task is not ready.
    decltype(auto) result() const {
        if (!isReady()) throw std::logic_error("result of a task that is not ready");
        if (m_state->error) std::rethrow_exception(m_state->error);
        if constexpr (!std::is_void_v<T>) return static_cast<const T&>(*m_state->value);
    }

    // Awaiting a task: one coroutine per task. An rvalue task hands its value
    // over; an lvalue one gives a copy. The awaited task keeps the state the
    // awaiter points to.
    auto operator co_await() && noexcept { return Awaiter<true>{m_state.get()}; }
    auto operator co_await() & noexcept { return Awaiter<false>{m_state.get()}; }

private:
    template <class U>
    friend void detach(Task<U> task);

    template <bool Move>
    struct Awaiter {
        task_detail::State<T>* state;
        bool await_ready() const { return state->isDone(); }
        bool await_suspend(std::coroutine_handle<> handle) {
            std::lock_guard<std::mutex> hold(state->mutex);
            if (state->done) return false;  // finished meanwhile: go on at once
            state->waiter = handle;
            return true;
        }
        T await_resume() {
            if (state->error) std::rethrow_exception(state->error);
            if constexpr (!std::is_void_v<T>) {
                if constexpr (Move) return std::move(*state->value);
                else return *state->value;
            }
        }
    };

    static_assert(std::is_trivially_destructible_v<Awaiter<true>>);

    explicit Task(std::shared_ptr<task_detail::State<T>> state) : m_state(std::move(state)) {}
    std::shared_ptr<task_detail::State<T>> m_state;
};

// Lets `task` run to its end with nobody awaiting it; a failure is logged
// through plat::Log.
template <class T>
void detach(Task<T> task) {
    auto state = task.m_state;
    if (!state) return;
    std::exception_ptr error;
    {
        std::lock_guard<std::mutex> hold(state->mutex);
        if (!state->done) {
            state->whenDone = [](std::exception_ptr e) {
                if (e) task_detail::LogDetachedFailure(e);
            };
            return;
        }
        error = state->error;
    }
    if (error) task_detail::LogDetachedFailure(error);
}

namespace task_detail {

// An operation that runs a coroutine's worker step and then resumes the
// coroutine on main; dropped unrun, it resumes it with TaskCancelled.
class WorkerStep final : public Operation {
public:
    WorkerStep(std::function<void()> work, std::function<void()> dropped, std::coroutine_handle<> waiter);
    ~WorkerStep() override;
    void main() override;

private:
    std::function<void()> m_work;
    std::function<void()> m_dropped;
    std::coroutine_handle<> m_waiter;
    std::atomic<bool> m_ran{false};
};

// A step of worker code a coroutine awaits by name: it holds the work and
// its result, which need destroying, so it is never a temporary of the
// co_await (see the note at the top).
template <class R, class F>
class WorkerAwaitable {
    struct Awaiter;

public:
    WorkerAwaitable(OperationQueue& queue, F work) : m_queue(queue), m_work(std::move(work)) {}

    Awaiter operator co_await() & noexcept { return Awaiter{this}; }
    // `co_await runOnWorker(...)`: make the step a local first.
    Awaiter operator co_await() && = delete;

private:
    struct Awaiter {
        WorkerAwaitable* step;
        bool await_ready() const { return false; }
        void await_suspend(std::coroutine_handle<> handle) { step->start(handle); }
        R await_resume() { return step->finish(); }
    };
    static_assert(std::is_trivially_destructible_v<Awaiter>);

    void start(std::coroutine_handle<> handle) {
        // The step is a local of the suspended coroutine's frame until the
        // worker resumes it, so the worker may write its result here.
        m_queue.add(std::make_shared<WorkerStep>(
            [this] {
                try {
                    if constexpr (std::is_void_v<R>) {
                        m_work();
                        m_value.emplace(true);
                    } else {
                        m_value.emplace(m_work());
                    }
                } catch (...) {
                    m_error = std::current_exception();
                }
            },
            [this] { m_error = std::make_exception_ptr(TaskCancelled("the work was dropped by its queue")); },
            handle));
    }
    R finish() {
        if (m_error) std::rethrow_exception(m_error);
        if constexpr (!std::is_void_v<R>) return std::move(*m_value);
    }

    using Stored = std::conditional_t<std::is_void_v<R>, bool, R>;
    OperationQueue& m_queue;
    F m_work;
    std::optional<Stored> m_value;
    std::exception_ptr m_error;
};

}  // namespace task_detail

// The process-wide pool of workers that runOnWorker uses without a queue
// (four threads; made on first use, reset with the singletons).
OperationQueue& WorkerPool();

// Awaitable: runs `work` on `queue` and resumes the awaiting coroutine on
// main with its result; a failure of `work` is thrown there.
template <class F>
auto runOnWorker(OperationQueue& queue, F work) {
    return task_detail::WorkerAwaitable<std::invoke_result_t<F&>, F>(queue, std::move(work));
}

template <class F>
auto runOnWorker(F work) {
    return runOnWorker(WorkerPool(), std::move(work));
}

}  // namespace plat
