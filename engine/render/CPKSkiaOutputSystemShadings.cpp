// The DRUX-side system's shadings: axial (a linear gradient along the
// rotated axis), radial (the elliptical radial gradient, computed as a
// raster source over the drawing rectangle within the clip) and triangle
// (a barycentric fill into a bitmap).
#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

#include "foundation/Geometry2D.h"
#include "render/CPKSkiaOutputSystem.h"
#include "render/CPKSkiaShadingArray.h"
#include "render/CairoBridge.h"
#include "render/PixelMath.h"
#include "render/RenderCanvas.h"
#include "render/RenderGeometry.h"
#include "render/SkTwoPointRadialGradient.h"

namespace {

// Rows of a radial shading are computed in bands of about this many bytes.
constexpr int64_t kShadingBandBytes = int64_t(4) << 20;
// Added to a triangle's interpolated channel before it is truncated.
constexpr double kWeightRounding = 1e-6;

std::vector<CRenderShader::Stop> StopsOf(const CPKSkiaShadingArray& array) {
    std::vector<CRenderShader::Stop> stops(size_t(array.Count()));
    for (int32_t i = 0; i < array.Count(); ++i) stops[size_t(i)] = {array.Positions()[i], array.Colors()[i]};
    return stops;
}

// One band of a radial shading handed to Cairo as a raster source: the
// pattern covers width x height device pixels from (left, top).
struct RadialBand {
    const SkTwoPointRadialGradient* shader;
    int32_t left;
    int32_t top;
};

// Cairo calls this while cairo_fill runs and asks for extents in the band's own pixels. An image
// that could not be created is returned as it is, carrying its error status, before its pixels are
// touched.
cairo_surface_t* AcquireRadialBand(cairo_pattern_t*, void* data, cairo_surface_t*,
                                   const cairo_rectangle_int_t* extents) {
    const RadialBand& band = *static_cast<const RadialBand*>(data);
    cairo_surface_t* image = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, extents->width, extents->height);
    if (cairo_surface_status(image) != CAIRO_STATUS_SUCCESS) return image;
    cairo_surface_flush(image);
    unsigned char* pixels = cairo_image_surface_get_data(image);
    const int stride = cairo_image_surface_get_stride(image);
    for (int row = 0; row < extents->height; ++row) {
        uint32_t* span = reinterpret_cast<uint32_t*>(pixels + int64_t(row) * stride);
        std::fill(span, span + extents->width, 0u);
        // Adding the band's origin turns pattern pixels into the device pixels the shader works
        // in: with band.left = 100 and extents->x = 4 the span starts at device column 104.
        band.shader->ShadeSpan(band.left + extents->x, band.top + extents->y + row, span, extents->width,
                               SkTwoPointRadialGradient::kSourceOnly);
    }
    cairo_surface_mark_dirty(image);
    // The image holds only the extents, so the offset puts its first pixel at (extents->x,
    // extents->y) of the pattern; without it a partial request would be drawn shifted.
    cairo_surface_set_device_offset(image, -extents->x, -extents->y);
    return image;
}

// Drops the one reference that AcquireRadialBand handed over.
void ReleaseRadialBand(cairo_pattern_t*, void*, cairo_surface_t* surface) { cairo_surface_destroy(surface); }

}  // namespace

// ---- Axial ----------------------------------------------------------------------

