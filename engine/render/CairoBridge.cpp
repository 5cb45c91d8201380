// Replaying paths and applying paints to Cairo contexts.
#include "render/CairoBridge.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "render/RenderBitmap.h"
#include "render/WindowCut.h"

// Draws the back end's paths and bitmaps through Cairo, translating matrices, paints and transfer
// modes on the way. Both drawing functions first map their bounds to device pixels: within Cairo's
// range the shape is replayed under the current transform, otherwise it is transformed here, cut
// to DeviceWindow and drawn at the identity matrix. For paths, ApplyPaint has to run before
// StrokeOrFill, which relies on the source and dashes already set in the context. The drawing
// functions bracket their changes with cairo_save and cairo_restore, so the caller's transform,
// clip and source come back unchanged.
cairo_matrix_t ToCairoMatrix(const CRenderMatrix& m) {
    cairo_matrix_t c;
    cairo_matrix_init(&c, m.xx, m.yx, m.xy, m.yy, m.x0, m.y0);
    return c;
}

void ReplayPath(cairo_t* cr, const CRenderPath& path) {
    cairo_new_path(cr);
    const std::vector<CRenderPoint>& p = path.Points();
    size_t i = 0;
    // Verbs and points run in parallel: a move or line uses one point, a cubic three and a close
    // none, so i has to advance by exactly that much to stay in step.
    for (CRenderPath::Verb v : path.Verbs()) {
        switch (v) {
        case CRenderPath::kMove: cairo_move_to(cr, p[i].x, p[i].y); ++i; break;
        case CRenderPath::kLine: cairo_line_to(cr, p[i].x, p[i].y); ++i; break;
        case CRenderPath::kCubic:
            cairo_curve_to(cr, p[i].x, p[i].y, p[i + 1].x, p[i + 1].y, p[i + 2].x, p[i + 2].y);
            i += 3;
            break;
        case CRenderPath::kClose: cairo_close_path(cr); break;
        }
    }
    cairo_set_fill_rule(cr, path.GetFillRule() == CRenderPath::kEvenOdd ? CAIRO_FILL_RULE_EVEN_ODD
                                                                      : CAIRO_FILL_RULE_WINDING);
}

cairo_operator_t OperatorOfMode(CRenderPaint::TransferMode mode) {
    switch (mode) {
    case CRenderPaint::kScreen: return CAIRO_OPERATOR_SCREEN;
    case CRenderPaint::kOverlay: return CAIRO_OPERATOR_OVERLAY;
    case CRenderPaint::kDarken: return CAIRO_OPERATOR_DARKEN;
    case CRenderPaint::kLighten: return CAIRO_OPERATOR_LIGHTEN;
    case CRenderPaint::kColorDodge: return CAIRO_OPERATOR_COLOR_DODGE;
    case CRenderPaint::kColorBurn: return CAIRO_OPERATOR_COLOR_BURN;
    case CRenderPaint::kHardLight: return CAIRO_OPERATOR_HARD_LIGHT;
    case CRenderPaint::kSoftLight: return CAIRO_OPERATOR_SOFT_LIGHT;
    case CRenderPaint::kDifference: return CAIRO_OPERATOR_DIFFERENCE;
    case CRenderPaint::kExclusion: return CAIRO_OPERATOR_EXCLUSION;
    case CRenderPaint::kMultiply: return CAIRO_OPERATOR_MULTIPLY;
    case CRenderPaint::kHue: return CAIRO_OPERATOR_HSL_HUE;
    case CRenderPaint::kSaturation: return CAIRO_OPERATOR_HSL_SATURATION;
    case CRenderPaint::kColor: return CAIRO_OPERATOR_HSL_COLOR;
    case CRenderPaint::kLuminosity: return CAIRO_OPERATOR_HSL_LUMINOSITY;
    // A mode without a case of its own is drawn as plain source-over.
    default: return CAIRO_OPERATOR_OVER;
    }
}

namespace {

// One device pixel expressed in user units.
double HairlineWidth(cairo_t* cr) {
    // Depends on the transform in force at the call: at a scale of 2 the answer is 0.5. Only the
    // device's x direction is measured, and a result that is zero or not finite falls back to 1.
    double dx = 1, dy = 0;
    cairo_device_to_user_distance(cr, &dx, &dy);
    double w = std::hypot(dx, dy);
    return std::isfinite(w) && w > 0 ? w : 1;
}

}  // namespace

