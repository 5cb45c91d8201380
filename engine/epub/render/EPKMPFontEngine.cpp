/*
 * Selects FreeType faces by family name or by font record, measures characters in them and renders
 * glyphs to coverage bitmaps. Init has to come first, because faces open only through the library
 * it creates; Release closes the faces. A selection builds a key, takes the face from the cache
 * under that key or opens and stores a new one, and ApplySize then sets the pixel size and picks
 * the width table. Measuring and drawing go from character to glyph through FindGlyph, which may
 * answer with a fallback face. Metrics are kept with each face in font units and scaled by m_size
 * on the way out.
 */
#include "epub/render/EPKMPFontEngine.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <memory>
#include <unordered_map>

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_ADVANCES_H
#include FT_BITMAP_H
#include FT_GLYPH_H
#include FT_LCD_FILTER_H
#include FT_OUTLINE_H

#include "epub/book/EKLayoutParam.h"
#include "epub/book/EpubKit.h"
#include "foundation/CodePage.h"
#include "foundation/UnicodeString.h"
#include "render/FontManager.h"
#include "render/InstalledFonts.h"

namespace {

// Sizes closer than this count as equal, both for skipping a size change and for matching a width
// table.
constexpr double kSizeTolerance = 1e-4;
// Width tables not selected within this many selections are replaced first.
constexpr uint32_t kStaleAge = 18;
constexpr uint32_t kFallbackFrom = 32;  // control characters are never looked up elsewhere
constexpr int32_t kBoldFaceWeight = 600;

const wchar_t* Text(const CUnicodeString& s) { return s.GetBuffer(); }

// What the layout asks of a face, in font units, read from the font file
// once and kept with the face (in its generic slot, freed when the face is
// done): the glyph of a character, a glyph's metrics and its outline box,
// and the kerning of a pair of glyphs. Laying out a chapter asks for the
// metrics of every character it places; loading the glyph each time was
// most of the cost of counting a book's pages. The units do not depend on
// the size, which only scales them.
struct FaceUnits {
    // read is set once a load has been tried, even a failed one; error then tells whether metrics
    // holds anything.
    struct Metrics {
        bool read = false;
        FT_Error error = 0;
        FT_Glyph_Metrics metrics{};
    };
    // Needs no flag for "tried": an entry in the map means that the glyph has been looked at.
    struct Box {
        bool outline = false;  // false: no outline to measure
        FT_BBox box{};
    };
    // Here read is false for a pair that FreeType could not answer; a pair not yet asked for has
    // no entry at all.
    struct Kerning {
        bool read = false;
        FT_Pos x = 0;
    };
    // Glyphs of the first characters, and metrics and kerning of the first
    // glyphs, in tables (most text uses few; a kerning table takes 64 KB);
    // the rest in maps.
    static constexpr FT_ULong kTableChars = 256;
    static constexpr FT_UInt kTableGlyphs = 256;
    static constexpr FT_UInt kKerningGlyphs = 128;
    // The two lowest int32_t values mark cells without a kerning, so KerningUnits never stores a
    // real value that low in the table.
    static constexpr int32_t kUnreadKerning = INT32_MIN;
    static constexpr int32_t kFailedKerning = INT32_MIN + 1;
    FT_UInt latinGlyphs[kTableChars] = {};  // the glyph plus one, 0 while unread
    // Holds the glyph index itself, not plus one as in the table; a missing character is kept as
    // 0.
    std::unordered_map<FT_ULong, FT_UInt> glyphs;
    std::unique_ptr<Metrics[]> firstMetrics;
    std::unordered_map<FT_UInt, Metrics> metrics;
    std::unordered_map<FT_UInt, Box> boxes;
    std::unique_ptr<int32_t[]> firstKerning;  // kKerningGlyphs squared, in font units
    // The key is the left glyph in the upper 32 bits and the right glyph in the lower.
    std::unordered_map<uint64_t, Kerning> kerning;
};

// FreeType calls this with the face while FT_Done_Face destroys it, so no caller of FT_Done_Face
// has to free the units itself.
void DropFaceUnits(void* object)
{
    auto* face = static_cast<FT_Face>(object);
    delete static_cast<FaceUnits*>(face->generic.data);
    face->generic.data = nullptr;
}

// Attaches the units on first use. The generic slot of these faces belongs to this code: any other
// data put there would be cast to FaceUnits. The reference is good until the face is done, and the
// face must not be null.
FaceUnits& UnitsOf(FT_Face face)
{
    if (!face->generic.data) {
        face->generic.data = new FaceUnits;
        face->generic.finalizer = DropFaceUnits;
    }
    return *static_cast<FaceUnits*>(face->generic.data);
}

FT_UInt GlyphOf(FT_Face face, int32_t ch)
{
    FaceUnits& units = UnitsOf(face);
    // Going through uint32_t turns a negative character into a large code, which misses the table
    // and goes to the map instead of indexing before the array.
    const FT_ULong code = FT_ULong(uint32_t(ch));
    if (code < FaceUnits::kTableChars) {
        // The plus one tells "missing" from "unread": glyph 36 is stored as 37, and a character
        // the face lacks as 1, which returns 0 without asking FreeType again.
        FT_UInt& glyph = units.latinGlyphs[code];
        if (glyph == 0)
            glyph = FT_Get_Char_Index(face, code) + 1;
        return glyph - 1;
    }
    auto found = units.glyphs.find(code);
    if (found == units.glyphs.end())
        found = units.glyphs.emplace(code, FT_Get_Char_Index(face, code)).first;
    return found->second;
}

// Loading replaces the contents of face->glyph, so a caller must not count on the slot across this
// call. The returned reference stays good while other glyphs are added, since neither the array
// nor an unordered_map moves its elements.
const FaceUnits::Metrics& GlyphUnits(FT_Face face, FT_UInt glyph)
{
    FaceUnits& units = UnitsOf(face);
    FaceUnits::Metrics* slot = nullptr;
    if (glyph < FaceUnits::kTableGlyphs) {
        if (!units.firstMetrics)
            units.firstMetrics = std::make_unique<FaceUnits::Metrics[]>(FaceUnits::kTableGlyphs);
        slot = &units.firstMetrics[glyph];
    } else {
        slot = &units.metrics[glyph];
    }
    if (!slot->read) {
        // Marked before the load so that a glyph that fails is not loaded again; its error is
        // returned each time.
        slot->read = true;
        slot->error = FT_Load_Glyph(face, glyph, FT_LOAD_NO_SCALE);
        if (slot->error == 0)
            slot->metrics = face->glyph->metrics;
    }
    return *slot;
}

// The kerning of two glyphs in font units; false when it cannot be read.
bool KerningUnits(FT_Face face, FT_UInt left, FT_UInt right, FT_Pos* x)
{
    FaceUnits& units = UnitsOf(face);
    // On failure the value is the 0 the vector started with, and the return value alone tells it
    // from a true kerning of 0.
    const auto read = [&](FT_Pos* value) {
        FT_Vector kerning{0, 0};
        const bool ok = FT_Get_Kerning(face, left, right, FT_KERNING_UNSCALED, &kerning) == 0;
        *value = kerning.x;
        return ok;
    };
    if (left < FaceUnits::kKerningGlyphs && right < FaceUnits::kKerningGlyphs) {
        if (!units.firstKerning) {
            const size_t cells = size_t(FaceUnits::kKerningGlyphs) * FaceUnits::kKerningGlyphs;
            units.firstKerning = std::make_unique<int32_t[]>(cells);
            std::fill_n(units.firstKerning.get(), cells, FaceUnits::kUnreadKerning);
        }
        // One row per left glyph: left 3 and right 5 use cell 3 * 128 + 5 = 389.
        int32_t& cell = units.firstKerning[size_t(left) * FaceUnits::kKerningGlyphs + right];
        if (cell == FaceUnits::kUnreadKerning) {
            FT_Pos value = 0;
            if (!read(&value)) {
                // The failure is remembered, so later calls return false without going back to
                // FreeType.
                cell = FaceUnits::kFailedKerning;
            } else if (value <= FaceUnits::kFailedKerning || value > INT32_MAX) {
                *x = value;  // beyond what a cell holds: read each time
                return true;
            } else {
                cell = int32_t(value);
            }
        }
        if (cell == FaceUnits::kFailedKerning)
            return false;
        *x = cell;
        return true;
    }
    // The order of the pair counts: glyphs 200 and 5 have another key than 5 and 200.
    const uint64_t pair = uint64_t(left) << 32 | right;
    auto found = units.kerning.find(pair);
    if (found == units.kerning.end()) {
        FaceUnits::Kerning entry;
        entry.read = read(&entry.x);
        // Failed pairs are stored as well, with read false, and are not asked for again.
        found = units.kerning.emplace(pair, entry).first;
    }
    *x = found->second.x;
    return found->second.read;
}

// Opens one face of a font file; index picks the face within a collection. The caller owns the
// result and must close it. Null means no library, an empty path, a path that could not be
// converted or a file FreeType refused.
FT_Face OpenFaceFile(FT_Library library, const wchar_t* path, int32_t index = 0)
{
    if (!library || !path || !*path)
        return nullptr;
    char* narrow = WideToMultiByte(path, 0);
    if (!narrow)
        return nullptr;
    FT_Face face = nullptr;
    FT_Error error = FT_New_Face(library, narrow, FT_Long(index), &face);
    delete[] narrow;
    if (error)
        return nullptr;
    // Characters are looked up by Unicode code, so a face without a Unicode charmap is of no use
    // here and is closed again.
    if (FT_Select_Charmap(face, FT_ENCODING_UNICODE)) {
        FT_Done_Face(face);
        return nullptr;
    }
    return face;
}

bool IsBoldFace(FT_Face face) { return face && (face->style_flags & FT_STYLE_FLAG_BOLD); }
bool IsItalicFace(FT_Face face) { return face && (face->style_flags & FT_STYLE_FLAG_ITALIC); }

// How many of the weight and slant asked for the face has itself.
int StyleFit(FT_Face face, bool bold, bool italic)
{
    // 2 means that both match. A regular face asked for bold upright scores 1, and so does a bold
    // face asked for regular, since a style too many counts against it as well.
    return (bold == IsBoldFace(face) ? 1 : 0) + (italic == IsItalicFace(face) ? 1 : 0);
}

// The face cache's key of a family in a weight and slant.
std::wstring NamedKey(const std::wstring& family, bool bold, bool italic)
{
    // A bold upright request gives the family, the separator and "b-". The weight and slant are
    // those asked for, not those the opened face turns out to have.
    return family + L'\x1' + (bold ? L'b' : L'-') + (italic ? L'i' : L'-');
}

std::wstring FaceFileKey(const std::wstring& path, int32_t index)
{
    // The index keeps the faces of one collection file apart.
    return path + L'#' + std::to_wstring(index);
}

// A font's family name as FreeType reads it, "" without one.
std::wstring FaceFamily(FT_Face face)
{
    std::wstring family;
    // Each byte becomes one wide character; the cast to unsigned char keeps bytes above 127 from
    // turning negative on the way.
    for (const char* p = face && face->family_name ? face->family_name : ""; *p; ++p)
        family += wchar_t(static_cast<unsigned char>(*p));
    return family;
}

// The slant of a synthesised italic: about 12 degrees.
constexpr FT_Fixed kSyntheticSlant = 0x0366A;

}  // namespace