void CCPKSkiaOutputSystem::FillAxialShading(const CPKShadingParams* s) {
    if (!m_canvas || !s || !s->stops || s->stopCount < 2) return;
    if (!RenderAllFinite({s->startX, s->startY, s->endX, s->endY})) return;
    // Coinciding ends give the axis no direction to turn by and no length to spread the stops
    // over.
    if (std::fabs(s->endX - s->startX) <= kRenderNear && std::fabs(s->endY - s->startY) <= kRenderNear) return;
    const double length = std::hypot(s->endX - s->startX, s->endY - s->startY);
    const bool repeated = s->mapType == CPKShadingParams::kMapRepeat || s->mapType == CPKShadingParams::kMapReflect;
    // A repeat or reflect without a positive mapUnit falls back to one period over the whole axis.
    const double period = repeated && s->mapUnit > 0 ? s->mapUnit : length;
    CPKSkiaShadingArray array;
    if (BuildShadingArray(&array, s, length, period) != kShadingOK) return;

    // Turn the axis onto the x direction.
    const double g = VectorAngle(1, 0, s->endX - s->startX, s->startY - s->endY);
    // The points are turned by g and the canvas later by -g, so the gradient lands where the
    // caller put it while its axis runs along x. With an axis from (0, 0) to (0, 10), g is -90
    // degrees: c = 0 and sn = -1 put the end at (10, 0), and turning the canvas by +90 brings it
    // back to (0, 10).
    const double c = std::cos(g), sn = std::sin(g);
    const CRenderPoint start{float(c * s->startX - sn * s->startY), float(sn * s->startX + c * s->startY)};
    const CRenderPoint end{float(c * s->endX - sn * s->endY), float(sn * s->endX + c * s->endY)};
    CRenderPaint paint;
    paint.SetFlags(CRenderPaint::kAntiAlias);
    paint.SetShader(CRenderShader::LinearGradient(start, end, StopsOf(array)));
    if (!paint.GetShader()) return;

    m_canvas->Save();
    CRenderRect bounds;
    if (m_canvas->Rotate(-g * 180 / std::numbers::pi) && m_canvas->GetLocalClipBounds(&bounds)) {
        // In the turned frame a side that is not extended is cut by a vertical edge through
        // start.x or end.x. The path below fills the whole of bounds, so this clip alone ends the
        // shading there; with both flags set nothing is cut.
        switch (s->extend & (CPKShadingParams::kExtendStart | CPKShadingParams::kExtendEnd)) {
        case 0: m_canvas->ClipRect({start.x, bounds.top, end.x, bounds.bottom}, CRenderRegion::kIntersect); break;
        case CPKShadingParams::kExtendStart:
            m_canvas->ClipRect({bounds.left, bounds.top, end.x, bounds.bottom}, CRenderRegion::kIntersect);
            break;
        case CPKShadingParams::kExtendEnd:
            m_canvas->ClipRect({start.x, bounds.top, bounds.right, bounds.bottom}, CRenderRegion::kIntersect);
            break;
        default: break;
        }
        CRenderPath rect;
        rect.AddRect(bounds);
        DrawPathWithPaint(m_canvas->Context(), rect, paint);
    }
    // Runs also when the rotation or the bounds failed, as the save came before them.
    m_canvas->Restore();
}

// ---- Radial ---------------------------------------------------------------------

