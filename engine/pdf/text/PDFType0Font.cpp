/*
 * Decodes the strings shown in a composite PDF font: each call takes one character off the front
 * of a byte string and gives its code, glyph index, Unicode values and metrics. The constructor
 * does the setup in a fixed order, since the character collection picks the CMap, and both are
 * needed before widths and Unicode maps are of use. DecodeChar then turns bytes into a CID through
 * the CMap, and that CID is the key to the width ranges, the glyph map and the collection's
 * Unicode map. ConvertCode is the fallback when no Unicode map answers. Numbers from the font
 * dictionary are stored multiplied by 0.001, so 500 is kept as 0.5.
 */
#include "pdf/text/PDFType0Font.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include "foundation/CodePage.h"
#include "pdf/content/SLObjectValues.h"
#include "pdf/document/DPKFontEngine.h"
#include "pdf/parser/OLArray.h"
#include "pdf/parser/OLDict.h"
#include "pdf/parser/OLStream.h"
#include "pdf/text/CodeConvert.h"
#include "pdf/text/PDFCMap.h"
#include "pdf/text/PDFFontResources.h"
#include "pdf/text/PDFToUnicodeMap.h"

namespace {

// GBK brackets and their vertical presentation forms, as byte pairs.
constexpr uint16_t kVerticalForms[][2] = {
    {0xA3A8, 0xA6E0}, {0xA3A9, 0xA6E1}, {0xA1B2, 0xA6E2}, {0xA1B3, 0xA6E3},
    {0xA1B4, 0xA6E4}, {0xA1B5, 0xA6E5}, {0xA1B6, 0xA6E6}, {0xA1B7, 0xA6E7},
    {0xA1B8, 0xA6E8}, {0xA1B9, 0xA6E9}, {0xA1BA, 0xA6EA}, {0xA1BB, 0xA6EB},
    {0xA1BE, 0xA6EE}, {0xA1BF, 0xA6EF}, {0xA3FB, 0xA6F0}, {0xA3FD, 0xA6F1},
};

// Folds ASCII letters only, so the result does not depend on the locale and bytes above 0x7F must
// match exactly.
bool EqualsNoCase(std::string_view a, std::string_view b)
{
    // The sizes are compared first because std::equal is given no end for b and would read past a
    // shorter one.
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return (x >= 'A' && x <= 'Z' ? x + 32 : x) == (y >= 'A' && y <= 'Z' ? y + 32 : y);
           });
}

bool StartsWithNoCase(std::string_view text, std::string_view prefix)
{
    // The size test also keeps a text shorter than the prefix from being compared as if it were
    // whole. An empty prefix matches every text.
    return text.size() >= prefix.size() && EqualsNoCase(text.substr(0, prefix.size()), prefix);
}

// The range holding cid in ranges sorted by first, by a halving search.
template <typename Range>
const Range* FindRange(const std::vector<Range>& ranges, uint32_t cid)
{
    if (ranges.empty() || cid < ranges[0].first)
        return nullptr;
    // The candidate stays inside [lo, hi). A range that ends below cid becomes lo rather than
    // being passed over, because it may still be the last one starting at or before cid. With
    // ranges 1-5, 10-20 and 30-30 and cid 7, mid is 1, 10 is above 7, hi becomes 1 and the loop
    // stops with taken 0.
    size_t lo = 0, hi = ranges.size(), taken = 0;
    for (;;) {
        if (hi - lo < 2) {
            taken = lo;
            break;
        }
        const size_t mid = (lo + hi) / 2;
        if (ranges[mid].last < cid) {
            lo = mid;
        } else if (cid >= ranges[mid].first) {
            taken = mid;
            break;
        } else {
            hi = mid;
        }
    }
    // The search can stop on the neighbour below a gap, so both ends are tested again: in that
    // example 7 lies past 5 and the answer is null. The pointer refers into the vector and is good
    // only until the vector changes.
    const Range& range = ranges[taken];
    return range.first <= cid && cid <= range.last ? &range : nullptr;
}

// Accepts integers from 0 up and writes value only on success. A real number such as 5.0 is
// refused unless the handle itself reports an integer.
bool IsCID(const CDPKObjectHandle& item, int64_t& value)
{
    if (!item.IsInteger() || item.GetInteger() < 0)
        return false;
    value = item.GetInteger();
    return true;
}

}  // namespace

