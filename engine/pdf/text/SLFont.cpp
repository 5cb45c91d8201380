/*
 * Holds what the PDF font kinds share: choosing the class for a font dictionary, counting
 * references, reading the descriptor and getting a font into the font engine. Create picks the
 * class from Subtype. ReadDescriptor then settles the flags, metrics, embedded program and
 * sometimes a more exact kind, on which ApplyStyleSuffix and LoadIntoEngine depend, so it has to
 * run before them. LoadIntoEngine loads the embedded program, through the program cache when there
 * is one, or asks for the font by name, and falls back to LoadSubstitute when that fails.
 */
#include "pdf/text/SLFont.h"

#include <algorithm>
#include <memory>

#include "foundation/CodePage.h"
#include "pdf/text/PDF8BitFont.h"
#include "pdf/text/PDFType0Font.h"
#include "pdf/text/PDFStandardFonts.h"
#include "pdf/text/PDFType3Font.h"
#include "pdf/text/SLFontProgramCache.h"
#include "pdf/content/SLObjectValues.h"
#include "pdf/document/DPKFontEngine.h"
#include "pdf/parser/CommonStream.h"
#include "pdf/parser/OLArray.h"
#include "pdf/parser/OLDict.h"
#include "pdf/parser/OLStream.h"
#include "pdf/parser/OLString.h"
#include "pdf/parser/PDFParser.h"
#include "pdf/text/PDFToUnicodeMap.h"

namespace {

constexpr int32_t kReadBlock = 4096;

std::string NameText(const CDPKObjectHandle& handle)
{
    const char* name = handle.IsName() ? handle.GetName() : nullptr;
    return name ? std::string(name) : std::string();
}

bool StringText(const CDPKObjectHandle& handle, std::string& text)
{
    // The kind is tested before the cast, because the static_cast itself checks nothing. On false
    // the text is left as it was, so a caller's earlier value survives a missing entry.
    if (handle.GetValueKind() != kOLKindString || !handle.GetObject())
        return false;
    auto* string = static_cast<COLString*>(handle.GetObject());
    text.assign(reinterpret_cast<const char*>(string->GetBytes()),
                static_cast<size_t>(string->GetLength() > 0 ? string->GetLength() : 0));
    return true;
}

// The object a reference handle points to, or the handle itself.
CDPKObjectHandle Resolve(CPDFParser* document, const CDPKObjectHandle& handle)
{
    if (!handle.IsReference())
        return handle;
    return document ? document->GetObject(handle.GetRefNumber(), handle.GetRefGeneration())
                    : CDPKObjectHandle::Null();
}

// The font engine takes names as wide strings of the system code page.
std::wstring WideName(const std::string& name)
{
    if (name.empty())
        return std::wstring();
    // The converted buffer belongs to this function, and the unique_ptr frees it after the copy. A
    // failed conversion gives an empty name, which callers treat as having no name.
    std::unique_ptr<wchar_t[]> wide(MultiByteToWide(name.c_str(), 0));
    return wide ? std::wstring(wide.get()) : std::wstring();
}

}  // namespace

// Reads the decoded stream in blocks up to maxBytes. False means there was no decoded stream at
// all; an empty stream still answers true with no bytes, so callers that need content must test
// the size themselves.
bool CSLFont::ReadStreamBytes(COLStream* stream, size_t maxBytes, std::vector<uint8_t>& bytes,
                              bool* truncated)
{
    bytes.clear();
    if (truncated)
        *truncated = false;
    ICommonStream* data = stream ? stream->GetDecodedStream() : nullptr;
    if (!data)
        return false;
    data->Reset();
    for (;;) {
        const size_t at = bytes.size();
        // At the limit one more byte is tried, which tells a stream that ends exactly there from
        // one that goes on. With a limit of 10000 the reads are 4096, 4096 and 1808 bytes, then
        // the probe.
        if (at >= maxBytes) {
            uint8_t probe = 0;
            int32_t count = 0;
            data->Read(&probe, 1, &count);
            if (truncated)
                *truncated = count > 0;
            break;
        }
        const size_t want = std::min(static_cast<size_t>(kReadBlock), maxBytes - at);
        bytes.resize(at + want);
        int32_t count = 0;
        data->Read(bytes.data() + at, static_cast<int32_t>(want), &count);
        // Shrinks the buffer back to what was really read; a negative count is taken as zero. A
        // short read counts as the end of the stream, so the probe above is not reached and
        // truncated stays false.
        bytes.resize(at + static_cast<size_t>(count > 0 ? count : 0));
        if (count < static_cast<int32_t>(want))
            break;
    }
    data->Close();
    data->Release();
    return true;
}

