// Faces, font loading and glyph lookup of CFontEngine.
#include "render/FontEngine.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_CACHE_H
#include FT_TRUETYPE_TABLES_H
#include FT_BITMAP_H
#include FT_CID_H

#include <algorithm>
#include <cstring>
#include <strings.h>

#include "foundation/CodePage.h"
#include "foundation/UnicodeString.h"
#include "render/FreeTypeLibrary.h"
#include "render/GsubVerticalForms.h"
#include "render/IFontManager.h"

namespace {

// Holds the engine's mutex for a scope when asked to.
class EngineLock {
public:
    // With take false m_mutex stays null, so the destructor releases nothing. LoadFontByName
    // passes its own lock argument through here.
    EngineLock(EosMutexHandle mutex, bool take) : m_mutex(take ? mutex : nullptr) {
        if (m_mutex) EosMutexLock(m_mutex);
    }
    ~EngineLock() {
        if (m_mutex) EosMutexUnlock(m_mutex);
    }
    // A copy would unlock the same mutex a second time when its own scope ends.
    EngineLock(const EngineLock&) = delete;
    EngineLock& operator=(const EngineLock&) = delete;

private:
    EosMutexHandle m_mutex;
};

// Substitutes for the standard faces, used to find a euro sign.
const wchar_t* const kEuroSubstitutes[][2] = {
    {L"Times-Roman", L"Times New Roman"},
    {L"Times-Bold", L"Times New Roman Bold"},
    {L"Times-BoldItalic", L"Times New Roman Bold Italic"},
    {L"Times-Italic", L"Times New Roman Italic"},
    {L"Courier", L"Courier New"},
    {L"Courier-Bold", L"Courier New Bold"},
    {L"Courier-BoldOblique", L"Courier New Bold Italic"},
    {L"Courier-Oblique", L"Courier New Italic"},
    {L"Helvetica", L"Arial"},
    {L"Helvetica-Bold", L"Arial Bold"},
    {L"Helvetica-BoldOblique", L"Arial Bold Italic"},
    {L"Helvetica-Oblique", L"Arial Italic"},
};

// Glyph names of the Mac Roman encoding from code 32 on (null: no name).
const char* const kMacRomanNames[224] = {
    "space", "exclam", "quotedbl", "numbersign", "dollar", "percent", "ampersand", "quotesingle",
    "parenleft", "parenright", "asterisk", "plus", "comma", "hyphen", "period", "slash",
    "zero", "one", "two", "three", "four", "five", "six", "seven",
    "eight", "nine", "colon", "semicolon", "less", "equal", "greater", "question",
    "at", "A", "B", "C", "D", "E", "F", "G",
    "H", "I", "J", "K", "L", "M", "N", "O",
    "P", "Q", "R", "S", "T", "U", "V", "W",
    "X", "Y", "Z", "bracketleft", "backslash", "bracketright", "asciicircum", "underscore",
    "grave", "a", "b", "c", "d", "e", "f", "g",
    "h", "i", "j", "k", "l", "m", "n", "o",
    "p", "q", "r", "s", "t", "u", "v", "w",
    "x", "y", "z", "braceleft", "bar", "braceright", "asciitilde", nullptr,
    "Adieresis", "Aring", "Ccedilla", "Eacute", "Ntilde", "Odieresis", "Udieresis", "aacute",
    "agrave", "acircumflex", "adieresis", "atilde", "aring", "ccedilla", "eacute", "egrave",
    "ecircumflex", "edieresis", "iacute", "igrave", "icircumflex", "idieresis", "ntilde", "oacute",
    "ograve", "ocircumflex", "odieresis", "otilde", "uacute", "ugrave", "ucircumflex", "udieresis",
    "dagger", "degree", "cent", "sterling", "section", "bullet", "paragraph", "germandbls",
    "registered", "copyright", "trademark", "acute", "dieresis", nullptr, "AE", "Oslash",
    nullptr, "plusminus", nullptr, nullptr, "yen", "mu", nullptr, nullptr,
    nullptr, nullptr, nullptr, "ordfeminine", "ordmasculine", nullptr, "ae", "oslash",
    "questiondown", "exclamdown", "logicalnot", nullptr, "florin", nullptr, nullptr, "guillemotleft",
    "guillemotright", "ellipsis", "space", "Agrave", "Atilde", "Otilde", "OE", "oe",
    "endash", "emdash", "quotedblleft", "quotedblright", "quoteleft", "quoteright", "divide", nullptr,
    "ydieresis", "Ydieresis", "fraction", "currency", "guilsinglleft", "guilsinglright", "fi", "fl",
    "daggerdbl", "periodcentered", "quotesinglbase", "quotedblbase", "perthousand", "Acircumflex",
    "Ecircumflex", "Aacute",
    "Edieresis", "Egrave", "Iacute", "Icircumflex", "Idieresis", "Igrave", "Oacute", "Ocircumflex",
    nullptr, "Ograve", "Uacute", "Ucircumflex", "Ugrave", "dotlessi", "circumflex", "tilde",
    "macron", "breve", "dotaccent", "ring", "cedilla", "hungarumlaut", "ogonek", "caron",
};

bool EndsWithIgnoringCase(const std::wstring& text, const wchar_t* tail) {
    const size_t n = std::wcslen(tail);
    // The length test comes first: without it a text shorter than tail would put the compared
    // pointer before the start of the string.
    return text.size() >= n && WideStrICmp(text.c_str() + text.size() - n, tail) == 0;
}

std::wstring FromLocale(const char* text) {
    if (!text) return std::wstring();
    // The converted text is an array this function owns and must free with delete[]. A null result
    // becomes an empty string.
    wchar_t* wide = MultiByteToWide(text, 0);
    std::wstring out = wide ? std::wstring(wide) : std::wstring();
    delete[] wide;
    return out;
}

std::string ToLocale(const std::wstring& text) {
    char* bytes = WideToMultiByte(text.c_str(), 0);
    std::string out = bytes ? std::string(bytes) : std::string();
    delete[] bytes;
    return out;
}

// Whether the face carries TrueType programs: FreeType no longer tells, so
// the font's 'fpgm' and 'prep' tables decide.
bool HasBytecode(FT_Face face) {
    for (FT_ULong tag : {FT_MAKE_TAG('f', 'p', 'g', 'm'), FT_MAKE_TAG('p', 'r', 'e', 'p')}) {
        // With a null buffer and length 0, FT_Load_Sfnt_Table only reports the table's size. A
        // face that is not SFNT gives an error for both tags and so counts as having no bytecode.
        FT_ULong length = 0;
        if (FT_Load_Sfnt_Table(face, tag, 0, nullptr, &length) == 0 && length > 0) return true;
    }
    return false;
}

// The cache manager calls this when it needs a face it does not hold open. The face ID is the
// address of a FaceRecord, so a record has to stay at its address for as long as the cache knows
// it; ReleaseRecord and Uninit both detach the cache before they delete one.
FT_Error RequestFace(FTC_FaceID faceId, FT_Library library, FT_Pointer, FT_Face* face) {
    const auto* record = static_cast<const CFontEngine::FaceRecord*>(faceId);
    if (!record) return FT_Err_Invalid_Argument;
    if (record->kind == kFontRecordFile)
        return FT_New_Face(library, ToLocale(record->path).c_str(), record->faceIndex, face);
    if (!record->data) return FT_Err_Invalid_Argument;
    // FreeType reads a memory face in place, without copying, so the record's data must live as
    // long as the face is open.
    return FT_New_Memory_Face(library, record->data->data(), FT_Long(record->data->size()),
                              record->faceIndex, face);
}

}  // namespace