// Swaps the two bytes into table order, looks the pair up and swaps the result back. The bytes A3
// A8 arrive as 0xA8A3, are found as 0xA3A8 and leave as 0xE0A6, the bytes A6 E0. A code with no
// row comes back unchanged.
uint32_t CPDFType0Font::VerticalForm(uint32_t code)
{
    // Codes here hold their first byte in the low eight bits.
    const uint32_t pair = (code & 0xFF) << 8 | (code >> 8 & 0xFF);
    for (const auto& row : kVerticalForms)
        if (row[0] == pair)
            return (row[1] >> 8) | (row[1] & 0xFF) << 8;
    return code;
}

// A font whose descendant, collection or encoding cannot be used is still constructed: complete
// stays false, so widths and Unicode maps are skipped, while the style suffix and the engine load
// go ahead.
CPDFType0Font::CPDFType0Font(const Context& context, const std::string& resourceName,
                             CSLFontProgramCache* programCache, int32_t loadFlags,
                             const CDPKObjectHandle& fontObject, const std::string& baseFont,
                             int32_t serial, const CDPKObjectHandle& fontDictionary)
    : CSLFont(context, resourceName, loadFlags, fontObject, baseFont, serial, kSLFontCIDType0)
{
    m_ascent = 0.95;
    m_descent = -0.35;
    const COLDict* dict = SLDictOf(fontDictionary);
    const COLArray* descendants = dict ? SLAsArray(dict->Get("DescendantFonts")) : nullptr;
    const CDPKObjectHandle descendant =
        descendants && descendants->GetCount() > 0 ? descendants->GetAt(0) : CDPKObjectHandle();
    const COLDict* cidFont = SLAsDict(descendant);
    const bool cidType0 = cidFont && SLNameIs(cidFont->Get("Subtype"), "CIDFontType0");
    const bool cidType2 = cidFont && SLNameIs(cidFont->Get("Subtype"), "CIDFontType2");
    bool complete = false;
    if (cidType0 || cidType2) {
        // SetupCMap branches on this kind, so it has to be set before that call.
        m_kind = cidType2 ? kSLFontCIDTrueType : kSLFontCIDType0;
        ReadDescriptor(descendant);
        if (ReadCIDSystemInfo(descendant, m_collection)) {
            // The charset chosen here is what ConvertCode later turns into a code page, for
            // example 134 into 936 and 128 into 932.
            if (EqualsNoCase(m_collection, "Adobe-GB1")) {
                m_charset = 134;
            } else if (EqualsNoCase(m_collection, "Adobe-CNS1")) {
                m_charset = 136;
            } else if (EqualsNoCase(m_collection, "Adobe-Korea1")) {
                m_charset = 130;
            } else if (EqualsNoCase(m_collection, "Adobe-Japan1")) {
                m_charset = 128;
            } else {
                // Remembered for DecodeChar, which for such a font retries a failed Unicode lookup
                // with the first byte alone.
                m_knownCollection = false;
                std::unique_ptr<wchar_t[]> wide(
                    m_baseFont.empty() ? nullptr : MultiByteToWide(m_baseFont.c_str(), 0));
                // The converted name serves only as a test; an empty base font name, or one that
                // gives no wide string, falls back to 134.
                if (!wide) {
                    m_charset = 134;
                } else {
                    // The subset tag is stripped from a copy, so m_baseFont keeps the name as it
                    // was given.
                    std::string name = m_baseFont;
                    StripSubsetTag(name);
                    m_charset = FontManagerCharset(name);
                }
            }
            // Must follow ReadCIDSystemInfo, since the CMap is looked up under m_collection.
            complete = SetupCMap(fontDictionary, descendant);
        }
    }
    if (complete) {
        const CDPKObjectHandle dw = cidFont->Get("DW");
        if (SLIsNumber(dw))
            m_defaults[0] = dw.GetNumber() * 0.001;
        ReadWidths(cidFont);
    }
    m_metricsReady = true;
    ApplyStyleSuffix();
    if (!(loadFlags & kSLFontMetricsOnly))
        m_registered = LoadIntoEngine(programCache, 0);
    // CFF outlines in an OpenType wrapper reach their glyphs through their
    // charset.
    if (m_kind == kSLFontCIDType0C && m_registered && DrawsOwnProgram())
        GetEngine()->MapCIDGlyphs(m_serial, &m_cidToGid);
    if (complete) {
        // The font's own ToUnicode map comes first. The collection's map is a substitute, keyed by
        // CID instead of by shown code, and m_hasToUnicode stays false for it. Fonts with charset
        // 134 get no substitute and rely on ConvertCode.
        m_toUnicode = ReadToUnicode(fontDictionary);
        m_hasToUnicode = m_toUnicode != nullptr;
        if (!m_toUnicode && m_charset != 134) {
            m_toUnicode = GetPDFFontResources()->GetCIDToUnicode(m_collection);
            m_toUnicodeByCID = true;
        }
    }
}