void ApplyPaint(cairo_t* cr, const CRenderPaint& paint) {
    uint32_t c = paint.GetColor();
    // A shader replaces the colour altogether, its alpha included; StrokeOrFill brings that alpha
    // back through a group. A plain colour carries its alpha in the source itself.
    if (paint.GetShader()) {
        cairo_set_source(cr, paint.GetShader()->Pattern());
    } else {
        cairo_set_source_rgba(cr, ((c >> 16) & 0xFF) / 255.0, ((c >> 8) & 0xFF) / 255.0, (c & 0xFF) / 255.0,
                              (c >> 24) / 255.0);
    }
    cairo_set_antialias(cr, paint.IsAntiAlias() ? CAIRO_ANTIALIAS_DEFAULT : CAIRO_ANTIALIAS_NONE);
    cairo_set_operator(cr, OperatorOfMode(paint.GetTransferMode()));
    double width = paint.GetStrokeWidth();
    cairo_set_line_width(cr, width > 0 && std::isfinite(width) ? width : HairlineWidth(cr));
    static const cairo_line_cap_t kCaps[] = {CAIRO_LINE_CAP_BUTT, CAIRO_LINE_CAP_ROUND, CAIRO_LINE_CAP_SQUARE};
    static const cairo_line_join_t kJoins[] = {CAIRO_LINE_JOIN_MITER, CAIRO_LINE_JOIN_ROUND,
                                               CAIRO_LINE_JOIN_BEVEL};
    cairo_set_line_cap(cr, kCaps[paint.GetCap() % 3]);
    cairo_set_line_join(cr, kJoins[paint.GetJoin() % 3]);
    double miter = paint.GetMiterLimit();
    cairo_set_miter_limit(cr, std::isfinite(miter) && miter >= 1 ? miter : 1);
    const std::vector<double>& dashes = paint.GetDashes();
    bool usable = !dashes.empty();
    double total = 0;
    for (double d : dashes) {
        // Cairo puts the whole context into an error state for a negative dash or for dashes that
        // are all zero, and later drawing would then be lost. One bad entry therefore makes the
        // stroke solid.
        usable = usable && std::isfinite(d) && d >= 0;
        total += d;
    }
    if (usable && total > 0 && std::isfinite(paint.GetDashPhase())) {
        cairo_set_dash(cr, dashes.data(), static_cast<int>(dashes.size()), paint.GetDashPhase());
    } else {
        // The dashes are cleared explicitly, as the context may still hold those of an earlier
        // paint.
        cairo_set_dash(cr, nullptr, 0, 0);
    }
}

namespace {

CRenderMatrix MatrixOf(cairo_t* cr) {
    cairo_matrix_t m;
    cairo_get_matrix(cr, &m);
    return {m.xx, m.yx, m.xy, m.yy, m.x0, m.y0};
}

// The most dash pieces one stroke may be cut into. A period far shorter
// than its path (a hostile book can dash a line of millions of units with
// hundredths of a unit) would keep Cairo cutting for minutes; past this a
// stroke is drawn solid, which is also how dashes finer than a pixel look.
constexpr double kMaxDashPiecesOfStroke = 100000;

// The length of the path's control polygon (for curves, more than their
// length), in the units of its coordinates.
double ControlPolygonLength(const CRenderPath& path) {
    const std::vector<CRenderPoint>& p = path.Points();
    double length = 0;
    CRenderPoint start{0, 0}, last{0, 0};
    size_t i = 0;
    auto to = [&](const CRenderPoint& q) {
        length += std::hypot(double(q.x) - last.x, double(q.y) - last.y);
        last = q;
    };
    for (CRenderPath::Verb v : path.Verbs()) {
        switch (v) {
        case CRenderPath::kMove: start = last = p[i++]; break;
        case CRenderPath::kLine: to(p[i++]); break;
        case CRenderPath::kCubic:
            for (int k = 0; k < 3; ++k) to(p[i++]);
            break;
        // Closing adds the edge back to the start of the subpath, which is also where the next
        // segment begins if no move follows.
        case CRenderPath::kClose: to(start); break;
        }
    }
    return length;
}

// Drops the dashes Cairo holds when they would cut the path into more than
// kMaxDashPiecesOfStroke pieces; the path is in Cairo's current units.
void LimitDashPieces(cairo_t* cr, const CRenderPath& path) {
    const int count = cairo_get_dash_count(cr);
    if (count <= 0) return;
    std::vector<double> dashes(static_cast<size_t>(count));
    double offset = 0, period = 0;
    cairo_get_dash(cr, dashes.data(), &offset);
    for (double d : dashes) period += d;
    // Pieces are the periods along the path times the entries in each. A length of 1,000,000 with
    // dashes 0.05 and 0.05 makes 10,000,000 periods and 20,000,000 pieces, so it is drawn solid; a
    // length of 100 with dashes 3 and 2 makes 40 and keeps them.
    if (!(period > 0) || ControlPolygonLength(path) / period * count > kMaxDashPiecesOfStroke)
        cairo_set_dash(cr, nullptr, 0, 0);
}

void StrokeOrFill(cairo_t* cr, const CRenderPath& path, const CRenderPaint& paint, bool fill, bool stroke) {
    bool faded = paint.GetShader() && paint.GetAlpha() < 255;
    // Fill and stroke are gathered at full strength in a group and faded once as a whole, so where
    // they overlap in the same call the fill does not show through the stroke.
    if (faded) cairo_push_group(cr);
    ReplayPath(cr, path);
    if (stroke) LimitDashPieces(cr, path);
    if (fill && stroke) {
        // A plain cairo_fill would clear the path and leave nothing to stroke.
        cairo_fill_preserve(cr);
        cairo_stroke(cr);
    } else if (fill) {
        cairo_fill(cr);
    } else {
        cairo_stroke(cr);
    }
    if (faded) {
        cairo_pop_group_to_source(cr);
        cairo_paint_with_alpha(cr, paint.GetAlpha() / 255.0);
    }
}

}  // namespace