CFontEngine::CFontEngine() : m_mutex(EosMutexCreate()) {}

CFontEngine::~CFontEngine() {
    // Uninit takes no lock, so no other thread may still be using the engine at this point.
    Uninit();
    EosMutexDestroy(m_mutex);
}

// Gives the font id under which LoadCharsetDefault and SetDefaultFont file a charset's default
// face. Charsets outside the four cases share one id, so once one of them has loaded its default,
// the others find that face in place.
int32_t CFontEngine::CharsetDefaultId(uint32_t charset) {
    switch (charset) {
    case 128: return kFontIdDefaultJapanese;
    case 130: return kFontIdDefaultKorean;
    case 134: return kFontIdDefaultGB;
    case 136: return kFontIdDefaultBig5;
    default: return kFontIdDefaultOther;
    }
}

bool CFontEngine::Init() {
    // A set m_library means the engine is ready, because a failed step below clears it again
    // through Uninit. A second call changes nothing.
    if (m_library) return true;
    if (NewFreeTypeLibrary(&m_library) != 0) {
        m_library = nullptr;
        return false;
    }
    // Faces the cache keeps open, and their sizes: a page that cycles
    // through more fonts than are kept opens a face again (parsing its
    // program) each time it changes font.
    constexpr FT_UInt kOpenFaces = 16, kOpenSizes = 32;
    // The chain stops at the first failure, and Uninit then takes down whatever was already made.
    // The three caches belong to the manager and are freed with it. Faces are not opened here but
    // on demand, through RequestFace.
    if (FTC_Manager_New(m_library, kOpenFaces, kOpenSizes, 1000000, RequestFace, nullptr, &m_cacheManager) != 0 ||
        FTC_SBitCache_New(m_cacheManager, &m_sbitCache) != 0 ||
        FTC_ImageCache_New(m_cacheManager, &m_imageCache) != 0 ||
        FTC_CMapCache_New(m_cacheManager, &m_cmapCache) != 0) {
        Uninit();
        return false;
    }
    m_scratch = new FT_Bitmap;
    FT_Bitmap_Init(m_scratch);
    return true;
}

void CFontEngine::DropKeptMasks() {
    m_turnedMasks.clear();
    m_largeMasks.clear();
}

void CFontEngine::Uninit() {
    // PointIdTo can put several ids on one record, so the distinct records are gathered first;
    // deleting once per map entry would free a shared record twice. With ids 5 and 9 on the same
    // record, owned holds it once. The share counts no longer matter, since all ids go together.
    std::vector<FaceRecord*> owned;
    for (auto& [id, record] : m_faces)
        if (std::find(owned.begin(), owned.end(), record) == owned.end()) owned.push_back(record);
    m_faces.clear();
    // The manager goes before the records: its faces are keyed by record address and may still
    // read the bytes a record holds. It frees its caches too, which is why they are only set to
    // null below.
    if (m_cacheManager) FTC_Manager_Done(m_cacheManager);
    m_cacheManager = nullptr;
    m_imageCache = nullptr;
    m_sbitCache = nullptr;
    m_cmapCache = nullptr;
    for (FaceRecord* record : owned) delete record;
    DropKeptMasks();
    // FT_Bitmap_Done needs the library, so the scratch bitmap has to go before it.
    if (m_scratch) {
        FT_Bitmap_Done(m_library, m_scratch);
        delete m_scratch;
        m_scratch = nullptr;
    }
    if (m_library) DoneFreeTypeLibrary(m_library);
    m_library = nullptr;
    // These refer to records and faces that are gone now. With them null, GetGlyphIndex answers 0
    // until a font is selected again.
    m_imageFace = m_currentRecord = nullptr;
    m_currentFace = nullptr;
    m_currentSize = nullptr;
    m_hasRequest = false;
}

