// The back end's own small geometry records: single-precision points and
// rectangles as paths store them, whole-pixel rectangles of regions and the
// affine matrix that drawing and shaders use.
#pragma once

#include <cmath>
#include <cstdint>

struct CRenderPoint {
    float x = 0;
    float y = 0;
};

// left <= right and top <= bottom unless a caller built it otherwise.
struct CRenderRect {
    float left = 0;
    float top = 0;
    float right = 0;
    float bottom = 0;
};

// Whole pixels [left, right) x [top, bottom).
struct CRenderIRect {
    int32_t left = 0;
    int32_t top = 0;
    int32_t right = 0;
    int32_t bottom = 0;

    bool IsEmpty() const { return left >= right || top >= bottom; }
};

// (x, y) maps to (xx*x + xy*y + x0, yx*x + yy*y + y0), the layout of a
// Cairo matrix.
struct CRenderMatrix {
    double xx = 1;
    double yx = 0;
    double xy = 0;
    double yy = 1;
    double x0 = 0;
    double y0 = 0;

    CRenderPoint Map(CRenderPoint p) const {
        return {static_cast<float>(xx * p.x + xy * p.y + x0), static_cast<float>(yx * p.x + yy * p.y + y0)};
    }
    // this then next.
    CRenderMatrix Then(const CRenderMatrix& next) const {
        return {xx * next.xx + yx * next.xy, xx * next.yx + yx * next.yy,
                xy * next.xx + yy * next.xy, xy * next.yx + yy * next.yy,
                x0 * next.xx + y0 * next.xy + next.x0, x0 * next.yx + y0 * next.yy + next.y0};
    }
};

// The inverse of a matrix that IsUsableMatrix accepts.
inline CRenderMatrix InvertMatrix(const CRenderMatrix& m) {
    double det = m.xx * m.yy - m.xy * m.yx;
    CRenderMatrix r;
    r.xx = m.yy / det;
    r.yx = -m.yx / det;
    r.xy = -m.xy / det;
    r.yy = m.xx / det;
    r.x0 = -(r.xx * m.x0 + r.xy * m.y0);
    r.y0 = -(r.yx * m.x0 + r.yy * m.y0);
    return r;
}

// True when every entry is finite and the matrix has a finite inverse:
// the matrices that may be handed to Cairo.
inline bool IsUsableMatrix(const CRenderMatrix& m) {
    auto finite = [](const CRenderMatrix& k) {
        return std::isfinite(k.xx) && std::isfinite(k.yx) && std::isfinite(k.xy) && std::isfinite(k.yy) &&
               std::isfinite(k.x0) && std::isfinite(k.y0);
    };
    if (!finite(m)) return false;
    double det = m.xx * m.yy - m.xy * m.yx;
    return std::isfinite(det) && det != 0 && finite(InvertMatrix(m));
}