struct CEPKMPFontEngine::FreeTypeState {
    FT_Library library = nullptr;
    FT_Bitmap conversion;  // reused by every bitmap conversion
    int32_t antialias = 0;
    int32_t subpixel = 0;
};

// Shared by all engines, and atomic so that two of them selecting at once still draw different
// numbers.
std::atomic<int64_t> CEPKMPFontEngine::s_namedFontCounter{0};

CEPKMPFontEngine::CEPKMPFontEngine() = default;

CEPKMPFontEngine::~CEPKMPFontEngine()
{
    // A book releases the engine before deleting it; an engine dropped
    // without that still closes its faces rather than leak them.
    Release();
}

int32_t CEPKMPFontEngine::Init()
{
    if (m_state)
        return 0;
    m_state = std::make_unique<FreeTypeState>();
    // FT_Bitmap_Convert and FT_Bitmap_Done both need an initialised bitmap, so this comes before
    // anything can use it.
    FT_Bitmap_Init(&m_state->conversion);
    if (FT_Init_FreeType(&m_state->library)) {
        // A null library is what the opening and drawing methods test for, and it makes Release
        // skip the FreeType calls.
        m_state->library = nullptr;
        return kFontEngineNoFreeType;
    }
    // Fails when FreeType is built without this filtering; RenderGlyph then leaves the LCD load
    // targets out of its flags.
    m_lcdFilter = FT_Library_SetLcdFilter(m_state->library, FT_LCD_FILTER_LIGHT) == 0;
    return 0;
}

