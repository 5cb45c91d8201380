// IXEKPath: the kit's face of a path unit (reached with identifier 63),
// and the segment record through which it hands out its commands.
#pragma once

#include "drux/core/XEKUnknown.h"
#include "drux/schema/Enumerations.h"

#include <cstdint>

// One command of a built path: its code (1 start to 9 ellipse) and up to
// seven operands in the order of the command's table.
struct XPLPathSegment {
    int32_t Code = 0;
    double Operands[7] = {};
};

class IXEKPath : public IXEKUnknown {
public:
    virtual bool GetFill() = 0;
    virtual bool GetStroke() = 0;
    virtual DK_FILLRULE_TYPE GetFillRule() = 0;
    // The number of commands; no build is started for it.
    virtual uint32_t GetSegmentCount() = 0;
    // 5 when the index is not below the count (a negative one counts as too
    // large); else the command and 0.
    virtual int GetSegment(int32_t index, XPLPathSegment* segment) = 0;
};