CSLFont* CSLFont::Create(const Context& context, const std::string& resourceName,
                         CSLFontProgramCache* programCache, int32_t loadFlags,
                         const CDPKObjectHandle& fontObject, const CDPKObjectHandle& fontDictionary)
{
    const COLDict* dict = SLDictOf(fontDictionary);
    const std::string baseFont = dict ? NameText(dict->Get("BaseFont")) : std::string();
    // Each font made with an engine draws its own serial, whatever its kind, and LoadIntoEngine
    // later passes it along with every load request. Without an engine the serial is 0.
    const int32_t serial = context.engine ? context.engine->NextFontSerial() : 0;
    const std::string subtype = dict ? NameText(dict->Get("Subtype")) : std::string();
    if (subtype == "Type0")
        return new CPDFType0Font(context, resourceName, programCache, loadFlags, fontObject,
                                 baseFont, serial, fontDictionary);
    if (subtype == "Type3")
        return new CPDFType3Font(context, resourceName, programCache, loadFlags, fontObject,
                                 baseFont, serial, fontDictionary);
    // A missing or unrecognised Subtype still yields a one-byte font, of unknown kind.
    // LoadIntoEngine has no program format for that kind, and ReadDescriptor accepts no embedded
    // program for it.
    int32_t kind = kSLFontUnknown;
    if (subtype == "Type1" || subtype == "MMType1")
        kind = kSLFontType1;
    else if (subtype == "Type1C")
        kind = kSLFontType1C;
    else if (subtype == "TrueType")
        kind = kSLFontTrueType;
    return new CPDF8BitFont(context, resourceName, programCache, loadFlags, fontObject, baseFont,
                            serial, kind, fontDictionary);
}

CSLFont::CSLFont(const Context& context, const std::string& resourceName, int32_t loadFlags,
                 const CDPKObjectHandle& fontObject, const std::string& baseFont, int32_t serial,
                 int32_t kind)
    : m_context(context),
      m_resourceName(resourceName),
      m_fontObject(fontObject),
      m_baseFontStripped(baseFont),
      m_baseFont(baseFont),
      m_kind(kind),
      m_loadFlags(loadFlags),
      m_serial(serial)
{
    // Only this copy loses its subset tag here; m_baseFont keeps it, so that ReadDescriptor can
    // compare the full name with the descriptor's.
    StripSubsetTag(m_baseFontStripped);
}

CSLFont::~CSLFont() = default;

int32_t CSLFont::Release()
{
    // The object deletes itself with the last reference, so a caller must not touch the font after
    // a result of 0.
    if (--m_refCount > 0)
        return m_refCount;
    delete this;
    return 0;
}

// Makes a slot own a reference to another font, or to none when font is null. The new font is
// retained before the old one is released, because the old font might hold the last other
// reference to it.
void CSLFont::Hold(CSLFont*& slot, CSLFont* font)
{
    if (font == slot)
        return;
    if (font)
        font->AddRef();
    if (slot)
        slot->Release();
    slot = font;
}

