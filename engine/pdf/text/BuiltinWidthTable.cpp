#include "pdf/text/BuiltinWidthTable.h"

#include "pdf/text/NameTable.h"

CBuiltinWidthTable::CBuiltinWidthTable(const PDFStandardFontWidths& font)
    : m_font(font), m_buckets(font.count ? font.count : 1, kEnd), m_next(font.count, kEnd)
{
    // Entries are pushed at the front of their chain in array order.
    for (uint32_t i = 0; i < font.count; ++i) {
        const size_t bucket = HashGlyphName(font.widths[i].name) % m_buckets.size();
        m_next[i] = m_buckets[bucket];
        m_buckets[bucket] = i;
    }
}

bool CBuiltinWidthTable::Lookup(std::string_view glyphName, uint16_t& width) const
{
    const size_t bucket = HashGlyphName(glyphName) % m_buckets.size();
    for (uint32_t at = m_buckets[bucket]; at != kEnd; at = m_next[at]) {
        if (glyphName == m_font.widths[at].name) {
            width = m_font.widths[at].width;
            return true;
        }
    }
    return false;
}
