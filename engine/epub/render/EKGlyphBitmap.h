// EKGlyphBitmap, one rendered glyph as the font engine hands it to the
// output system: the coverage bitmap's shape and pixels, and the FreeType
// glyphs that own those pixels until the engine's ReleaseGlyphBitmap.
#pragma once

#include <cstdint>

typedef struct FT_GlyphRec_* FT_Glyph;

// Pixel layouts of the bitmap.
enum : int32_t {
    kGlyphBitmapGray = 0,            // one byte of coverage per pixel
    kGlyphBitmapLcd = 1,             // 1 and 2: three bytes per pixel, horizontal
    kGlyphBitmapLcdVertical = 3,     // 3 and 4: vertical subpixel rows
};

struct EKGlyphBitmap {
    int32_t format = kGlyphBitmapGray;  // the request's subpixel index for subpixel bitmaps
    int32_t width = 0;                  // pixels
    int32_t rows = 0;
    int32_t pitch = 0;                  // bytes per row
    // The pixels: they belong to one of the two glyphs or to the engine's
    // conversion bitmap and stay valid until ReleaseGlyphBitmap or the
    // engine's next RenderGlyph.
    const uint8_t* buffer = nullptr;
    FT_Glyph outlineGlyph = nullptr;  // owned
    FT_Glyph bitmapGlyph = nullptr;   // owned; null when the glyph was not an outline
};
