// A layer of a page's content: a role (body, background, foreground,
// annotation, form, or a name of the document's own), drawing parameters,
// a layout, custom tags and the page blocks drawn in it.
#pragma once

#include "drux/core/XPLObject.h"
#include "drux/pages/XPLPageBlock.h"
#include "drux/schema/Enumerations.h"

#include <cstdint>
#include <vector>

class CXPLLayer : public CXPLObject {
public:
    // Type "Body", no drawing parameters, vertical layout.
    CXPLLayer() { Type.Type = 4; }
    // Frees the tag points and destroys the page blocks.
    ~CXPLLayer() override;

    int32_t GetObjectKind() const override { return 17; }

    __XPL_LAYERTYPETAG Type;
    int64_t DrawParam = 0;  // unit ID of a drawing parameter; 0 for none
    XEK_PAGEBLOCKLAYOUT_TYPE Layout = XEK_PAGEBLOCKLAYOUT_TYPE(2);
    std::vector<__XPL_TAGPOINT*>* CustomTags = nullptr;  // owned, with the points
    std::vector<CXPLPageBlock*>* PageBlocks = nullptr;   // owned, with the blocks
};
