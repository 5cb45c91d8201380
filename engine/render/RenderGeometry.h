// Conversions between the engine's geometry records and the back end's, the
// snapping of boxes to whole pixels, and the rounding rules of regions.
#pragma once

#include <cmath>
#include <cstdint>
#include <initializer_list>

#include "foundation/DKTypes.h"
#include "render/RenderTypes.h"

// The back end's tolerance: lengths, steps and matrix entries closer than
// this (a ten-thousandth of a unit) count as equal.
inline constexpr double kRenderNear = 0.0001;

// True when every value is finite: drawing calls with a NaN or an infinity
// draw nothing.
inline bool RenderAllFinite(std::initializer_list<double> values) {
    for (double v : values) {
        if (!std::isfinite(v)) return false;
    }
    return true;
}

// (a, b, c, d, e, f) maps (x, y) to (a*x + c*y + e, b*x + d*y + f).
CRenderMatrix DKMatrixToSkMatrix(const __DK_MATRIX& m);
// The same corners in single precision, not reordered.
CRenderRect DKBoxToSkRect(const __DK_BOX& box);
__DK_POS SkPointToDKPos(const CRenderPoint& p);

// Rounds the box in place to whole pixels and answers it. Each value v
// becomes sign(v) * trunc(|v| + 0.5001); an axis whose two ends meet becomes
// the one-pixel span around its midpoint, in the order the ends had.
__DK_BOX* SnapBoxToPixels(__DK_BOX* box);

// |a - 1| and |d - 1| at most 0.0001, b, c, e and f strictly within 0.0001.
bool IsDKMatrixNearIdentity(const __DK_MATRIX& m);

// Rounds half away from zero to a 32-bit integer, saturating (a value that
// is not a number gives 0).
int32_t RoundHalfAway(double v);
