// CRenderStroker: turns a path into the outline of its stroke as closed
// contours to be filled with the non-zero rule (the path a stroke would
// cover), with miter (and its limit), round and bevel joins and butt, round
// and square caps. Cairo draws strokes but cannot hand their outline back.
#pragma once

#include "render/RenderPaint.h"
#include "render/RenderPath.h"

class CRenderStroker {
public:
    // Curves are flattened and round parts approximated to within this
    // distance, in the path's units.
    static constexpr double kDefaultTolerance = 0.05;

    // The outline of the path stroked width wide; an empty path for a width
    // that is not positive and finite or a path with non-finite points.
    static CRenderPath Stroke(const CRenderPath& path, double width, CRenderPaint::Cap cap,
                              CRenderPaint::Join join, double miterLimit,
                              double tolerance = kDefaultTolerance);
};
