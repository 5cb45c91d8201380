// Replaying paths and applying paints to Cairo contexts.
#include "render/CairoBridge.h"

#include <cmath>
#include <cstring>

#include "render/RenderBitmap.h"

cairo_matrix_t ToCairoMatrix(const CRenderMatrix& m) {
    cairo_matrix_t c;
    cairo_matrix_init(&c, m.xx, m.yx, m.xy, m.yy, m.x0, m.y0);
    return c;
}

void ReplayPath(cairo_t* cr, const CRenderPath& path) {
    cairo_new_path(cr);
    const std::vector<CRenderPoint>& p = path.Points();
    size_t i = 0;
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

namespace {

cairo_operator_t OperatorOf(CRenderPaint::TransferMode mode) {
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
    default: return CAIRO_OPERATOR_OVER;
    }
}

// One device pixel expressed in user units.
double HairlineWidth(cairo_t* cr) {
    double dx = 1, dy = 0;
    cairo_device_to_user_distance(cr, &dx, &dy);
    double w = std::hypot(dx, dy);
    return std::isfinite(w) && w > 0 ? w : 1;
}

}  // namespace

void ApplyPaint(cairo_t* cr, const CRenderPaint& paint) {
    uint32_t c = paint.GetColor();
    if (paint.GetShader()) {
        cairo_set_source(cr, paint.GetShader()->Pattern());
    } else {
        cairo_set_source_rgba(cr, ((c >> 16) & 0xFF) / 255.0, ((c >> 8) & 0xFF) / 255.0, (c & 0xFF) / 255.0,
                              (c >> 24) / 255.0);
    }
    cairo_set_antialias(cr, paint.IsAntiAlias() ? CAIRO_ANTIALIAS_DEFAULT : CAIRO_ANTIALIAS_NONE);
    cairo_set_operator(cr, OperatorOf(paint.GetTransferMode()));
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
        usable = usable && std::isfinite(d) && d >= 0;
        total += d;
    }
    if (usable && total > 0 && std::isfinite(paint.GetDashPhase())) {
        cairo_set_dash(cr, dashes.data(), static_cast<int>(dashes.size()), paint.GetDashPhase());
    } else {
        cairo_set_dash(cr, nullptr, 0, 0);
    }
}

void DrawPathWithPaint(cairo_t* cr, const CRenderPath& path, const CRenderPaint& paint) {
    if (path.IsEmpty() || !path.IsFinite()) return;
    cairo_save(cr);
    ApplyPaint(cr, paint);
    bool fill = paint.GetStyle() != CRenderPaint::kStroke;
    bool stroke = paint.GetStyle() != CRenderPaint::kFill;
    bool faded = paint.GetShader() && paint.GetAlpha() < 255;
    if (faded) cairo_push_group(cr);
    ReplayPath(cr, path);
    if (fill && stroke) {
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
    cairo_restore(cr);
}

cairo_surface_t* CreateSurfaceCopyOfBitmap(const CRenderBitmap& bitmap) {
    if (!bitmap.HasPixels()) return nullptr;
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, bitmap.Width(), bitmap.Height());
    if (cairo_surface_status(s) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(s);
        return nullptr;
    }
    cairo_surface_flush(s);
    unsigned char* data = cairo_image_surface_get_data(s);
    int stride = cairo_image_surface_get_stride(s);
    for (int32_t y = 0; y < bitmap.Height(); ++y) {
        uint32_t* dst = reinterpret_cast<uint32_t*>(data + size_t(y) * stride);
        if (bitmap.GetFormat() == CRenderBitmap::kARGB32) {
            std::memcpy(dst, bitmap.Row32(y), size_t(bitmap.Width()) * 4);
        } else {
            const uint8_t* src = bitmap.Row8(y);
            for (int32_t x = 0; x < bitmap.Width(); ++x) dst[x] = bitmap.Palette()[src[x]];
        }
    }
    cairo_surface_mark_dirty(s);
    return s;
}

cairo_surface_t* CreateSurfaceForBitmap(CRenderBitmap& bitmap) {
    if (!bitmap.HasPixels()) return nullptr;
    if (bitmap.GetFormat() == CRenderBitmap::kARGB32) {
        return cairo_image_surface_create_for_data(bitmap.Pixels(), CAIRO_FORMAT_ARGB32, bitmap.Width(),
                                                   bitmap.Height(), static_cast<int>(bitmap.RowBytes()));
    }
    return CreateSurfaceCopyOfBitmap(bitmap);
}
