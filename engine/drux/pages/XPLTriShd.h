// The triangle shading: colours blended over a triangle of coloured points.
#pragma once

#include "drux/pages/XPLShading.h"

#include <cstdint>
#include <vector>

struct __XPL_SHDPOINT;

class CXPLTriShd : public CXPLShading {
public:
    CXPLTriShd() = default;
    // Frees the points.
    ~CXPLTriShd() override;

    int32_t GetUnitSubtype() const override { return 2; }

    // The end of a "TriShd" element: binds the colour space and the
    // function; fewer than three points give warning 1071 and 1, more than
    // three warning 1072; the colours of the first three are converted and
    // freed, and the unit registered (a generic failure there is 21360811).
    // 5 without a collection.
    int CompleteLoad(CXPLBaseUnitCollection* collection);

    std::vector<__XPL_SHDPOINT*>* Points = nullptr;  // owned, with the points
};
