// What a text layout hands each glyph to when it draws, and the record
// that carries the font and drawing state of the text being drawn.
#pragma once

#include "drux/text/XPLTextCode.h"
#include "drux/text/fonts/XPLFontDescription.h"
#include "foundation/DKTypes.h"

#include <cstdint>

class CXPLDocContext;
class CXPLText;

// Call-site codes of the renderers.
enum : int {
    kXPLBitmapRendererNoTarget = 21590177,
    kXPLBitmapRendererChar = 21590198,
    kXPLBitmapRendererGlyph = 21590201,
    kXPLPathRendererNoTarget = 21590246,
    kXPLPathRendererChar = 21590289,
    kXPLPathRendererGlyph = 21590294,
};

// The font and drawing state of the text being drawn: its size in document
// units, character direction and matrix, horizontal scale, fill and stroke.
struct CXPLTextRenderContext {
    CXPLDocContext* Context = nullptr;  // not owned
    XPL_FONTSPEC FontSpec;
    int32_t CharDirection = 0;
    const __DK_MATRIX* DirectionMatrix = nullptr;  // not owned
    double HScale = 1.0;
    bool Fill = true;
    bool Stroke = false;

    // Fills the record from a text; without one, the empty values.
    void InitFromText(const CXPLText* text);
};

// A glyph matrix for a context: a point is scaled by the horizontal scale,
// turned by the character direction, then mapped by `base`.
__DK_MATRIX XPLComposeGlyphMatrix(const CXPLTextRenderContext& context, const __DK_MATRIX& base);

class CXPLTextRenderer {
public:
    virtual ~CXPLTextRenderer() = default;
    // Draws one glyph whose origin in text space is (x, y): 0 or a code.
    virtual int DrawGlyph(uint32_t c, const XPL_TEXTCODE::GlyphEntry& entry, bool vertical, double x,
                          double y) = 0;
    // Rebuilds what the renderer derives from its context.
    virtual void UpdateGlyphMatrix() {}
};