void CEPKMPFontEngine::Release()
{
    if (!m_state)
        return;
    // Faces are closed before the library: FT_Done_FreeType destroys the faces still open, and
    // closing them afterwards would touch freed memory.
    for (auto& [name, face] : m_faces)
        FT_Done_Face(face);
    m_faces.clear();
    m_currentFace = nullptr;
    // An entry may be null for a file that did not open; FT_Done_Face only returns an error for
    // it.
    for (auto& [file, face] : m_fallbackFaces)
        FT_Done_Face(face);
    m_fallbackFaces.clear();
    // These pointers are borrowed from m_fallbackFaces and would dangle once those faces are
    // closed.
    m_fallbackOf.clear();
    m_fontSelected = false;
    if (m_state->library) {
        FT_Bitmap_Done(m_state->library, &m_state->conversion);
        FT_Done_FreeType(m_state->library);
    }
    m_state.reset();
}

const wchar_t* CEPKMPFontEngine::GetDefaultFontName(int32_t charset)
{
    CFontManager* manager = EpubKitGetFontManager();
    return manager ? manager->GetDefaultFontName(uint32_t(charset)) : nullptr;
}

FT_Face CEPKMPFontEngine::OpenFile(const std::wstring& path, int32_t index) const
{
    return m_state ? OpenFaceFile(m_state->library, path.c_str(), index) : nullptr;
}

// Looks for a file in turn under the name in the font manager, under the name's alias, among the
// installed fonts, and last as the default font of the name's charset. An alias that resolves but
// has no file ends the search with null. The caller owns the face; path is written only when one
// was opened.
FT_Face CEPKMPFontEngine::OpenFamilyFace(const wchar_t* name, bool bold, bool italic, std::wstring* path) const
{
    CFontManager* manager = EpubKitGetFontManager();
    if (!manager || !m_state || !m_state->library)
        return nullptr;
    const int32_t flags = (bold ? kFontStyleBold : 0) | (italic ? kFontStyleItalic : 0);
    CUnicodeString found;
    int32_t index = 0;
    int32_t style = flags;
    // A call that succeeds with an empty path counts as not found.
    if (!manager->GetFontPathWithStyle(name, style, found, nullptr) || found.IsEmpty()) {
        CUnicodeString alias;
        installedfonts::Face installed;
        if (manager->ResolveFontName(name, alias) && !alias.IsEmpty()) {
            style = flags;
            if (!manager->GetFontPathWithStyle(Text(alias), style, found, nullptr) || found.IsEmpty())
                return nullptr;
        } else if (installedfonts::FindStyledFace(name, bold, italic, &installed)) {
            found = installed.path.c_str();
            index = installed.index;
        } else {
            found = manager->GetDefaultFontPath(manager->GetFontCharset(name));
        }
    }
    std::wstring file(found.IsEmpty() ? L"" : Text(found));
    FT_Face face = OpenFaceFile(m_state->library, file.c_str(), index);
    if (face && StyleFit(face, bold, italic) < 2) {
        // The family's own bold or italic face, when the font manager knows
        // only its regular file.
        installedfonts::Face styled;
        // Searched by the family the opened file reports, which can differ from name when an alias
        // or a default font led here.
        const std::wstring family = FaceFamily(face);
        if (installedfonts::FindStyledFace(family.c_str(), bold, italic, &styled) &&
            FaceFileKey(styled.path, styled.index) != FaceFileKey(file, index)) {
            if (FT_Face better = OpenFaceFile(m_state->library, styled.path.c_str(), styled.index)) {
                // Only a strictly better face replaces the first. For bold italic, a regular face
                // scores 0 and gives way to a bold one with 1; on a tie the first stays. The loser
                // is closed either way.
                if (StyleFit(better, bold, italic) > StyleFit(face, bold, italic)) {
                    FT_Done_Face(face);
                    face = better;
                    file = styled.path;
                } else {
                    FT_Done_Face(better);
                }
            }
        }
    }
    if (face && path)
        *path = file;
    return face;
}

// m_currentFace keeps its old value when a selection fails, so m_fontSelected decides whether it
// may be used.
FT_Face CEPKMPFontEngine::CurrentFace() const
{
    if (!m_fontSelected)
        return nullptr;
    return m_currentFace;
}

uint32_t CEPKMPFontEngine::GetPixelSize() const
{
    FT_Face face = CurrentFace();
    // The size last set on the face in whole pixels per em, not m_size, which is in points.
    return face && face->size ? face->size->metrics.y_ppem : 0;
}

// Makes a face opened earlier current again without touching its pixel size. That face still has
// the size of its last use, so a caller has to follow up with ApplySize.
bool CEPKMPFontEngine::RestoreCached(const std::wstring& key, const std::wstring& family, int32_t style,
                                     int32_t weight)
{
    auto cached = m_descriptions.find(key);
    // Both are checked because Release empties m_faces but not m_descriptions: a description alone
    // does not mean that the face is still open.
    if (cached == m_descriptions.end() || m_faces.find(key) == m_faces.end())
        return false;
    m_faceKey = key;
    m_currentFace = m_faces[key];
    m_familyKey = family;
    m_facePath = m_facePaths[key];
    m_style = style;
    m_weight = weight;
    m_description = cached->second;
    m_fontSelected = true;
    UpdateFontMetrics();
    return true;
}

