/*
 * Turns the dictionary of a one-byte font into 256-entry tables of glyph names, widths and program
 * glyphs plus a code-to-Unicode map, all filled during construction and afterwards only read by
 * DecodeChar. The steps depend on each other: the encoding settles the glyph names, the names fill
 * the gaps ToUnicode leaves in the map, and they also select built-in widths when the dictionary
 * has no Widths. Encoding and widths are read before the font program is loaded, and once more
 * when the engine refuses a symbolic TrueType program. Glyph choice comes last, since it needs the
 * program registered with the engine.
 */
#include "pdf/text/PDF8BitFont.h"

#include <charconv>

#include "pdf/content/SLObjectValues.h"
#include "pdf/document/DPKFontEngine.h"
#include "pdf/parser/OLArray.h"
#include "pdf/parser/OLDict.h"
#include "pdf/parser/PDFCharacters.h"
#include "pdf/text/CodeConvert.h"
#include "pdf/text/PDFFontResources.h"
#include "pdf/text/PDFStandardFonts.h"
#include "pdf/text/PDFToUnicodeMap.h"

namespace {

// Bits of the Flags entry of a PDF font descriptor. ReadWidths recomputes the fixed-pitch bit
// whenever the dictionary has a Widths array; the symbolic bit decides whether a TrueType
// program's charmap goes before the encoding.
constexpr int32_t kFlagFixedPitch = 1;
constexpr int32_t kFlagSymbolic = 4;

bool IsHexDigit(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f');
}
bool IsHexLetter(char c) { return (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f'); }
bool IsLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// A name of the hexadecimal kind: a letter and two hexadecimal digits, or
// two hexadecimal digits, with at least one digit a letter A-F.
bool IsHexGlyphName(const std::string& name)
{
    // A letter among the digits is required because "C41" or "41" could just as well be decimal.
    // "C4F" and "4F" qualify, and one such name makes MapGlyphNames read the numbers of the whole
    // font as hexadecimal.
    if (name.size() == 3)
        return IsLetter(name[0]) && IsHexDigit(name[1]) && IsHexDigit(name[2]) &&
               (IsHexLetter(name[1]) || IsHexLetter(name[2]));
    if (name.size() == 2)
        return IsHexDigit(name[0]) && IsHexDigit(name[1]) &&
               (IsHexLetter(name[0]) || IsHexLetter(name[1]));
    return false;
}

// The number in text from its start, in base; -1 when it does not start
// with a digit.
int32_t LeadingNumber(std::string_view text, int base)
{
    int32_t value = -1;
    // from_chars stops at the first character that is no digit of the base, so "65a" in base 10
    // gives 65. A number too large for 32 bits reports an error and ends as -1.
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, base);
    return error == std::errc() && end != text.data() ? value : -1;
}

// The Unicode value a glyph name of the numbered kinds (C41, 41, g65, cid65)
// stands for, or -1.
int32_t NumberedGlyphValue(const std::string& name, bool hexNames)
{
    const size_t n = name.size();
    // The hexadecimal forms must be tested first, because the same names also fit the decimal
    // forms below. With hexNames "C41" is 0x41 = 65, without it 41; "65" is 0x65 = 101 with it, 65
    // without.
    if (hexNames && n == 3 && IsLetter(name[0]) && IsHexDigit(name[1]) && IsHexDigit(name[2]))
        return LeadingNumber(std::string_view(name).substr(1), 16);
    if (hexNames && n == 2 && IsHexDigit(name[0]) && IsHexDigit(name[1]))
        return LeadingNumber(name, 16);
    if (!hexNames && n >= 2 && n <= 4 && PDFIsDigit(name[0]) && PDFIsDigit(name[1]))
        return LeadingNumber(name, 10);
    // One character of any kind, then decimal digits: "g65" gives 65 and "G100" gives 100.
    // Hexadecimal fonts get here too, with names that have too many characters for the forms
    // above.
    if (n >= 3 && n <= 5 && PDFIsDigit(name[1]) && PDFIsDigit(name[2]))
        return LeadingNumber(std::string_view(name).substr(1), 10);
    if (n >= 4 && n <= 6 && PDFIsDigit(name[2]) && PDFIsDigit(name[3]))
        return LeadingNumber(std::string_view(name).substr(2), 10);
    return -1;
}

// The table and charmap selector of a base encoding name; false for a name
// that selects none.
bool EncodingOfName(const CDPKObjectHandle& name, int32_t& table, int32_t& encodingId,
                    std::string* encodingName)
{
    struct Row {
        const char* name;
        int32_t table;
        int32_t id;
        const char* shortName;
    };
    static constexpr Row kRows[] = {
        {"MacRomanEncoding", kPDFEncodingMacRoman, CPDF8BitFont::kEncodingIdMacRoman, "MacRoman"},
        {"MacExpertEncoding", kPDFEncodingMacExpert, CPDF8BitFont::kEncodingIdMacExpert,
         "MacExpert"},
        {"WinAnsiEncoding", kPDFEncodingWinAnsi, CPDF8BitFont::kEncodingIdWinAnsi, "Ansi"},
        {"StandardEncoding", kPDFEncodingStandard, CPDF8BitFont::kEncodingIdStandard, "Standard"},
    };
    for (const Row& row : kRows) {
        if (SLNameIs(name, row.name)) {
            table = row.table;
            encodingId = row.id;
            if (encodingName)
                *encodingName = row.shortName;
            return true;
        }
    }
    // Nothing has been written to the outputs at this point, so callers depend on the values they
    // set beforehand, such as a table of -1.
    return false;
}

// Writes the names of an encoding's Differences array over names, and
// marks their codes in named when given.
void ApplyDifferences(const COLArray* differences, std::array<std::string, 256>& names,
                      std::array<bool, 256>* named = nullptr)
{
    if (!differences)
        return;
    // An integer sets the current code and each name takes that code and moves it on by one: [65
    // /A /B 97 /a] names 65, 66 and 97. Names before the first integer count from 0.
    int64_t code = 0;
    for (int32_t i = 0; i < differences->GetCount(); ++i) {
        const CDPKObjectHandle item = differences->GetAt(i);
        if (item.IsInteger()) {
            code = item.GetInteger();
        } else if (item.IsName()) {
            // A negative current code names nothing until the next integer.
            if (code >= 0 && code <= 255 && item.GetName()) {
                names[static_cast<size_t>(code)] = item.GetName();
                if (named)
                    (*named)[static_cast<size_t>(code)] = true;
            }
            // The code advances even when the name was not stored, so names that run past 255 are
            // dropped until the next integer brings the code back into range.
            ++code;
        }
    }
}

// The Unicode value a glyph name stands for when a font program's charmap
// is searched: the standard glyph list's single value, or the value the
// name spells as uniXXXX or uXXXX to uXXXXXX; 0 for none.
uint32_t CharmapValueOfName(const std::string& name)
{
    uint32_t values[CPDFFontResources::kMaxGlyphValues] = {};
    // A charmap search needs one value, so a name that the list gives several values is not
    // settled here and goes on to the uniXXXX forms, which normally yield 0 for it.
    if (GetPDFFontResources()->LookupGlyphUnicode(name, values, true) == 1)
        return values[0];
    // Only uppercase digits pass, although from_chars would take lowercase ones too: "uni004A"
    // gives 0x4A, "uni004a" gives 0. The check also turns away ordinary names that begin with u,
    // such as "union".
    auto hex = [](std::string_view digits) -> uint32_t {
        uint32_t value = 0;
        for (char c : digits) {
            if (!((c >= '0' && c <= '9') || (c >= 'A' && c <= 'F')))
                return 0;
        }
        const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value, 16);
        return error == std::errc() && end == digits.data() + digits.size() ? value : 0;
    };
    // The lengths fix the digit count: "uni" and four digits make 7 characters, "u" and four to
    // six digits make 5 to 7. "u1F600" gives 0x1F600, while "uniD800" is a surrogate and gives 0.
    uint32_t value = 0;
    if (name.size() == 7 && name.starts_with("uni"))
        value = hex(std::string_view(name).substr(3));
    else if (name.size() >= 5 && name.size() <= 7 && name[0] == 'u')
        value = hex(std::string_view(name).substr(1));
    // Surrogates and values beyond Unicode name no character.
    return (value >= 0xD800 && value <= 0xDFFF) || value > 0x10FFFF ? 0 : value;
}

}  // namespace