// Gives back one reference on each map the font holds; either pointer may be null.
CPDFType0Font::~CPDFType0Font()
{
    if (m_toUnicode)
        m_toUnicode->Release();
    if (m_cmap)
        m_cmap->Release();
}

// Flattens W and W2 into ranges sorted by first CID, the order FindRange needs. The W array 10 12
// 500 20 [300 400] becomes 10-12 at 0.5, 20 at 0.3 and 21 at 0.4. Called only for a complete font,
// so descendant is not null.
void CPDFType0Font::ReadWidths(const COLDict* descendant)
{
    if (const COLArray* w = SLAsArray(descendant->Get("W"))) {
        const int32_t count = w->GetCount();
        for (int32_t i = 0; i + 1 < count;) {
            int64_t c = 0, c2 = 0;
            const CDPKObjectHandle next = w->GetAt(i + 1);
            if (IsCID(w->GetAt(i), c) && IsCID(next, c2)) {
                const CDPKObjectHandle width = i + 2 < count ? w->GetAt(i + 2) : CDPKObjectHandle();
                // A group with a missing or non-numeric width, or with its ends reversed, adds no
                // range but is still stepped over whole, so the next group is read from its proper
                // start.
                if (SLIsNumber(width) && c <= c2)
                    m_widthRanges.push_back({static_cast<uint32_t>(c), static_cast<uint32_t>(c2),
                                             width.GetNumber() * 0.001});
                i += 3;
            } else if (IsCID(w->GetAt(i), c) && SLAsArray(next)) {
                const COLArray* list = SLAsArray(next);
                // c can grow past 32 bits in a long list; the bound ends the loop before the cast
                // below would wrap to a low CID.
                for (int32_t j = 0; j < list->GetCount() && c <= UINT32_MAX; ++j) {
                    const CDPKObjectHandle width = list->GetAt(j);
                    if (!SLIsNumber(width))
                        continue;
                    m_widthRanges.push_back({static_cast<uint32_t>(c), static_cast<uint32_t>(c),
                                             width.GetNumber() * 0.001});
                    ++c;
                }
                i += 2;
            } else {
                // Neither form fits here, so the scan moves on by one entry and tries to pick up
                // the next group.
                i += 1;
            }
        }
        // A stable sort keeps ranges with the same first CID in the order the file gave them.
        std::stable_sort(m_widthRanges.begin(), m_widthRanges.end(),
                         [](const WidthRange& a, const WidthRange& b) { return a.first < b.first; });
    }
    if (const COLArray* dw2 = SLAsArray(descendant->Get("DW2"))) {
        double values[2] = {};
        if (dw2->GetCount() == 2 && SLReadStrictNumbers(dw2, 2, values)) {
            // The two numbers are stored crosswise: the first is the default vy in slot 2, the
            // second the default w1y in slot 1. The pair 880 -1000 gives 0.88 and -1.0. Slot 0
            // holds the default width from DW.
            m_defaults[2] = values[0] * 0.001;
            m_defaults[1] = values[1] * 0.001;
        }
    }
    if (const COLArray* w2 = SLAsArray(descendant->Get("W2"))) {
        const int32_t count = w2->GetCount();
        for (int32_t i = 0; i + 2 <= count;) {
            int64_t c = 0, c2 = 0;
            const CDPKObjectHandle next = w2->GetAt(i + 1);
            if (IsCID(w2->GetAt(i), c) && IsCID(next, c2)) {
                // The range form takes five entries: two CIDs and three numbers. 5 6 -1000 500 880
                // covers CIDs 5 and 6 with -1.0, 0.5 and 0.88.
                if (i + 4 < count && SLIsNumber(w2->GetAt(i + 2)) && SLIsNumber(w2->GetAt(i + 3)) &&
                    SLIsNumber(w2->GetAt(i + 4)) && c <= c2)
                    m_verticalRanges.push_back({static_cast<uint32_t>(c), static_cast<uint32_t>(c2),
                                                w2->GetAt(i + 2).GetNumber() * 0.001,
                                                w2->GetAt(i + 3).GetNumber() * 0.001,
                                                w2->GetAt(i + 4).GetNumber() * 0.001});
                i += 5;
            } else if (IsCID(w2->GetAt(i), c) && SLAsArray(next)) {
                const COLArray* list = SLAsArray(next);
                // The list form spends three numbers on each CID; one or two left over at the end
                // are ignored.
                for (int32_t j = 0; j + 2 < list->GetCount() && c <= UINT32_MAX; j += 3) {
                    const CDPKObjectHandle a = list->GetAt(j), b = list->GetAt(j + 1),
                                           d = list->GetAt(j + 2);
                    if (!SLIsNumber(a) || !SLIsNumber(b) || !SLIsNumber(d))
                        continue;
                    m_verticalRanges.push_back({static_cast<uint32_t>(c), static_cast<uint32_t>(c),
                                                a.GetNumber() * 0.001, b.GetNumber() * 0.001,
                                                d.GetNumber() * 0.001});
                    ++c;
                }
                i += 2;
            } else {
                i += 1;
            }
        }
        std::stable_sort(
            m_verticalRanges.begin(), m_verticalRanges.end(),
            [](const VerticalRange& a, const VerticalRange& b) { return a.first < b.first; });
    }
}