const CFontEngine::FaceRecord* CFontEngine::FindRecord(int32_t fontId) const {
    // An id without a face gives null; the record stays owned by the engine.
    const auto found = m_faces.find(fontId);
    return found == m_faces.end() ? nullptr : found->second;
}

// Opens every face of a file (path given) or of a program in memory and
// makes one record per face, with the fields both kinds share.
std::vector<CFontEngine::FaceRecord*> CFontEngine::OpenFaces(const uint8_t* data, size_t size,
                                                            const std::string& path) {
    std::vector<FaceRecord*> records;
    FT_Face face = nullptr;
    // Each open overwrites the one shared face variable, so a face must be closed before the next
    // is opened or its handle would be lost.
    auto open = [&](FT_Long index) {
        return data ? FT_New_Memory_Face(m_library, data, FT_Long(size), index, &face)
                    : FT_New_Face(m_library, path.c_str(), index, &face);
    };
    if (!m_library || open(0) != 0) return records;
    // Only an open face tells how many faces there are, so face 0 is opened ahead of the loop and
    // the loop reuses it for index 0. A collection of three takes three opens, not four.
    const FT_Long count = std::max<FT_Long>(face->num_faces, 1);
    for (FT_Long index = 0; index < count; ++index) {
        // A face that does not open is left out, so there can be fewer records than num_faces;
        // faceIndex still holds the face's real index in the file.
        if (index > 0 && open(index) != 0) continue;
        auto* record = new FaceRecord;
        record->faceIndex = int32_t(index);
        record->glyphCount = int32_t(face->num_glyphs);
        record->collection = count > 1;
        if (face->family_name) {
            std::wstring name = FromLocale(face->family_name);
            // The style is added so that the faces of a collection can be told apart: family "Foo"
            // with style "Bold" is normalised as "Foo Bold", while "Regular" adds nothing.
            // RegisterFaces puts the wanted name through the same normalising before it compares.
            if (face->style_name && std::strcmp(face->style_name, "Regular") != 0)
                name += L" " + FromLocale(face->style_name);
            WideToLowerNoBlanks(name.c_str(), record->faceName);
        }
        record->bytecode = HasBytecode(face);
        records.push_back(record);
        // This face only served to fill the record. For drawing and lookups the cache opens its
        // own, by path or data and faceIndex.
        FT_Done_Face(face);
        face = nullptr;
    }
    return records;
}

// Gives up one id's hold on a record. shareCount counts the holds beyond the first: with three ids
// on a record it is 2, so two releases only count down and the third deletes it.
void CFontEngine::ReleaseRecord(FaceRecord* record) {
    if (!record) return;
    if (record->shareCount > 0) {
        --record->shareCount;
        return;
    }
    // The cache may hold the face open under this record's address, and
    // the kept masks by it.
    if (m_cacheManager) FTC_Manager_RemoveFaceID(m_cacheManager, record);
    DropKeptMasks();
    // A selection of this record would dangle after the delete, and so would m_currentFace, which
    // the cache owns and has just been told to drop.
    if (m_currentRecord == record || m_imageFace == record) {
        m_currentRecord = m_imageFace = nullptr;
        m_currentFace = nullptr;
        m_currentSize = nullptr;
        m_hasRequest = false;
    }
    delete record;
}

// Points a font id at a record another id already uses.
void CFontEngine::PointIdTo(int32_t fontId, FaceRecord* record) {
    auto found = m_faces.find(fontId);
    // An id already on this record keeps its one hold. Counting it again would leave the record
    // alive after its last id has let go.
    if (found != m_faces.end() && found->second == record) return;
    ++record->shareCount;
    if (found != m_faces.end()) {
        ReleaseRecord(found->second);
        found->second = record;
    } else {
        m_faces.emplace(fontId, record);
    }
}

// Takes ownership of the whole list, keeps one record under fontId, deletes the others and leaves
// the list empty. A single face is taken whatever it is called. Among several, the first whose
// faceName matches the resolved and normalised name is taken, or the first of the list when none
// matches.
void CFontEngine::RegisterFaces(std::vector<FaceRecord*>& records, const std::wstring& name,
                                int32_t fontId) {
    if (records.empty()) return;
    FaceRecord* chosen = records.front();
    if (records.size() > 1) {
        CUnicodeString resolved;
        if (m_fontManager) m_fontManager->ResolveFontName(name.c_str(), resolved);
        std::wstring wanted = resolved.IsEmpty() ? name : std::wstring(resolved.GetBuffer());
        std::wstring normalised;
        WideToLowerNoBlanks(wanted.c_str(), normalised);
        for (FaceRecord* record : records) {
            if (WideStrICmp(record->faceName.c_str(), normalised.c_str()) == 0) {
                chosen = record;
                break;
            }
        }
    }
    for (FaceRecord* record : records)
        if (record != chosen) delete record;
    records.clear();
    chosen->fontId = fontId;
    auto found = m_faces.find(fontId);
    if (found != m_faces.end()) {
        // The id's previous record loses this hold and is deleted only when no other id shares it.
        ReleaseRecord(found->second);
        found->second = chosen;
    } else {
        m_faces.emplace(fontId, chosen);
    }
}