void CSLFont::StripSubsetTag(std::string& name)
{
    // The plus sign must be the seventh character and the six before it must lie in 0x40 to 0x5B.
    // "ABCDEF+Arial" becomes "Arial", while "abcdef+Arial" and "AB+Arial" stay whole.
    if (name.find('+') != 6)
        return;
    for (size_t i = 0; i < 6; ++i)
        if (static_cast<uint8_t>(name[i]) < 0x40 || static_cast<uint8_t>(name[i]) > 0x5B)
            return;
    name.erase(0, 7);
}

// Fills in the descriptor's values for the dictionary that owns it, which for a composite font is
// the descendant. m_kind must already be set, since it decides which embedded program is accepted,
// and it may be refined here.
void CSLFont::ReadDescriptor(const CDPKObjectHandle& owner)
{
    // These defaults are set before the early return, so a font without a descriptor has them too,
    // and a program found by an earlier call is dropped.
    m_flags = 2;
    m_missingWidth = 0;
    m_fontFile = CDPKObjectHandle();
    const COLDict* ownerDict = SLDictOf(owner);
    const COLDict* descriptor = ownerDict ? SLAsDict(ownerDict->Get("FontDescriptor")) : nullptr;
    if (!descriptor)
        return;
    const CDPKObjectHandle flags = descriptor->Get("Flags");
    if (flags.IsInteger())
        m_flags = flags.GetInteger();
    const CDPKObjectHandle fontName = descriptor->Get("FontName");
    if (fontName.IsName()) {
        m_descriptorFontName = NameText(fontName);
        // A tagged descriptor name that differs from BaseFont takes its place, tag included. The
        // test looks only at the position of the plus sign; StripSubsetTag then checks the letters
        // for the descriptor's own copy.
        if (m_descriptorFontName != m_baseFont && m_descriptorFontName.find('+') == 6)
            m_baseFont = m_descriptorFontName;
        StripSubsetTag(m_descriptorFontName);
    }
    StringText(descriptor->Get("FontFamily"), m_fontFamily);

    // An embedded program counts only behind an indirect reference.
    const CDPKObjectHandle fontFile = descriptor->GetDirect("FontFile");
    // GetDirect is used for the three program entries because the reference itself is wanted: its
    // number becomes the cache key in LoadIntoEngine. The first entry that suits the kind wins, in
    // the order FontFile, FontFile2, FontFile3.
    if (fontFile.IsReference() && m_kind == kSLFontType1)
        m_fontFile = fontFile;
    const CDPKObjectHandle fontFile2 = descriptor->GetDirect("FontFile2");
    if (!m_fontFile.IsReference() && fontFile2.IsReference() &&
        (m_kind == kSLFontTrueType || m_kind == kSLFontCIDTrueType))
        m_fontFile = fontFile2;
    const CDPKObjectHandle fontFile3 = descriptor->GetDirect("FontFile3");
    if (!m_fontFile.IsReference() && fontFile3.IsReference()) {
        // The handle keeps the stream alive while its dictionary is read.
        const CDPKObjectHandle program = Resolve(m_context.document, fontFile3);
        const COLDict* streamDict = SLAsStream(program) ? SLDictOf(program) : nullptr;
        const std::string subtype = streamDict ? NameText(streamDict->Get("Subtype")) : std::string();
        if (subtype == "Type1" && m_kind == kSLFontType1) {
            m_fontFile = fontFile3;
        } else if (subtype == "Type1C" && (m_kind == kSLFontType1C || m_kind == kSLFontType1)) {
            // The kind follows the program, not the dictionary's Subtype: a Type1 font with a
            // compact program becomes Type1C here, and LoadIntoEngine then selects the matching
            // format.
            m_kind = kSLFontType1C;
            m_fontFile = fontFile3;
        } else if (subtype == "TrueType" && m_kind == kSLFontTrueType) {
            m_fontFile = fontFile3;
        } else if (subtype == "CIDFontType0C" && m_kind == kSLFontCIDType0) {
            m_kind = kSLFontCIDType0C;
            m_fontFile = fontFile3;
        } else if (subtype == "OpenType") {
            // An OpenType program serves a font of either outline kind, and
            // its outlines decide how its glyphs are reached: CFF outlines
            // (the tag "OTTO") as a compact program's, TrueType outlines as
            // a TrueType program's.
            std::vector<uint8_t> tag;
            // Four bytes are enough for the tag. The size test guards the comparison, as an empty
            // or shorter tag could otherwise match the start of "OTTO".
            const bool cff = ReadStreamBytes(SLAsStream(program), 4, tag) && tag.size() == 4 &&
                             std::equal(tag.begin(), tag.end(), "OTTO");
            if (m_kind == kSLFontType1 || m_kind == kSLFontType1C || m_kind == kSLFontTrueType) {
                m_kind = cff ? kSLFontType1C : kSLFontTrueType;
                m_fontFile = fontFile3;
            } else if (m_kind == kSLFontCIDType0 || m_kind == kSLFontCIDTrueType) {
                m_kind = cff ? kSLFontCIDType0C : kSLFontCIDTrueType;
                m_fontFile = fontFile3;
            }
        }
    }

    const CDPKObjectHandle missingWidth = descriptor->Get("MissingWidth");
    if (SLIsNumber(missingWidth))
        m_missingWidth = missingWidth.GetNumber();
    const CDPKObjectHandle ascent = descriptor->Get("Ascent");
    // A zero ascent or descent is ignored and the member keeps its earlier value. Others go from
    // thousandths to text units, so 718 is stored as 0.718.
    if (SLIsNumber(ascent) && ascent.GetNumber() * 0.001 != 0)
        m_ascent = ascent.GetNumber() * 0.001;
    const CDPKObjectHandle descent = descriptor->Get("Descent");
    if (SLIsNumber(descent) && descent.GetNumber() * 0.001 != 0)
        m_descent = descent.GetNumber() * 0.001;
    const COLArray* bbox = SLAsArray(descriptor->Get("FontBBox"));
    if (bbox && bbox->GetCount() >= 4) {
        SLReadNumbers(bbox, 4, m_bbox);
        for (double& value : m_bbox)
            value *= 0.001;
    }
}