// Finds the CMap and, for a TrueType descendant with a font file, the table from CID to glyph.
// False means the encoding is unusable, and the constructor then reads neither widths nor Unicode
// maps.
bool CPDFType0Font::SetupCMap(const CDPKObjectHandle& fontDictionary,
                              const CDPKObjectHandle& descendant)
{
    const COLDict* dict = SLDictOf(fontDictionary);
    const CDPKObjectHandle encoding = dict ? dict->Get("Encoding") : CDPKObjectHandle();
    std::string cmapName;
    std::vector<uint8_t> embedded;
    if (encoding.IsName() && encoding.GetName()) {
        cmapName = encoding.GetName();
        m_encodingName = cmapName;
    } else if (COLStream* stream = SLAsStream(encoding)) {
        // The stream's bytes go to the resources together with its CMapName, while WMode is taken
        // from the stream's dictionary and can make the font vertical by itself.
        ReadStreamBytes(stream, kMaxToUnicodeBytes, embedded);
        m_embeddedCMap = true;
        const COLDict* streamDict = SLDictOf(encoding);
        const CDPKObjectHandle name = streamDict ? streamDict->Get("CMapName") : CDPKObjectHandle();
        if (name.IsName() && name.GetName())
            cmapName = name.GetName();
        const CDPKObjectHandle wmode = streamDict ? streamDict->Get("WMode") : CDPKObjectHandle();
        if (wmode.IsInteger())
            m_wmode = wmode.GetInteger();
    } else {
        return false;
    }
    CPDFFontResources* resources = GetPDFFontResources();
    if (!m_collection.empty())
        m_cmap = resources->GetCMap(m_collection, cmapName, embedded.empty() ? nullptr : embedded.data(),
                                    embedded.size());
    if (m_kind != kSLFontCIDTrueType)
        return true;
    // Without a font file, an encoding given as a stream is refused for TrueType; a named one is
    // enough.
    if (!HasFontFile()) {
        if (!encoding.IsName())
            return false;
        if (!m_cmap && !m_collection.empty())
            m_cmap = resources->GetCMap(m_collection, cmapName, nullptr, 0);
        return true;
    }
    const COLDict* cidFont = SLDictOf(descendant);
    const CDPKObjectHandle map = cidFont ? cidFont->Get("CIDToGIDMap") : CDPKObjectHandle();
    if (COLStream* stream = SLAsStream(map)) {
        std::vector<uint8_t> bytes;
        // 65536 CIDs of two bytes each are all a font can address.
        if (ReadStreamBytes(stream, size_t(2) << 16, bytes)) {
            // Each glyph number is two bytes, high byte first, at twice its CID: bytes 00 03 at
            // offset 10 send CID 5 to glyph 3. An odd last byte is dropped by the division.
            m_cidToGid.resize(bytes.size() / 2);
            for (size_t i = 0; i < m_cidToGid.size(); ++i)
                m_cidToGid[i] = static_cast<uint16_t>(bytes[2 * i] << 8 | bytes[2 * i + 1]);
        }
    } else if (SLNameIs(map, "Identity") && !m_embeddedCMap) {
        // A CMap the file embeds says which CID each code is, whatever its
        // name; a CMap only named may stand for the identity.
        if (!m_cmap || m_cmap->GetName().find("Identity") == std::string::npos) {
            // The reference on the replaced CMap is given back before the pointer is overwritten,
            // or it would leak.
            if (m_cmap)
                m_cmap->Release();
            m_cmap = resources->GetCMap("Adobe-Identity", "Identity", nullptr, 0);
        }
    }
    return true;
}