// Returns how many faces the file gave, although one of them is kept, or -1 when the id is 0, the
// path is empty or nothing opens. Callers test for a result above 0.
int32_t CFontEngine::LoadFontFile(const std::wstring& name, const std::wstring& path,
                                  int32_t fontId) {
    if (fontId == 0 || path.empty()) return -1;
    std::vector<FaceRecord*> records = OpenFaces(nullptr, 0, ToLocale(path));
    if (records.empty()) return -1;
    // Counted now because RegisterFaces empties the list.
    const int32_t count = int32_t(records.size());
    for (FaceRecord* record : records) {
        record->kind = kFontRecordFile;
        record->path = path;
    }
    RegisterFaces(records, name, fontId);
    return count;
}

bool CFontEngine::IsFailedName(const std::wstring& name) const {
    // Names land in this list after a failed load, so a repeated request for one ends here without
    // asking the font manager again.
    for (const std::wstring& failed : m_failedNames)
        if (WideStrICmp(failed.c_str(), name.c_str()) == 0) return true;
    return false;
}

// Takes the mutex if asked to and leaves the work to LoadFontByNameLocked. Both name and style can
// come back changed, when a font was found under another name than the one requested.
bool CFontEngine::LoadFontByName(std::wstring& name, int32_t& style, uint32_t charset,
                                 int32_t fontId, bool lock) {
    if (fontId == 0) return false;
    EngineLock hold(m_mutex, lock);
    return LoadFontByNameLocked(name, style, charset, fontId);
}

// Tries three ways in order: the font manager's path for the full name, the family part of a
// PostScript name, and a known font name found within the name. The first that loads files a face
// under fontId. An id that already has a face returns true at once, whatever name is passed.
bool CFontEngine::LoadFontByNameLocked(std::wstring& name, int32_t& style, uint32_t charset,
                                       int32_t fontId) {
    if (m_faces.count(fontId)) return true;
    if (name.empty() || IsFailedName(name) || !m_fontManager) return false;
    // emplace keeps the first charset noted for a name; a later request with another charset does
    // not change it. GetFontCharset reads it back.
    m_nameCharsets.emplace(name, charset);

    CUnicodeString path;
    if (m_fontManager->GetFontPath(name.c_str(), path, nullptr) && !path.IsEmpty()) {
        // If another id already uses this file, its record is shared instead of opening the file
        // again. The loop has to end right after PointIdTo, which may insert into the map being
        // walked.
        for (auto& [id, record] : m_faces) {
            if (id != fontId && record->kind == kFontRecordFile &&
                WideStrICmp(record->path.c_str(), path.GetBuffer()) == 0) {
                PointIdTo(fontId, record);
                return true;
            }
        }
        if (LoadFontFile(name, path.GetBuffer(), fontId) > 0) return true;
        // A path that the manager gives but that does not load ends the search; the two other ways
        // are not tried.
        m_failedNames.push_back(name);
        return false;
    }

    // A PostScript name: family, '-', style word.
    const size_t dash = name.find(L'-');
    // "TimesNewRomanPS-BoldMT" splits into family "TimesNewRoman" and word "Bold". The suffixes
    // are cut only from parts of four or more characters, so at least two are left.
    if (dash != std::wstring::npos) {
        std::wstring family = name.substr(0, dash);
        if (family.size() >= 4 && EndsWithIgnoringCase(family, L"PS")) family.resize(family.size() - 2);
        std::wstring word;
        if (name.size() - dash - 1 >= 2) {
            word = name.substr(dash + 1);
            if (word.size() >= 4 && EndsWithIgnoringCase(word, L"MT")) word.resize(word.size() - 2);
        }
        CUnicodeString resolved, familyPath;
        // The comma drops the call's own result: a family counts as known when resolved has been
        // filled.
        if (m_fontManager->ResolveFontName(family.c_str(), resolved), !resolved.IsEmpty()) {
            if (m_fontManager->GetFontPath(family.c_str(), familyPath, nullptr) &&
                !familyPath.IsEmpty() && LoadFontFile(family, familyPath.GetBuffer(), fontId) > 0) {
                // The caller gets the family back as the name. The style becomes 1, 2 or 3 for the
                // three words tested; with any other word, or none, it stays as it was passed in.
                name = family;
                if (word == L"Bold") style = 1;
                else if (word == L"Italic") style = 2;
                else if (word == L"BoldItalic") style = 3;
                return true;
            }
        }
    }

    CUnicodeString known;
    // A name containing "Arial" skips this search and goes straight to the failed names. The test
    // is case-sensitive.
    if (name.find(L"Arial") == std::wstring::npos &&
        m_fontManager->FindFontInName(CUnicodeString(name.c_str()), known) && !known.IsEmpty()) {
        CUnicodeString resolved, knownPath;
        m_fontManager->ResolveFontName(known.GetBuffer(), resolved);
        if (!resolved.IsEmpty() && m_fontManager->GetFontPath(known.GetBuffer(), knownPath, nullptr) &&
            !knownPath.IsEmpty() && LoadFontFile(known.GetBuffer(), knownPath.GetBuffer(), fontId) > 0) {
            name = known.GetBuffer();
            return true;
        }
    }
    m_failedNames.push_back(name);
    return false;
}

