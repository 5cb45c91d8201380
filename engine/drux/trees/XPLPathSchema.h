// The segment elements of a path: of a path unit in a resource part and of
// the area of an action's region.
#pragma once

#include "drux/pages/XPLPath.h"
#include "drux/pages/XPLPathData.h"
#include "drux/schema/SchemaBuilder.h"

// One segment element of a path (optional repeated): a new segment
// appended to the path's data, with the path as its owner.
template <typename Segment>
XPLElementRef AddPathSegment(XPLElementRef& path, const wchar_t* name, const XPLGate& gate = XPLGate())
{
    XPLElementRef segment = path.Element(name, kXPLOptionalRepeated, gate);
    segment.template New<Segment>().Append(&CXPLPath::Data).OnStart(&CXPLObject::SetOwner);
    return segment;
}

// The curve segments "Line", "QuadraticBezier", "CubicBezier" and "Arc",
// in this order.
XPLElementRef& BuildCurveSegmentsSchema(XPLElementRef& path);
