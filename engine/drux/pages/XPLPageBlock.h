// The drawable content of a page as a tree: a content object holds layers,
// a layer holds page blocks, and a page block holds graphic references and
// further page blocks in one list, in document order. Custom tags mark
// places of the tree with the ID of a tag of the document's custom tags.
#pragma once

#include "drux/core/XPLBaseUnit.h"
#include "drux/core/XPLObject.h"
#include "drux/schema/Enumerations.h"
#include "foundation/DKTypes.h"
#include "foundation/UnicodeString.h"

#include <cstdint>
#include <vector>

class CXPLLayer;

// A custom-tag point: the ID of a tag.
struct __XPL_TAGPOINT {
    int64_t ID = 0;
};

// A page block: a unit that groups graphic references and nested blocks.
class CXPLPageBlock : public CXPLBaseUnit {
public:
    CXPLPageBlock() = default;
    // Frees the anchor name and the tag points, then destroys the units
    // (references and nested blocks).
    ~CXPLPageBlock() override;

    int32_t GetUnitKind() const override { return kXPLUnitPageBlock; }

    __DK_BOX Boundary{0, 0, 0, 0};
    XEK_PAGEBLOCKFLAG_TYPE Flag = XEK_PAGEBLOCKFLAG_TYPE(0);        // reflow
    XEK_PAGEBLOCKLAYOUT_TYPE Layout = XEK_PAGEBLOCKLAYOUT_TYPE(2);  // vertical
    CUnicodeString* AnchorName = nullptr;                 // owned; null when absent
    std::vector<__XPL_TAGPOINT*>* CustomTags = nullptr;   // owned, with the points
    std::vector<CXPLBaseUnit*>* Units = nullptr;          // owned, with the units
};
