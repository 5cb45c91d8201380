// The queued operation that runs only while its delegate still wants it.
#include "support/CMKOperation.h"
#include <utility>
#include "core/Runtime.h"
#include "ui/View.h"

namespace {

// The work's own hold of its target. A view held off main is let go on main:
// its owner (main) may drop it while the work runs, and a view must be
// destroyed on main. Other targets (the page controller) go where the work
// ends, as their owners expect.
class CMKOperationTargetHold {
public:
    explicit CMKOperationTargetHold(std::shared_ptr<plat::Object> target) : target_(std::move(target)) {}
    ~CMKOperationTargetHold() {
        if (!target_ || plat::MainLoop::main().isMainThread() || !dynamic_cast<plat::View*>(target_.get())) return;
        plat::MainLoop::main().post([released = std::move(target_)]() mutable { released.reset(); });
    }
    CMKOperationTargetHold(const CMKOperationTargetHold&) = delete;
    CMKOperationTargetHold& operator=(const CMKOperationTargetHold&) = delete;
    const std::shared_ptr<plat::Object>& get() const { return target_; }

private:
    std::shared_ptr<plat::Object> target_;
};

}  // namespace

CMKOperation::CMKOperation(std::weak_ptr<plat::Object> target, Selector selector, std::weak_ptr<plat::Object> arg)
    : target_(std::move(target)), selector_(std::move(selector)), arg_(std::move(arg)) {}

CMKOperation::~CMKOperation() = default;

void CMKOperation::cancel() { _bCanceled.store(true); }
bool CMKOperation::isCancelled() const { return _bCanceled.load(); }
bool CMKOperation::isFinished() const { return _bFinished.load() || plat::Operation::isFinished(); }
bool CMKOperation::isExecuting() const { return _bExcuting.load(); }

std::shared_ptr<CMKOperationDelegate> CMKOperation::operationDelegate() const { return operationDelegate_.lock(); }

void CMKOperation::setOperationDelegate(std::weak_ptr<CMKOperationDelegate> delegate) {
    operationDelegate_ = std::move(delegate);
}

bool CMKOperation::isWanted(const std::shared_ptr<plat::Object>& target) const {
    auto delegate = operationDelegate_.lock();
    return delegate && delegate->isNeedLoading(target);
}

void CMKOperation::main() {
    if (isCancelled()) {
        _bFinished.store(true);
        return;
    }
    {
        CMKOperationTargetHold target(target_.lock());
        if (!isWanted(target.get()) || !target.get() || !selector_) {
            _bFinished.store(true);
            return;
        }
    }
    doAction();
}

void CMKOperation::doAction() {
    // The target is kept alive while the work runs.
    CMKOperationTargetHold target(target_.lock());
    if (isCancelled() || !isWanted(target.get()) || !target.get() || !selector_) {
        _bFinished.store(true);
        return;
    }
    _bFinished.store(false);
    _bExcuting.store(true);
    selector_(target.get(), arg_.lock());
    _bExcuting.store(false);
    _bFinished.store(true);
}