CPDF8BitFont::CPDF8BitFont(const Context& context, const std::string& resourceName,
                           CSLFontProgramCache* programCache, int32_t loadFlags,
                           const CDPKObjectHandle& fontObject, const std::string& baseFont,
                           int32_t serial, int32_t kind, const CDPKObjectHandle& fontDictionary)
    : CSLFont(context, resourceName, loadFlags, fontObject, baseFont, serial, kind)
{
    // The alias is resolved before anything else looks at the name: the standard-font lookup, the
    // "Symbol" and "ZapfDingbats" tests in ReadEncodingAndWidths and the charset lookup all use
    // the replaced name.
    if (!m_baseFont.empty()) {
        const std::string_view replacement = FindPDFFontAlias(m_baseFont);
        if (!replacement.empty())
            m_baseFont = std::string(replacement);
    }
    const PDFStandardFont* standard = FindPDFStandardFont(m_baseFont);
    m_isStandard = standard != nullptr;
    // The table holds thousandths of the font size while the members hold fractions of it, so a
    // stored 700 becomes 0.7. Widths are scaled the same way in ReadWidths.
    if (standard) {
        m_standardName = standard->name;
        m_ascent = standard->ascent * 0.001;
        m_descent = standard->descent * 0.001;
        for (int i = 0; i < 4; ++i)
            m_bbox[i] = standard->bbox[i] * 0.001;
    } else {
        m_ascent = 0.95;
        m_descent = -0.35;
        for (double& value : m_bbox)
            value = 0;
    }
    ReadDescriptor(fontDictionary);
    ReadEncodingAndWidths(fontDictionary, standard);
    m_metricsReady = true;
    // Computed once, after ReadDescriptor, and used both for the charset and for the second
    // reading below. The charset matters to DecodeChar, which reads two-byte codes when it is not
    // 0.
    const bool symbolicTrueType = m_kind == kSLFontTrueType && (m_flags & kFlagSymbolic);
    if (symbolicTrueType && !HasFontFile())
        m_charset = FontManagerCharset(m_baseFont);
    // The glyphs of a Type 3 font are content streams of the PDF itself, so there is no program to
    // load and no system font to stand in.
    if (m_kind != kSLFontType3) {
        ApplyStyleSuffix();
        if (!(loadFlags & kSLFontMetricsOnly))
            m_registered = LoadIntoEngine(programCache, m_encodingId);
        // A symbolic TrueType program the engine refused: the system font
        // standing in for it is reached through the encoding, as for a
        // font without a program.
        if (symbolicTrueType && DrawsWithSubstitute())
            ReadEncodingAndWidths(fontDictionary, standard);
        // The glyph search passes only m_serial to name the font, so it must wait until
        // LoadIntoEngine has registered it, and it makes sense only when the font's own program
        // does the drawing.
        if (m_kind == kSLFontTrueType && m_registered && DrawsOwnProgram())
            ChooseProgramGlyphs(fontDictionary);
    }
}

