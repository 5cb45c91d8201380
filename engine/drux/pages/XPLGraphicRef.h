// The graphic reference of pages: a unit that places another unit of the
// resources on a page or in a control's caption. Only its identity as a
// unit is held here so far; the referenced unit, its placement and drawing
// are not part of this class yet.
#pragma once

#include "drux/core/XPLBaseUnit.h"

#include <cstdint>

class CXPLGraphicRef : public CXPLBaseUnit {
public:
    CXPLGraphicRef() = default;

    int32_t GetUnitKind() const override { return 3; }
};
