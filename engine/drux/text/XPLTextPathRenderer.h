// The renderer that adds each glyph's outline to a path, placed at its
// origin and by the device matrix, and fills and strokes it on an output
// system when there is one.
#pragma once

#include "drux/text/XPLTextRenderer.h"

class ICPKOutputSystem;
class IDKOutputPath;

class CXPLTextPathRenderer : public CXPLTextRenderer {
public:
    // With the reset flag the path is emptied before each glyph.
    CXPLTextPathRenderer(CXPLTextRenderContext* context, const __DK_MATRIX& matrix, ICPKOutputSystem* output,
                         IDKOutputPath* path, bool reset);

    int DrawGlyph(uint32_t c, const XPL_TEXTCODE::GlyphEntry& entry, bool vertical, double x, double y) override;

private:
    CXPLTextRenderContext* RenderContext;  // not owned
    __DK_MATRIX DeviceMatrix;
    ICPKOutputSystem* Output;  // not owned, may be null
    IDKOutputPath* Path;       // not owned
    bool Reset;
};