CRenderRect DeviceWindow(cairo_t* cr) {
    double x0, y0, x1, y1;
    cairo_save(cr);
    // Cairo reports clip extents in user space, so the transform is set to the identity for the
    // query and put back afterwards.
    cairo_identity_matrix(cr);
    cairo_clip_extents(cr, &x0, &y0, &x1, &y1);
    cairo_restore(cr);
    // Clamping to half the limit keeps very large extents in range and leaves room for the margins
    // callers add around the window.
    const double s = kCairoSafeCoordinate / 2;
    return {float(std::clamp(x0, -s, s)), float(std::clamp(y0, -s, s)), float(std::clamp(x1, -s, s)),
            float(std::clamp(y1, -s, s))};
}

void DrawPathWithPaint(cairo_t* cr, const CRenderPath& path, const CRenderPaint& paint) {
    if (path.IsEmpty() || !path.IsFinite()) return;
    // A style that is neither kStroke nor kFill sets both flags.
    const bool fill = paint.GetStyle() != CRenderPaint::kStroke;
    const bool stroke = paint.GetStyle() != CRenderPaint::kFill;
    const CRenderMatrix ctm = MatrixOf(cr);
    // The square root of the determinant is an average scale: a matrix stretching by 2 across and
    // 8 down gives 4. It turns the stroke width into pixels, with a hairline counted as 1.
    const double scale = std::sqrt(std::fabs(ctm.xx * ctm.yy - ctm.xy * ctm.yx));
    const double width = paint.GetStrokeWidth() > 0 ? paint.GetStrokeWidth() * scale : 1.0;
    // How far a stroke reaches beyond its path, miters included.
    const double reach = stroke ? width / 2 * std::max(paint.GetMiterLimit(), 1.5) + 2 : 2;
    CRenderRect bounds = MapBounds(ctm, path.ControlBounds());
    bounds = {float(bounds.left - reach), float(bounds.top - reach), float(bounds.right + reach),
              float(bounds.bottom + reach)};
    cairo_save(cr);
    if (IsWithinCairoRange(bounds) && width <= kMaxStrokeWidth) {
        ApplyPaint(cr, paint);
        StrokeOrFill(cr, path, paint, fill, stroke);
        cairo_restore(cr);
        return;
    }
    // Too far for Cairo: the path in device pixels, cut to where it can
    // be seen, drawn at the identity matrix with the stroke in pixels.
    CRenderPath device = path;
    device.Transform(ctm);
    CRenderRect window = DeviceWindow(cr);
    const float margin = float(std::min(reach, kMaxStrokeWidth));
    // The window grows by the stroke's reach, so that a line running just outside the visible area
    // still shows the part of its width that falls inside.
    window = {window.left - margin, window.top - margin, window.right + margin, window.bottom + margin};
    if (device.IsFinite()) {
        cairo_matrix_t shaderMatrix;
        cairo_pattern_t* shader = paint.GetShader() ? paint.GetShader()->Pattern() : nullptr;
        if (shader) {
            // The shader keeps its place: device space to its own.
            cairo_matrix_t toUser = ToCairoMatrix(InvertMatrix(ctm)), combined;
            cairo_pattern_get_matrix(shader, &shaderMatrix);
            // cairo_matrix_multiply applies its first operand first: device to user space, then
            // user space to the pattern. The pattern belongs to the shader, so its own matrix is
            // kept in shaderMatrix and put back once the drawing is done.
            cairo_matrix_multiply(&combined, &toUser, &shaderMatrix);
            cairo_pattern_set_matrix(shader, &combined);
        }
        // The paint is applied at the identity, so that its source is
        // placed in device pixels.
        cairo_identity_matrix(cr);
        ApplyPaint(cr, paint);
        if (stroke) {
            // ApplyPaint set the width in the paint's units, which at the identity would be taken
            // as pixels, so width and dashes are set again in scaled form. At scale 2, dashes 3
            // and 1 become 6 and 2.
            cairo_set_line_width(cr, paint.GetStrokeWidth() > 0 ? std::min(width, kMaxStrokeWidth) : 1.0);
            std::vector<double> dashes = paint.GetDashes();
            for (double& d : dashes) d *= scale;
            // A count of zero means ApplyPaint found the dashes unusable, and the stroke stays
            // solid.
            if (cairo_get_dash_count(cr) > 0)
                cairo_set_dash(cr, dashes.data(), int(dashes.size()), paint.GetDashPhase() * scale);
        }
        // The fill goes first so that the stroke lies on top. Each has its own cut of the path,
        // and the dash limit is then measured on the cut stroke rather than on the full path.
        if (fill) StrokeOrFill(cr, CutPathToWindow(device, window, false), paint, true, false);
        if (stroke) StrokeOrFill(cr, CutPathToWindow(device, window, true), paint, false, true);
        if (shader) cairo_pattern_set_matrix(shader, &shaderMatrix);
    }
    cairo_restore(cr);
}