// Either source is enough: a WMode of 1 from the encoding stream, or a CMap that writes
// vertically.
int32_t CPDFType0Font::IsVertical() const
{
    if (m_wmode == 1)
        return 1;
    return m_cmap && m_cmap->GetWritingMode() == 1 ? 1 : 0;
}

// Gives one Unicode value from the CID or from the code, whichever the chosen conversion is keyed
// by. The answer is 0 only without room for output or with a charset that has no code page here.
int32_t CPDFType0Font::ConvertCode(uint32_t cid, uint32_t code, int32_t* unicode,
                                   int32_t capacity) const
{
    if (!unicode || capacity < 1)
        return 0;
    const std::string name = m_cmap ? m_cmap->GetName() : std::string();
    const bool identity = EqualsNoCase(name, "Identity-H") || EqualsNoCase(name, "Identity-V");
    const bool ucs2 = EqualsNoCase(name, "UniGB-UCS2-H") || EqualsNoCase(name, "UniGB-UCS2-V");
    int32_t codePage = 0;
    uint32_t value = code;
    // The codes of a CMap embedded in the file are the writer's own, not
    // those of a code page: only the CID says which character it is.
    if ((identity || ucs2 || m_embeddedCMap) && EqualsNoCase(m_collection, "Adobe-GB1")) {
        codePage = kCodeConvertGB1CID;
        value = cid;
    } else if ((identity || m_embeddedCMap) && EqualsNoCase(m_collection, "Adobe-CNS1")) {
        codePage = kCodeConvertCNS1CID;
        value = cid;
    } else {
        switch (m_charset) {
        case 0: codePage = 0; break;
        case 128: codePage = 932; break;
        case 130: codePage = 949; break;
        case 134: codePage = 936; break;
        case 136: codePage = 950; break;
        default: return 0;
        }
    }
    uint16_t converted = 0;
    GetCodeConvert()->CodeToUnicode(codePage, value, &converted);
    // A character the tables do not know becomes a space, so it still counts as one character in
    // the text.
    unicode[0] = converted ? converted : 0x20;
    return 1;
}