void CCPKSkiaOutputSystem::FillRadialShading(const CPKShadingParams* s) {
    if (!m_canvas || !s || !s->stops || s->stopCount < 2) return;
    if (!RenderAllFinite({s->startX, s->startY, s->endX, s->endY, s->startRadius, s->endRadius, s->eccentricity, s->angle}))
        return;
    const double d = std::hypot(s->endX - s->startX, s->endY - s->startY);
    const double r = std::fabs(s->endRadius - s->startRadius);
    // The longer of the centre distance and the radius difference is the length the stops are laid
    // out on; when both are near zero the circles coincide and nothing is drawn.
    const double m = std::max(d, r);
    if (m <= kRenderNear) return;
    double period = m;
    const bool repeated = s->mapType == CPKShadingParams::kMapRepeat || s->mapType == CPKShadingParams::kMapReflect;
    // mapUnit is measured along the line of centres, so it is scaled up when the radius difference
    // is the longer: d = 30, r = 60 and a unit of 10 give 60 * 10 / 30 = 20. The ratio period / m
    // passed to the shader is then 20 / 60, the same third as 10 / 30. Concentric circles have no
    // such line and keep one period.
    if (repeated && s->mapUnit >= 0 && std::fabs(s->mapUnit) > kRenderNear) {
        if (std::fabs(d - m) <= kRenderNear) {
            period = s->mapUnit;
        } else if (d >= kRenderNear) {
            period = m * s->mapUnit / d;
        }
    }
    CPKSkiaShadingArray array;
    if (BuildShadingArray(&array, s, m, period) != kShadingOK) return;

    m_canvas->Save();
    CRenderRect bounds;
    double sx = s->startX, sy = s->startY, ex = s->endX, ey = s->endY;
    bool ok = m_canvas->GetLocalClipBounds(&bounds);
    if (ok && std::fabs(s->eccentricity) > kRenderNear) {
        // Ellipses are drawn in the frame of the start centre turned by the
        // angle.
        ok = m_canvas->Translate(sx, sy) && m_canvas->Rotate(s->angle);
        // The end centre is turned by minus the angle to keep its place in the turned frame: with
        // an angle of 90 and an offset of (0, 10) it becomes (10, 0). The clip bounds are read
        // again below because the first ones belong to the old frame.
        double a = -std::fmod(s->angle, 360.0) * std::numbers::pi / 180;
        double dx = ex - sx, dy = ey - sy;
        ex = std::cos(a) * dx - std::sin(a) * dy;
        ey = std::sin(a) * dx + std::cos(a) * dy;
        sx = sy = 0;
        ok = ok && m_canvas->GetLocalClipBounds(&bounds);
    }
    const double r0 = s->startRadius, r1 = s->endRadius;
    const bool extendStart = s->extend & CPKShadingParams::kExtendStart;
    const bool extendEnd = s->extend & CPKShadingParams::kExtendEnd;
    if (!ok) {
        m_canvas->Restore();
        return;
    }
    // The drawing rectangle: both circles (as the ellipses of the family
    // are wide and high), the cone's apex on the extended narrowing side,
    // the clip's bounds on the extended widening side; cut to the clip.
    const double e = std::fabs((1 - s->eccentricity) / (1 + s->eccentricity));
    // The ellipses keep their radius as half width and are stretched in height only: an
    // eccentricity of -0.5 gives e = 1.5 / 0.5 = 3, while 0.5 gives a third, for which 1 is kept.
    // At -1 the division is not finite and 1 is used.
    const double ye = std::isfinite(e) ? std::max(1.0, e) : 1.0;
    double left = std::min(sx - r0, ex - r1), right = std::max(sx + r0, ex + r1);
    double top = std::min(sy - r0 * ye, ey - r1 * ye), bottom = std::max(sy + r0 * ye, ey + r1 * ye);
    auto include = [&](double x, double y) {
        // A point that overflowed in the divisions below is ignored, so it can't spoil the
        // rectangle.
        if (!std::isfinite(x) || !std::isfinite(y)) return;
        left = std::min(left, x);
        right = std::max(right, x);
        top = std::min(top, y);
        bottom = std::max(bottom, y);
    };
    // The apex is where the radius, carried on past the smaller circle, reaches 0. With centres at
    // x = 0 and 10 and radii 5 and 10 it shrinks by 5 over 10 units, so the apex is at 0 - 10 * 5
    // / 5 = -10.
    if (extendStart && r0 < r1) include(sx - (ex - sx) * r0 / (r1 - r0), sy - (ey - sy) * r0 / (r1 - r0));
    if (extendEnd && r0 > r1) include(ex + (ex - sx) * r1 / (r0 - r1), ey + (ey - sy) * r1 / (r0 - r1));
    const bool nested = d < r;
    // A widening extension has no far end, so the clip's bounds stand in for it; an extended
    // shading with one circle inside the other takes them too.
    if ((extendEnd && r1 > r0) || (extendStart && r0 > r1) || (nested && (extendStart || extendEnd))) {
        include(bounds.left, bounds.top);
        include(bounds.right, bounds.bottom);
    }
    // Taken before the cut to the clip: the shader gets the full rectangle, and the cut one limits
    // only the pixels that are computed.
    const CRenderRect drawing{float(left), float(top), float(right), float(bottom)};
    left = std::max(left, double(bounds.left));
    top = std::max(top, double(bounds.top));
    right = std::min(right, double(bounds.right));
    bottom = std::min(bottom, double(bounds.bottom));
    if (!(left < right && top < bottom)) {
        m_canvas->Restore();
        return;
    }
    const CRenderRect rounded{float(std::floor(left)), float(std::floor(top)), float(std::ceil(right)),
                              float(std::ceil(bottom))};

    // Equal radii would refuse the shader: the start circle shrinks a hair.
    float fr0 = float(r0), fr1 = float(r1);
    if (std::fabs(r1 - r0) <= kRenderNear) {
        // A start radius under kRenderNear would turn negative if it shrank, so the end radius
        // grows instead.
        if (r0 >= kRenderNear) {
            fr0 = float(r0 - kRenderNear);
        } else {
            fr1 = float(r1 + kRenderNear);
        }
    }
    auto shader = CreateEllipticalRadialGradient(
        float(sx), float(sy), extendStart, float(ex), float(ey), extendEnd, array.Colors(), array.Positions(),
        array.Count(), 0, fr0, fr1, float(s->eccentricity), drawing, float(period / m), s->mapType);
    // The bands ask the shader for device pixels, so it needs the matrix in force here, and that
    // matrix must stay as it is until the last band is drawn.
    if (!shader || !shader->SetContext(m_canvas->GetMatrix())) {
        m_canvas->Restore();
        return;
    }

    // The device pixels the rectangle may touch within the clip.
    const CRenderMatrix& ctm = m_canvas->GetMatrix();
    // All four corners are mapped because under a rotation any of them can be the outermost one.
    double dl = INFINITY, dt = INFINITY, dr = -INFINITY, db = -INFINITY;
    for (double x : {double(rounded.left), double(rounded.right)}) {
        for (double y : {double(rounded.top), double(rounded.bottom)}) {
            double px = ctm.xx * x + ctm.xy * y + ctm.x0, py = ctm.yx * x + ctm.yy * y + ctm.y0;
            dl = std::min(dl, px);
            dr = std::max(dr, px);
            dt = std::min(dt, py);
            db = std::max(db, py);
        }
    }
    CRenderIRect clip = m_canvas->GetDeviceClipBounds();
    // The edges are compared with the clip as doubles first, so a left edge far below the int32_t
    // range becomes clip.left before the cast.
    CRenderIRect area{std::max(clip.left, int32_t(std::max(std::floor(dl), double(clip.left)))),
                      std::max(clip.top, int32_t(std::max(std::floor(dt), double(clip.top)))),
                      std::min(clip.right, int32_t(std::min(std::ceil(dr), double(clip.right)))),
                      std::min(clip.bottom, int32_t(std::min(std::ceil(db), double(clip.bottom))))};
    if (!area.IsEmpty()) {
        cairo_t* cr = m_canvas->Context();
        const int32_t width = area.right - area.left;
        // Bands bound the memory taken at one time. At a width of 1000 a band has 4194304 / 4000 =
        // 1048 rows, so 2500 rows go in bands of 1048, 1048 and 404; a very wide area still gets
        // one row per band.
        const int32_t bandRows = static_cast<int32_t>(std::clamp<int64_t>(kShadingBandBytes / (int64_t(width) * 4), 1,
                                                                          area.bottom - area.top));
        cairo_matrix_t user;
        cairo_get_matrix(cr, &user);
        for (int32_t y = area.top; y < area.bottom; y += bandRows) {
            const int32_t rows = std::min(bandRows, area.bottom - y);
            // The pattern keeps a plain pointer to this local, so it must be drawn and destroyed
            // within the same turn of the loop.
            RadialBand band{shader.get(), area.left, y};
            cairo_pattern_t* pattern =
                cairo_pattern_create_raster_source(&band, CAIRO_CONTENT_COLOR_ALPHA, width, rows);
            cairo_raster_source_pattern_set_acquire(pattern, AcquireRadialBand, ReleaseRadialBand);
            // User space -> device pixels -> the band's pixels.
            cairo_matrix_t toBand = user, shift;
            cairo_matrix_init_translate(&shift, -area.left, -y);
            // The order matters: user first, then the shift. With area.left = 100 and y = 200,
            // device pixel (103, 205) becomes band pixel (3, 5), a whole-pixel move that needs no
            // resampling.
            cairo_matrix_multiply(&toBand, &user, &shift);
            cairo_pattern_set_matrix(pattern, &toBand);
            cairo_pattern_set_filter(pattern, CAIRO_FILTER_NEAREST);
            cairo_save(cr);
            // The band is clipped in device pixels, on whole rows, so neighbouring bands neither
            // overlap nor leave a gap even when the user matrix is rotated.
            cairo_identity_matrix(cr);
            cairo_rectangle(cr, area.left, y, width, rows);
            cairo_clip(cr);
            // The matrix has to be back before cairo_set_source, which ties the pattern to the
            // user space of that moment; toBand starts from that space, and so does the rectangle
            // below.
            cairo_set_matrix(cr, &user);
            cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
            cairo_set_source(cr, pattern);
            cairo_rectangle(cr, rounded.left, rounded.top, double(rounded.right) - rounded.left,
                            double(rounded.bottom) - rounded.top);
            cairo_fill(cr);
            cairo_restore(cr);
            cairo_pattern_destroy(pattern);
        }
    }
    m_canvas->Restore();
}

