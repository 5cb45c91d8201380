// Brushes: solid colours with their outline paint, image patterns and
// linear gradients.
#include "render/SkiaOutputBrush.h"

#include <cmath>

#include "render/CairoBridge.h"
#include "render/RenderBitmap.h"
#include "render/RenderGeometry.h"

// Each constructor sets up m_paint, the paint used for filling, starting from the opaque white in
// m_color. Only the two solid constructors create m_outline; the image and gradient ones leave it
// null and give m_paint a shader instead. An unusable image leaves the paint without a shader,
// while a gradient that cannot be made shows in m_kind. SetColor later keeps m_color, the fill
// paint and an existing outline in step.
CSkiaOutputBrush::CSkiaOutputBrush() {
    m_paint.SetStyle(CRenderPaint::kFill);
    m_paint.SetColor(m_color);
    m_outline = std::make_unique<CRenderPaint>();
    m_outline->SetStyle(CRenderPaint::kStroke);
    m_outline->SetStrokeWidth(0);
    m_outline->SetColor(m_color);
}

// Delegating first means the outline already exists when SetColor runs, so both paints get the
// colour.
CSkiaOutputBrush::CSkiaOutputBrush(uint32_t argb) : CSkiaOutputBrush() { SetColor(argb); }

CSkiaOutputBrush::CSkiaOutputBrush(IDKOutputImage* image, const __DK_MATRIX* matrix) {
    m_paint.SetColor(m_color);
    CRenderBitmap* bitmap = image ? image->GetBitmap() : nullptr;
    if (!bitmap || bitmap->Width() <= 0 || bitmap->Height() <= 0) return;
    CRenderMatrix m = matrix ? DKMatrixToSkMatrix(*matrix) : CRenderMatrix{};
    m_paint.SetShader(CRenderShader::RepeatedImage(*bitmap, m));
}

// The edges are rounded separately from the size: x = 10.4 and width = 20.4 read columns 10 to 31
// of the image into a tile 20 pixels wide, scaled by 20.4 / 21.
CSkiaOutputBrush::CSkiaOutputBrush(IDKOutputImage* image, double x, double y, double width, double height) {
    m_paint.SetColor(m_color);
    CRenderBitmap* bitmap = image ? image->GetBitmap() : nullptr;
    if (!bitmap || !bitmap->HasPixels()) return;
    int32_t left = RoundHalfAway(x), top = RoundHalfAway(y);
    int32_t right = RoundHalfAway(x + width), bottom = RoundHalfAway(y + height);
    int32_t w = RoundHalfAway(width), h = RoundHalfAway(height);
    CRenderBitmap tile;
    if (left >= right || top >= bottom || !tile.Configure(CRenderBitmap::kARGB32, w, h) || !tile.AllocPixels())
        return;
    cairo_surface_t* source = CreateSurfaceForBitmap(*bitmap);
    cairo_surface_t* target = CreateSurfaceForBitmap(tile);
    cairo_t* cr = cairo_create(target);
    // SOURCE stays in force for the fill below too, so image pixels replace the cleared ones,
    // alpha included, instead of blending.
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_set_source_rgba(cr, 0, 0, 0, 0);
    cairo_paint(cr);
    // The source rectangle, scaled onto (0, 0)-(width, height).
    cairo_scale(cr, width / (double(right) - left), height / (double(bottom) - top));
    cairo_translate(cr, -double(left), -double(top));
    cairo_set_source_surface(cr, source, 0, 0);
    // The filter belongs to the current source pattern, so it has to follow
    // cairo_set_source_surface.
    cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_NEAREST);
    cairo_rectangle(cr, left, top, double(right) - left, double(bottom) - top);
    cairo_fill(cr);
    cairo_destroy(cr);
    // Pending drawing must reach the tile's pixels before the shader is made from them.
    cairo_surface_flush(target);
    cairo_surface_destroy(target);
    cairo_surface_destroy(source);
    m_paint.SetShader(CRenderShader::RepeatedImage(tile, CRenderMatrix{}));
}

CSkiaOutputBrush::CSkiaOutputBrush(const __DK_POS& start, const __DK_POS& end, uint32_t startColor,
                                   uint32_t endColor) {
    m_paint.SetColor(m_color);
    auto shader = CRenderShader::LinearGradient({static_cast<float>(start.x), static_cast<float>(start.y)},
                                                {static_cast<float>(end.x), static_cast<float>(end.y)},
                                                {{0, startColor}, {1, endColor}});
    // The result is tested here because the next line moves it away.
    m_kind = shader ? kKindGradient : kKindFailedGradient;
    m_paint.SetShader(std::move(shader));
}

void CSkiaOutputBrush::SetColor(uint32_t argb) {
    m_color = argb;
    m_paint.SetColor(argb);
    if (m_outline) m_outline->SetColor(argb);
}
