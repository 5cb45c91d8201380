// A clip of a graphic reference: the areas whose union limits where the
// referenced unit is drawn. Each area is the outline of another unit of the
// resources, placed by its own matrix and drawn with its own drawing
// parameters; here the areas hold the unit IDs as read.
#pragma once

#include "drux/core/XPLObject.h"
#include "foundation/DKTypes.h"

#include <cstdint>
#include <vector>

// One area of a clip. A new area has the identity matrix and no units.
struct __XPL_CLIPAREA {
    __DK_MATRIX CTM{1, 0, 0, 1, 0, 0};
    int64_t DrawParam = 0;   // unit ID of a drawing parameter; 0 for none
    int64_t PageObject = 0;  // unit ID of the unit whose outline is the area
};

class CXPLClip : public CXPLObject {
public:
    CXPLClip() = default;
    ~CXPLClip() override { delete Areas; }

    int32_t GetObjectKind() const override { return 9; }

    std::vector<__XPL_CLIPAREA>* Areas = nullptr;  // owned; by value, in document order
};