void CPDF8BitFont::ChooseProgramGlyphs(const CDPKObjectHandle& fontDictionary)
{
    // The glyph names of the codes as the font's encoding gives them, the
    // symbolic flag aside (a symbolic font reaches its program's charmaps
    // by code first, and by these names only after): a named encoding or a
    // dictionary's base encoding and Differences, standard names for a
    // font not flagged symbolic that names no base.
    std::array<std::string, 256> names;
    // Kept apart from m_table, because for a symbolic program ReadEncoding stops early and m_table
    // then holds a fallback rather than what the dictionary names.
    int32_t table = -1, encodingId = kEncodingIdNone;
    const COLDict* dict = SLDictOf(fontDictionary);
    const CDPKObjectHandle encoding = dict ? dict->Get("Encoding") : CDPKObjectHandle();
    const COLDict* encodingDict = SLAsDict(encoding);
    if (encoding.IsName())
        EncodingOfName(encoding, table, encodingId, nullptr);
    else if (encodingDict)
        EncodingOfName(encodingDict->Get("BaseEncoding"), table, encodingId, nullptr);
    const bool symbolic = (m_flags & kFlagSymbolic) != 0;
    if (table < 0 && !symbolic)
        table = kPDFEncodingStandard;
    if (table >= 0)
        for (size_t code = 0; code < 256; ++code)
            if (const char* name = kPDFEncodingGlyphNames[table][code])
                names[code] = name;
    if (encodingDict)
        ApplyDifferences(SLAsArray(encodingDict->Get("Differences")), names);

    CFontEngine::SimpleFontCodes codes;
    codes.symbolic = symbolic;
    for (size_t code = 0; code < 256; ++code) {
        if (names[code].empty())
            continue;
        // This pointer borrows the string inside names, so names must stay alive and unchanged
        // until MapSimpleFontCodes has returned.
        codes.names[code] = names[code].c_str();
        codes.unicodes[code] = CharmapValueOfName(names[code]);
    }
    // When this comes back false, m_glyphIndices is not consulted and DecodeChar reports glyph 0
    // for each code.
    m_choosesGlyphs = GetEngine()->MapSimpleFontCodes(m_serial, codes, m_glyphIndices.data());
}

