#include "pdf/text/PDF8BitFont.h"

#include "pdf/text/PDFToUnicodeMap.h"

CPDF8BitFont::CPDF8BitFont(const Context& context, const std::string& resourceName,
                           CSLFontProgramCache* programCache, int32_t loadFlags,
                           const CDPKObjectHandle& fontObject, const std::string& baseFont,
                           int32_t serial, int32_t kind, const CDPKObjectHandle& fontDictionary)
    : CSLFont(context, resourceName, loadFlags, fontObject, baseFont, serial, kind)
{
    ReadDescriptor(fontDictionary);
    m_unicodeMap = ReadToUnicode(fontDictionary);
    if (!m_unicodeMap) {
        const uint32_t none[256] = {};
        m_unicodeMap = new CPDFToUnicodeMap(none);
    }
    if (m_kind != kSLFontType3) {
        ApplyStyleSuffix();
        if (!(loadFlags & kSLFontMetricsOnly))
            m_registered = LoadIntoEngine(programCache, 0);
    }
    m_metricsReady = true;
}

CPDF8BitFont::~CPDF8BitFont()
{
    if (m_unicodeMap)
        m_unicodeMap->Release();
}

int32_t CPDF8BitFont::DecodeChar(const uint8_t* bytes, int32_t length, uint32_t* code,
                                 int32_t* unicode, int32_t capacity, int32_t* unicodeCount,
                                 double* width, double* w1y, double* vx, double* vy,
                                 std::string* glyphName, int32_t* glyphIndex)
{
    if (!bytes || length <= 0)
        return 0;
    const uint32_t value = bytes[0];
    if (code)
        *code = value;
    const int32_t stored = MapUnicode(m_unicodeMap, value, unicode, capacity);
    if (unicodeCount)
        *unicodeCount = stored;
    if (width)
        *width = m_missingWidth * 0.001;
    for (double* zero : {w1y, vx, vy})
        if (zero)
            *zero = 0;
    if (glyphName)
        glyphName->clear();
    if (glyphIndex)
        *glyphIndex = 0;
    return 1;
}
