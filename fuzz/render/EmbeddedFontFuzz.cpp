// Loads arbitrary bytes as a font program embedded in a document: the first
// byte picks the program type, the rest is the program. A loaded program is
// asked for glyphs horizontally and vertically, rendered as a DIB, as an
// outline and as a box. Each input has an engine of its own, so that what
// one input loads is gone when it ends and a leak stays visible as one.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "render/FontEngine.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) return 0;
    CFontEngine engine;
    if (!engine.Init()) return 0;
    const int32_t id = 1;
    const int32_t type = data[0] & 3;
    if (!engine.LoadFontFromMemory(L"Fuzz", data + 1, size - 1, type, "", id, 0)) return 0;

    CFontEngine::FontRequest font;
    font.name = L"Fuzz";
    font.embedded = true;
    font.fontId = id;
    font.matrix = __DK_MATRIX{16, 0, 0, 16, 0, 0};
    if (engine.SelectFont(L"Fuzz", false, id)) {
        for (uint32_t code : {0x41u, 0x3001u, 0x4F60u}) engine.GetGlyphIndex(code, code, 0, "A", true, true);
    }
    for (bool vertical : {false, true}) {
        font.vertical = vertical;
        font.style = vertical ? 2 : 0;
        CFontEngine::GlyphRequest glyph;
        glyph.code = glyph.unicode = 0x41;
        uint8_t* header = nullptr;
        uint8_t* bits = nullptr;
        double x = 0, y = 0;
        engine.RenderGlyphDIB(font, glyph, !vertical, &header, &bits, &x, &y, vertical);
        CFontEngine::FreeGlyphDIB(&header, &bits);
        std::vector<CFontEngine::OutlineSegment> segments;
        engine.GetGlyphOutline(font, glyph, &segments);
        __DK_BOX box{};
        engine.GetGlyphBBox(font, glyph, &box);
    }
    return 0;
}