// Copies the Unicode values of a code into the caller's array and answers how many were stored,
// which is at most capacity. The result is 0 for a null map, a null array or an unmapped code.
int32_t CSLFont::MapUnicode(const CPDFToUnicodeMap* map, uint32_t code, int32_t* unicode,
                            int32_t capacity)
{
    uint32_t values[CPDFToUnicodeMap::kMaxSequence] = {};
    const int32_t count = map ? map->MapCode(code, values, CPDFToUnicodeMap::kMaxSequence) : 0;
    int32_t stored = 0;
    for (; unicode && stored < count && stored < capacity; ++stored)
        unicode[stored] = static_cast<int32_t>(values[stored]);
    return stored;
}

int32_t CSLFont::FontManagerCharset(const std::string& name) const
{
    if (!m_context.engine)
        return 0;
    const std::wstring wide = WideName(name);
    return static_cast<int32_t>(m_context.engine->GetFontCharset(wide.c_str()));
}

bool CSLFont::ReadCIDSystemInfo(const CDPKObjectHandle& dictionary, std::string& collection)
{
    // The collection stays empty unless both strings are present, so no half-built name can reach
    // the caller. Registry "Adobe" and ordering "GB1" give "Adobe-GB1".
    collection.clear();
    const COLDict* dict = SLDictOf(dictionary);
    const COLDict* info = dict ? SLAsDict(dict->Get("CIDSystemInfo")) : nullptr;
    std::string registry, ordering;
    if (!info || !StringText(info->Get("Registry"), registry) ||
        !StringText(info->Get("Ordering"), ordering))
        return false;
    collection = registry + "-" + ordering;
    return true;
}

