/*
 * Draws one glyph at a time: the document's font engine renders a bitmap and the output system
 * receives it. The glyph matrix, composed from the render context and the device matrix, shapes
 * the bitmap, while the device matrix alone places its origin. That glyph matrix is a stored
 * result, so a change to the context's direction or horizontal scale shows only after
 * UpdateGlyphMatrix runs again.
 */
#include "drux/text/XPLTextBitmapRenderer.h"

#include "drux/core/XPLDocContext.h"
#include "drux/text/XPLFontEngine.h"
#include "foundation/EosStream.h"
#include "foundation/Geometry2D.h"
#include "render/CPKOutputSystem.h"

#include <cmath>

__DK_MATRIX XPLComposeGlyphMatrix(const CXPLTextRenderContext& context, const __DK_MATRIX& base)
{
    __DK_MATRIX out = base;
    // Each factor is multiplied in on the left, so the one added last acts on the glyph first:
    // with HScale 2 and direction 90 the glyph is widened along its own baseline, then turned.
    if (context.CharDirection != 0 && context.DirectionMatrix != nullptr)
        MultiplyDKMatrix(*context.DirectionMatrix, out, out);
    if (std::fabs(context.HScale - 1) > 0.0001) {
        const __DK_MATRIX scale = {float(context.HScale), 0, 0, 1, 0, 0};
        MultiplyDKMatrix(scale, out, out);
    }
    return out;
}

CXPLTextBitmapRenderer::CXPLTextBitmapRenderer(CXPLTextRenderContext* context, const __DK_MATRIX& matrix,
                                               ICPKOutputSystem* output)
    : RenderContext(context), DeviceMatrix(matrix), Output(output)
{
    if (context != nullptr)
        UpdateGlyphMatrix();
}

void CXPLTextBitmapRenderer::UpdateGlyphMatrix()
{
    if (RenderContext != nullptr)
        GlyphMatrix = XPLComposeGlyphMatrix(*RenderContext, DeviceMatrix);
}

int CXPLTextBitmapRenderer::DrawGlyph(uint32_t c, const XPL_TEXTCODE::GlyphEntry& entry, bool vertical, double x,
                                      double y)
{
    CXPLFontEngine* engine = RenderContext != nullptr && RenderContext->Context != nullptr
                                 ? RenderContext->Context->FontEngine
                                 : nullptr;
    if (engine == nullptr || Output == nullptr)
        return kXPLBitmapRendererNoTarget;
    const int antialias = Output->UsesAntialiasing();
    const int32_t textMode = Output->GetTextMode();
    XPL_GLYPHBITMAP bitmap;
    int32_t left = 0;
    int32_t top = 0;
    int rc;
    // Glyph 0 means that no glyph was chosen, so the engine looks one up from the character.
    if (entry.Glyph != 0)
        rc = EosSiteCode(engine->RenderGlyphBitmap(RenderContext->FontSpec, uint32_t(entry.Glyph), GlyphMatrix,
                                                   antialias, vertical, textMode, &bitmap, &left, &top),
                         kXPLBitmapRendererGlyph);
    else
        rc = EosSiteCode(engine->RenderCharBitmap(RenderContext->FontSpec, c, GlyphMatrix, antialias, vertical,
                                                  textMode, &bitmap, &left, &top),
                         kXPLBitmapRendererChar);
    if (rc == 0 && bitmap.Buffer != nullptr) {
        __DK_POS origin = {x, y};
        TransformDKPos(DeviceMatrix, origin);
        CPKGlyphBitmap glyph = {bitmap.Kind, bitmap.Width, bitmap.Rows, bitmap.Pitch, bitmap.Buffer};
        // The top offset counts upwards: origin (100, 200) with left 2 and top 10 draws at (102,
        // 190).
        Output->DrawGlyph(&glyph, origin.x + left, origin.y - top);
    }
    // Reached after failures too; the output system must be done with the buffer by now.
    engine->FreeGlyphBitmap(&bitmap);
    return rc;
}
