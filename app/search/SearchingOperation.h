// One search step of the search screen, as an operation of the screen's
// serial queue: it runs its action once over its argument (the search
// dictionary), then tells its delegate the step is over, which is what
// drives the search from step to step.
//
//     auto step = std::make_shared<app::search::SearchingOperation>(
//         [screen](const std::shared_ptr<plat::Dict>& search) { screen->searchDocumentOperation(search); },
//         search);
//     step->setDelegate(screen);     // done() after the action, on the queue's thread
//     queue.add(step);
//
// The operation keeps its own cancelled, finished and executing flags. A
// cancel before the step starts keeps the action from running and `done`
// from being sent; a cancel while the action runs interrupts nothing, and
// `done` still follows. Whether the queue is finished with the operation is
// the queue's own record, so waiting for the queue always ends.
#pragma once

#include <atomic>
#include <functional>
#include <memory>

#include "core/Threads.h"
#include "core/Value.h"

namespace app::search {

// Told on the queue's thread once a started step's action has returned.
class SearchOperationDelegate {
public:
    virtual ~SearchOperationDelegate();
    virtual void done() = 0;
};

class SearchingOperation final : public plat::Operation {
public:
    using Action = std::function<void(const std::shared_ptr<plat::Dict>&)>;

    // An empty action is one the target cannot perform: the operation then
    // runs nothing and tells no one.
    SearchingOperation(Action action, std::shared_ptr<plat::Dict> arg);

    // Not owned: the delegate outlives the queue that runs the operation.
    void setDelegate(SearchOperationDelegate* delegate) { m_delegate.store(delegate); }
    SearchOperationDelegate* delegate() const { return m_delegate.load(); }
    const std::shared_ptr<plat::Dict>& arg() const { return m_arg; }
    void setArg(std::shared_ptr<plat::Dict> arg) { m_arg = std::move(arg); }

    void main() override;
    // Sets the cancelled flag only; a running action is not interrupted.
    void cancel() override;
    bool isCancelled() const override { return m_cancelled.load(); }
    // The operation's own flags (the queue keeps its own record of what it
    // finished, which the base class reports).
    bool isFinished() const { return m_finished.load(); }
    bool isExecuting() const { return m_executing.load(); }

private:
    void doAction();

    Action m_action;
    std::shared_ptr<plat::Dict> m_arg;
    std::atomic<SearchOperationDelegate*> m_delegate{nullptr};
    std::atomic<bool> m_cancelled{false};
    std::atomic<bool> m_finished{false};
    std::atomic<bool> m_executing{false};
};

}  // namespace app::search
