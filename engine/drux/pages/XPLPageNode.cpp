#include "drux/pages/XPLPageNode.h"

#include "drux/core/XPLOwnedList.h"

#include <limits>

CXPLPageSet::~CXPLPageSet()
{
    delete Template;
    Template = nullptr;
    // Nested sets are destroyed through this destructor in turn; the reader
    // bounds the nesting of elements (kXPLMaxParseDepth), so the recursion
    // is at most that deep.
    XPLDeleteOwnedList(Children);
}

int CXPLPageSet::UpdateCount()
{
    uint64_t count = 0;
    if (Children != nullptr) {
        for (const CXPLPageNode* child : *Children) {
            if (child == nullptr)
                continue;
            count += child->IsSet() ? static_cast<const CXPLPageSet*>(child)->Count : 1;
        }
    }
    // A part cannot hold more pages than fit the count; clamp rather than wrap.
    Count = static_cast<uint32_t>(std::min<uint64_t>(count, std::numeric_limits<uint32_t>::max()));
    return 0;
}
