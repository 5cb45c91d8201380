#include "drux/pages/XPLPathData.h"

#include "drux/schema/ValueTypes.h"

CXPLPathCubicBezierData::~CXPLPathCubicBezierData()
{
    delete Point1;
    delete Point2;
}

int XPLConvertText(CXPLPathStartData* target, const XMLSAXValue& value)
{
    if (target == nullptr)
        return kXPLBadArgument;
    // Read into a fresh position, so that a refused text leaves the segment's
    // point whole rather than half written.
    __DK_POS point = target->Point;
    const int rc = XPLConvertText(&point, value);
    if (rc == kXPLOK)
        target->SetPoint(point);
    return rc;
}