cairo_surface_t* CreateSurfaceCopyOfBitmap(const CRenderBitmap& bitmap) {
    if (!bitmap.HasPixels()) return nullptr;
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, bitmap.Width(), bitmap.Height());
    // Cairo reports failure through the status of a surface object, not through null, and that
    // object still has to be destroyed.
    if (cairo_surface_status(s) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(s);
        return nullptr;
    }
    cairo_surface_flush(s);
    unsigned char* data = cairo_image_surface_get_data(s);
    int stride = cairo_image_surface_get_stride(s);
    // Rows are copied one at a time because Cairo chooses its own stride, which need not equal the
    // bitmap's.
    for (int32_t y = 0; y < bitmap.Height(); ++y) {
        uint32_t* dst = reinterpret_cast<uint32_t*>(data + size_t(y) * stride);
        if (bitmap.GetFormat() == CRenderBitmap::kARGB32) {
            std::memcpy(dst, bitmap.Row32(y), size_t(bitmap.Width()) * 4);
        } else {
            const uint8_t* src = bitmap.Row8(y);
            for (int32_t x = 0; x < bitmap.Width(); ++x) dst[x] = bitmap.Palette()[src[x]];
        }
    }
    // Tells Cairo that the pixels were written behind its back, the counterpart of the flush
    // above.
    cairo_surface_mark_dirty(s);
    return s;
}

cairo_surface_t* CreateSurfaceForBitmap(CRenderBitmap& bitmap) {
    if (!bitmap.HasPixels()) return nullptr;
    // Only this format shares its pixels with the surface. DrawBitmapRect drops its surface before
    // returning, so there the bitmap outlives it.
    if (bitmap.GetFormat() == CRenderBitmap::kARGB32) {
        return cairo_image_surface_create_for_data(bitmap.Pixels(), CAIRO_FORMAT_ARGB32, bitmap.Width(),
                                                   bitmap.Height(), static_cast<int>(bitmap.RowBytes()));
    }
    return CreateSurfaceCopyOfBitmap(bitmap);
}

bool IsReducingMatrix(const CRenderMatrix& m) {
    // The lengths of a bitmap pixel's two sides on the device.
    const double across = std::hypot(m.xx, m.yx), down = std::hypot(m.xy, m.yy);
    // Using lengths keeps rotation out of the decision: a quarter turn at full size has xx 0 and
    // yx 1, still a length of 1. The limit just below 1 keeps rounding in a full-size matrix from
    // counting as a reduction.
    return across < kReducingScale || down < kReducingScale;
}

