// EKLayoutSlot, one HTML block processor paired with the content provider
// that feeds it a chapter's pending inline content.
#pragma once

#include <cstdint>
#include <memory>

#include "epub/layout/EKContentProvider.h"

class IHTMLBlockProcessor;

struct EKLayoutSlot {
    int32_t id = 0;  // 1 for a manager's first slot, then 2, 3, ...
    IHTMLBlockProcessor* processor = nullptr;  // destroyed through the callback
    std::unique_ptr<EKContentProvider> provider;
};
