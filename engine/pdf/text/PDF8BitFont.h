// CPDF8BitFont, the font object of the one-byte PDF fonts (Type 1, compact
// Type 1, TrueType and unknown subtypes): its construction reads the
// descriptor and the ToUnicode map, settles the style of a system font and
// registers the font; each byte of a shown string is one code.
#pragma once

#include "pdf/text/SLFont.h"

class CPDF8BitFont : public CSLFont {
public:
    CPDF8BitFont(const Context& context, const std::string& resourceName,
                 CSLFontProgramCache* programCache, int32_t loadFlags,
                 const CDPKObjectHandle& fontObject, const std::string& baseFont, int32_t serial,
                 int32_t kind, const CDPKObjectHandle& fontDictionary);
    ~CPDF8BitFont() override;

    // One byte per code; its Unicode values from the ToUnicode map, its
    // width the descriptor's missing width.
    int32_t DecodeChar(const uint8_t* bytes, int32_t length, uint32_t* code, int32_t* unicode,
                       int32_t capacity, int32_t* unicodeCount, double* width, double* w1y,
                       double* vx, double* vy, std::string* glyphName,
                       int32_t* glyphIndex) override;

    // The code-to-Unicode map (never null; not a new reference).
    CPDFToUnicodeMap* GetUnicodeMap() const { return m_unicodeMap; }

protected:
    CPDFToUnicodeMap* m_unicodeMap = nullptr;
};