// Works on its own copy, so the caller may free data after the call. An id that already has a face
// keeps it and the call returns true.
bool CFontEngine::LoadFontFromMemory(const std::wstring& name, const uint8_t* data, size_t size,
                                     int32_t programType, const std::string& key, int32_t fontId,
                                     uint32_t encodingTag) {
    EngineLock hold(m_mutex, true);
    if (!data || size == 0 || fontId == 0) return false;
    if (m_faces.count(fontId)) return true;
    // A program loaded before is recognised by name, size and key, without comparing its bytes.
    // Only the first 32 characters of the key take part, matching what is stored in the record.
    for (auto& [id, record] : m_faces) {
        if (record->kind != kFontRecordFile && WideStrICmp(record->name.c_str(), name.c_str()) == 0 &&
            record->data && record->data->size() == size &&
            strcasecmp(record->key.c_str(), key.substr(0, 32).c_str()) == 0) {
            if (id != fontId) PointIdTo(fontId, record);
            return true;
        }
    }
    // The records share ownership of this one copy, so it outlives those that RegisterFaces
    // deletes.
    auto copy = std::make_shared<const std::vector<uint8_t>>(data, data + size);
    std::vector<FaceRecord*> records = OpenFaces(copy->data(), copy->size(), std::string());
    if (records.empty()) return false;
    for (FaceRecord* record : records) {
        // The clamp keeps the type within 0 to 3, so 1 gives kFontRecordMemory + 1 and 7 gives
        // kFontRecordMemory + 3. LookupByKind chooses its lookup order by this sum.
        record->kind = kFontRecordMemory + std::clamp(programType, 0, 3);
        record->name = name;
        record->data = copy;
        record->encoding = encodingTag;
        record->key = key.substr(0, 32);
    }
    RegisterFaces(records, name, fontId);
    return true;
}

// A null or unknown name answers 134, so SelectFont falls back to the kFontIdDefaultGB face for a
// name whose charset was never noted.
uint32_t CFontEngine::GetFontCharset(const wchar_t* name) const {
    if (!name) return 134;
    const auto found = m_nameCharsets.find(name);
    return found == m_nameCharsets.end() ? 134 : found->second;
}

// Loads the charset's default face once; later calls find its id in m_faces and skip the font
// manager.
bool CFontEngine::LoadCharsetDefault(uint32_t charset) {
    const int32_t id = CharsetDefaultId(charset);
    if (m_faces.count(id)) return true;
    if (!m_fontManager) return false;
    const wchar_t* name = m_fontManager->GetDefaultFontName(charset);
    const wchar_t* path = m_fontManager->GetDefaultFontPath(charset);
    if (!name || !path || LoadFontFile(name, path, id) <= 0) return false;
    CUnicodeString canonical;
    m_fontManager->ResolveFontName(name, canonical);
    std::vector<CUnicodeString> aliases;
    m_fontManager->GetFontAliases(canonical.IsEmpty() ? name : canonical.GetBuffer(), aliases);
    // The name and the aliases of its canonical form now answer this charset in GetFontCharset.
    // Unlike the emplace in LoadFontByNameLocked, the assignment replaces a charset noted earlier.
    m_nameCharsets[name] = charset;
    for (const CUnicodeString& alias : aliases) m_nameCharsets[alias.GetBuffer()] = charset;
    return true;
}

bool CFontEngine::SelectCharsetDefault(uint32_t charset) {
    if (!LoadCharsetDefault(charset)) return false;
    // The load has just made sure of the id, so operator[] finds a record here and does not insert
    // a null one.
    SelectRecord(m_faces[CharsetDefaultId(charset)]);
    return true;
}

bool CFontEngine::SetDefaultFont(const wchar_t* name, uint32_t charset) {
    EngineLock hold(m_mutex, true);
    m_hasRequest = false;
    if (!m_fontManager || !name || !m_fontManager->SetDefaultFont(name, charset)) return false;
    const int32_t id = CharsetDefaultId(charset);
    const wchar_t* path = m_fontManager->GetDefaultFontPath(charset);
    // The font manager has accepted the new default by now, so the answer is true from here on,
    // even without a path or when the file does not load.
    if (!path) return true;
    for (auto& [other, record] : m_faces) {
        if (other != id && record->kind == kFontRecordFile &&
            WideStrICmp(record->path.c_str(), path) == 0) {
            PointIdTo(id, record);
            return true;
        }
    }
    LoadFontFile(name, path, id);
    return true;
}

void CFontEngine::SelectRecord(FaceRecord* record) {
    m_imageFace = record;
    m_currentRecord = record;
    // The face at its last size; glyph operations look the size up again.
    FT_Face face = nullptr;
    m_currentSize = nullptr;
    // The face belongs to the cache manager and must not be closed here. If the lookup fails,
    // m_currentRecord stays set with a null m_currentFace, which is why GetGlyphIndex checks both.
    m_currentFace = m_cacheManager && FTC_Manager_LookupFace(m_cacheManager, record, &face) == 0
                        ? face
                        : nullptr;
}

bool CFontEngine::SelectFont(const wchar_t* name, bool byName, int32_t fontId) {
    if (!name || !*name || fontId == 0) return false;
    // fontId in a record is the id it was registered under. An id that came to share the record
    // through PointIdTo therefore does not match here and goes through the map lookup below.
    if (m_currentRecord && m_currentRecord->fontId == fontId && m_currentRecord->faceName == name)
        return true;
    const auto found = m_faces.find(fontId);
    if (found != m_faces.end()) {
        SelectRecord(found->second);
        return true;
    }
    if (byName) {
        std::wstring loadName = name;
        int32_t style = 0;
        // With m_euro set, a listed standard face is loaded as its substitute: "Helvetica-Bold" is
        // requested as "Arial Bold". The name must match exactly, case included. A substitute that
        // does not load ends the selection with false, without trying the charset's default.
        if (m_euro) {
            for (const auto& pair : kEuroSubstitutes) {
                if (loadName != pair[0]) continue;
                std::wstring substitute = pair[1];
                if (!LoadFontByNameLocked(substitute, style, GetFontCharset(name), fontId)) return false;
                return SelectFont(substitute.c_str(), true, fontId);
            }
        }
        // A name no font answers draws in its charset's default font, from
        // the first request on as for every later one.
        if (IsFailedName(loadName) || !LoadFontByNameLocked(loadName, style, GetFontCharset(name), fontId))
            return SelectCharsetDefault(GetFontCharset(name));
        // The load has filed fontId in m_faces, so the recursive call ends at the map lookup above
        // and goes only one level deep.
        return SelectFont(loadName.c_str(), true, fontId);
    }
    for (auto& [id, record] : m_faces) {
        if (record->kind != kFontRecordFile && record->fontId == fontId &&
            WideStrICmp(record->name.c_str(), name) == 0) {
            SelectRecord(record);
            return true;
        }
    }
    return false;
}

