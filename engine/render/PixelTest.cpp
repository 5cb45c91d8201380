// One-pixel rasterising for hit tests.
#include "render/PixelTest.h"

#include "render/CairoBridge.h"

// Draws the path into a one-pixel alpha surface shifted so that the asked pixel is its only one,
// then reads that byte. Empty or non-finite paths count as uncovered.
bool IsPixelCovered(const CRenderPath& path, const CRenderPaint* strokePaint, int32_t x, int32_t y) {
    if (path.IsEmpty() || !path.IsFinite()) return false;
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_A8, 1, 1);
    cairo_t* cr = cairo_create(surface);
    cairo_translate(cr, -double(x), -double(y));
    if (strokePaint) {
        CRenderPaint paint = *strokePaint;
        paint.SetShader(nullptr);
        // The surface stores alpha alone, so a transparent colour would leave 0 even under the
        // stroke.
        paint.SetColor(0xFF000000);
        paint.SetTransferMode(CRenderPaint::kSrcOver);
        ApplyPaint(cr, paint);
        cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
        ReplayPath(cr, path);
        cairo_stroke(cr);
    } else {
        cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
        ReplayPath(cr, path);
        cairo_fill(cr);
    }
    // Cairo requires a flush before the pixels are read directly.
    cairo_surface_flush(surface);
    bool covered = cairo_image_surface_get_data(surface)[0] != 0;
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
    return covered;
}
