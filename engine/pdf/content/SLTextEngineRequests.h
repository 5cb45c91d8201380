// The font engine's requests for the glyphs of a text object: the face
// (from the text object's font information) and the glyph (from a decoded
// glyph). The drawing of text and the text-stream pass both ask the
// document's engine with them.
#pragma once

#include "pdf/content/SLText.h"
#include "render/FontEngine.h"

class CSLFont;

// The face of font at width by height pixels an em.
CFontEngine::FontRequest SLEngineFontRequest(const SLTextFontInfo& info, const CSLFont* font, double width,
                                             double height);
// The glyph, placed at (x, y).
CFontEngine::GlyphRequest SLEngineGlyphRequest(const SLGlyphInfo& glyph, const CSLFont* font, double x, double y);
