// One search step on the search screen's queue.
#include "search/SearchingOperation.h"

#include <utility>

namespace app::search {

SearchOperationDelegate::~SearchOperationDelegate() = default;

SearchingOperation::SearchingOperation(Action action, std::shared_ptr<plat::Dict> arg)
    : m_action(std::move(action)), m_arg(std::move(arg)) {}

void SearchingOperation::cancel() {
    m_cancelled.store(true);
    plat::Operation::cancel();
}

void SearchingOperation::main() {
    if (m_cancelled.load()) {
        m_finished.store(true);
        return;
    }
    if (!m_action) {
        m_finished.store(true);
        return;
    }
    doAction();
    // Sent even when a cancel came in while the action ran: the screen
    // relies on `done` after every step that started.
    if (auto* delegate = m_delegate.load()) delegate->done();
}

void SearchingOperation::doAction() {
    if (!m_cancelled.load()) {
        m_finished.store(false);
        m_executing.store(true);
        m_action(m_arg);
        m_executing.store(false);
    }
    m_finished.store(true);
}

}  // namespace app::search
