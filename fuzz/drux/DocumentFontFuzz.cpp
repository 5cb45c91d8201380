// Loads arbitrary bytes as a document's embedded font and draws a fixed
// string with it through the document font engine: glyphs horizontally and
// vertically, bitmaps with and without antialiasing, a rotated and a bold
// italic bitmap, outlines into a path, measures and the face metrics.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "drux/text/XPLFontEngine.h"
#include "drux/text/fonts/XPLFont.h"
#include "drux/text/fonts/XPLFontDescription.h"
#include "render/SkiaOutputPath.h"

// Registers the input as an embedded font under one fixed ID and name, then runs the engine's
// select, measure, bitmap and outline calls on it for four characters. Results are discarded, so a
// run looks only for crashes and memory errors. Everything between AddFont and RemoveFont happens
// inside a scope that holds the engine's lock for writing.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 4 || size > (1u << 20))
        return 0;
    CXPLFontEngine engine;
    if (engine.Init() != 0)
        return 0;
    // Declared after the engine, so it is destroyed first; RemoveFont at the end must therefore
    // run before this scope closes.
    CXPLFont font;
    font.ID = 7;
    font.FontName = L"Fuzz";
    font.EmbeddedFont = new __XPL_EMBEDDEDFONTINFO();
    font.EmbeddedFont->Data = new uint8_t[size];
    std::memcpy(font.EmbeddedFont->Data, data, size);
    font.EmbeddedFont->DataSize = int64_t(size);
    engine.AddFont(&font);
    {
        CEosAutoRWLock hold(engine.GetLock(), CEosAutoRWLock::kWrite);
        XPL_FONTSPEC fontDesc;
        // The ID and name repeat those of the font added above.
        fontDesc.UnitID = 7;
        fontDesc.FontName = L"Fuzz";
        fontDesc.Embedded = true;
        fontDesc.Size = 24;
        // Bytes that give no usable font skip all drawing but still reach RemoveFont.
        if (engine.SelectFont(fontDesc) == 0) {
            const __DK_MATRIX plain = {1, 0, 0, 1, 10, 40};
            const __DK_MATRIX turned = {0.7f, 0.7f, -0.7f, 0.7f, 0, 0};
            for (uint32_t c : {0x41u, 0x20u, 0x3001u, 0x4E00u}) {
                XPL_GLYPHMETRICS metrics;
                double value = 0;
                // The flag follows the code's lowest bit: true for 0x41 and 0x3001, false for 0x20
                // and 0x4E00.
                engine.GetCharMetrics(fontDesc, c, nullptr, (c & 1) != 0, &metrics);
                engine.GetCharWidth(fontDesc, c, &value);
                engine.GetKerning(fontDesc, c, 0x56, &value);
                // Pass 0 draws turned (about 45 degrees) without antialiasing, pass 1 upright with
                // it.
                for (int antialias : {0, 1}) {
                    XPL_GLYPHBITMAP bitmap;
                    int32_t left = 0, top = 0;
                    if (engine.RenderCharBitmap(fontDesc, c, antialias ? plain : turned, antialias, c == 0x3001, 0,
                                                &bitmap, &left, &top) == 0)
                        engine.FreeGlyphBitmap(&bitmap);
                }
                // A copy, so fontDesc stays unstyled for the next character and the face metrics.
                XPL_FONTSPEC styled = fontDesc;
                styled.StyleFlags = kXPLFontStyleBold | kXPLFontStyleItalic;
                styled.Weight = 700;
                styled.ItalicAngle = 12;
                XPL_GLYPHBITMAP bitmap;
                int32_t left = 0, top = 0;
                if (engine.RenderCharBitmap(styled, c, plain, 1, false, 0, &bitmap, &left, &top) == 0)
                    engine.FreeGlyphBitmap(&bitmap);
                CSkiaOutputPath path;
                engine.AddCharOutline(styled, c, &path, plain, 1);
            }
            double value = 0;
            engine.GetAscent(fontDesc, &value);
            engine.GetDescent(fontDesc, &value);
        }
    }
    engine.RemoveFont(&font);
    return 0;
}
