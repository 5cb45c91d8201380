// The records by which the font resources and the font engines name and
// hand out fonts: the selection record of a font (XPL_FONTSPEC), a font's
// descriptor flags (XPL_FONTDESCRIPTOR), a font program as the kit hands it
// out (XPL_FONTDATA), and the coverage bitmap of one rendered glyph
// (XPL_GLYPHBITMAP).
#pragma once

#include <cstdint>

// Style flags of a selection record.
enum : int32_t {
    kXPLFontStyleBold = 0x01,           // weight -1
    kXPLFontStyleItalic = 0x02,         // italic -1
    kXPLFontStyleExplicitWeight = 0x04, // a weight class or slant was given
    kXPLFontStyleExplicitAngle = 0x08,  // a slant in degrees was given
    kXPLFontStyleHeavy = 0x10,          // weight -2
};

// How a font's character codes are read ("Encoding"); 8 stands for an
// encoding not given, until the font's element ends.
enum : int32_t {
    kXPLFontEncodingSymbol = 0,
    kXPLFontEncodingUCS2 = 1,
    kXPLFontEncodingShiftJIS = 2,
    kXPLFontEncodingPRC = 4,
    kXPLFontEncodingBig5 = 5,
    kXPLFontEncodingNotGiven = 8,
};

struct XPL_FONTSPEC {
    int64_t UnitID = 0;
    const wchar_t* FontName = nullptr;    // borrowed
    const wchar_t* FamilyName = nullptr;  // borrowed
    int32_t StyleFlags = 0;
    int32_t ItalicAngle = 0;  // degrees
    int32_t Weight = 400;     // 100 to 900
    double Size = 0;
    bool Embedded = false;
    bool EmbeddedAsFile = true;
    int32_t FontType = 1;  // 0 symbol, 1 Unicode, 2 Shift-JIS, 4 GB2312, 5 Big5
};

struct XPL_FONTDESCRIPTOR {
    bool FixedPitch = false;
    bool Serif = false;
    bool Italic = false;
};

// A font program handed to a kit client: the file name extension without
// the point, the byte count and the bytes (new[], the client gives them
// back through the font's FreeFontData).
struct XPL_FONTDATA {
    wchar_t Extension[32] = {};
    int64_t Count = 0;
    uint8_t* Data = nullptr;
};

// One glyph rendered by the font engine: kind 0 is 8-bit coverage (1 and 2
// subpixel coverage), Width pixels by Rows, row r starting at Buffer + r x
// Pitch, top row first; Glyphs is what the engine frees with the bitmap.
struct XPL_GLYPHBITMAP {
    int32_t Kind = 0;
    int32_t Width = 0;
    int32_t Rows = 0;
    int32_t Pitch = 0;
    const uint8_t* Buffer = nullptr;
    void* Glyphs = nullptr;
};

// The measures of one glyph, scaled to the font size (and by a glyph
// matrix's scales): horizontal values by the horizontal scale, vertical
// values by the vertical one. An advance query fills only the advance of
// its direction.
struct XPL_GLYPHMETRICS {
    double Width = 0;
    double Height = 0;
    double HoriBearingX = 0;
    double HoriBearingY = 0;
    double HoriAdvance = 0;
    double VertBearingX = 0;
    double VertBearingY = 0;
    double VertAdvance = 0;
};
