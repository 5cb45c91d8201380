// The renderer that draws each glyph as a coverage bitmap of the document
// font engine, placed by the device matrix on an output system.
#pragma once

#include "drux/text/XPLTextRenderer.h"

class ICPKOutputSystem;

class CXPLTextBitmapRenderer : public CXPLTextRenderer {
public:
    CXPLTextBitmapRenderer(CXPLTextRenderContext* context, const __DK_MATRIX& matrix, ICPKOutputSystem* output);

    int DrawGlyph(uint32_t c, const XPL_TEXTCODE::GlyphEntry& entry, bool vertical, double x, double y) override;
    // The device matrix after the character direction's rotation, after
    // the horizontal scale.
    void UpdateGlyphMatrix() override;
    const __DK_MATRIX& GetGlyphMatrix() const { return GlyphMatrix; }

private:
    CXPLTextRenderContext* RenderContext;  // not owned
    __DK_MATRIX DeviceMatrix;
    ICPKOutputSystem* Output;  // not owned
    __DK_MATRIX GlyphMatrix = {1, 0, 0, 1, 0, 0};
};