uint32_t CFontEngine::MacGlyphCode(const char* glyphName, uint32_t code) {
    if (m_glyphNames.empty()) {
        // Built on first use. Counting down lets the lowest code win for a name listed twice:
        // "space" stands at 202 and at 32, and ends up as 32.
        for (int i = 223; i >= 0; --i)
            if (kMacRomanNames[i]) m_glyphNames[kMacRomanNames[i]] = uint8_t(i + 32);
    }
    const auto found = m_glyphNames.find(glyphName);
    return found == m_glyphNames.end() ? code : found->second;
}

// Gives a glyph index for each of the 256 codes of a font loaded with program type 1, where 0
// means no glyph. For other kinds, or when the face cannot be had, it returns false with the table
// all zero.
bool CFontEngine::MapSimpleFontCodes(int32_t fontId, const SimpleFontCodes& codes, uint16_t indices[256]) {
    std::fill(indices, indices + 256, uint16_t(0));
    EngineLock hold(m_mutex, true);
    const auto found = m_faces.find(fontId);
    FT_Face face = nullptr;
    if (found == m_faces.end() || found->second->kind != kFontRecordMemory + 1 || !m_cacheManager ||
        FTC_Manager_LookupFace(m_cacheManager, found->second, &face) != 0 || !face)
        return false;
    FT_CharMap unicode = nullptr, symbol = nullptr, mac = nullptr;
    for (int i = 0; i < face->num_charmaps; ++i) {
        FT_CharMap charmap = face->charmaps[i];
        // Only the program's own tables count: not the Unicode charmap
        // FreeType makes from the glyph names of a program without one.
        if (FT_Get_CMap_Format(charmap) < 0) continue;
        if (charmap->platform_id == 3 && charmap->encoding_id == 0) {
            if (!symbol) symbol = charmap;
        } else if (charmap->platform_id == 1 && charmap->encoding_id == 0) {
            if (!mac) mac = charmap;
        } else if (charmap->encoding == FT_ENCODING_UNICODE) {
            // The Windows Unicode charmap before the Unicode platform's.
            if (!unicode || (charmap->platform_id == 3 && unicode->platform_id != 3)) unicode = charmap;
        }
    }
    // The lookups switch the face's charmap, which the glyph lookups of the
    // drawing read: it is given back as it was.
    FT_CharMap original = face->charmap;
    // A missing charmap or a failed switch answers 0, the same as an absent glyph, so the chain
    // below simply moves on to its next step.
    auto inCharmap = [&](FT_CharMap charmap, FT_ULong value) -> uint32_t {
        return charmap && FT_Set_Charmap(face, charmap) == 0 ? FT_Get_Char_Index(face, value) : 0;
    };
    // Symbol charmaps often keep their codes in a high page: code 0x41 is tried as 0xF041, 0xF141,
    // 0xF241 and last as plain 0x41.
    auto bySymbol = [&](uint32_t code) -> uint32_t {
        for (FT_ULong high : {0xF000u, 0xF100u, 0xF200u, 0u})
            if (const uint32_t index = inCharmap(symbol, high | code)) return index;
        return 0;
    };
    // One above the largest byte code, so an unknown glyph name cannot be mistaken for a real Mac
    // code.
    constexpr uint32_t kNoMacCode = 0x100;
    for (uint32_t code = 0; code < 256; ++code) {
        const char* name = codes.names[code];
        // An empty name and ".notdef" count as no name, which turns off the name-based steps for
        // this code.
        if (name && (!*name || std::strcmp(name, ".notdef") == 0)) name = nullptr;
        // The first step to give a nonzero index wins, so the order matters. A symbolic font tries
        // the raw code in its symbol and Mac charmaps before any name. Other fonts start from the
        // name, by its Unicode value and then its Mac code, and only then try the raw code in the
        // symbol charmap, the glyph name itself and the raw code in the Mac charmap.
        uint32_t index = codes.symbolic ? bySymbol(code) : 0;
        if (!index && codes.symbolic) index = inCharmap(mac, code);
        if (!index && name && codes.unicodes[code]) index = inCharmap(unicode, codes.unicodes[code]);
        if (!index && name && mac) {
            const uint32_t macCode = MacGlyphCode(name, kNoMacCode);
            if (macCode != kNoMacCode) index = inCharmap(mac, macCode);
        }
        if (!index && !codes.symbolic) index = bySymbol(code);
        if (!index && name && FT_HAS_GLYPH_NAMES(face)) index = FT_Get_Name_Index(face, const_cast<char*>(name));
        if (!index && !codes.symbolic) index = inCharmap(mac, code);
        if (!index) index = inCharmap(unicode, code);
        // A charmap may point past the last glyph; such an index, or one too large for 16 bits,
        // becomes 0.
        indices[code] = index < FT_ULong(face->num_glyphs) && index <= 0xFFFF ? uint16_t(index) : 0;
    }
    // Assigned directly because FT_Set_Charmap refuses null, and the face may have had no charmap
    // selected.
    face->charmap = original;
    return true;
}