// Takes ownership of face and makes it current. The caller fills m_description, the font id above
// all, beforehand; only weight, slant and family are set here.
void CEPKMPFontEngine::StoreSelection(const std::wstring& key, const std::wstring& family, FT_Face face,
                                      const std::wstring& path, int32_t style, int32_t weight)
{
    auto old = m_faces.find(key);
    // Another face under the same key is closed first, since overwriting the entry would lose the
    // last pointer to it.
    if (old != m_faces.end() && old->second != face)
        FT_Done_Face(old->second);
    m_faces[key] = face;
    m_facePaths[key] = path;
    // What the face lacks of the style asked for is synthesised when drawn.
    m_description.weight = weight == 2 && !IsBoldFace(face) ? 700 : 400;
    m_description.slanted = style == 2 && !IsItalicFace(face);
    m_description.familyName = family;
    // Saved with its font id, so that a later RestoreCached finds the width tables of this face
    // again.
    m_descriptions[key] = m_description;
    m_faceKey = key;
    m_currentFace = face;
    m_familyKey = family;
    m_facePath = path;
    m_style = style;
    m_weight = weight;
    m_fontSelected = true;
    UpdateFontMetrics();
}

int32_t CEPKMPFontEngine::SelectFont(const wchar_t* name, int32_t style, int32_t weight, double size)
{
    if (!name || !*name || !EpubKitGetFontManager())
        return 0;
    const std::wstring family(name);
    // 2 stands for bold here and for italic in style; all other values select the regular weight
    // or the upright style.
    const bool bold = weight == 2;
    const bool italic = style == 2;
    const std::wstring key = NamedKey(family, bold, italic);
    if (m_fontSelected && m_faceKey == key)
        return SetSize(size);
    if (!RestoreCached(key, family, style, weight)) {
        // Cleared before opening, so a failure leaves no font selected instead of the previous one
        // under a new request.
        m_fontSelected = false;
        EKFontDescription description;
        // A new id is drawn only when a face has to be opened, which gives it width tables of its
        // own; a restored face keeps its earlier id.
        description.fontId = kNamedFontIdTag | ++s_namedFontCounter;
        std::wstring path;
        FT_Face face = OpenFamilyFace(name, bold, italic, &path);
        if (!face)
            return 0;
        m_description = description;
        StoreSelection(key, family, face, path, italic ? 2 : 1, bold ? 2 : 1);
    }
    // The face and the width table follow the requested size after every
    // switch, even when the size itself is unchanged.
    if (size <= 0)
        return 0;
    // Sizes are whole numbers of at least 1: 12.9 becomes 12 and 0.4 becomes 1.
    m_size = size < 1 ? 1 : std::trunc(size);
    return ApplySize();
}

int32_t CEPKMPFontEngine::SelectFontFile(const wchar_t*, double) { return 0; }

int32_t CEPKMPFontEngine::SelectFontObject(void* font, double size)
{
    if (!SetFontObject(font))
        return 0;
    // SetFontObject has already put an m_size of 1 or more on the new face, so SetSize may return
    // early when the size is unchanged.
    return SetSize(size);
}

int32_t CEPKMPFontEngine::SelectFontName(const wchar_t* name)
{
    return SelectFont(name, m_style, m_weight, m_size);
}

// Makes the record's face current and returns 1, but applies no size and picks no width table;
// SetFontObject does that afterwards.
int32_t CEPKMPFontEngine::SelectFontRecord(const EKFontRecord* record)
{
    if (!record || !EpubKitGetFontManager())
        return 0;
    const std::wstring family(record->familyName.IsEmpty() ? L"" : Text(record->familyName));
    // The weights from 600 on take a bold face, as CSS matches faces.
    const int32_t styleClass = record->style > 1 ? 2 : 1;
    const int32_t weightClass = record->weight >= kBoldFaceWeight ? 2 : 1;
    // Embedded fonts are keyed by record id and not by family, so two records carrying different
    // font data under one family name do not share a face.
    const std::wstring key = record->embedded ? L'\x2' + std::to_wstring(record->id)
                                              : NamedKey(family, weightClass == 2, styleClass == 2);
    const auto selected = [&] {
        // Width tables follow the record: two records of one face keep
        // tables of their own.
        m_description.fontId = record->id;
        return 1;
    };
    if (m_fontSelected && m_faceKey == key)
        return selected();
    if (RestoreCached(key, family, styleClass, weightClass))
        return selected();
    m_fontSelected = false;
    EKFontDescription description;
    description.fontId = record->id;
    FT_Face face = nullptr;
    std::wstring path;
    if (record->embedded) {
        const EKResourceData* data = record->embeddedData.get();
        if (!m_state || !m_state->library || !data || !data->bytes || data->byteCount <= 0)
            return 0;
        // FreeType reads a memory face in place without copying, so these bytes must stay alive
        // until the face is closed.
        if (FT_New_Memory_Face(m_state->library, data->bytes.get(), FT_Long(data->byteCount), 0, &face))
            return 0;
        if (FT_Select_Charmap(face, FT_ENCODING_UNICODE)) {
            FT_Done_Face(face);
            return 0;
        }
    } else {
        if (family.empty())
            return 0;
        face = OpenFamilyFace(family.c_str(), weightClass == 2, styleClass == 2, &path);
        if (!face)
            return 0;
    }
    m_description = description;
    StoreSelection(key, family, face, path, styleClass, weightClass);
    return 1;
}

