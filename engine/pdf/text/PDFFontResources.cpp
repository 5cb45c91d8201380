#include "pdf/text/PDFFontResources.h"

#include <mutex>

#include "pdf/text/PDFFontTables.h"
#include "pdf/text/TextResourceFile.h"

namespace {

std::mutex g_fontResourcesLock;
CPDFFontResources* g_resources = nullptr;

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
        resources = g_resources;
        g_resources = nullptr;
    }
    delete resources;
}

CPDFFontResources::CPDFFontResources()
{
    m_agl.Reserve(kAGLSingleValueCount);
    m_zapfDingbats.Reserve(kZapfDingbatsValueCount);
    m_aglSequences.Reserve(kAGLSequenceCount);
    for (size_t i = 0; i < kAGLSingleValueCount; ++i)
        m_agl.Insert(kAGLSingleValues[i].name, static_cast<int32_t>(kAGLSingleValues[i].value));
    for (size_t i = 0; i < kZapfDingbatsValueCount; ++i)
        m_zapfDingbats.Insert(kZapfDingbatsValues[i].name,
                              static_cast<int32_t>(kZapfDingbatsValues[i].value));
    for (size_t i = 0; i < kAGLSequenceCount; ++i)
        m_aglSequences.Insert(kAGLSequences[i].name, static_cast<int32_t>(i + 1));
    BuildBuiltinWidthTables();
}

void CPDFFontResources::BuildBuiltinWidthTables()
{
    for (const PDFStandardFontWidths& font : kStandardFontWidths)
        m_widthTables.push_back(std::make_unique<CBuiltinWidthTable>(font));
}

int32_t CPDFFontResources::LookupGlyphUnicode(std::string_view glyphName, uint32_t* values,
                                              bool useAGL) const
{
    if (!values)
        return 0;
    if (!useAGL) {
        const int32_t value = m_zapfDingbats.Lookup(glyphName);
        values[0] = static_cast<uint32_t>(value);
        return value ? 1 : 0;
    }
    if (const int32_t value = m_agl.Lookup(glyphName)) {
        values[0] = static_cast<uint32_t>(value);
        return 1;
    }
    const int32_t index = m_aglSequences.Lookup(glyphName);
    if (index <= 0 || static_cast<size_t>(index) > kAGLSequenceCount)
        return 0;
    const PDFGlyphNameSequence& sequence = kAGLSequences[index - 1];
    for (uint32_t i = 0; i < sequence.count; ++i)
        values[i] = sequence.values[i];
    return static_cast<int32_t>(sequence.count);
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
    return index < m_widthTables.size() ? m_widthTables[index].get() : nullptr;
}

const CBuiltinWidthTable* CPDFFontResources::FindBuiltinWidthTable(std::string_view fontName) const
{
    for (const auto& table : m_widthTables)
        if (fontName == table->GetFontName())
            return table.get();
    return nullptr;
}
