// CPDF8BitFont, the font object of the one-byte PDF fonts (Type 1, compact
// Type 1, TrueType and unknown subtypes, and the base of Type 3 fonts): its
// construction settles the font name through the alias and standard-font
// tables, the glyph name of every code from the encoding and its
// Differences, the Unicode values of every code from ToUnicode and the
// glyph names, and the advance width of every code.
#pragma once

#include <array>
#include <string>

#include "pdf/text/SLFont.h"

struct PDFStandardFont;

class CPDF8BitFont : public CSLFont {
public:
    // Charmap selectors handed to the font engine with the font.
    static constexpr int32_t kEncodingIdNone = 0;
    static constexpr int32_t kEncodingIdWinAnsi = 1;
    static constexpr int32_t kEncodingIdZapfDingbats = 2;
    static constexpr int32_t kEncodingIdMacRoman = 0x61726D6E;   // 'armn'
    static constexpr int32_t kEncodingIdMacExpert = 0x41444245;  // 'ADBE'
    static constexpr int32_t kEncodingIdStandard = 0x41444F42;   // 'ADOB'
    static constexpr int32_t kEncodingIdSymbol = 0x73796D62;     // 'symb'

    CPDF8BitFont(const Context& context, const std::string& resourceName,
                 CSLFontProgramCache* programCache, int32_t loadFlags,
                 const CDPKObjectHandle& fontObject, const std::string& baseFont, int32_t serial,
                 int32_t kind, const CDPKObjectHandle& fontDictionary);
    ~CPDF8BitFont() override;

    // One byte per code, two for a double-byte code of a font with a
    // Chinese character set; Unicode from the map (space, or the code
    // itself for a custom encoding, when it has none) and the code's width.
    int32_t DecodeChar(const uint8_t* bytes, int32_t length, uint32_t* code, int32_t* unicode,
                       int32_t capacity, int32_t* unicodeCount, double* width, double* w1y,
                       double* vx, double* vy, std::string* glyphName,
                       int32_t* glyphIndex) override;

    // The code-to-Unicode map (never null; not a new reference).
    CPDFToUnicodeMap* GetUnicodeMap() const { return m_unicodeMap; }
    // The glyph name of a code; empty when it has none.
    const std::string& GetGlyphName(uint32_t code) const;
    double GetWidth(uint32_t code) const { return code < 256 ? m_widths[code] : 0; }
    int32_t GetEncodingId() const { return m_encodingId; }
    bool HasExplicitEncoding() const { return m_explicitEncoding; }
    bool IsStandardFont() const { return m_isStandard; }
    bool UsesHexGlyphNames() const { return m_hexGlyphNames; }
    // An embedded TrueType program the font draws with: its glyph of each
    // code was found in the program's tables when the font was made.
    bool ChoosesGlyphs() const override { return m_choosesGlyphs; }

protected:
    // Glyph names and widths for Type 3 fonts to finish.
    std::array<std::string, 256> m_glyphNames;
    std::array<double, 256> m_widths{};
    CPDFToUnicodeMap* m_unicodeMap = nullptr;

private:
    // A TrueType font flagged symbolic that embeds its program: its charmap,
    // not the dictionary's encoding, maps codes to glyphs.
    bool SymbolicTrueTypeProgram() const;
    void ReadEncoding(const CDPKObjectHandle& fontDictionary);
    // The glyph names, Unicode text and widths of the codes, from the
    // encoding, Differences, ToUnicode and Widths (again after a refused
    // symbolic program, whose substitute needs the encoding).
    void ReadEncodingAndWidths(const CDPKObjectHandle& fontDictionary, const PDFStandardFont* standard);
    // Finds the glyph of every code in the font's own TrueType program.
    void ChooseProgramGlyphs(const CDPKObjectHandle& fontDictionary);
    void MapGlyphNames();
    void ReadWidths(const CDPKObjectHandle& fontDictionary);

    bool m_explicitEncoding = false;
    int32_t m_encodingId = kEncodingIdNone;
    int32_t m_table = -1;  // PDFEncoding of the glyph names, -1 for none
    bool m_zapfDingbats = false;
    bool m_hexGlyphNames = false;
    const char* m_standardName = nullptr;  // the standard font's row, when it is one
    // The codes whose glyph names come from the font's encoding: a table
    // it names, or its Differences.
    std::array<bool, 256> m_encodingNames{};
    bool m_choosesGlyphs = false;
    std::array<uint16_t, 256> m_glyphIndices{};
};
