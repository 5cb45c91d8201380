/*
 * Turns glyph names into Unicode values by halving searches over compiled-in tables, and hands out
 * CMaps, CID-to-Unicode maps and font width tables from one shared object. That object is made
 * under a mutex on first request and stays until it is released, after which pointers to it or to
 * its width tables must not be used. Width tables are built one by one on demand, while maps come
 * from the two caches.
 */
#include "pdf/text/PDFFontResources.h"

#include <algorithm>
#include <mutex>

#include "pdf/text/PDFFontTables.h"
#include "pdf/text/TextResourceFile.h"

namespace {

std::mutex g_fontResourcesLock;
CPDFFontResources* g_resources = nullptr;

// The entry of a table sorted by name whose name is the given one, or null.
template <typename Entry>
const Entry* FindSorted(const Entry* entries, size_t count, std::string_view name)
{
    // lower_bound stops at the first name not less than the wanted one, so the equality test tells
    // a hit from a near miss; the entries must be in ascending byte order.
    const Entry* end = entries + count;
    const Entry* at = std::lower_bound(entries, end, name, [](const Entry& entry, std::string_view wanted) {
        return std::string_view(entry.name) < wanted;
    });
    return at != end && std::string_view(at->name) == name ? at : nullptr;
}

}  // namespace

CPDFFontResources* GetPDFFontResources()
{
    std::lock_guard<std::mutex> guard(g_fontResourcesLock);
    if (!g_resources)
        g_resources = new CPDFFontResources;
    return g_resources;
}

void ReleasePDFFontResources()
{
    CPDFFontResources* resources = nullptr;
    {
        std::lock_guard<std::mutex> guard(g_fontResourcesLock);
        // The pointer is taken out under the lock but deleted after it, so that destruction
        // neither holds up other callers nor blocks itself if it comes back to this mutex, which
        // is not recursive.
        resources = g_resources;
        g_resources = nullptr;
    }
    delete resources;
}

CPDFFontResources::CPDFFontResources() = default;

int32_t CPDFFontResources::LookupGlyphUnicode(std::string_view glyphName, uint32_t* values,
                                              bool useAGL) const
{
    if (!values)
        return 0;
    if (!useAGL) {
        const PDFGlyphNameValue* dingbat = FindSorted(kZapfDingbatsValues, kZapfDingbatsValueCount, glyphName);
        values[0] = dingbat ? dingbat->value : 0;
        return dingbat && dingbat->value ? 1 : 0;
    }
    // An entry whose value is 0 counts as not found here, so the lookup goes on to the sequences.
    if (const PDFGlyphNameValue* single = FindSorted(kAGLSingleValues, kAGLSingleValueCount, glyphName);
        single && single->value) {
        values[0] = single->value;
        return 1;
    }
    const PDFGlyphNameSequence* sequence = FindSorted(kAGLSequences, kAGLSequenceCount, glyphName);
    if (!sequence)
        return 0;
    const uint32_t count = std::min<uint32_t>(sequence->count, kMaxGlyphValues);
    for (uint32_t i = 0; i < count; ++i)
        values[i] = sequence->values[i];
    return static_cast<int32_t>(count);
}

bool CPDFFontResources::OpenCIDToUnicodeFile(std::string_view collection,
                                             std::vector<uint8_t>& bytes) const
{
    return ReadResourceFile(GetTextResourceFolder(), kCIDToUnicodeFolder, collection,
                            ".cidToUnicode", kMaxCIDToUnicodeFileBytes, bytes);
}

bool CPDFFontResources::OpenCMapFile(std::string_view name, std::vector<uint8_t>& bytes) const
{
    return ReadResourceFile(GetTextResourceFolder(), kCMapFolder, name, "", kMaxCMapFileBytes,
                            bytes);
}

CPDFToUnicodeMap* CPDFFontResources::GetCIDToUnicode(std::string_view collection)
{
    return m_toUnicodeCache.Get(collection);
}

CPDFCMap* CPDFFontResources::GetCMap(std::string_view collection, std::string_view name,
                                     const uint8_t* data, size_t size)
{
    return m_cmapCache.Get(collection, name, data, size);
}

const CBuiltinWidthTable* CPDFFontResources::GetBuiltinWidthTable(size_t index) const
{
    if (index >= kStandardFontCount)
        return nullptr;
    // One flag for each font: threads asking for the same table at once wait for a single build,
    // while different fonts do not block each other.
    std::call_once(m_widthTablesBuilt[index], [this, index] {
        m_widthTables[index] = std::make_unique<CBuiltinWidthTable>(kStandardFontWidths[index]);
    });
    return m_widthTables[index].get();
}

const CBuiltinWidthTable* CPDFFontResources::FindBuiltinWidthTable(std::string_view fontName) const
{
    for (size_t i = 0; i < kStandardFontCount; ++i)
        if (fontName == kStandardFontWidths[i].fontName)
            return GetBuiltinWidthTable(i);
    return nullptr;
}