// Inverts the face's glyph-to-CID mapping: when glyph 7 has CID 120, entry 120 becomes 7. On false
// the vector is left empty.
bool CFontEngine::MapCIDGlyphs(int32_t fontId, std::vector<uint16_t>* cidToGlyph) {
    cidToGlyph->clear();
    EngineLock hold(m_mutex, true);
    const auto found = m_faces.find(fontId);
    FT_Face face = nullptr;
    if (found == m_faces.end() || found->second->kind == kFontRecordFile || !m_cacheManager ||
        FTC_Manager_LookupFace(m_cacheManager, found->second, &face) != 0 || !face)
        return false;
    // A bare CID-keyed program takes CIDs as its glyph indices; only the
    // OpenType wrapper numbers the glyphs otherwise.
    FT_Bool cidKeyed = 0;
    if (!FT_IS_SFNT(face) || FT_Get_CID_Is_Internally_CID_Keyed(face, &cidKeyed) != 0 || !cidKeyed) return false;
    // Capped so that each glyph index fits the 16-bit entries.
    const FT_Long glyphs = std::min<FT_Long>(face->num_glyphs, 0x10000);
    for (FT_Long glyph = 0; glyph < glyphs; ++glyph) {
        FT_UInt cid = 0;
        if (FT_Get_CID_From_Glyph_Index(face, FT_UInt(glyph), &cid) != 0 || cid > 0xFFFF) continue;
        // The vector grows to the highest CID met, and the gaps are filled with 0, so a CID
        // without a glyph reads as glyph 0. CIDs past its end have no glyph either.
        if (cid >= cidToGlyph->size()) cidToGlyph->resize(size_t(cid) + 1, 0);
        (*cidToGlyph)[cid] = uint16_t(glyph);
    }
    return true;
}

uint32_t CFontEngine::VerticalForm(FaceRecord* record, uint32_t glyph) {
    // The table is read from m_currentFace but the map is kept in the record, so record has to be
    // the current one, as it is when GetGlyphIndex calls. The first load asks for the size, the
    // second for the bytes.
    if (record->verticalMap.empty() && m_currentFace) {
        const FT_ULong tag = FT_MAKE_TAG('G', 'S', 'U', 'B');
        FT_ULong length = 0;
        if (FT_Load_Sfnt_Table(m_currentFace, tag, 0, nullptr, &length) == 0 && length > 0) {
            std::vector<uint8_t> table(length);
            if (FT_Load_Sfnt_Table(m_currentFace, tag, 0, table.data(), &length) == 0)
                ReadGsubVerticalForms(table.data(), table.size(), record->verticalMap);
        }
    }
    const auto found = record->verticalMap.find(glyph);
    return found == record->verticalMap.end() ? glyph : found->second;
}

uint32_t CFontEngine::GetGlyphIndex(uint32_t code, uint32_t unicode, uint32_t fallbackIndex,
                                    const char* glyphName, bool unicodeFirst, bool vertical) {
    // A font must have been selected first; otherwise the answer is 0.
    if (!m_currentFace || !m_currentRecord) return 0;
    uint32_t index = LookupByKind(code, unicode, fallbackIndex, glyphName, unicodeFirst);
    // The substitution works on glyph indices, so it has to follow the lookup. A glyph without a
    // vertical form comes back unchanged.
    if (vertical && index != 0 && m_currentRecord->kind == kFontRecordFile)
        index = VerticalForm(m_currentRecord, index);
    return index;
}

