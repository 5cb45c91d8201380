// The queued operation that runs only while its delegate still wants it.
#include "Scene/DocEngine/CMKOperation.h"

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
    auto target = target_.lock();
    if (!isWanted(target) || !target || !selector_) {
        _bFinished.store(true);
        return;
    }
    doAction();
}

void CMKOperation::doAction() {
    // The target is kept alive while the work runs.
    auto target = target_.lock();
    if (isCancelled() || !isWanted(target) || !target || !selector_) {
        _bFinished.store(true);
        return;
    }
    _bFinished.store(false);
    _bExcuting.store(true);
    selector_(target, arg_.lock());
    _bExcuting.store(false);
    _bFinished.store(true);
}
