// CBuiltinWidthTable, the glyph widths of one of the 14 standard fonts,
// looked up by glyph name through chained hashing over the font's entries.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "pdf/text/PDFFontTables.h"

class CBuiltinWidthTable {
public:
    explicit CBuiltinWidthTable(const PDFStandardFontWidths& font);

    // True and the width (thousandths of the text size) when the font has
    // the glyph.
    bool Lookup(std::string_view glyphName, uint16_t& width) const;

    const char* GetFontName() const { return m_font.fontName; }
    size_t GetCount() const { return m_font.count; }

private:
    static constexpr uint32_t kEnd = UINT32_MAX;
    const PDFStandardFontWidths& m_font;
    std::vector<uint32_t> m_buckets;  // first entry of each chain
    std::vector<uint32_t> m_next;     // next entry of an entry's chain
};