// ---- Triangle -------------------------------------------------------------------

void CCPKSkiaOutputSystem::FillTriangleShading(const CPKShadingTriangle* triangle) {
    if (!m_canvas || !triangle) return;
    const auto& v = triangle->vertices;
    if (!RenderAllFinite({v[0].x, v[0].y, v[1].x, v[1].y, v[2].x, v[2].y})) return;
    const double limit = CRenderRegion::kPlaneLimit;
    // Serves rows as well as columns. The clamp comes before the cast, as a finite but huge
    // coordinate would not fit the integer.
    auto column = [limit](double x) { return static_cast<int64_t>(std::clamp(std::trunc(x), -limit, limit)); };
    // The integer bounding box, cut to the clip's bounds before anything is
    // allocated for it.
    int64_t c0 = column(std::min({v[0].x, v[1].x, v[2].x})), c1 = column(std::max({v[0].x, v[1].x, v[2].x}));
    int64_t r0 = column(std::min({v[0].y, v[1].y, v[2].y})), r1 = column(std::max({v[0].y, v[1].y, v[2].y}));
    const CRenderIRect clip = m_canvas->GetDeviceClipBounds();
    // Right and bottom are exclusive, hence the + 1: x from 2.3 to 9.8 gives columns 2 to 9 and a
    // right edge of 10.
    CRenderIRect box{int32_t(std::max<int64_t>(c0, clip.left)), int32_t(std::max<int64_t>(r0, clip.top)),
                     int32_t(std::min<int64_t>(c1 + 1, clip.right)), int32_t(std::min<int64_t>(r1 + 1, clip.bottom))};
    if (box.IsEmpty()) return;

    CRenderPath path;
    path.MoveTo(float(v[0].x), float(v[0].y));
    path.LineTo(float(v[1].x), float(v[1].y));
    path.LineTo(float(v[2].x), float(v[2].y));
    path.Close();
    CRenderRegion region = CRenderRegion::FromPath(path, box);
    if (region.IsEmpty()) return;

    CRenderBitmap bitmap;
    if (!bitmap.Configure(CRenderBitmap::kARGB32, box.right - box.left, box.bottom - box.top) ||
        !bitmap.AllocPixels()) {
        return;
    }
    // Pixels of the box outside the triangle's region are not written below and must stay
    // transparent, since the whole bitmap is painted.
    std::fill(bitmap.Row32(0), bitmap.Row32(0) + size_t(bitmap.RowBytes() / 4) * size_t(bitmap.Height()), 0u);
    // Twice the signed area, and the divisor of the weights, so corners on one line draw nothing.
    // Either winding works, as the sign cancels in the division. For (0, 0), (10, 0), (0, 10) it
    // is 100, and pixel (5, 0) gets the weights 0.5, 0.5 and 0.
    const double det = (v[1].y - v[2].y) * (v[0].x - v[2].x) + (v[2].x - v[1].x) * (v[0].y - v[2].y);
    if (det == 0 || !std::isfinite(det)) return;
    for (const CRenderIRect& span : region.Rectangles()) {
        for (int32_t r = span.top; r < span.bottom; ++r) {
            uint32_t* row = bitmap.Row32(r - box.top);
            for (int32_t c = span.left; c < span.right; ++c) {
                // Barycentric weights at the pixel's corner.
                double l0 = ((v[1].y - v[2].y) * (c - v[2].x) + (v[2].x - v[1].x) * (r - v[2].y)) / det;
                double l1 = ((v[2].y - v[0].y) * (c - v[2].x) + (v[0].x - v[2].x) * (r - v[2].y)) / det;
                double l2 = 1 - l0 - l1;
                uint32_t color = 0;
                for (int shift = 0; shift < 32; shift += 8) {
                    // The weights sum to 1 only up to rounding, so a channel
                    // that all three corners share can come out a hair below
                    // its value; the small allowance keeps it from truncating
                    // to one less (an opaque triangle would lose its opacity).
                    double value = l0 * ((v[0].color >> shift) & 0xFF) + l1 * ((v[1].color >> shift) & 0xFF) +
                                   l2 * ((v[2].color >> shift) & 0xFF) + kWeightRounding;
                    // A pixel of the region can have its corner outside the triangle, where a
                    // weight is negative or above 1; the clamp keeps such a channel in its byte.
                    double clamped = std::isfinite(value) ? std::clamp(std::trunc(value), 0.0, 255.0) : 0.0;
                    color |= static_cast<uint32_t>(clamped) << shift;
                }
                // Colours are interpolated unpremultiplied, alpha included, and multiplied only
                // here, for the premultiplied pixels Cairo expects.
                row[c - box.left] = PixelMath::Premultiply(color);
            }
        }
    }
    cairo_surface_t* surface = CreateSurfaceForBitmap(bitmap);
    if (!surface) return;
    cairo_t* cr = m_canvas->Context();
    cairo_save(cr);
    cairo_set_source_surface(cr, surface, box.left, box.top);
    // Set after the source, because cairo_set_source_surface makes a new pattern with the default
    // filter.
    cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_NEAREST);
    cairo_paint(cr);
    cairo_restore(cr);
    cairo_surface_destroy(surface);
}