// Answers the number of bytes used, 0 only for a null or empty string. The output pointers tested
// for null below are optional.
int32_t CPDFType0Font::DecodeChar(const uint8_t* bytes, int32_t length, uint32_t* code,
                                  int32_t* unicode, int32_t capacity, int32_t* unicodeCount,
                                  double* width, double* w1y, double* vx, double* vy,
                                  std::string* glyphName, int32_t* glyphIndex)
{
    if (!bytes || length <= 0)
        return 0;
    size_t consumed = 0;
    uint32_t cid = 0;
    if (m_cmap)
        cid = m_cmap->GetCID(bytes, static_cast<size_t>(length), consumed);
    int32_t n = static_cast<int32_t>(consumed);
    uint32_t value = 0;
    // For this kind the code handed back is the CID itself, and the byte count stays the one the
    // CMap reported.
    if (cid != 0 && m_kind == kSLFontCIDType0C) {
        value = cid;
    } else if (bytes[0] > 0x80 || n == 2) {
        n = 2;
        // The first byte goes into the low eight bits, so A3 A8 gives 0xA8A3, the order
        // VerticalForm and ConvertCode receive. A lead byte at the very end of the string stands
        // alone, and the clamp below brings n back to 1.
        value = bytes[0] | (length >= 2 ? static_cast<uint32_t>(bytes[1]) << 8 : 0);
        // Only the code changes to its vertical form; cid stays, so glyph index and metrics are
        // still those of the original character.
        if (m_cmap && m_cmap->GetWritingMode() == 1 && EqualsNoCase(m_collection, "Adobe-GB1"))
            value = VerticalForm(value);
    } else {
        value = bytes[0];
        n = 1;
    }
    // Always at least one byte, never past the string.
    n = std::clamp(n, 1, length);

    if (glyphIndex) {
        *glyphIndex = 0;
        // The table may be shorter than the CID range, or empty, so the CID is checked against its
        // size before it is used as an index.
        const bool mapped = cid < m_cidToGid.size();
        if (m_cmap && m_kind == kSLFontCIDType0C)
            *glyphIndex = mapped ? m_cidToGid[cid] : static_cast<int32_t>(cid);
        else if (m_cmap && m_kind == kSLFontCIDTrueType)
            // Without a map the program's glyphs are numbered by CID, as
            // the CIDs of an identity CMap or of one the file embeds are.
            *glyphIndex = mapped ? m_cidToGid[cid]
                          : StartsWithNoCase(m_cmap->GetName(), "Identity") ||
                                    (m_embeddedCMap && m_cidToGid.empty())
                              ? static_cast<int32_t>(cid)
                              : 0;
    }

    int32_t stored = 0;
    if (m_toUnicode) {
        // A ToUnicode map is keyed by the shown code, the collection's map by CID.
        uint32_t shown = cid;
        if (!m_toUnicodeByCID) {
            // The key is built with the first byte highest, the opposite of value: bytes 12 34
            // give 0x1234 here and 0x3412 there.
            shown = 0;
            for (int32_t i = 0; i < n && i < 4; ++i)
                shown = shown << 8 | bytes[i];
        }
        stored = MapUnicode(m_toUnicode, shown, unicode, capacity);
        if (stored == 0 && !m_knownCollection)
            stored = MapUnicode(m_toUnicode, bytes[0], unicode, capacity);
    }
    // With a Unicode CMap the code is already the character, so this replaces whatever the
    // ToUnicode map gave, even several values. When value holds the bytes 4E 2D as 0x2D4E, the
    // swap restores 0x4E2D.
    if (m_cmap && m_cmap->IsUnicode() && unicode && capacity > 0) {
        unicode[0] = static_cast<int32_t>((value & 0xFF) << 8 | (value >> 8 & 0xFF));
        stored = 1;
    } else if (stored == 0) {
        stored = ConvertCode(cid, value, unicode, capacity);
    }
    if (code)
        *code = value;
    if (unicodeCount)
        *unicodeCount = stored;

    // The entries not set below stay zero: a vertical character reports no width, a horizontal one
    // no w1y, vx or vy.
    double metrics[4] = {};  // width, w1y, vx, vy
    const int32_t cmapMode = m_cmap ? m_cmap->GetWritingMode() : 0;
    if (m_wmode == 1 || (m_wmode == 0 && m_cmap && cmapMode == 1)) {
        if (const VerticalRange* range = FindRange(m_verticalRanges, cid)) {
            metrics[1] = range->w1y;
            metrics[2] = range->vx;
            metrics[3] = range->vy;
        } else {
            metrics[1] = m_defaults[1];
            // A CID outside the W2 ranges is centred on half the default width, not on its own
            // width from W. With DW 1000 and DW2 880 -1000 the metrics are -1.0, 0.5 and 0.88.
            metrics[2] = m_defaults[0] * 0.5;
            metrics[3] = m_defaults[2];
        }
    } else if (m_wmode == 0 && m_cmap && cmapMode == 0) {
        const WidthRange* range = FindRange(m_widthRanges, cid);
        metrics[0] = range ? range->width : m_defaults[0];
    } else if (m_wmode == 0 && !m_cmap) {
        // With no CMap there is no CID to look up, so the byte count decides: a one-byte character
        // is half as wide as a two-byte one.
        metrics[0] = n == 1 ? m_defaults[0] * 0.5 : m_defaults[0];
    }
    if (width)
        *width = metrics[0];
    if (w1y)
        *w1y = metrics[1];
    if (vx)
        *vx = metrics[2];
    if (vy)
        *vy = metrics[3];
    // Glyphs are reported by index here; clearing the name keeps one left from an earlier
    // character from being taken for this one's.
    if (glyphName)
        glyphName->clear();
    return n;
}
