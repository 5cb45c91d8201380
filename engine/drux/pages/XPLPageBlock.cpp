#include "drux/pages/XPLPageBlock.h"

#include "drux/core/XPLOwnedList.h"

CXPLPageBlock::~CXPLPageBlock()
{
    delete AnchorName;
    AnchorName = nullptr;
    XPLDeleteOwnedList(CustomTags);
    // Nested blocks are destroyed through this destructor in turn; the
    // reader bounds the nesting of elements (kXPLMaxParseDepth), so the
    // recursion is at most that deep.
    XPLDeleteOwnedList(Units);
}