// Turns a style suffix of a TrueType name into a style and a spaced name: "Arial,Bold" becomes
// "Arial Bold" with the bold style. It applies only without an embedded program, so ReadDescriptor
// must have settled m_fontFile and m_kind first.
void CSLFont::ApplyStyleSuffix()
{
    if ((m_kind != kSLFontTrueType && m_kind != kSLFontCIDTrueType) || m_fontFile.IsReference())
        return;
    // A comma takes precedence over a hyphen, so "Foo-Bar,Bold" splits into "Foo-Bar" and "Bold".
    size_t split = m_baseFont.find(',');
    if (split == std::string::npos)
        split = m_baseFont.find('-');
    if (split == std::string::npos)
        return;
    const std::string full = m_baseFont;
    const std::string suffix = full.substr(split + 1);
    m_baseFont = full.substr(0, split);
    if (suffix == "Bold") {
        m_style = kSLFontStyleBold;
        m_baseFont += " Bold";
    } else if (suffix == "Italic") {
        m_style = kSLFontStyleItalic;
        m_baseFont += " Italic";
    } else if (suffix == "BoldItalic") {
        m_style = kSLFontStyleBoldItalic;
        m_baseFont += " Bold Italic";
    } else {
        // The suffix was no style word but part of the name, as in "Foo-Roman", so the full name
        // is put back.
        m_style = kSLFontStyleNone;
        m_baseFont = full;
    }
}