void CPDF8BitFont::ReadEncodingAndWidths(const CDPKObjectHandle& fontDictionary, const PDFStandardFont* standard)
{
    // The constructor may run this method twice, so the results of the first run are dropped. An
    // old Unicode map would otherwise keep its values, and MapGlyphNames passes over codes that
    // already have one.
    m_glyphNames.fill(std::string());
    m_hexGlyphNames = false;
    if (m_unicodeMap) {
        m_unicodeMap->Release();
        m_unicodeMap = nullptr;
    }
    ReadEncoding(fontDictionary);
    // Only a table the font's encoding names, and its Differences, name the
    // glyphs of an embedded Type 1 or compact program: the others are the
    // program's own encoding's.
    const bool namedTable = m_table >= 0 || m_baseFont == "Symbol" || m_baseFont == "ZapfDingbats";
    // For these two fonts the name outranks any encoding that ReadEncoding found: their own table
    // replaces it. Differences are still applied on top further down.
    if (m_baseFont == "Symbol") {
        m_explicitEncoding = true;
        m_encodingId = kEncodingIdSymbol;
        m_encodingName = "Build-In";
        m_table = kPDFEncodingSymbol;
    } else if (m_baseFont == "ZapfDingbats") {
        m_explicitEncoding = true;
        m_encodingId = kEncodingIdZapfDingbats;
        m_encodingName = "Build-In";
        m_table = kPDFEncodingZapfDingbats;
        m_zapfDingbats = true;
    } else if (m_table < 0) {
        // This fallback is chosen after namedTable was computed. It supplies names for the Unicode
        // values and the built-in widths, but its codes are not marked as named by the encoding.
        if (standard)
            m_table = standard->builtinEncoding;
        else
            m_table = m_kind == kSLFontTrueType ? kPDFEncodingMacRoman : kPDFEncodingStandard;
    }
    for (size_t code = 0; code < 256; ++code) {
        const char* name = kPDFEncodingGlyphNames[m_table][code];
        if (name)
            m_glyphNames[code] = name;
        m_encodingNames[code] = name && namedTable;
    }
    const COLDict* dict = SLDictOf(fontDictionary);
    const COLDict* encoding = dict ? SLAsDict(dict->Get("Encoding")) : nullptr;
    // Each code that Differences names is marked in m_encodingNames, even above a fallback table.
    // A symbolic TrueType program is left out, as its charmap and not the dictionary decides its
    // glyphs.
    if (encoding && !SymbolicTrueTypeProgram())
        ApplyDifferences(SLAsArray(encoding->Get("Differences")), m_glyphNames, &m_encodingNames);

    // ToUnicode is read before the names are mapped, so its values take precedence and the glyph
    // names only fill what it leaves at 0.
    m_unicodeMap = ReadToUnicode(fontDictionary);
    // With no ToUnicode map, one of 256 zeros stands in. Zero counts as unmapped, so MapGlyphNames
    // can fill every named code, and m_unicodeMap can be used without a null test.
    if (!m_unicodeMap) {
        const uint32_t none[256] = {};
        m_unicodeMap = new CPDFToUnicodeMap(none);
    }
    MapGlyphNames();
    ReadWidths(fontDictionary);
}