// The pointer must be to an EKFontRecord; the cast cannot check it.
int32_t CEPKMPFontEngine::SetFontObject(void* font)
{
    const auto* record = static_cast<const EKFontRecord*>(font);
    if (!record)
        return 0;
    if (!SelectFontRecord(record)) {
        // SelectFontRecord can return before it clears this flag, for instance without a font
        // manager; clearing it here makes each failed record switch end with no font.
        m_fontSelected = false;
        return 0;
    }
    UpdateFontMetrics();
    // A record switch keeps the requested size on the new face.
    if (m_size >= 1)
        ApplySize();
    return 1;
}

int32_t CEPKMPFontEngine::SetScriptHint(int32_t) { return 1; }
int32_t CEPKMPFontEngine::Query9(int32_t) { return 0; }
int32_t CEPKMPFontEngine::Query10(int32_t) { return 1; }

int32_t CEPKMPFontEngine::SetSize(double size)
{
    if (size <= 0 || !m_fontSelected)
        return 0;
    // The comparison is with the truncated size. With m_size at 12, a request for 12.00005 stops
    // here, while 12.5 goes on, becomes 12 again and is applied once more.
    if (std::fabs(size - m_size) < kSizeTolerance)
        return 1;
    m_size = size < 1 ? 1 : std::trunc(size);
    return ApplySize();
}

int32_t CEPKMPFontEngine::ApplySize()
{
    FT_Face face = CurrentFace();
    if (!face)
        return 0;
    ++m_pixelSizeRequests;
    // Converts points to pixels and drops the fraction: size 12 at a resolution of 96 gives 16,
    // and 11 gives 14 from 14.67. The width of 0 means the same as the height.
    if (FT_Set_Pixel_Sizes(face, 0, FT_UInt(m_size * m_resolution / 72)))
        return 0;
    // Only after the size was accepted, so a failure leaves the width table as it was. The table
    // goes by m_size, not by pixels.
    SelectWidthTable(m_description.fontId, m_size);
    UpdateFontMetrics();
    return 1;
}

double CEPKMPFontEngine::FromFontUnits(double value) const
{
    return FromFontUnits(CurrentFace(), value);
}

// The result is in the unit of m_size and does not depend on the resolution: 1024 units in an em
// of 2048 at size 12 give 6. The face is a parameter because a fallback face can have another em.
// Without a face or an em the result is 0.
double CEPKMPFontEngine::FromFontUnits(FT_Face face, double value) const
{
    if (!face || face->units_per_EM == 0)
        return 0;
    return value * m_size / face->units_per_EM;
}

void CEPKMPFontEngine::UpdateFontMetrics()
{
    FT_Face face = CurrentFace();
    if (!face || face->units_per_EM == 0) {
        // Without a scalable face the size itself stands in, so that line layout still gets a
        // height.
        m_ascender = m_lineHeight = m_maxAdvance = m_size;
        m_descender = 0;
        return;
    }
    m_ascender = FromFontUnits(face->ascender);
    // Keeps the sign of the font file, where a descender below the baseline is negative: -400 in
    // an em of 2000 at size 10 gives -2.
    m_descender = FromFontUnits(face->descender);
    m_lineHeight = FromFontUnits(face->height);
    m_maxAdvance = FromFontUnits(face->max_advance_width);
}

// Makes the table for this id and size current, clearing another one for it when none matches. A
// size near zero changes nothing.
void CEPKMPFontEngine::SelectWidthTable(int64_t id, double size)
{
    if (size < 1e-6)
        return;
    const uint32_t n = ++m_useCounter;
    auto matches = [&](const EKWidthTable& table) {
        return table.fontId == id && std::fabs(table.size - size) < kSizeTolerance;
    };
    // The current table is tried first, as repeated selections of one font and size mostly end
    // here.
    if (matches(m_widthTables[m_currentTable])) {
        m_widthTables[m_currentTable].stamp = n;
        return;
    }
    int stale = -1;
    int light = 0;
    for (int i = 0; i < kWidthTableCount; ++i) {
        EKWidthTable& table = m_widthTables[i];
        if (i != m_currentTable && matches(table)) {
            table.stamp = n;
            m_currentTable = i;
            return;
        }
        // At selection 40 a stamp of 21 is 19 back and stale, while 22 is 18 back and not. The
        // unsigned difference stays right when the counter wraps past zero.
        const bool isStale = uint32_t(n - table.stamp) > kStaleAge;
        if (isStale) {
            // Among stale tables the one with the oldest stamp is taken.
            if (stale < 0 || table.stamp < m_widthTables[stale].stamp)
                stale = i;
        } else if (stale < 0 && table.hits < m_widthTables[light].hits) {
            // Among fresh tables the one with the fewest hits is taken: hits of 50, 3 and 9 pick
            // the second, and a tie keeps the lower index. The choice matters only while no stale
            // table has turned up.
            light = i;
        }
    }
    // Reached only after the whole loop, so nothing is cleared while a later table might still
    // match. The victim can be the current table.
    const int victim = stale >= 0 ? stale : light;
    EKWidthTable& table = m_widthTables[victim];
    table.widths.clear();
    table.fontId = id;
    table.size = size;
    table.stamp = n;
    table.hits = 0;
    m_currentTable = victim;
}

// Glyph indexes have meaning only within their own face, so callers must use the face returned
// along with the index. When no font has the character, the result is glyph 0 of the current face,
// its missing-glyph shape.
CEPKMPFontEngine::GlyphRef CEPKMPFontEngine::FindGlyph(int32_t ch)
{
    GlyphRef ref;
    ref.face = CurrentFace();
    if (!ref.face)
        return ref;
    ref.index = GlyphOf(ref.face, ch);
    if (ref.index == 0 && ch >= int32_t(kFallbackFrom)) {
        if (FT_Face other = FallbackFace(ch)) {
            ref.face = other;
            ref.index = GlyphOf(other, ch);
        }
    }
    return ref;
}

