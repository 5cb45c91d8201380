#include "drux/text/XPLTextCode.h"
#include "drux/core/XPLOwnedList.h"

#include <algorithm>

__XPL_CGTRANSFORM::~__XPL_CGTRANSFORM()
{
    delete Glyphs;
    XPLDeleteOwnedList(AdvancedPositions);
}

void XPL_TEXTCODE::GlyphEntry::Set(const uint32_t* glyphs, int32_t count)
{
    delete[] Glyphs;
    Glyphs = nullptr;
    Glyph = 0;
    Count = glyphs != nullptr && count > 0 ? count : 0;
    if (Count == 1) {
        Glyph = glyphs[0];
    } else if (Count >= 2) {
        Glyphs = new uint32_t[static_cast<size_t>(Count)];
        std::copy(glyphs, glyphs + Count, Glyphs);
    }
}

void XPL_TEXTCODE::MakeGlyphMap(uint32_t count)
{
    FreeGlyphMap();
    if (count == 0)
        return;
    GlyphMap = new GlyphEntry[count];
    GlyphMapCount = count;
}

void XPL_TEXTCODE::FreeGlyphMap()
{
    if (GlyphMap != nullptr) {
        for (uint32_t i = 0; i < GlyphMapCount; ++i) {
            if (GlyphMap[i].Count >= 2)
                delete[] GlyphMap[i].Glyphs;
        }
        delete[] GlyphMap;
    }
    GlyphMap = nullptr;
    GlyphMapCount = 0;
}

XPL_TEXTCODE::~XPL_TEXTCODE()
{
    delete CharDistance;
    FreeGlyphMap();
    delete[] Positions;
    delete Kernings;
    XPLDeleteOwnedList(CGTransforms);
    XPLDeleteOwnedList(Content);
}
