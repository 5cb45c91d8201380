// CMKOperation: the unit of work on the SDK's serial operation queues (the
// page controller's drawing queue, the reading views' page-preparation
// queues). It calls a function on a target with one argument, keeps its own
// cancelled, executing and finished flags, and asks its delegate just before
// the work runs whether the work is still wanted, so a queue may hold many
// stale requests cheaply: each is dropped when its turn comes if its owner
// has lost interest meanwhile.
//
// The target, the argument and the delegate are held weakly. While the work
// runs the target is held strongly; off main, the hold of a view is let go on
// main, so a view that main dropped meanwhile (a page group) is destroyed
// there. An expired
// target or an empty function counts as a target that cannot do the work,
// and an expired delegate as one that answers no. A cancelled or refused
// operation ends finished without doing the work, and the queue counts it
// finished too, so waiting for the queue always ends.
#pragma once

#include <atomic>
#include <functional>
#include <memory>

#include "core/Threads.h"

class CMKOperationDelegate {
public:
    virtual ~CMKOperationDelegate() = default;
    // Whether the work on `target` (null when it has gone) is still wanted.
    virtual bool isNeedLoading(const std::shared_ptr<plat::Object>& target) = 0;
};

class CMKOperation : public plat::Operation {
public:
    // The work: called with the target and the argument (null when none).
    using Selector = std::function<void(const std::shared_ptr<plat::Object>& target,
                                        const std::shared_ptr<plat::Object>& arg)>;

    // initWithTarget:selector:object: the three flags clear.
    CMKOperation(std::weak_ptr<plat::Object> target, Selector selector, std::weak_ptr<plat::Object> arg);
    ~CMKOperation() override;

    // Sets the cancelled flag, which is never cleared; a running call is not
    // interrupted.
    void cancel() override;
    bool isCancelled() const override;
    // Finished once the operation has run or was refused, and also when its
    // queue dropped it cancelled without running it.
    bool isFinished() const;
    // True only while the work runs.
    bool isExecuting() const;

    // Cancelled, not wanted by the delegate, or no target that can do the
    // work: ends finished. Otherwise doAction.
    void main() override;
    // Asks again (cancelled, the delegate); then runs the work with the
    // executing flag set, and ends finished.
    void doAction();

    std::shared_ptr<CMKOperationDelegate> operationDelegate() const;
    void setOperationDelegate(std::weak_ptr<CMKOperationDelegate> delegate);

private:
    bool isWanted(const std::shared_ptr<plat::Object>& target) const;

    std::weak_ptr<plat::Object> target_;
    Selector selector_;
    std::weak_ptr<plat::Object> arg_;
    std::atomic<bool> _bCanceled{false};
    std::atomic<bool> _bFinished{false};
    std::atomic<bool> _bExcuting{false};
    std::weak_ptr<CMKOperationDelegate> operationDelegate_;
};
