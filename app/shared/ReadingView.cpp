#include "shared/ReadingView.h"

#include <utility>

namespace app {

ReadingView::ReadingView() = default;

ReadingView::~ReadingView() = default;

void ReadingView::SetOpenHandler(OpenBookHandler handler) { m_openHandler = std::move(handler); }

int32_t ReadingView::Open(const std::string& path, const std::string& option) {
    if (!m_openHandler) return kNoOpenHandler;
    // A copy: the handler may replace itself while it runs.
    OpenBookHandler handler = m_openHandler;
    return handler(path, option);
}

}  // namespace app
