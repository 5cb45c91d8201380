/*
 * Asks fontconfig for installed faces and keeps the answers in one process-wide cache. A styled
 * lookup takes fontconfig's best match and accepts it only if it carries the requested family
 * name. A character lookup builds a sorted fallback list once for each family, style and language,
 * then searches its character sets and remembers the result for each character. Failures are
 * remembered too, so a font installed later does not change an answer already given. Both public
 * functions hold the cache's lock for the whole call, fontconfig queries included.
 */
#include "render/InstalledFonts.h"

#include <fontconfig/fontconfig.h>

#include <cwctype>
#include <map>
#include <memory>
#include <mutex>
#include <tuple>
#include <vector>

#include "foundation/EosUTF8.h"

namespace installedfonts {

namespace {

std::string Utf8(const wchar_t* text)
{
    std::string out;
    for (const wchar_t* p = text; p && *p; ++p)
        EosAppendUTF8(out, static_cast<uint32_t>(*p));
    return out;
}

std::wstring Wide(const char* utf8)
{
    std::wstring out;
    const auto* p = reinterpret_cast<const unsigned char*>(utf8);
    while (p && *p) {
        uint32_t c = *p;
        // The lead byte tells how many continuation bytes follow, and the mask below strips its
        // length bits. C3 A9 has one: C3 leaves 3, and 3 << 6 | 0x29 gives 0xE9.
        int more = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : 0;
        c &= more == 3 ? 0x07 : more == 2 ? 0x0F : more == 1 ? 0x1F : 0x7F;
        ++p;
        // Stops at a byte that is not a continuation, the closing zero included, so a sequence cut
        // short never reads past the end of the text.
        for (; more > 0 && (*p & 0xC0) == 0x80; --more, ++p)
            c = (c << 6) | (*p & 0x3F);
        out += static_cast<wchar_t>(c);
    }
    return out;
}

// A family name as families are compared: lower case, no blanks.
std::wstring FamilyKey(const std::wstring& name)
{
    // "MS Gothic" and "msgothic" both give "msgothic".
    std::wstring key;
    for (wchar_t c : name)
        if (!std::iswspace(static_cast<wint_t>(c)))
            key += static_cast<wchar_t>(std::towlower(static_cast<wint_t>(c)));
    return key;
}

bool BelongsTo(FcPattern* font, const std::wstring& key)
{
    FcChar8* name = nullptr;
    // A font can list several family names, for instance one per language; the loop ends at the
    // first index that has none.
    for (int i = 0; FcPatternGetString(font, FC_FAMILY, i, &name) == FcResultMatch; ++i)
        if (name && FamilyKey(Wide(reinterpret_cast<const char*>(name))) == key)
            return true;
    return false;
}

// Only the file name is required. An index, weight or slant that cannot be read as an integer
// keeps the default of Face. The strings are copied, so the face outlives the pattern, and out is
// untouched on failure.
bool ReadFace(FcPattern* font, Face* out)
{
    FcChar8* file = nullptr;
    if (FcPatternGetString(font, FC_FILE, 0, &file) != FcResultMatch || !file || !*file)
        return false;
    Face face;
    face.path = Wide(reinterpret_cast<const char*>(file));
    int value = 0;
    if (FcPatternGetInteger(font, FC_INDEX, 0, &value) == FcResultMatch)
        face.index = value;
    if (FcPatternGetInteger(font, FC_WEIGHT, 0, &value) == FcResultMatch)
        face.bold = value >= FC_WEIGHT_DEMIBOLD;
    if (FcPatternGetInteger(font, FC_SLANT, 0, &value) == FcResultMatch)
        face.italic = value != FC_SLANT_ROMAN;
    *out = std::move(face);
    return true;
}

// A pattern for the family and style, with the configuration's
// substitutions applied as for any match.
FcPattern* MakePattern(const std::string& family, bool bold, bool italic, const char* language)
{
    FcPattern* pattern = FcPatternCreate();
    if (!pattern)
        return nullptr;
    // Without a family the configuration's own defaults decide which fonts come first.
    if (!family.empty())
        FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
    FcPatternAddInteger(pattern, FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
    FcPatternAddInteger(pattern, FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
    if (language && *language)
        FcPatternAddString(pattern, FC_LANG, reinterpret_cast<const FcChar8*>(language));
    // The order matters: the configuration's rules see the request as made, then the defaults fill
    // what is still unset. The caller destroys the returned pattern.
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    return pattern;
}

// The faces of one fallback order, with the characters each maps.
struct FallbackList {
    struct Entry {
        Face face;
        FcCharSet* characters = nullptr;  // owned by the font set
    };
    // Keeps the character sets in entries alive, so it is destroyed only together with the list.
    FcFontSet* set = nullptr;
    std::vector<Entry> entries;
    std::map<uint32_t, int> found;  // character -> entry, -1 for none
    ~FallbackList()
    {
        if (set)
            FcFontSetDestroy(set);
    }
};

using StyledKey = std::tuple<std::wstring, bool, bool>;
using FallbackKey = std::tuple<std::wstring, bool, bool, std::string>;

struct Cache {
    // Guards both maps and also the found map inside each fallback list, which grows during
    // lookups.
    std::mutex lock;
    std::map<StyledKey, std::unique_ptr<Face>> styled;  // null: the family is not installed
    std::map<FallbackKey, std::unique_ptr<FallbackList>> fallbacks;
};

Cache& TheCache()
{
    static Cache* cache = new Cache;  // kept for the life of the process
    return *cache;
}

std::unique_ptr<Face> LookUpStyledFace(const std::wstring& family, bool bold, bool italic)
{
    const std::wstring key = FamilyKey(family);
    // A name of blanks alone would otherwise be sent to fontconfig as a family.
    if (key.empty())
        return nullptr;
    FcPattern* pattern = MakePattern(Utf8(family.c_str()), bold, italic, nullptr);
    if (!pattern)
        return nullptr;
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(nullptr, pattern, &result);
    std::unique_ptr<Face> face;
    // Fontconfig answers with the closest font it has, even for a family that is not installed, so
    // the name must be checked. Weight and slant are not: a family without a bold face can give
    // its regular one, and the bold and italic fields of Face tell what was found.
    if (match && result == FcResultMatch && BelongsTo(match, key)) {
        face = std::make_unique<Face>();
        if (!ReadFace(match, face.get()))
            face.reset();
    }
    if (match)
        FcPatternDestroy(match);
    FcPatternDestroy(pattern);
    return face;
}

std::unique_ptr<FallbackList> MakeFallbackList(const std::wstring& family, bool bold, bool italic,
                                               const std::string& language)
{
    auto list = std::make_unique<FallbackList>();
    FcPattern* pattern = MakePattern(Utf8(family.c_str()), bold, italic, language.c_str());
    // The empty list is cached like any other, so characters asked of it are answered with false.
    if (!pattern)
        return list;
    FcResult result = FcResultNoMatch;
    // FcFalse turns trimming off, so fonts that add no new characters stay in the order.
    list->set = FcFontSort(nullptr, pattern, FcFalse, nullptr, &result);
    FcPatternDestroy(pattern);
    for (int i = 0; list->set && i < list->set->nfont; ++i) {
        FallbackList::Entry entry;
        // The character set is borrowed from the font, not copied. A font lacking it or a file
        // name is passed over, so entry numbers can differ from positions in the set.
        if (FcPatternGetCharSet(list->set->fonts[i], FC_CHARSET, 0, &entry.characters) != FcResultMatch ||
            !ReadFace(list->set->fonts[i], &entry.face))
            continue;
        list->entries.push_back(std::move(entry));
    }
    return list;
}

}  // namespace

bool FindStyledFace(const wchar_t* family, bool bold, bool italic, Face* out)
{
    if (!family || !*family || !out)
        return false;
    Cache& cache = TheCache();
    std::lock_guard<std::mutex> hold(cache.lock);
    // The key holds the name as given: "Arial" and "arial" fill two entries with the same answer.
    const StyledKey key{family, bold, italic};
    auto found = cache.styled.find(key);
    // A null result is stored as well, so fontconfig is asked only once about a missing family.
    if (found == cache.styled.end())
        found = cache.styled.emplace(key, LookUpStyledFace(family, bold, italic)).first;
    if (!found->second)
        return false;
    *out = *found->second;
    return true;
}

bool FindFaceForCharacter(uint32_t ch, const wchar_t* family, bool bold, bool italic, const char* language,
                          Face* out)
{
    if (!out)
        return false;
    Cache& cache = TheCache();
    std::lock_guard<std::mutex> hold(cache.lock);
    // Null and empty text share one entry for the family and for the language.
    const FallbackKey key{family ? family : L"", bold, italic, language ? language : ""};
    // The first request creates a null slot, which is filled through this reference; references
    // into a map stay valid as it grows.
    std::unique_ptr<FallbackList>& list = cache.fallbacks[key];
    if (!list)
        list = MakeFallbackList(std::get<0>(key), bold, italic, std::get<3>(key));
    auto known = list->found.find(ch);
    if (known == list->found.end()) {
        // The first entry that maps the character wins, which keeps fontconfig's order. If entry 3
        // is the first, 3 is stored and the next request skips the scan; -1 records that none has
        // it.
        int index = -1;
        for (size_t i = 0; i < list->entries.size() && index < 0; ++i)
            if (FcCharSetHasChar(list->entries[i].characters, ch))
                index = static_cast<int>(i);
        known = list->found.emplace(ch, index).first;
    }
    if (known->second < 0)
        return false;
    *out = list->entries[static_cast<size_t>(known->second)].face;
    return true;
}

}  // namespace installedfonts

#if defined(LECTRA_ADDRESS_SANITIZER)
// Fontconfig keeps blocks of its configuration it no longer points to for
// the life of the process; the leak check at exit of a program that asks it
// for fonts passes over them (the program's own allocations are still
// checked). The definition is weak: a program with a list of its own (the
// fuzz targets') keeps that one, which names fontconfig too.
extern "C" __attribute__((weak)) const char* __lsan_default_suppressions()
{
    // LeakSanitizer reads one rule a line and matches it against the modules and functions in a
    // leak's allocation stack.
    return "leak:libfontconfig.so\n";
}
#endif