// Each character is searched for once per selected face key; the answer is kept even when it is
// null, so a character no font has costs one search. The faces belong to m_fallbackFaces and are
// shared by all characters found in the same file.
FT_Face CEPKMPFontEngine::FallbackFace(int32_t ch)
{
    const auto key = std::make_pair(m_faceKey, ch);
    auto known = m_fallbackOf.find(key);
    if (known != m_fallbackOf.end())
        return known->second;
    const auto open = [this](const std::wstring& path, int32_t index) -> FT_Face {
        // The reference is into the map, so opening a file also records it. A file that failed
        // leaves null there and is tried again for the next character that leads to it.
        FT_Face& face = m_fallbackFaces[FaceFileKey(path, index)];
        if (!face)
            face = OpenFile(path, index);
        return face;
    };
    FT_Face found = nullptr;
    // The installed fonts in the order desktop text falls back in, for the
    // current family and style; then the default font of the character's
    // charset.
    installedfonts::Face installed;
    const std::wstring family = FaceFamily(CurrentFace());
    if (installedfonts::FindFaceForCharacter(uint32_t(ch), family.c_str(), m_weight == 2, m_style == 2, nullptr,
                                             &installed))
        found = open(installed.path, installed.index);
    // The opened face is asked itself whether it has the character, since the search result alone
    // does not prove it.
    if (!found || FT_Get_Char_Index(found, FT_ULong(uint32_t(ch))) == 0) {
        found = nullptr;
        CFontManager* manager = EpubKitGetFontManager();
        // Characters above 127 go to the default font of the GB charset, the rest to that of the
        // ANSI charset.
        const wchar_t* path = manager ? manager->GetDefaultFontPath(ch > 127 ? kFontCharsetGB : kFontCharsetANSI)
                                      : nullptr;
        if (path && *path) {
            FT_Face face = open(path, 0);
            if (face && FT_Get_Char_Index(face, FT_ULong(uint32_t(ch))) != 0)
                found = face;
        }
    }
    m_fallbackOf.emplace(key, found);
    return found;
}

// Kind 0 measures the ascent, 1 the descent and 3 the advance. Returns 0 on success and writes
// value only then, scaled by the em of the face the glyph came from.
int32_t CEPKMPFontEngine::MeasureChar(int32_t ch, int kind, double* value)
{
    if (!m_fontSelected)
        return kFontEngineNoFont;
    m_lastChar = ch;
    const GlyphRef ref = FindGlyph(ch);
    FT_Face face = ref.face;
    const uint32_t glyph = ref.index;
    if (!face)
        return kFontEngineNoFont;
    double units = 0;
    if (kind == 3) {
        FT_Fixed advance = 0;
        // With FT_LOAD_NO_SCALE the advance comes back in font units instead of 16.16 pixels, so
        // it scales like the other metrics.
        if (FT_Get_Advance(face, glyph, FT_LOAD_NO_SCALE, &advance))
            return kFontEngineAdvanceUnread;
        units = double(advance);
    } else if (kind == 0 || kind == 1) {
        const FaceUnits::Metrics& read = GlyphUnits(face, glyph);
        if (read.error)
            return kind == 0 ? kFontEngineAscentUnread : kFontEngineDescentUnread;
        const FT_Glyph_Metrics& m = read.metrics;
        // The descent is what lies below the baseline: a height of 700 with a bearing of 500
        // leaves 200. It is negative for a glyph wholly above the baseline, such as a hyphen with
        // height 60 and bearing 300, which gives -240.
        units = kind == 0 ? double(m.horiBearingY) : double(m.height - m.horiBearingY);
    } else {
        return kFontEngineUnknownMeasure;
    }
    *value = FromFontUnits(face, units);
    return 0;
}

double CEPKMPFontEngine::GetCharAscent(wchar_t ch)
{
    double value = 0;
    // An error code is nonzero, so an unreadable character counts as one full size high.
    return MeasureChar(int32_t(ch), 0, &value) ? m_size : value;
}

double CEPKMPFontEngine::GetCharDescent(wchar_t ch)
{
    double value = 0;
    return MeasureChar(int32_t(ch), 1, &value) ? m_size : value;
}

double CEPKMPFontEngine::GetCharAdvance(wchar_t ch)
{
    EKWidthTable& table = m_widthTables[m_currentTable];
    // A new entry starts at 0, which stands for "not measured". A character whose advance really
    // is 0 is therefore measured again on each call.
    double& cached = table.widths[int32_t(ch)];
    double measured = cached;
    if (measured < 1e-6 && MeasureChar(int32_t(ch), 3, &measured))
        measured = m_size;  // a failed measurement is cached as the size
    cached = measured;
    // SelectWidthTable reads this count to decide which table to give up.
    ++table.hits;
    return measured;
}

bool CEPKMPFontEngine::HasKerning()
{
    FT_Face face = CurrentFace();
    return face && FT_HAS_KERNING(face);
}

bool CEPKMPFontEngine::HasVerticalMetrics()
{
    FT_Face face = CurrentFace();
    return face && FT_HAS_VERTICAL(face);
}

// Returns 1 when a kerning was read, even one of 0. On 0 neither x nor y is written.
int32_t CEPKMPFontEngine::GetKerning(wchar_t left, wchar_t right, double* x, double* y)
{
    if (!m_fontSelected)
        return 0;
    m_lastChar = int32_t(left);
    const GlyphRef first = FindGlyph(int32_t(left));
    FT_Face face = CurrentFace();
    // A character drawn from another font has no kerning with its neighbour.
    if (!face || first.face != face)
        return 0;
    const uint32_t g1 = first.index;
    // The right character is looked up in the current face only; one that would come from a
    // fallback font gives glyph 0 and so no kerning.
    const uint32_t g2 = GlyphOf(face, int32_t(right));
    if (g1 == 0 || g2 == 0)
        return 0;
    FT_Pos kerning = 0;
    if (!KerningUnits(face, g1, g2, &kerning))
        return 0;
    if (x)
        *x = FromFontUnits(double(kerning));
    if (y)
        *y = 0;
    return 1;
}

int32_t CEPKMPFontEngine::GetCharMetrics(wchar_t ch, GlyphMetrics* metrics)
{
    if (!m_fontSelected)
        return kFontEngineNoFont;
    m_lastChar = int32_t(ch);
    const GlyphRef ref = FindGlyph(int32_t(ch));
    return GlyphMetricsOf(ref.face, ref.index, metrics);
}

