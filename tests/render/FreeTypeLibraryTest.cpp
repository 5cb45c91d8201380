// The font engines' FreeType libraries: a glyph cache made over memory that
// held other bytes keeps the glyphs it rendered.
#include <gtest/gtest.h>

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_CACHE_H

#include <cstdlib>
#include <cstring>
#include <vector>

#include "render/FreeTypeLibrary.h"

namespace {

const char* const kSansFile = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// Freed heap blocks of every small size, filled with bytes other than zero
// as a reader's heap holds them after a while, so that FreeType's next
// blocks come from them.
void FillFreedBlocks()
{
    std::vector<void*> blocks;
    for (int round = 0; round < 4; ++round) {
        for (size_t size = 16; size <= 4096; size += 16) {
            void* block = std::malloc(size);
            std::memset(block, 0xA5, size);
            blocks.push_back(block);
        }
    }
    for (void* block : blocks)
        std::free(block);
}

FT_Error OpenSans(FTC_FaceID, FT_Library library, FT_Pointer, FT_Face* face)
{
    return FT_New_Face(library, kSansFile, 0, face);
}

TEST(FreeTypeLibrary, AGlyphCacheOverReusedMemoryRendersEachGlyphOnce)
{
    FillFreedBlocks();
    FT_Library library = nullptr;
    ASSERT_EQ(NewFreeTypeLibrary(&library), 0);
    FTC_Manager manager = nullptr;
    ASSERT_EQ(FTC_Manager_New(library, 4, 10, 1000000, OpenSans, nullptr, &manager), 0);
    // The caches the engines make: glyph images, and the charmap through
    // which they find a character's glyph.
    FTC_SBitCache cache = nullptr;
    FTC_CMapCache charmaps = nullptr;
    ASSERT_EQ(FTC_SBitCache_New(manager, &cache), 0);
    ASSERT_EQ(FTC_CMapCache_New(manager, &charmaps), 0);
    static int faceKey = 0;
    FT_Face face = nullptr;
    ASSERT_EQ(FTC_Manager_LookupFace(manager, &faceKey, &face), 0);
    const FT_UInt a = FT_Get_Char_Index(face, 'A'), b = FT_Get_Char_Index(face, 'B');
    ASSERT_NE(a, b);

    FTC_ImageTypeRec type{&faceKey, 12, 12, FT_LOAD_NO_BITMAP | FT_LOAD_NO_HINTING};
    FTC_SBit sbit = nullptr;
    for (FT_UInt32 character : {U'A', U'B', U'A'}) {
        const FT_UInt glyph = FTC_CMapCache_Lookup(charmaps, &faceKey, -1, character);
        ASSERT_EQ(glyph, character == U'A' ? a : b);
        ASSERT_EQ(FTC_SBitCache_Lookup(cache, &type, glyph, &sbit, nullptr), 0);
    }
    ASSERT_NE(sbit, nullptr);
    EXPECT_GT(sbit->width, 0);
    // The face's slot holds the glyph FreeType loaded last: B, when the
    // second A came from the cache.
    EXPECT_EQ(face->glyph->glyph_index, b);

    FTC_Manager_Done(manager);
    DoneFreeTypeLibrary(library);
}

}  // namespace
