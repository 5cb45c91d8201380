#include "pdf/text/PDFType0Font.h"

#include <algorithm>

#include "pdf/content/SLObjectValues.h"
#include "pdf/parser/OLArray.h"
#include "pdf/parser/OLDict.h"
#include "pdf/parser/OLStream.h"
#include "pdf/text/PDFCMap.h"
#include "pdf/text/PDFFontResources.h"
#include "pdf/text/PDFToUnicodeMap.h"

CPDFType0Font::CPDFType0Font(const Context& context, const std::string& resourceName,
                             CSLFontProgramCache* programCache, int32_t loadFlags,
                             const CDPKObjectHandle& fontObject, const std::string& baseFont,
                             int32_t serial, const CDPKObjectHandle& fontDictionary)
    : CSLFont(context, resourceName, loadFlags, fontObject, baseFont, serial, kSLFontCIDType0)
{
    const COLDict* dict = SLDictOf(fontDictionary);
    const COLArray* descendants = dict ? SLAsArray(dict->Get("DescendantFonts")) : nullptr;
    const CDPKObjectHandle descendant =
        descendants && descendants->GetCount() > 0 ? descendants->GetAt(0) : CDPKObjectHandle();
    const COLDict* cidFont = SLAsDict(descendant);
    if (cidFont && SLNameIs(cidFont->Get("Subtype"), "CIDFontType2"))
        m_kind = kSLFontCIDTrueType;
    ReadCIDSystemInfo(descendant, m_collection);
    ReadDescriptor(descendant);

    // The encoding: a predefined CMap by name, or an embedded one.
    CPDFFontResources* resources = GetPDFFontResources();
    const CDPKObjectHandle encoding = dict ? dict->Get("Encoding") : CDPKObjectHandle();
    if (encoding.IsName()) {
        m_encodingName = encoding.GetName();
        m_cmap = resources->GetCMap(m_collection, m_encodingName, nullptr, 0);
    } else if (COLStream* stream = SLAsStream(encoding)) {
        const COLDict* streamDict = SLDictOf(encoding);
        const CDPKObjectHandle name = streamDict ? streamDict->Get("CMapName") : CDPKObjectHandle();
        m_encodingName = name.IsName() ? name.GetName() : "";
        std::vector<uint8_t> bytes;
        if (ReadStreamBytes(stream, kMaxToUnicodeBytes, bytes))
            m_cmap = resources->GetCMap(m_collection, m_encodingName, bytes.data(), bytes.size());
    }
    m_unicodeMap = ReadToUnicode(fontDictionary);
    if (!m_unicodeMap)
        m_cidUnicodeMap = resources->GetCIDToUnicode(m_collection);
    if (!(loadFlags & kSLFontMetricsOnly))
        m_registered = LoadIntoEngine(programCache, 0);
    m_metricsReady = true;
}

CPDFType0Font::~CPDFType0Font()
{
    for (CPDFToUnicodeMap* map : {m_unicodeMap, m_cidUnicodeMap})
        if (map)
            map->Release();
    if (m_cmap)
        m_cmap->Release();
}

int32_t CPDFType0Font::IsVertical() const
{
    return m_cmap && m_cmap->GetWritingMode() == 1 ? 1 : 0;
}

int32_t CPDFType0Font::DecodeChar(const uint8_t* bytes, int32_t length, uint32_t* code,
                                  int32_t* unicode, int32_t capacity, int32_t* unicodeCount,
                                  double* width, double* w1y, double* vx, double* vy,
                                  std::string* glyphName, int32_t* glyphIndex)
{
    if (!bytes || length <= 0)
        return 0;
    size_t consumed = 0;
    uint32_t cid = 0;
    if (m_cmap) {
        cid = m_cmap->GetCID(bytes, static_cast<size_t>(length), consumed);
    } else {
        consumed = 2;
        cid = length >= 2 ? static_cast<uint32_t>(bytes[0] << 8 | bytes[1]) : 0;
    }
    // Always at least one byte, never past the string.
    consumed = std::clamp<size_t>(consumed, 1, static_cast<size_t>(length));
    uint32_t raw = 0;
    for (size_t i = 0; i < consumed && i < 4; ++i)
        raw = raw << 8 | bytes[i];
    if (code)
        *code = cid;
    const int32_t stored = m_unicodeMap ? MapUnicode(m_unicodeMap, raw, unicode, capacity)
                                        : MapUnicode(m_cidUnicodeMap, cid, unicode, capacity);
    if (unicodeCount)
        *unicodeCount = stored;
    if (width)
        *width = 1.0;
    if (w1y)
        *w1y = IsVertical() ? -1.0 : 0;
    if (vx)
        *vx = IsVertical() ? 0.5 : 0;
    if (vy)
        *vy = IsVertical() ? 0.88 : 0;
    if (glyphName)
        glyphName->clear();
    if (glyphIndex)
        *glyphIndex = static_cast<int32_t>(cid);
    return static_cast<int32_t>(consumed);
}
