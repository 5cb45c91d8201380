/*
 * Turns each glyph of a text into an outline in a path object and, when an output is given, draws
 * that path at once with the text's fill and stroke settings. The font engine comes from the
 * render context, and the caller supplies the path, which is reused from glyph to glyph.
 */
#include "drux/text/XPLTextPathRenderer.h"

#include "drux/core/XPLDocContext.h"
#include "drux/text/XPLFontEngine.h"
#include "foundation/EosStream.h"
#include "foundation/Geometry2D.h"
#include "render/CPKOutputSystem.h"
#include "render/DKOutput.h"

CXPLTextPathRenderer::CXPLTextPathRenderer(CXPLTextRenderContext* context, const __DK_MATRIX& matrix,
                                           ICPKOutputSystem* output, IDKOutputPath* path, bool reset)
    : RenderContext(context), DeviceMatrix(matrix), Output(output), Path(path), Reset(reset)
{
}

int CXPLTextPathRenderer::DrawGlyph(uint32_t c, const XPL_TEXTCODE::GlyphEntry& entry, bool, double x, double y)
{
    // Without an output to ask, antialiasing is assumed.
    const int antialias = Output != nullptr ? Output->UsesAntialiasing() : 1;
    CXPLFontEngine* engine = RenderContext != nullptr && RenderContext->Context != nullptr
                                 ? RenderContext->Context->FontEngine
                                 : nullptr;
    if (engine == nullptr || Path == nullptr)
        return kXPLPathRendererNoTarget;
    // With Reset off, outlines pile up in the path, so a caller can collect a whole text.
    if (Reset)
        Path->Reset();
    // Translation to the origin, then the device matrix.
    const __DK_MATRIX translate = {1, 0, 0, 1, float(x), float(y)};
    __DK_MATRIX placed;
    MultiplyDKMatrix(translate, DeviceMatrix, placed);
    const __DK_MATRIX glyphMatrix = XPLComposeGlyphMatrix(*RenderContext, placed);
    int rc;
    // A nonzero ID names the glyph directly; 0 leaves the choice to the font's character map.
    if (entry.Glyph != 0)
        rc = EosSiteCode(engine->AddGlyphOutline(RenderContext->FontSpec, uint32_t(entry.Glyph), Path, glyphMatrix,
                                                 antialias),
                         kXPLPathRendererGlyph);
    else
        rc = EosSiteCode(engine->AddCharOutline(RenderContext->FontSpec, c, Path, glyphMatrix, antialias),
                         kXPLPathRendererChar);
    // A glyph whose outline failed is not drawn, and its code goes back to the caller.
    if (rc == 0) {
        Path->SetFillMode(1);
        if (Output != nullptr)
            Output->DrawPath(Path, RenderContext->Fill ? 1 : 0, RenderContext->Stroke ? 1 : 0);
    }
    return rc;
}
