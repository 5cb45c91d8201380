// The content of a page (and of tables, table cells, composite units and
// pattern cells): its custom tags and its layers in document order.
#pragma once

#include "drux/core/XPLObject.h"
#include "drux/pages/XPLPageBlock.h"

#include <cstdint>
#include <vector>

class CXPLLayer;

class CXPLContent : public CXPLObject {
public:
    CXPLContent() = default;
    // Frees the tag points and destroys the layers.
    ~CXPLContent() override;

    int32_t GetObjectKind() const override { return 10; }

    // The end of a content element: nothing to complete. Always 0.
    int CompleteLoad() { return 0; }

    std::vector<__XPL_TAGPOINT*>* CustomTags = nullptr;  // owned, with the points
    std::vector<CXPLLayer*>* Layers = nullptr;           // owned, with the layers
};