// The index must be one of the current face; no fallback font is consulted here.
int32_t CEPKMPFontEngine::GetGlyphMetrics(uint32_t glyph, GlyphMetrics* metrics)
{
    return GlyphMetricsOf(CurrentFace(), glyph, metrics);
}

int32_t CEPKMPFontEngine::GlyphMetricsOf(FT_Face face, uint32_t glyph, GlyphMetrics* metrics) const
{
    if (!face)
        return kFontEngineNoFont;
    const FaceUnits::Metrics& read = GlyphUnits(face, glyph);
    if (read.error)
        return kFontEngineMetricsUnread;
    // With null metrics the call only tells whether the glyph can be read.
    if (!metrics)
        return 0;
    const FT_Glyph_Metrics& m = read.metrics;
    // As FromFontUnits scales, with the face's em checked once.
    const double em = face->units_per_EM;
    const auto scaled = [&](FT_Pos units) { return em == 0 ? 0.0 : double(units) * m_size / em; };
    metrics->width = scaled(m.width);
    metrics->height = scaled(m.height);
    metrics->horiBearingX = scaled(m.horiBearingX);
    metrics->horiBearingY = scaled(m.horiBearingY);
    metrics->horiAdvance = scaled(m.horiAdvance);
    metrics->vertBearingX = scaled(m.vertBearingX);
    metrics->vertBearingY = scaled(m.vertBearingY);
    metrics->vertAdvance = scaled(m.vertAdvance);
    return 0;
}

uint32_t CEPKMPFontEngine::GetVerticalGlyph(wchar_t, uint8_t*) { return 0; }

// The box is in fractions of the em, independent of the size, and comes from the current face
// only. On a return of 0 with a face and a box given, the box holds the default set first, so a
// caller can use it either way.
int32_t CEPKMPFontEngine::GetCharBBox(__MP_BOX* box, wchar_t ch)
{
    FT_Face face = CurrentFace();
    if (!face || !box)
        return 0;
    *box = {0, -0.3, 1, 0.95};
    const FT_UInt index = GlyphOf(face, int32_t(ch));
    if (index == 0 || face->units_per_EM == 0)
        return 0;
    auto& boxes = UnitsOf(face).boxes;
    auto found = boxes.find(index);
    if (found == boxes.end()) {
        FaceUnits::Box read;
        FT_Glyph glyph = nullptr;
        // Unscaled and without embedded bitmaps, so the outline's coordinates are in font units
        // and can be kept for all sizes.
        if (FT_Load_Glyph(face, index, FT_LOAD_NO_SCALE | FT_LOAD_NO_BITMAP) == 0 &&
            FT_Get_Glyph(face->glyph, &glyph) == 0) {
            read.outline = glyph->format == FT_GLYPH_FORMAT_OUTLINE;
            // The control box encloses the curve's control points too, so it can be somewhat
            // larger than the visible shape.
            if (read.outline)
                FT_Outline_Get_CBox(&reinterpret_cast<FT_OutlineGlyph>(glyph)->outline, &read.box);
            FT_Done_Glyph(glyph);
        }
        // A glyph that failed to load is stored as well, with outline false, and is not loaded
        // again.
        found = boxes.emplace(index, read).first;
    }
    if (!found->second.outline)
        return 0;
    const FT_BBox& cbox = found->second.box;
    // A top edge of 1456 in an em of 2048 becomes 0.711.
    const double em = face->units_per_EM;
    *box = {cbox.xMin / em, cbox.yMin / em, cbox.xMax / em, cbox.yMax / em};
    return 1;
}

