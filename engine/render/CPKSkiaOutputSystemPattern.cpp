// The DRUX-side system's tiled image patterns. Each tile is the image drawn
// at its position and clipped to its cell; only the tiles whose rectangles
// meet the clip are visited. When even those are more than
// kMaxPatternTiles (cells of a pixel or two, from a tiny step), a pass is
// drawn at once as a repeating pattern of one period of its tiles, which
// shows the same picture at that scale.
#include <algorithm>
#include <cmath>
#include <vector>

#include "foundation/Geometry2D.h"
#include "render/CPKSkiaOutputSystem.h"
#include "render/CairoBridge.h"
#include "render/RenderCanvas.h"
#include "render/RenderGeometry.h"

namespace {

// Tiles one pass draws one by one; beyond it the pass is one fill.
constexpr int64_t kMaxPatternTiles = int64_t(1) << 16;
// The sides of the image of one period: at least enough pixels to show
// where its cell ends, at most this many.
constexpr int32_t kMinPeriodPixels = 8;
constexpr int32_t kMaxPeriodPixels = 4096;
// Index counts are kept below this, far above anything drawable.
constexpr double kMaxCount = 1e15;

// Pairs of columns (or rows) of the pattern from the origin o to the area's
// far edge in the step's direction.
int64_t PairCount(double step, double o, double lo, double hi) {
    if (step > 0) {
        if (hi < o) return 0;
        double q = (hi - o) / (2 * step), f = std::floor(q);
        return static_cast<int64_t>(std::min(q - f <= kRenderNear ? f : f + 1, kMaxCount));
    }
    if (o < lo) return 0;
    double c = std::trunc(std::min((o - lo) / (-2 * step) + 1, kMaxCount));
    return static_cast<int64_t>(std::fabs(c * (-2 * step) - (o - lo)) <= kRenderNear ? c : c + 1);
}

// The indexes i in [0, count) whose tile [i * stride, i * stride + size]
// meets [lo, hi]; empty when first > last.
void TileRange(double stride, double size, double lo, double hi, int64_t count, int64_t* first, int64_t* last) {
    double a, b;
    if (stride > 0) {
        a = std::ceil((lo - size) / stride);
        b = std::floor(hi / stride);
    } else {
        a = std::ceil(hi / stride);
        b = std::floor((lo - size) / stride);
    }
    a = std::max(a, 0.0);
    b = std::min(b, double(count - 1));
    if (!(a <= b)) {
        *first = 1;
        *last = 0;
        return;
    }
    *first = static_cast<int64_t>(a);
    *last = static_cast<int64_t>(b);
}

// One pass of a pattern: a frame applied after the pattern matrix and the
// origin, and the strides and counts of its columns and rows.
struct Pass {
    CRenderMatrix frame;
    double strideX;
    int64_t columns;
    double strideY;
    int64_t rows;
};

}  // namespace