CPDF8BitFont::~CPDF8BitFont()
{
    if (m_unicodeMap)
        m_unicodeMap->Release();
}

bool CPDF8BitFont::SymbolicTrueTypeProgram() const
{
    // Evaluated on each call rather than stored, because ReadEncodingAndWidths runs both before
    // the program is loaded and after the engine has refused it.
    return m_kind == kSLFontTrueType && (m_flags & kFlagSymbolic) && DrawsOwnProgram();
}

void CPDF8BitFont::ReadEncoding(const CDPKObjectHandle& fontDictionary)
{
    // These values stay in force when the method returns early for a symbolic program: no table,
    // and no charmap selector for the engine.
    m_explicitEncoding = false;
    m_encodingId = kEncodingIdNone;
    m_table = -1;
    // A symbolic TrueType program reaches its glyphs through its own
    // charmap. Without a program the encoding is all that names the glyphs
    // a system font draws, so it is read as for any other font.
    if (SymbolicTrueTypeProgram())
        return;
    const COLDict* dict = SLDictOf(fontDictionary);
    const CDPKObjectHandle encoding = dict ? dict->Get("Encoding") : CDPKObjectHandle();
    if (encoding.IsName()) {
        m_encodingName = "Build-In";
        m_explicitEncoding = EncodingOfName(encoding, m_table, m_encodingId, &m_encodingName);
        if (!m_explicitEncoding)
            m_table = -1;
    } else if (const COLDict* encodingDict = SLAsDict(encoding)) {
        // A dictionary counts as an explicit encoding even without a usable BaseEncoding. The null
        // argument keeps the base's short name from replacing "Custom", which DecodeChar tests to
        // fall back to the code itself instead of a space.
        m_explicitEncoding = true;
        m_encodingName = "Custom";
        if (!EncodingOfName(encodingDict->Get("BaseEncoding"), m_table, m_encodingId, nullptr)) {
            m_table = -1;
            m_encodingId = kEncodingIdNone;
        }
    } else {
        m_encodingName = "Build-In";
    }
}