// On success out owns its glyphs and the caller must pass it to ReleaseGlyphBitmap. On an error
// out is left unwritten and what was made on the way is freed here.
int32_t CEPKMPFontEngine::RenderGlyph(int32_t ch, int32_t antialias, int32_t, int32_t subpixel,
                                      EKGlyphBitmap* out, int32_t* left, int32_t* top)
{
    if (!m_fontSelected || !m_state || !m_state->library || !out)
        return kFontEngineNoFont;
    m_lastChar = ch;
    const GlyphRef ref = FindGlyph(ch);
    FT_Face face = ref.face;
    const uint32_t index = ref.index;
    if (!face)
        return kFontEngineNoFont;
    // A stand-in font's glyphs are drawn at the current size too.
    if (face != CurrentFace() && (!face->size || face->size->metrics.y_ppem != GetPixelSize()) &&
        FT_Set_Pixel_Sizes(face, 0, FT_UInt(m_size * m_resolution / 72)))
        return kFontEngineGlyphUnloaded;
    m_state->antialias = antialias;
    m_state->subpixel = subpixel;

    // Embedded bitmaps are refused because the synthetic weight and slant below work on outlines
    // only.
    FT_Int32 flags = FT_LOAD_NO_BITMAP | FT_LOAD_IGNORE_GLOBAL_ADVANCE_WIDTH;
    if (antialias) {
        flags |= FT_LOAD_NO_HINTING;
        if (m_lcdFilter && (subpixel == 1 || subpixel == 2))
            flags |= FT_LOAD_TARGET_LCD;
        else if (m_lcdFilter && (subpixel == 3 || subpixel == 4))
            flags |= FT_LOAD_TARGET_LCD_V;
    } else {
        // Without gray levels the stems have to fall on whole pixels, so the auto-hinter runs with
        // its monochrome target.
        flags |= FT_LOAD_FORCE_AUTOHINT | FT_LOAD_TARGET_MONO;
    }
    if (FT_Load_Glyph(face, index, flags))
        return kFontEngineGlyphUnloaded;

    FT_GlyphSlot slot = face->glyph;
    if (m_description.weight != 400 && slot->format == FT_GLYPH_FORMAT_OUTLINE && face->size) {
        // E: the em in 1/64 pixel; weight 700 widens by three times E / 72.
        const FT_Long em = FT_MulFix(face->units_per_EM, face->size->metrics.y_scale);
        // At 16 pixels per em, em is 1024; 1024 / 72 is 14 in whole numbers, and 14 * 300 / 100
        // gives 42, about two thirds of a pixel.
        const FT_Pos strength = FT_Pos((em / 72) * (m_description.weight - 400) / 100);
        FT_Outline_Embolden(&slot->outline, strength);
    }
    if (m_description.slanted && slot->format == FT_GLYPH_FORMAT_OUTLINE) {
        // Moves each point right by about 0.2126 of its height, so a point 10 pixels above the
        // baseline shifts by 2.1. Heights stay as they are.
        const FT_Matrix shear{0x10000, kSyntheticSlant, 0, 0x10000};
        FT_Outline_Transform(&slot->outline, &shear);
    }

    FT_Glyph outline = nullptr;
    // Copies the glyph out of the slot, which the next load overwrites. It has to follow the
    // emboldening and the shear for the copy to include them.
    if (FT_Get_Glyph(slot, &outline))
        return kFontEngineConvertFailed;

    FT_Glyph bitmapGlyph = nullptr;
    FT_Glyph source = outline;
    if (outline->format == FT_GLYPH_FORMAT_OUTLINE) {
        FT_Render_Mode mode = FT_RENDER_MODE_MONO;
        // With antialiasing, subpixel 0 gives gray, 1 and 2 the horizontal LCD mode and 3 upwards
        // the vertical one.
        if (antialias)
            mode = subpixel == 0 ? FT_RENDER_MODE_NORMAL
                                 : subpixel <= 2 ? FT_RENDER_MODE_LCD : FT_RENDER_MODE_LCD_V;
        FT_Glyph converted = outline;
        // The final 0 tells FreeType to keep the outline, so from here on there are two glyphs to
        // free.
        if (FT_Glyph_To_Bitmap(&converted, mode, nullptr, 0)) {
            FT_Done_Glyph(outline);
            return kFontEngineConvertFailed;
        }
        bitmapGlyph = converted;
        source = converted;
    }
    // The cast to a bitmap glyph below is valid only for this format; a glyph that was neither
    // outline nor bitmap ends here.
    if (source->format != FT_GLYPH_FORMAT_BITMAP) {
        if (bitmapGlyph)
            FT_Done_Glyph(bitmapGlyph);
        FT_Done_Glyph(outline);
        return kFontEngineConvertFailed;
    }
    auto* bitmap = reinterpret_cast<FT_BitmapGlyph>(source);
    const FT_Bitmap& pixels = bitmap->bitmap;
    int32_t format = kGlyphBitmapGray;
    int32_t pitch = pixels.pitch;
    const uint8_t* buffer = pixels.buffer;
    switch (pixels.pixel_mode) {
    case FT_PIXEL_MODE_GRAY:
        break;
    case FT_PIXEL_MODE_MONO:
    case FT_PIXEL_MODE_GRAY2:
    case FT_PIXEL_MODE_GRAY4:
        // Expands packed pixels to one byte each; the alignment of 1 leaves no padding between
        // rows. The result sits in the engine's own bitmap, which the next conversion overwrites.
        if (FT_Bitmap_Convert(m_state->library, &pixels, &m_state->conversion, 1)) {
            format = -1;
            break;
        }
        // The converted coverage is 0 or the level count less one; spread
        // it over the full byte as the gray mode gives it.
        if (m_state->conversion.num_grays > 1 && m_state->conversion.num_grays < 256) {
            // With four levels the divisor is 3, so level 2 becomes 2 * 255 / 3 = 170; with two
            // levels, 1 becomes 255.
            const int levels = m_state->conversion.num_grays - 1;
            for (unsigned row = 0; row < m_state->conversion.rows; ++row) {
                uint8_t* line = m_state->conversion.buffer + size_t(row) * size_t(m_state->conversion.pitch);
                for (unsigned x = 0; x < m_state->conversion.width; ++x)
                    line[x] = uint8_t(line[x] * 255 / levels);
            }
            m_state->conversion.num_grays = 256;
        }
        pitch = m_state->conversion.pitch;
        buffer = m_state->conversion.buffer;
        break;
    case FT_PIXEL_MODE_LCD:
    case FT_PIXEL_MODE_LCD_V:
        // The request's own index is passed on, so the output side can tell 1 from 2 and 3 from 4,
        // which FreeType renders alike.
        format = subpixel;
        break;
    default:
        format = -1;
        break;
    }
    if (format < 0) {
        if (bitmapGlyph)
            FT_Done_Glyph(bitmapGlyph);
        FT_Done_Glyph(outline);
        return kFontEngineConvertFailed;
    }
    // Written only after the last step that can fail.
    out->format = format;
    // Taken from FreeType undivided: in the horizontal LCD mode it counts three per pixel, and in
    // the vertical mode the rows do.
    out->width = int32_t(pixels.width);
    out->rows = int32_t(pixels.rows);
    out->pitch = pitch;
    out->buffer = buffer;
    out->outlineGlyph = outline;
    out->bitmapGlyph = bitmapGlyph;
    // Whole pixels from the glyph's origin: left to the bitmap's left edge, top up to its first
    // row.
    if (left)
        *left = bitmap->left;
    if (top)
        *top = bitmap->top;
    return 0;
}

// Frees the two glyphs but not the engine's conversion bitmap, which is reused. The buffer pointer
// is not reset and must not be read afterwards.
void CEPKMPFontEngine::ReleaseGlyphBitmap(EKGlyphBitmap* bitmap)
{
    if (!bitmap)
        return;
    if (bitmap->outlineGlyph)
        FT_Done_Glyph(bitmap->outlineGlyph);
    if (bitmap->bitmapGlyph)
        FT_Done_Glyph(bitmap->bitmapGlyph);
    // Cleared so that releasing the same bitmap twice frees nothing a second time.
    bitmap->outlineGlyph = nullptr;
    bitmap->bitmapGlyph = nullptr;
}