void CCPKSkiaOutputSystem::FillImagePattern(IDKOutputImage* image, const __DK_POS* origin, const __DK_BOX* area,
                                            int tiling, const __DK_MATRIX* matrix, double stepX, double stepY) {
    if (!m_canvas || !image || !origin || !area || !matrix) return;
    CRenderBitmap* bitmap = image->GetBitmap();
    if (!bitmap || !bitmap->HasPixels() || bitmap->Width() <= 0 || bitmap->Height() <= 0) return;
    for (double v : {origin->x, origin->y, area->x0, area->y0, area->x1, area->y1, stepX, stepY}) {
        if (!std::isfinite(v)) return;
    }
    const double w = bitmap->Width(), h = bitmap->Height();
    __DK_BOX box = *area;
    NormalizeDKBox(box);
    const double sx = std::fabs(stepX) <= kRenderNear ? w : stepX;
    const double sy = std::fabs(stepY) <= kRenderNear ? h : stepY;
    const int64_t n = PairCount(sx, origin->x, box.x0, box.x1);
    const int64_t m = PairCount(sy, origin->y, box.y0, box.y1);

    const CRenderMatrix base = DKMatrixToSkMatrix(*matrix);
    m_canvas->Save();
    if (!m_canvas->SetMatrix(base) || !m_canvas->Translate(origin->x, origin->y) ||
        !m_canvas->ClipRect({float(box.x0 - origin->x), float(box.y0 - origin->y), float(box.x1 - origin->x),
                             float(box.y1 - origin->y)},
                            CRenderRegion::kIntersect) ||
        m_canvas->GetClip().IsEmpty()) {
        m_canvas->Restore();
        return;
    }
    const CRenderRect whole{0, 0, float(w), float(h)};
    DrawBitmapRect(m_canvas->Context(), *bitmap, nullptr, whole, m_imagePaint);

    // Mirrored copies go the other way when the step is positive.
    const double mx = sx > 0 ? -1 : 1, my = sy > 0 ? -1 : 1;
    const CRenderMatrix identity;
    const CRenderMatrix flipX{-1, 0, 0, 1, 2 * sx, 0}, flipY{1, 0, 0, -1, 0, 2 * sy}, flipXY{-1, 0, 0, -1, 2 * sx, 2 * sy};
    std::vector<Pass> passes;
    switch (tiling) {
    case 1:
        passes = {{identity, 2 * sx, n, sy, 2 * m}, {flipX, mx * 2 * sx, n, sy, 2 * m}};
        break;
    case 2:
        passes = {{identity, sx, 2 * n, 2 * sy, m}, {flipY, sx, 2 * n, my * 2 * sy, m}};
        break;
    case 3:
        passes = {{identity, 2 * sx, n, 2 * sy, m},
                  {flipX, mx * 2 * sx, n, 2 * sy, m},
                  {flipXY, mx * 2 * sx, n, my * 2 * sy, m},
                  {flipY, 2 * sx, n, my * 2 * sy, m}};
        break;
    default:
        passes = {{identity, sx, 2 * n, sy, 2 * m}};
        break;
    }
    // Each tile's cell, relative to its position: [0, s] for a positive
    // step, else the last |s| of the image.
    const double cellLeft = sx > 0 ? 0 : w + sx, cellTop = sy > 0 ? 0 : h + sy;
    const double cellWidth = std::fabs(sx), cellHeight = std::fabs(sy);

    for (const Pass& pass : passes) {
        if (pass.columns <= 0 || pass.rows <= 0) continue;
        m_canvas->Restore();
        m_canvas->Save();
        CRenderRect clip;
        if (!m_canvas->SetMatrix(base) || !m_canvas->Translate(origin->x, origin->y) ||
            !m_canvas->ClipRect({float(box.x0 - origin->x), float(box.y0 - origin->y), float(box.x1 - origin->x),
                                 float(box.y1 - origin->y)},
                                CRenderRegion::kIntersect) ||
            !m_canvas->Concat(pass.frame) || !m_canvas->GetLocalClipBounds(&clip)) {
            continue;
        }
        int64_t i0, i1, j0, j1;
        TileRange(pass.strideX, w, clip.left, clip.right, pass.columns, &i0, &i1);
        TileRange(pass.strideY, h, clip.top, clip.bottom, pass.rows, &j0, &j1);
        if (i0 > i1 || j0 > j1) continue;
        cairo_t* cr = m_canvas->Context();
        if (double(i1 - i0 + 1) * double(j1 - j0 + 1) <= double(kMaxPatternTiles)) {
            for (int64_t j = j0; j <= j1; ++j) {
                for (int64_t i = i0; i <= i1; ++i) {
                    const double x = double(i) * pass.strideX, y = double(j) * pass.strideY;
                    cairo_save(cr);
                    cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
                    cairo_rectangle(cr, x + cellLeft, y + cellTop, cellWidth, cellHeight);
                    cairo_clip(cr);
                    DrawBitmapRect(cr, *bitmap, nullptr, {float(x), float(y), float(x + w), float(y + h)},
                                   m_imagePaint);
                    cairo_restore(cr);
                }
            }
            continue;
        }
        // One period of the pass as an image at about device resolution,
        // repeated over the cells of the visited tiles.
        const double px = std::fabs(pass.strideX), py = std::fabs(pass.strideY);
        const CRenderMatrix& ctm = m_canvas->GetMatrix();
        const double scaleX = std::hypot(ctm.xx, ctm.yx), scaleY = std::hypot(ctm.xy, ctm.yy);
        const int32_t iw = static_cast<int32_t>(
            std::clamp(std::ceil(px * scaleX), double(kMinPeriodPixels), double(kMaxPeriodPixels)));
        const int32_t ih = static_cast<int32_t>(
            std::clamp(std::ceil(py * scaleY), double(kMinPeriodPixels), double(kMaxPeriodPixels)));
        CRenderBitmap period;
        if (!period.Configure(CRenderBitmap::kARGB32, iw, ih) || !period.AllocPixels()) continue;
        for (int32_t b = 0; b < ih; ++b) {
            uint32_t* row = period.Row32(b);
            const double v = (b + 0.5) * py / ih;
            const double by = std::floor(cellTop + v);
            for (int32_t a = 0; a < iw; ++a) {
                const double u = (a + 0.5) * px / iw;
                const double bx = std::floor(cellLeft + u);
                const bool inside = u < cellWidth && v < cellHeight && bx >= 0 && bx < w && by >= 0 && by < h;
                row[a] = inside ? bitmap->PixelAt(int32_t(bx), int32_t(by)) : 0;
            }
        }
        cairo_surface_t* surface = CreateSurfaceForBitmap(period);
        if (!surface) continue;
        const double x0 = std::min(double(i0) * pass.strideX, double(i1) * pass.strideX) + cellLeft;
        const double x1 = std::max(double(i0) * pass.strideX, double(i1) * pass.strideX) + cellLeft + cellWidth;
        const double y0 = std::min(double(j0) * pass.strideY, double(j1) * pass.strideY) + cellTop;
        const double y1 = std::max(double(j0) * pass.strideY, double(j1) * pass.strideY) + cellTop + cellHeight;
        cairo_pattern_t* pattern = cairo_pattern_create_for_surface(surface);
        cairo_surface_destroy(surface);
        cairo_pattern_set_extend(pattern, CAIRO_EXTEND_REPEAT);
        cairo_pattern_set_filter(pattern, CAIRO_FILTER_NEAREST);
        // Pass units -> period pixels, anchored at the cell of tile (0, 0).
        cairo_matrix_t toPeriod;
        cairo_matrix_init_scale(&toPeriod, iw / px, ih / py);
        cairo_matrix_translate(&toPeriod, -cellLeft, -cellTop);
        cairo_pattern_set_matrix(pattern, &toPeriod);
        cairo_save(cr);
        cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
        cairo_set_source(cr, pattern);
        cairo_rectangle(cr, x0, y0, x1 - x0, y1 - y0);
        cairo_fill(cr);
        cairo_restore(cr);
        cairo_pattern_destroy(pattern);
    }
    m_canvas->Restore();
}