CPDFToUnicodeMap* CSLFont::ReadToUnicode(const CDPKObjectHandle& fontDictionary)
{
    const COLDict* dict = SLDictOf(fontDictionary);
    // The handle keeps a stream the parser does not cache alive.
    const CDPKObjectHandle held = dict ? dict->Get("ToUnicode") : CDPKObjectHandle();
    COLStream* stream = SLAsStream(held);
    std::vector<uint8_t> bytes;
    // No truncation flag is requested, so a map longer than the limit is still used as far as it
    // was read.
    if (!stream || !ReadStreamBytes(stream, kMaxToUnicodeBytes, bytes))
        return nullptr;
    m_hasToUnicode = true;
    // The caller owns the new map. The view it is built from points into the local buffer, which
    // is gone once this function returns.
    return new CPDFToUnicodeMap(
        std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

bool CSLFont::ReadFontProgram(std::vector<uint8_t>& bytes)
{
    bytes.clear();
    const CDPKObjectHandle held = Resolve(m_context.document, m_fontFile);
    COLStream* stream = SLAsStream(held);
    if (!stream) {
        // A reference that leads to no stream is dropped, and from then on the font counts as one
        // without an embedded program. A program that is merely too long keeps its reference but
        // yields no bytes, since a cut program would be incomplete.
        m_fontFile = CDPKObjectHandle();
        return false;
    }
    bool truncated = false;
    if (!ReadStreamBytes(stream, kMaxFontProgramBytes, bytes, &truncated) || truncated) {
        bytes.clear();
        return false;
    }
    return !bytes.empty();
}

bool CSLFont::LoadIntoEngine(CSLFontProgramCache* programCache, int32_t encodingId)
{
    CDPKFontEngine* engine = m_context.engine;
    if (!engine)
        return false;
    if (!m_fontFile.IsReference()) {
        // Installed fonts are looked up without the subset tag, and the resource name stands in
        // when the base font name is empty.
        StripSubsetTag(m_baseFont);
        std::wstring name = WideName(m_baseFont);
        if (name.empty())
            name = WideName(m_resourceName);
        return engine->LoadFontByName(name, m_style, static_cast<uint32_t>(m_charset), m_serial, true) ||
               LoadSubstitute();
    }
    const int32_t key = m_fontFile.GetRefNumber();
    CSLFontProgramCache::Record* record = programCache ? programCache->Find(key) : nullptr;
    std::vector<uint8_t> read;
    if (!record) {
        // The result is not tested: on failure the vector is empty, and it goes to the cache like
        // any other, so a later hit on this key finds no bytes and leads to the substitute.
        ReadFontProgram(read);
        if (programCache)
            record = programCache->Add(key, std::move(read));
    }
    // With a cache the bytes live in its record and m_programBytes points into them, so the record
    // has to stay in place for as long as the pointer is used.
    const std::vector<uint8_t>& bytes = record ? record->bytes : read;
    m_programBytes = bytes.empty() ? nullptr : bytes.data();
    m_programLength = static_cast<int32_t>(bytes.size());
    int32_t format = -1;
    switch (m_kind) {
    case kSLFontType1: format = kSLProgramType1; break;
    case kSLFontType1C: format = kSLProgramType1C; break;
    case kSLFontTrueType: format = kSLProgramTrueType; break;
    case kSLFontCIDType0: case kSLFontCIDType0C: case kSLFontCIDTrueType:
        format = kSLProgramCID;
        break;
    default:
        break;
    }
    // Kinds without a format, such as Type 3 and unknown ones, keep -1 and never reach the engine
    // call.
    const bool loaded = m_programBytes && format >= 0 &&
                        engine->LoadFontFromMemory(WideName(m_baseFont), m_programBytes, bytes.size(), format,
                                                   m_resourceName, m_serial, static_cast<uint32_t>(encodingId));
    if (!programCache)
        m_programBytes = nullptr;  // the bytes read here do not outlive this call
    // Keeps the length in step with the pointer: it is 0 whenever no bytes are held after this
    // call.
    m_programLengthKept = m_programBytes ? m_programLength : 0;
    // A program the engine refuses (or that cannot be read) leaves the text
    // to a system font: the font's own name when one is installed, else the
    // standard font its descriptor describes. Its widths still place the
    // glyphs.
    return loaded || LoadSubstitute();
}

// Finds a system font for a simple font that could not be loaded. It uses the engine without a
// null test and relies on LoadIntoEngine having made one.
bool CSLFont::LoadSubstitute()
{
    // Composite fonts reach glyphs by CID, and fonts of a double-byte
    // character set draw in that set's default font.
    if (IsCIDFont() || m_charset != 0 || m_kind == kSLFontType3)
        return false;
    CDPKFontEngine* engine = m_context.engine;
    std::string name = m_baseFont;
    StripSubsetTag(name);
    const std::string_view alias = FindPDFFontAlias(name);
    if (!alias.empty())
        name = alias;
    int32_t style = m_style;
    std::wstring wide = WideName(name);
    // The font's own name, or its alias, is tried here only when a program was embedded; otherwise
    // LoadIntoEngine has already asked for the base font by name.
    bool loaded = m_fontFile.IsReference() && !wide.empty() &&
                  engine->LoadFontByName(wide, style, 0, m_serial, true);
    if (loaded) {
        m_style = style;
    } else {
        // The name's style words count as the descriptor's flags do.
        int32_t flags = m_flags;
        // Words in the name add to the descriptor's flags and never clear them. A name such as
        // "Foo-BoldOblique" sets both the bold and the italic flag, even if the descriptor gave
        // neither.
        if (name.find("Bold") != std::string::npos)
            flags |= kSLFontFlagForceBold;
        if (name.find("Italic") != std::string::npos || name.find("Oblique") != std::string::npos)
            flags |= kSLFontFlagItalic;
        wide = WideName(PDFSubstituteFontName(flags));
        style = kSLFontStyleNone;
        loaded = engine->LoadFontByName(wide, style, 0, m_serial, true);
        // The substitute's own face carries the style.
        if (loaded)
            m_style = kSLFontStyleNone;
    }
    // Set for either route, so a font found under its own name in place of its embedded program
    // also counts as substituted.
    m_substituted = loaded;
    return loaded;
}