uint32_t CFontEngine::LookupByKind(uint32_t code, uint32_t unicode, uint32_t fallbackIndex,
                                   const char* glyphName, bool unicodeFirst) {
    FT_Face face = m_currentFace;
    // FT_Get_Char_Index finds nothing while no charmap is selected, so one is chosen here: the
    // first of platform 3, or else the face's first.
    if (!face->charmap && face->num_charmaps > 0) {
        FT_CharMap chosen = face->charmaps[0];
        for (int i = 0; i < face->num_charmaps; ++i) {
            if (face->charmaps[i]->platform_id == 3) {
                chosen = face->charmaps[i];
                break;
            }
        }
        FT_Set_Charmap(face, chosen);
    }
    auto nameIndex = [&]() -> uint32_t {
        return glyphName && FT_HAS_GLYPH_NAMES(face)
                   ? FT_Get_Name_Index(face, const_cast<char*>(glyphName))
                   : 0;
    };
    auto inCharmap = [&](FT_CharMap charmap, FT_ULong value) -> uint32_t {
        return FT_Set_Charmap(face, charmap) == 0 ? FT_Get_Char_Index(face, value) : 0;
    };
    const int32_t kind = m_currentRecord->kind;

    if (kind == kFontRecordFile) {
        // There are two maps because the same code and Unicode value can lead to different glyphs
        // depending on whether the Unicode charmaps go first. Requests with a glyph name bypass
        // both, since the name is not part of the key.
        auto& known = m_currentRecord->indexCache[unicodeFirst ? 1 : 0];
        // The code fills the upper 32 bits and the Unicode value the lower: 0x41 with 0x41 gives
        // 0x0000004100000041.
        const uint64_t key = (uint64_t(code) << 32) | unicode;
        if (!glyphName) {
            const auto hit = known.find(key);
            // A failed lookup is kept as 0 and the fallback applied on the way out, because the
            // fallback comes from the caller and may differ between calls with the same key.
            if (hit != known.end())
                return hit->second ? hit->second : fallbackIndex;
        }
        FT_CharMap original = face->charmap;
        uint32_t index = 0;
        if (unicodeFirst) {
            for (int i = 0; i < face->num_charmaps && !index; ++i)
                if (face->charmaps[i]->encoding == FT_ENCODING_UNICODE)
                    index = inCharmap(face->charmaps[i], unicode);
        }
        if (!index) index = nameIndex();
        // Two-byte codes are stored low byte first in the request.
        const FT_ULong lookup = code < 256 ? code : (code & ~0xFFFFu) | ((code & 0xFF) << 8) | ((code >> 8) & 0xFF);
        for (int i = 0; i < face->num_charmaps && !index; ++i) index = inCharmap(face->charmaps[i], lookup);
        // The attempts above leave the last tried charmap selected, and this face is shared
        // through the cache, so the earlier choice is put back.
        if (original) FT_Set_Charmap(face, original);
        // Nothing is evicted: once the limit is reached, new keys are looked up afresh each time.
        if (!glyphName && known.size() < kIndexCacheLimit) known.emplace(key, index);
        return index ? index : fallbackIndex;
    }

    if (kind == kFontRecordMemory || kind == kFontRecordMemory + 3) {
        // The code in the program's own (custom, expert or standard)
        // encoding.
        auto ownEncoding = [&]() -> uint32_t {
            for (int i = 0; i < face->num_charmaps; ++i) {
                const FT_Encoding encoding = face->charmaps[i]->encoding;
                if (encoding != FT_ENCODING_ADOBE_CUSTOM && encoding != FT_ENCODING_ADOBE_EXPERT &&
                    encoding != FT_ENCODING_ADOBE_STANDARD)
                    continue;
                if (FT_Set_Charmap(face, face->charmaps[i]) != 0) continue;
                // The first Adobe charmap that can be selected gives the final answer, even when
                // that is 0.
                return FT_Get_Char_Index(face, code);
            }
            return 0;
        };
        // A glyph name the program lacks leaves the code to its own
        // encoding, never to its other charmaps.
        if (glyphName) {
            const uint32_t index = nameIndex();
            return index ? index : ownEncoding();
        }
        if (face->charmap && face->num_charmaps > 1)
            if (const uint32_t index = ownEncoding()) return index;
        if (!face->charmap) return 0;
        // A Unicode charmap is asked for the Unicode value, any other for the code. The second try
        // matters for a Unicode charmap that lacks the Unicode value but has a glyph at the code.
        uint32_t index = FT_Get_Char_Index(face, face->charmap->encoding == FT_ENCODING_UNICODE ? unicode : code);
        return index ? index : FT_Get_Char_Index(face, code);
    }

    if (kind == kFontRecordMemory + 1) {
        // This copy steers the steps below. While it is nonzero the caller's index is returned
        // before the general search; once cleared, that search through the Unicode charmap and
        // then all charmaps runs instead.
        uint32_t fallback = fallbackIndex;
        const uint32_t tag = m_currentRecord->encoding;
        if (tag == 0) {
            if (face->num_charmaps == 0) return fallbackIndex;
            // Without an encoding tag, Mac and symbol charmaps are tried in the order the face
            // lists them, and the first glyph found wins.
            for (int i = 0; i < face->num_charmaps; ++i) {
                FT_CharMap charmap = face->charmaps[i];
                if (charmap->platform_id == 1 && charmap->encoding_id == 0) {
                    if (const uint32_t index = inCharmap(charmap, code)) return index;
                } else if (charmap->platform_id == 3 && charmap->encoding_id == 0) {
                    for (FT_ULong offset : {0xF000u, 0xF100u, 0xF200u, 0u})
                        if (const uint32_t index = inCharmap(charmap, code + offset)) return index;
                }
            }
            fallback = 0;
        } else if (tag != 1 && tag != 2) {
            // Tags 1 and 2 skip this and rely on the caller's index first. For another tag the
            // fallback survives only if the face has no such charmap; a charmap that is there but
            // lacks the glyph clears it.
            if (FT_Select_Charmap(face, FT_Encoding(tag)) == 0) {
                const uint32_t index = FT_Get_Char_Index(face, tag == FT_ENCODING_UNICODE ? unicode : code);
                if (index) return index;
                fallback = 0;
            }
        }
        // With a Mac charmap selected the glyph name outranks the code: "Adieresis" turns it into
        // 128. A name outside the table leaves the code as it was.
        if (face->charmap && face->charmap->platform_id == 1 && glyphName)
            code = MacGlyphCode(glyphName, code);
        if (fallback) return fallback;
        if (FT_Select_Charmap(face, FT_ENCODING_UNICODE) == 0)
            if (const uint32_t index = FT_Get_Char_Index(face, unicode)) return index;
        for (int i = 0; i < face->num_charmaps; ++i)
            if (const uint32_t index = inCharmap(face->charmaps[i], code)) return index;
        return 0;
    }

    // Kind 4 (a bare CFF program): the caller's glyph index first.
    if (fallbackIndex) return fallbackIndex;
    if (!face->charmap) return 0;
    // No caller's index was given, so the selected charmap decides alone, and a glyph it lacks
    // gives 0.
    return FT_Get_Char_Index(face, face->charmap->encoding == FT_ENCODING_UNICODE ? unicode : code);
}