void CPDF8BitFont::MapGlyphNames()
{
    CPDFFontResources* resources = GetPDFFontResources();
    // Two passes are needed because one name can settle how the others are read. "C41" alone would
    // mean 41, but an unresolved "C4F" anywhere in the font makes it 0x41 = 65, and that is known
    // only after all the codes have been seen.
    std::array<bool, 256> mapped{};
    bool secondPass = false;
    for (uint32_t code = 0; code < 256; ++code) {
        uint32_t first = 0;
        m_unicodeMap->MapCode(code, &first, 1);
        const std::string& name = m_glyphNames[code];
        if (name.empty() || first != 0)
            continue;
        uint32_t values[CPDFFontResources::kMaxGlyphValues] = {};
        const int32_t count = resources->LookupGlyphUnicode(name, values, !m_zapfDingbats);
        if (count > 0) {
            m_unicodeMap->AddMapping(code, values, count);
            mapped[code] = true;
            continue;
        }
        if (name != ".notdef") {
            // Once set, the flag stays set for the rest of the pass; only names that neither
            // ToUnicode nor the glyph list resolved are examined.
            if (!m_hexGlyphNames)
                m_hexGlyphNames = IsHexGlyphName(name);
            secondPass = true;
        }
    }
    if (!secondPass)
        return;
    for (uint32_t code = 0; code < 256; ++code) {
        const std::string& name = m_glyphNames[code];
        if (name.empty() || name == ".notdef" || mapped[code])
            continue;
        uint32_t first = 0;
        if (m_unicodeMap->MapCode(code, &first, 1) > 0 && first != 0)
            continue;
        const int32_t value = NumberedGlyphValue(name, m_hexGlyphNames);
        // The number is taken as the Unicode value itself, and only within one byte: "g65" becomes
        // U+0041, while "g300" stays unmapped and gets DecodeChar's fallback.
        if (value >= 0 && value <= 255) {
            const uint32_t single = static_cast<uint32_t>(value);
            m_unicodeMap->AddMapping(code, &single, 1);
        }
    }
}

void CPDF8BitFont::ReadWidths(const CDPKObjectHandle& fontDictionary)
{
    // Codes that no later step sets keep the missing width, including those outside FirstChar to
    // LastChar.
    m_widths.fill(m_missingWidth * 0.001);
    const COLDict* dict = SLDictOf(fontDictionary);
    if (!dict)
        return;
    const COLArray* widths = SLAsArray(dict->Get("Widths"));
    if (widths) {
        const CDPKObjectHandle first = dict->Get("FirstChar");
        const CDPKObjectHandle last = dict->Get("LastChar");
        const int64_t firstChar = first.IsInteger() ? first.GetInteger() : 0;
        // The cap at 255 keeps the code inside the 256-entry table. With FirstChar 32, LastChar
        // 300 and ten widths, codes 32 to 41 are set, because the array ends first.
        const int64_t lastChar = std::min<int64_t>(last.IsInteger() ? last.GetInteger() : 255, 255);
        // Fixed pitch is assumed, then withdrawn by the first width that differs from the one of
        // firstChar: 600, 600, 500 clears the bit at the third entry.
        m_flags |= kFlagFixedPitch;
        for (int64_t j = 0; j < widths->GetCount() && firstChar + j <= lastChar; ++j) {
            const int64_t code = firstChar + j;
            const CDPKObjectHandle entry = widths->GetAt(static_cast<int32_t>(j));
            // A negative FirstChar skips entries until the code reaches 0: with -2 the third entry
            // is the width of code 0. Entries that are not numbers leave the missing width in
            // place.
            if (code < 0 || !SLIsNumber(entry))
                continue;
            m_widths[static_cast<size_t>(code)] = entry.GetNumber() * 0.001;
            if (firstChar >= 0 && m_widths[static_cast<size_t>(code)] !=
                                      m_widths[static_cast<size_t>(firstChar)])
                m_flags &= ~kFlagFixedPitch;
        }
        return;
    }
    // Without Widths the advances come from a built-in table, looked up by glyph name: that of the
    // standard font, or that of the substitute chosen from the flags.
    CPDFFontResources* resources = GetPDFFontResources();
    const CBuiltinWidthTable* table = resources->FindBuiltinWidthTable(
        m_standardName ? m_standardName : PDFSubstituteFontName(m_flags));
    if (!table)
        return;
    uint16_t width = 0;
    // Code 32 gets the width of a space even when the encoding leaves it unnamed; a name the
    // encoding does give it is looked up in the loop below and wins.
    if (table->Lookup("space", width))
        m_widths[32] = width * 0.001;
    for (size_t code = 0; code < 256; ++code)
        if (!m_glyphNames[code].empty() && table->Lookup(m_glyphNames[code], width))
            m_widths[code] = width * 0.001;
}

