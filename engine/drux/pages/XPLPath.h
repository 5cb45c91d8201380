// The path unit of pages: a graphic unit whose outline is built from
// segments. What is held here so far are the fill and stroke flags, which
// also decide how the areas of action regions are hit; the segment data,
// the outline and drawing are not part of this class yet.
#pragma once

#include "drux/core/XPLBaseUnit.h"

#include <cstdint>

class CXPLPath : public CXPLBaseUnit {
public:
    CXPLPath() = default;

    int32_t GetUnitKind() const override { return 14; }

    bool Fill = false;   // the interior is painted
    bool Stroke = true;  // the outline is drawn
};
