// The pen and brush values with which a path or a clip area is drawn: the
// fill and stroke colours, line width, join, cap, miter limit and dash that
// a drawing parameter gives through its relative chain, and the setting of
// an output system's brush and pen from them.
//
// The setting is the engine's shared brush-and-pen rule (XPLSetBrushPenColor).
#pragma once

#include "drux/schema/ValueTypes.h"
#include "foundation/ColorValue.h"

#include <cstdint>

class CXPLDrawParam;
class IDKOutputBrush;
class IDKOutputPen;

struct XPLPenState {
    // With a drawing parameter its effective values (colours and dash null
    // when unset through the chain); without one both colours opaque black,
    // width, join, cap and miter limit 0 and no dash.
    static XPLPenState From(const CXPLDrawParam* drawParam);
    // Sets the brush and the pen (either may be null) with the unit's alpha,
    // the drawing scale and the line width to use.
    void Apply(IDKOutputBrush* brush, IDKOutputPen* pen, float alpha, double scale, double width) const;

    const __DK_COLOR* FillColor = nullptr;
    const __DK_COLOR* StrokeColor = nullptr;
    double Width = 0;
    int32_t Join = 0;
    int32_t Cap = 0;
    double MiterLimit = 0;
    const __XPL_DASH* Dash = nullptr;
};
