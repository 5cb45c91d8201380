// Geometry conversions and pixel snapping.
#include "render/RenderGeometry.h"

#include <cmath>
#include <limits>

// Converts geometry records field by field and rounds coordinates to whole numbers under two
// rules: SnapPair for boxes, where no axis may collapse, and RoundHalfAway for single values.
CRenderMatrix DKMatrixToSkMatrix(const __DK_MATRIX& m) { return {m.a, m.b, m.c, m.d, m.e, m.f}; }

CRenderRect DKBoxToSkRect(const __DK_BOX& box) {
    return {static_cast<float>(box.x0), static_cast<float>(box.y0), static_cast<float>(box.x1),
            static_cast<float>(box.y1)};
}

__DK_POS SkPointToDKPos(const CRenderPoint& p) { return {p.x, p.y}; }

namespace {

void SnapPair(double& first, double& second) {
    auto snap = [](double v) {
        // Works on the magnitude so both signs round alike: 2.5 gives 3 and -2.5 gives -3.
        double r = std::trunc(std::fabs(v) + 0.5001);
        return v < 0 ? -r : r;
    };
    double a = snap(first), b = snap(second);
    if (a == b) {
        double m = (first + second) / 2;
        // Takes the whole number at or below the midpoint. Ends 3.1 and 3.3 both snap to 3 and
        // become 3 and 4; -3.3 and -3.1 become -4 and -3. The 0.0001 keeps a midpoint of exactly
        // -3 from dropping to -4.
        double lo = m >= 0 ? std::trunc(m + 0.0001) : std::trunc(m + 0.0001 - 1);
        double hi = lo + 1;
        if (first <= second) {
            a = lo;
            b = hi;
        } else {
            a = hi;
            b = lo;
        }
    }
    first = a;
    second = b;
}

}  // namespace

__DK_BOX* SnapBoxToPixels(__DK_BOX* box) {
    if (!box) return box;
    SnapPair(box->x0, box->x1);
    SnapPair(box->y0, box->y1);
    return box;
}

bool IsDKMatrixNearIdentity(const __DK_MATRIX& m) {
    constexpr double e = 0.0001;
    auto small = [](double v) { return v > -e && v < e; };
    // A NaN entry fails its comparison, so the answer is false.
    return std::fabs(m.a - 1.0) <= e && std::fabs(m.d - 1.0) <= e && small(m.b) && small(m.c) && small(m.e) &&
           small(m.f);
}

int32_t RoundHalfAway(double v) {
    // Must come first: NaN would pass both limit tests below and reach the cast, which is
    // undefined for it.
    if (std::isnan(v)) return 0;
    double r = std::round(v);  // halves away from zero
    if (r >= std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
    if (r <= std::numeric_limits<int32_t>::min()) return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(r);
}