void DrawBitmapRect(cairo_t* cr, CRenderBitmap& bitmap, const CRenderRect* src, const CRenderRect& dst,
                    const CRenderPaint& paint) {
    if (!bitmap.HasPixels()) return;
    CRenderRect s = src ? *src : CRenderRect{0, 0, float(bitmap.Width()), float(bitmap.Height())};
    for (float v : {s.left, s.top, s.right, s.bottom, dst.left, dst.top, dst.right, dst.bottom}) {
        if (!std::isfinite(v)) return;
    }
    double sw = double(s.right) - s.left, sh = double(s.bottom) - s.top;
    double dw = double(dst.right) - dst.left, dh = double(dst.bottom) - dst.top;
    // Empty and reversed rectangles both stop here, which also keeps the divisions below from
    // dividing by zero.
    if (!(sw > 0 && sh > 0 && dw > 0 && dh > 0)) return;
    double kx = dw / sw, ky = dh / sh;
    if (!std::isfinite(kx) || !std::isfinite(ky) || kx == 0 || ky == 0) return;
    // The whole mapping, bitmap to device, must stay invertible for Cairo.
    const CRenderMatrix ctm = MatrixOf(cr);
    // Takes the corner of s to the corner of dst. A source from 10 to 30 drawn into 100 to 140 has
    // kx 2 and offset 100 - 10 * 2 = 80, so 10 lands on 100 and 30 on 140.
    const CRenderMatrix place{kx, 0, 0, ky, dst.left - s.left * kx, dst.top - s.top * ky};
    const CRenderMatrix full = place.Then(ctm);
    if (!IsUsableMatrix(full)) return;
    cairo_surface_t* surface = CreateSurfaceForBitmap(bitmap);
    if (!surface) return;
    cairo_save(cr);
    cairo_set_antialias(cr, paint.IsAntiAlias() ? CAIRO_ANTIALIAS_DEFAULT : CAIRO_ANTIALIAS_NONE);
    cairo_set_operator(cr, OperatorOfMode(paint.GetTransferMode()));
    CRenderPath box;
    box.AddRect(dst);
    if (IsWithinCairoRange(MapBounds(ctm, dst))) {
        // Replayed while the user transform is still in force, since dst is in user space; Cairo
        // keeps the resulting path in place when the matrix changes later.
        ReplayPath(cr, box);
    } else {
        // Too far for Cairo: the box cut to the window in device pixels.
        box.Transform(ctm);
        CRenderRect window = DeviceWindow(cr);
        cairo_identity_matrix(cr);
        ReplayPath(cr, CutPathToWindow(box, {window.left - 2, window.top - 2, window.right + 2, window.bottom + 2}, false));
    }
    // The clip confines the drawing to dst. The paint call below has no bounds of its own and
    // would otherwise show the parts of the bitmap outside s as well.
    cairo_clip(cr);
    // The source is placed in device pixels: the pattern maps them to the
    // bitmap.
    cairo_identity_matrix(cr);
    cairo_set_source_surface(cr, surface, 0, 0);
    cairo_pattern_t* pattern = cairo_get_source(cr);
    // Cairo's pattern matrices run from the drawing to the source, hence the inverse. The pattern
    // was made by the call above for this context, so changing it affects no shader.
    cairo_matrix_t toBitmap = ToCairoMatrix(InvertMatrix(full));
    cairo_pattern_set_matrix(pattern, &toBitmap);
    if (IsReducingMatrix(full)) {
        // Drawn smaller than its pixels: every device pixel averages the
        // bitmap pixels it covers, so fine hatching turns into an even tone
        // instead of moiré.
        cairo_pattern_set_filter(pattern, CAIRO_FILTER_GOOD);
        cairo_pattern_set_extend(pattern, CAIRO_EXTEND_PAD);
    } else if (paint.IsFilterBitmap()) {
        cairo_pattern_set_filter(pattern, CAIRO_FILTER_BILINEAR);
        // Samples beyond the border repeat the edge pixels; without this they would blend with
        // transparency and the bitmap's edges would fade.
        cairo_pattern_set_extend(pattern, CAIRO_EXTEND_PAD);
    } else {
        cairo_pattern_set_filter(pattern, CAIRO_FILTER_NEAREST);
    }
    cairo_paint_with_alpha(cr, paint.GetAlpha() / 255.0);
    cairo_restore(cr);
    // Drops the reference made here, after the restore has released the context's source pattern.
    cairo_surface_destroy(surface);
}
