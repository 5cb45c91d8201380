// CPDFFontResources, the kit-wide tables and caches the PDF fonts use to
// turn character codes and glyph names into CIDs, Unicode values and
// widths: the glyph-name tables, the 14 standard fonts' width tables, the
// four most recent CID-to-Unicode maps and CMaps, and access to the CMap
// and CID-to-Unicode resource files.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <string_view>
#include <vector>

#include "pdf/text/BuiltinWidthTable.h"
#include "pdf/text/CMapCache.h"
#include "pdf/text/ToUnicodeCache.h"

class CPDFFontResources {
public:
    // Largest resource files read, in bytes.
    static constexpr size_t kMaxCMapFileBytes = size_t(16) << 20;
    static constexpr size_t kMaxCIDToUnicodeFileBytes = size_t(8) << 20;
    // Most values one glyph name maps to.
    static constexpr int32_t kMaxGlyphValues = 4;

    CPDFFontResources();
    CPDFFontResources(const CPDFFontResources&) = delete;
    CPDFFontResources& operator=(const CPDFFontResources&) = delete;

    // The Unicode values of a glyph name in values (room for
    // kMaxGlyphValues); answers their count, 0 when the name is unknown.
    // With useAGL false only the ZapfDingbats names are looked up, with it
    // true the Adobe Glyph List's single values, then its sequences. The
    // lists are compiled in sorted by name and searched as they are: no
    // table is built when the kit starts.
    int32_t LookupGlyphUnicode(std::string_view glyphName, uint32_t* values, bool useAGL) const;

    // The bytes of "Resource/CIDToUnicode/<collection>.cidToUnicode" and of
    // "Resource/CMap/<name>" below the text resource folder; false when the
    // name is not a plain resource name or the file is missing or too large.
    bool OpenCIDToUnicodeFile(std::string_view collection, std::vector<uint8_t>& bytes) const;
    bool OpenCMapFile(std::string_view name, std::vector<uint8_t>& bytes) const;

    // The caches' get operations: one reference for the caller.
    CPDFToUnicodeMap* GetCIDToUnicode(std::string_view collection);
    CPDFCMap* GetCMap(std::string_view collection, std::string_view name, const uint8_t* data,
                      size_t size);
    CToUnicodeCache& GetToUnicodeCache() { return m_toUnicodeCache; }
    CCMapCache& GetCMapCache() { return m_cmapCache; }

    // The width table of a standard font, by index (the order of
    // kStandardFontWidths) or by its exact name; null when there is none.
    // A font's table is built when it is first asked for.
    const CBuiltinWidthTable* GetBuiltinWidthTable(size_t index) const;
    const CBuiltinWidthTable* FindBuiltinWidthTable(std::string_view fontName) const;

private:
    mutable std::once_flag m_widthTablesBuilt[kStandardFontCount];
    mutable std::unique_ptr<CBuiltinWidthTable> m_widthTables[kStandardFontCount];
    CToUnicodeCache m_toUnicodeCache;
    CCMapCache m_cmapCache;
};

// The kit-wide object, made on first use; ReleasePDFFontResources deletes it
// (at the kit's last termination) with its caches, whose maps live on while
// fonts still hold them.
CPDFFontResources* GetPDFFontResources();
void ReleasePDFFontResources();