const std::string& CPDF8BitFont::GetGlyphName(uint32_t code) const
{
    // Static because the function returns a reference, which must stay valid after the call.
    static const std::string kNone;
    return code < 256 ? m_glyphNames[code] : kNone;
}

int32_t CPDF8BitFont::DecodeChar(const uint8_t* bytes, int32_t length, uint32_t* code,
                                 int32_t* unicode, int32_t capacity, int32_t* unicodeCount,
                                 double* width, double* w1y, double* vx, double* vy,
                                 std::string* glyphName, int32_t* glyphIndex)
{
    // A return of 0 means nothing was consumed, so a loop over a string has to end on it.
    if (!bytes || length <= 0)
        return 0;
    const uint32_t first = bytes[0];
    uint32_t value = first;
    int32_t stored = MapUnicode(m_unicodeMap, first, unicode, capacity);
    if (stored == 0 && unicode && capacity > 0) {
        unicode[0] = m_encodingName == "Custom" ? static_cast<int32_t>(first) : 0x20;
        stored = 1;
    }
    int32_t consumed = 1;
    if (m_charset != 0 && first >= 0x81) {
        // Double-byte text of a font with a Chinese character set; a string
        // that ends after the first byte still consumes only what it has.
        consumed = length >= 2 ? 2 : 1;
        // The first byte goes into the low half: bytes B0 A1 give the code 0xA1B0. The single-byte
        // Unicode value found above no longer applies, so the count starts again from 0.
        value = first | (length >= 2 ? static_cast<uint32_t>(bytes[1]) << 8 : 0);
        stored = 0;
        // Character sets 134 and 136 select code pages 936 and 950. Another nonzero set still
        // takes two bytes but yields no Unicode value.
        const int32_t codePage = m_charset == 134 ? 936 : m_charset == 136 ? 950 : 0;
        uint16_t converted = 0;
        if (codePage && consumed == 2)
            GetCodeConvert()->CodeToUnicode(codePage, value, &converted);
        if (converted && unicode && capacity > 0) {
            unicode[0] = converted;
            stored = 1;
        }
    }
    if (code)
        *code = value;
    if (unicodeCount)
        *unicodeCount = stored;
    // The width table is indexed by the first byte, also for a two-byte code, whose full value
    // would exceed its 256 entries.
    if (width)
        *width = m_widths[first];
    for (double* zero : {w1y, vx, vy})
        if (zero)
            *zero = 0;
    if (glyphName) {
        glyphName->clear();
        const bool named = m_kind == kSLFontType1C || m_kind == kSLFontTrueType ||
                           (m_kind == kSLFontType1 && m_explicitEncoding);
        // An embedded Type 1 or compact program is given a name only where the PDF's encoding
        // supplied one. With just Differences [65 /B], code 65 reports "B" and code 66 an empty
        // name, although the fallback table has one for it.
        const bool ownEncoding = (m_kind == kSLFontType1 || m_kind == kSLFontType1C) && DrawsOwnProgram();
        if (named && value <= 255 && (!ownEncoding || m_encodingNames[value]))
            *glyphName = m_glyphNames[value];
    }
    // m_glyphIndices is filled per single byte, so a two-byte code reports 0 instead of the glyph
    // of its first byte.
    if (glyphIndex)
        *glyphIndex = m_choosesGlyphs && consumed == 1 ? m_glyphIndices[first] : 0;
    return consumed;
}
