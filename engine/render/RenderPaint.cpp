// Shaders over Cairo patterns.
#include "render/RenderPaint.h"

#include <cairo.h>

#include <cmath>

#include "render/CairoBridge.h"
#include "render/RenderBitmap.h"

// Builds Cairo patterns and wraps them in shared shaders. Both factories check their input, create
// and configure the pattern, and test its status before a shader takes it over. From then on the
// shader holds the reference, which is released here; until then each failure path must release
// it.
CRenderShader::~CRenderShader() { cairo_pattern_destroy(m_pattern); }

std::shared_ptr<CRenderShader> CRenderShader::LinearGradient(CRenderPoint start, CRenderPoint end,
                                                            const std::vector<Stop>& stops) {
    if (stops.size() < 2 || !std::isfinite(start.x) || !std::isfinite(start.y) || !std::isfinite(end.x) ||
        !std::isfinite(end.y)) {
        return nullptr;
    }
    cairo_pattern_t* p = cairo_pattern_create_linear(start.x, start.y, end.x, end.y);
    for (const Stop& s : stops) {
        uint32_t c = s.color;
        // Cairo takes stops unpremultiplied, as 0 to 1: 0x80FF0000 gives red 1.0 and alpha
        // 128/255, about 0.5.
        cairo_pattern_add_color_stop_rgba(p, s.position, ((c >> 16) & 0xFF) / 255.0, ((c >> 8) & 0xFF) / 255.0,
                                          (c & 0xFF) / 255.0, (c >> 24) / 255.0);
    }
    cairo_pattern_set_extend(p, CAIRO_EXTEND_PAD);
    // A pattern keeps its first error, so one test covers creation and every stop.
    if (cairo_pattern_status(p) != CAIRO_STATUS_SUCCESS) {
        cairo_pattern_destroy(p);
        return nullptr;
    }
    return std::shared_ptr<CRenderShader>(new CRenderShader(p));
}

std::shared_ptr<CRenderShader> CRenderShader::RepeatedImage(const CRenderBitmap& bitmap,
                                                           const CRenderMatrix& matrix) {
    if (!bitmap.HasPixels()) return nullptr;
    cairo_matrix_t m = ToCairoMatrix(matrix);
    // Cairo's pattern matrix maps user space to pattern space: the inverse.
    if (cairo_matrix_invert(&m) != CAIRO_STATUS_SUCCESS) return nullptr;
    // A copy lets the bitmap change or go away while the shader lives on.
    cairo_surface_t* s = CreateSurfaceCopyOfBitmap(bitmap);
    if (!s) return nullptr;
    cairo_pattern_t* p = cairo_pattern_create_for_surface(s);
    cairo_surface_destroy(s);  // the pattern keeps it
    cairo_pattern_set_extend(p, CAIRO_EXTEND_REPEAT);
    cairo_pattern_set_matrix(p, &m);
    if (cairo_pattern_status(p) != CAIRO_STATUS_SUCCESS) {
        cairo_pattern_destroy(p);
        return nullptr;
    }
    return std::shared_ptr<CRenderShader>(new CRenderShader(p));
}
