// IXEKFont and IXEKFontEditor: the kit's faces of a font resource and of
// its editor.
#pragma once

#include "drux/core/XEKUnknown.h"
#include "drux/text/fonts/XPLFontDescription.h"

#include <cstdint>

// The header of a glyph bitmap handed out by RenderGlyph: a device-
// independent bitmap information header, 24 bits per pixel, uncompressed.
struct XPLBitmapInfoHeader {
    // Counts the header alone, without the pixels, and tells a reader which header layout follows.
    uint32_t Size = 40;
    int32_t Width = 0;
    // In this bitmap format a positive height means the rows run from the bottom up, a negative
    // one from the top down.
    int32_t Height = 0;
    uint16_t Planes = 1;
    uint16_t BitCount = 24;
    uint32_t Compression = 0;
    // The format allows 0 here for uncompressed pixels, so a reader works the size out from rows
    // padded to 4 bytes: a width of 5 takes 15 bytes of colour and 16 per row.
    uint32_t SizeImage = 0;
    int32_t XPelsPerMeter = 0;
    int32_t YPelsPerMeter = 0;
    // With 24 bits a pixel holds its colour itself, so 0 means that no colour table follows.
    uint32_t ClrUsed = 0;
    uint32_t ClrImportant = 0;
};
// The two 16-bit fields share one 4-byte slot, so no padding arises: 12 + 4 + 24 = 40.
static_assert(sizeof(XPLBitmapInfoHeader) == 40, "the header is 40 bytes");

class IXEKFont : public IXEKUnknown {
public:
    virtual bool HasEmbeddedInfo() = 0;
    virtual bool IsInCluster() = 0;
    virtual bool IsUnicodeText() = 0;
    virtual const wchar_t* GetFontName() = 0;
    virtual const wchar_t* GetFamilyName() = 0;
    virtual int32_t GetItalic() = 0;
    virtual int32_t GetWeight() = 0;
    virtual int32_t GetEncoding() = 0;
    // Colours are red, green, blue, each 0 to 255.
    virtual int RenderGlyphOnWhite(const int32_t* textColor, uint32_t code, int32_t option,
                                   XPLBitmapInfoHeader** header, uint8_t** pixels, double size) = 0;
    virtual int RenderGlyph(const int32_t* textColor, const int32_t* backgroundColor, uint32_t code,
                            int32_t option, XPLBitmapInfoHeader** header, uint8_t** pixels,
                            double size) = 0;
    // Takes both pointers because a render call hands out header and pixels separately.
    virtual void FreeGlyphBitmap(XPLBitmapInfoHeader* header, uint8_t* pixels) = 0;
    virtual int GetEmbeddedCodes(uint32_t* codes, uint32_t* count) = 0;
    virtual int GetFontData(XPL_FONTDATA* data) = 0;
    virtual void FreeFontData(XPL_FONTDATA* data) = 0;
};

class IXEKFontEditor : public IXEKUnknown {
public:
    virtual int SetFontName(const wchar_t* name) = 0;
    virtual int SetFamilyName(const wchar_t* name) = 0;
    virtual int SetItalic(int32_t italic) = 0;
    virtual int SetWeight(int32_t weight) = 0;
    virtual int SetEncoding(int32_t encoding) = 0;
    virtual int SetFontData(const XPL_FONTDATA* data) = 0;
    virtual int SetEmbed(bool embed) = 0;
    virtual int ReplaceCode(uint32_t oldCode, uint32_t newCode) = 0;
};
