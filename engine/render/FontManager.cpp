// The font manager: name normalising, resolving through the alias table,
// the style step, file lookup with its file-stem fallback, and the built-in
// font tables of the resource bundle.
#include "render/FontManager.h"

#include <algorithm>

#include "foundation/UnicodeString.h"

namespace {

// Gives the form the tables are searched by: "Courier New Bold" becomes "couriernewbold", so
// spellings that differ only in letter case or spaces meet at one key. Callers test for a null
// name first.
std::wstring Normalised(const wchar_t* name) {
    std::wstring out;
    WideToLowerNoBlanks(name, out);
    return out;
}

bool IsEmpty(const wchar_t* text) { return !text || !*text; }

// Names read from damaged font tables come out as question marks; they name
// nothing and are kept out of the alias lists.
bool IsOnlyQuestionMarks(const std::wstring& name) {
    return !name.empty() && name.find_first_not_of(L'?') == std::wstring::npos;
}

// Inserts into a list kept sorted ascending without duplicates.
void InsertSorted(std::vector<std::wstring>& list, const std::wstring& name) {
    if (name.empty() || IsOnlyQuestionMarks(name)) return;
    // One search serves both needs, because the first element not less than the name is either its
    // duplicate or the place to insert. In {arial, batang} the name "arialbold" lands before
    // "batang". The list must already be sorted.
    auto at = std::lower_bound(list.begin(), list.end(), name);
    if (at != list.end() && *at == name) return;
    list.insert(at, name);
}

// The file stem of a path: the text after the last '/' and before the last
// '.' of the file name.
std::wstring FileStem(const std::wstring& path) {
    // The folder is cut off before the dot is searched, so a dot in a folder name does no harm:
    // "a.b/Foo" gives "Foo". A file called ".ttf" gives an empty stem.
    size_t slash = path.rfind(L'/');
    std::wstring file = slash == std::wstring::npos ? path : path.substr(slash + 1);
    size_t dot = file.rfind(L'.');
    return dot == std::wstring::npos ? file : file.substr(0, dot);
}

const wchar_t* const kResourceFontFolder = L"Resource/Font/";

}  // namespace

const std::vector<CFontManager::BuiltInFont>& CFontManager::ResourceFonts() {
    static const std::vector<BuiltInFont> kTable = {
        {L"DejaVu Sans", L"DejaVuSans.ttf"},
        {L"DejaVu Serif", L"DejaVuSerif.ttf"},
        {L"DejaVu Sans Mono", L"DejaVuSansMono.ttf"},
        {L"Liberation Sans", L"LiberationSans-Regular.ttf"},
        {L"Liberation Serif", L"LiberationSerif-Regular.ttf"},
        {L"WenQuanYi Zen Hei", L"wqy-zenhei.ttc"},
        // The metric-compatible faces of the common system font names.
        {L"Times New Roman", L"LiberationSerif-Regular.ttf"},
        {L"Times New Roman Bold", L"LiberationSerif-Bold.ttf"},
        {L"Times New Roman Italic", L"LiberationSerif-Italic.ttf"},
        {L"Times New Roman Bold Italic", L"LiberationSerif-BoldItalic.ttf"},
        {L"Arial", L"LiberationSans-Regular.ttf"},
        {L"Arial Bold", L"LiberationSans-Bold.ttf"},
        {L"Arial Italic", L"LiberationSans-Italic.ttf"},
        {L"Arial Bold Italic", L"LiberationSans-BoldItalic.ttf"},
        {L"Courier New", L"LiberationMono-Regular.ttf"},
        {L"Courier New Bold", L"LiberationMono-Bold.ttf"},
        {L"Courier New Italic", L"LiberationMono-Italic.ttf"},
        {L"Courier New Bold Italic", L"LiberationMono-BoldItalic.ttf"},
    };
    return kTable;
}

// Hyphenated and spaced spellings both need a row, since normalising keeps the hyphen:
// "Courier-Bold" becomes "courier-bold" but "Courier Bold" becomes "courierbold". "Times
// BoldItalic" and "Times Bold Italic" share the key "timesbolditalic", so the second of them adds
// nothing.
const std::vector<CFontManager::BuiltInFont>& CFontManager::StandardFonts() {
    static const std::vector<BuiltInFont> kTable = {
        {L"Courier", L"NimbusMonoPS-Regular.otf"},
        {L"Courier-Bold", L"NimbusMonoPS-Bold.otf"},
        {L"Courier Bold", L"NimbusMonoPS-Bold.otf"},
        {L"Courier-BoldOblique", L"NimbusMonoPS-BoldItalic.otf"},
        {L"Courier BoldOblique", L"NimbusMonoPS-BoldItalic.otf"},
        {L"Courier-Oblique", L"NimbusMonoPS-Italic.otf"},
        {L"Courier Oblique", L"NimbusMonoPS-Italic.otf"},
        {L"Helvetica", L"NimbusSans-Regular.otf"},
        {L"Helvetica-Bold", L"NimbusSans-Bold.otf"},
        {L"Helvetica Bold", L"NimbusSans-Bold.otf"},
        {L"Helvetica-BoldOblique", L"NimbusSans-BoldItalic.otf"},
        {L"Helvetica BoldOblique", L"NimbusSans-BoldItalic.otf"},
        {L"Helvetica-Oblique", L"NimbusSans-Italic.otf"},
        {L"Helvetica Oblique", L"NimbusSans-Italic.otf"},
        {L"Times-Bold", L"NimbusRoman-Bold.otf"},
        {L"Times Bold", L"NimbusRoman-Bold.otf"},
        {L"Times-BoldItalic", L"NimbusRoman-BoldItalic.otf"},
        {L"Times BoldItalic", L"NimbusRoman-BoldItalic.otf"},
        {L"Times Bold Italic", L"NimbusRoman-BoldItalic.otf"},
        {L"Times-Italic", L"NimbusRoman-Italic.otf"},
        {L"Times Italic", L"NimbusRoman-Italic.otf"},
        {L"Times-Roman", L"NimbusRoman-Regular.otf"},
        {L"Times Roman", L"NimbusRoman-Regular.otf"},
        {L"Symbol", L"StandardSymbolsPS.otf"},
        {L"ZapfDingbats", L"D050000L.otf"},
    };
    return kTable;
}

CFontManager* CFontManager::Create() { return new CFontManager(); }

// These five rows are the complete set of default charsets: later code changes a row's name and
// file but adds no row. Until SetDefaultFont succeeds for a charset, its path is the bare file
// name given here, without a folder.
CFontManager::CFontManager()
    : m_defaults{{kFontCharsetANSI, L"arial", L"ARIAL.TTF"},
                 {kFontCharsetJapanese, L"msmincho", L"msmincho.ttc"},
                 {kFontCharsetKorean, L"batang", L"batang.ttc"},
                 {kFontCharsetGB, L"simsun", L"simsun.TTF"},
                 {kFontCharsetBig5, L"mingliu", L"mingliu.TTF"}} {
    // Without a lock the manager still serves a single thread.
    EosRWLockCreate(&m_lock);
}

CFontManager::~CFontManager() { EosRWLockDestroy(&m_lock); }

// ---- Resolving and the style step -------------------------------------------

bool CFontManager::ResolveLocked(const wchar_t* name, std::wstring& resolved) const {
    resolved.clear();
    if (IsEmpty(name)) return false;
    std::wstring key = Normalised(name);
    // A key match is tried before the alias lists, so a font's own name beats the same name used
    // as an alias of another font.
    if (m_aliases.count(key)) {
        resolved = key;
        return true;
    }
    // The map is walked in ascending key order. An alias listed under both "nsimsun" and "simsun"
    // therefore resolves to "nsimsun".
    for (const auto& [entryKey, list] : m_aliases) {
        for (const std::wstring& alias : list) {
            if (alias == key) {
                resolved = entryKey;
                return true;
            }
        }
    }
    // On a miss the caller gets the name untouched, not its normalised form, and must normalise it
    // before using it as a table key.
    resolved = name;
    return false;
}

bool CFontManager::Resolve(const wchar_t* name, std::wstring& resolved) const {
    CEosAutoRWLock hold(m_lock, CEosAutoRWLock::kRead);
    return ResolveLocked(name, resolved);
}

bool CFontManager::ApplyStyleLocked(std::wstring& name, int32_t& style) const {
    if (style == kFontStylePlain) return true;
    // The name is captured by reference, so each lookup uses its current value; the pointer
    // returned refers to the map's own string, which stays intact when name is assigned from it.
    auto face = [&](int32_t s) -> const std::wstring* {
        auto it = m_styles.find(StyleKey{name, s});
        return it == m_styles.end() ? nullptr : &it->second;
    };
    // The face found carries the style itself, so the style is cleared to keep it from being
    // synthesised on top. With "arialbold" registered as the bold of "arial", a request for bold
    // "arial" ends as plain "arialbold".
    if (const std::wstring* exact = face(style)) {
        name = *exact;
        style = kFontStylePlain;
        return true;
    }
    // A combined style takes a face with one of its parts and leaves the
    // other part to be synthesised by the caller's font engine.
    int32_t first = 0, second = 0;
    if (style == kFontStyleExtraItalic) {
        first = kFontStyleExtra;
        second = kFontStyleItalic;
    } else if (style == kFontStyleBoldItalic) {
        first = kFontStyleBold;
        second = kFontStyleItalic;
    } else {
        return false;
    }
    // The heavier face is preferred to the italic one: bold italic with only a bold face
    // registered returns that face and leaves italic in style. Only when it is missing is the
    // italic face tried.
    if (const std::wstring* f = face(first)) {
        name = *f;
        style = second;
        return true;
    }
    if (const std::wstring* f = face(second)) {
        name = *f;
        style = first;
        return true;
    }
    // Name and style are both unchanged here, so the caller still holds the full style it asked
    // for.
    return false;
}

bool CFontManager::ApplyStyle(std::wstring& name, int32_t& style) const {
    CEosAutoRWLock hold(m_lock, CEosAutoRWLock::kRead);
    return ApplyStyleLocked(name, style);
}

// The pointer aims into a map node. Nodes stay put when others are inserted and no method erases
// an alias entry, so it lasts as long as the manager. The caller must hold the lock during the
// search.
const wchar_t* CFontManager::AliasKeyPointer(const std::wstring& key) const {
    auto it = m_aliases.find(key);
    return it == m_aliases.end() ? nullptr : it->first.c_str();
}

int CFontManager::ResolveFontName(const wchar_t* name, CUnicodeString& out) {
    int32_t style = kFontStylePlain;
    return ResolveFontNameWithStyle(name, style, out);
}

int CFontManager::ResolveFontNameWithStyle(const wchar_t* name, int32_t& style, CUnicodeString& out) {
    std::wstring resolved;
    bool known = Resolve(name, resolved);
    // The outcome of the style step is dropped on purpose of the result: the return value tells
    // only whether the name was known, and style tells what remains to be synthesised. An unknown
    // name skips the step and comes back as given.
    if (known) ApplyStyle(resolved, style);
    out = resolved.c_str();
    return known ? 1 : 0;
}

// ---- Names inside names and charsets ----------------------------------------

int CFontManager::FindFontInName(const CUnicodeString& name, CUnicodeString& out) {
    std::wstring given(name.GetBuffer(), name.GetLength());
    auto occurs = [&](const std::wstring& stored) {
        // An empty stored name would be found at position 0 of any text, so it is ruled out first.
        return !stored.empty() && given.find(stored) != std::wstring::npos;
    };
    CEosAutoRWLock hold(m_lock, CEosAutoRWLock::kRead);
    for (const auto* list : {&m_gbNames, &m_big5Names, &m_ansiNames}) {
        for (auto it = list->rbegin(); it != list->rend(); ++it) {
            if (occurs(*it)) {
                out = it->c_str();
                return 1;
            }
        }
    }
    // An entry answers with its key even when one of its aliases was the text that occurred. Keys
    // are tried in ascending order and the first entry that fits ends the search.
    for (const auto& [key, list] : m_aliases) {
        bool found = occurs(key);
        for (auto it = list.rbegin(); !found && it != list.rend(); ++it) found = occurs(*it);
        if (found) {
            out = key.c_str();
            return 1;
        }
    }
    return 0;
}

uint32_t CFontManager::GetFontCharset(const wchar_t* name) {
    std::wstring resolved;
    if (!Resolve(name, resolved)) {
        for (const wchar_t* p = name; p && *p; ++p) {
            // An unresolved name is judged by its characters: one above U+4DFF, just below the CJK
            // unified ideographs that start at U+4E00, is enough for GB. A null name fails to
            // resolve and drops through the loop to ANSI.
            if (static_cast<uint32_t>(*p) > 0x4DFF) return kFontCharsetGB;
        }
        return kFontCharsetANSI;
    }
    // Resolve has released its own hold by now, so the lock is taken afresh instead of nested.
    CEosAutoRWLock hold(m_lock, CEosAutoRWLock::kRead);
    auto listed = [&](const std::vector<std::wstring>& list) {
        return std::find(list.rbegin(), list.rend(), resolved) != list.rend();
    };
    // GB is asked before Big5, so a name in both lists counts as GB, and one in neither counts as
    // ANSI.
    if (listed(m_gbNames)) return kFontCharsetGB;
    if (listed(m_big5Names)) return kFontCharsetBig5;
    return kFontCharsetANSI;
}

// ---- Registration -------------------------------------------------------------

void CFontManager::RegisterBuiltIn(const std::vector<BuiltInFont>& table, const std::wstring& folder) {
    CEosAutoRWLock hold(m_lock, CEosAutoRWLock::kWrite);
    for (const BuiltInFont& font : table) {
        // The first registration of a key wins.
        m_files.emplace(Normalised(font.name), folder + font.file);
    }
}

void CFontManager::AddResourceFonts(const wchar_t* folder, int withStandard) {
    if (!folder) return;
    // The folder is joined as it stands, so it must end with its own separator: "/app/" gives
    // "/app/Resource/Font/".
    std::wstring fontFolder = std::wstring(folder) + kResourceFontFolder;
    RegisterBuiltIn(ResourceFonts(), fontFolder);
    if (withStandard) RegisterBuiltIn(StandardFonts(), fontFolder);
}

int CFontManager::RegisterFont(const wchar_t* name, const wchar_t* path) {
    FontRegistration registration{name, nullptr, 0, path, nullptr, kFontStylePlain};
    return RegisterFontInfo(registration);
}

int CFontManager::RegisterFontInfo(const FontRegistration& r) {
    if (IsEmpty(r.name) || IsEmpty(r.path)) return 0;
    std::wstring key = Normalised(r.name);
    // A name of blanks alone normalises to nothing, which no lookup can
    // find: such a registration would do nothing, so it is refused.
    if (key.empty()) return 0;
    CEosAutoRWLock hold(m_lock, CEosAutoRWLock::kWrite);
    // Assignment, unlike the emplace used for built-in fonts, replaces the path of an earlier
    // registration. A built-in font added afterwards does not displace it.
    m_files[key] = r.path;
    // Indexing creates the entry even if its list stays empty, and the entry alone makes the name
    // known to ResolveLocked. Registering the same name again adds to the aliases already there.
    std::vector<std::wstring>& list = m_aliases[key];
    InsertSorted(list, key);
    for (uint32_t i = 0; r.aliases && i < r.aliasCount; ++i) {
        if (!IsEmpty(r.aliases[i])) InsertSorted(list, Normalised(r.aliases[i]));
    }
    if (r.style != kFontStylePlain) {
        // "Arial Bold" with family "Arial" is filed as the bold of "arial". Without a family the
        // font is its own family, so asking "arialbold" for bold returns itself with the style
        // cleared, and bold is not applied twice.
        std::wstring family = IsEmpty(r.family) ? key : Normalised(r.family);
        m_styles[StyleKey{family, r.style}] = key;
    }
    return 1;
}

// ---- Finding files ------------------------------------------------------------

int CFontManager::GetFontPath(const wchar_t* name, CUnicodeString& path, const wchar_t** resolvedName) {
    int32_t style = kFontStylePlain;
    return GetFontPathWithStyle(name, style, path, resolvedName);
}

int CFontManager::GetFontPathWithStyle(const wchar_t* name, int32_t& style, CUnicodeString& path,
                                       const wchar_t** resolvedName) {
    // Cleared before the first exit, so a failed call leaves no stale pointer with the caller.
    if (resolvedName) *resolvedName = nullptr;
    if (IsEmpty(name)) return 0;
    std::wstring resolved;
    bool known = Resolve(name, resolved);
    // A resolved name is already a key, while an unknown one came back as given and still has to
    // be normalised.
    std::wstring key = known ? resolved : Normalised(name);
    // From here key may name a styled face, while resolved keeps the family. If no face fits, the
    // lookup goes on with the family's file and style still tells the caller what to synthesise.
    ApplyStyle(key, style);

    // Carries a copy of the path out of the read-locked block, because the write lock is taken
    // only after the read lock is released.
    std::wstring found;
    {
        CEosAutoRWLock hold(m_lock, CEosAutoRWLock::kRead);
        auto it = m_files.find(key);
        if (it != m_files.end()) {
            path = it->second.c_str();
            if (resolvedName) {
                // The pointer handed out is the family's alias key, not the styled face. For an
                // unknown name it is the caller's own pointer and lives only as long as the
                // caller's text.
                const wchar_t* aliasKey = known ? AliasKeyPointer(resolved) : nullptr;
                *resolvedName = aliasKey ? aliasKey : name;
            }
            return 1;
        }
        // A known name without a file fails here; the stem search is kept for names the alias
        // table does not have.
        if (known) return 0;
        // A name such as "Family,Bold" finds the file named after its
        // family. Stems are matched inside the name as given, or whole
        // ignoring case; an empty stem would match every name and is passed.
        for (const auto& [fileKey, filePath] : m_files) {
            std::wstring stem = FileStem(filePath);
            if (stem.empty()) continue;
            // With the built-in fonts loaded, "DejaVuSans,Bold" contains the stem "DejaVuSans" and
            // gets DejaVuSans.ttf. "LIBERATIONSANS-REGULAR" matches only through the comparison
            // that ignores case. Files are tried in key order and the first match ends the search.
            if (std::wstring(name).find(stem) != std::wstring::npos ||
                WideStrICmp(stem.c_str(), name) == 0) {
                found = filePath;
                break;
            }
        }
    }
    if (found.empty()) return 0;
    {
        // Later lookups of the same name are answered from the file table.
        CEosAutoRWLock hold(m_lock, CEosAutoRWLock::kWrite);
        // If another thread stored this key between the two locks, emplace keeps that entry.
        m_files.emplace(key, found);
    }
    path = found.c_str();
    return 1;
}

int CFontManager::GetFontAliases(const wchar_t*, std::vector<CUnicodeString>&) { return 1; }

// ---- Default fonts ------------------------------------------------------------

CFontManager::DefaultFont* CFontManager::FindDefault(uint32_t charset) {
    for (DefaultFont& d : m_defaults) {
        if (d.charset == charset) return &d;
    }
    return nullptr;
}

int CFontManager::SetDefaultFont(const wchar_t* name, uint32_t charset) {
    if (!name) return 0;
    std::wstring resolved;
    std::wstring used = Resolve(name, resolved) ? resolved : Normalised(name);
    CUnicodeString path;
    // The name must lead to a file before anything is changed, so a failed call leaves the
    // previous default in place.
    if (!GetFontPath(used.c_str(), path, nullptr) || path.IsEmpty()) return 0;
    DefaultFont* d = FindDefault(charset);
    if (!d) return 0;
    // The default getters return pointers into these strings, so a pointer fetched earlier for
    // this charset must not be used after this assignment.
    d->name = used;
    d->file = std::wstring(path.GetBuffer(), path.GetLength());
    return 1;
}

const wchar_t* CFontManager::GetDefaultFontName(uint32_t charset) {
    DefaultFont* d = FindDefault(charset);
    return d ? d->name.c_str() : nullptr;
}

const wchar_t* CFontManager::GetDefaultFontPath(uint32_t charset) {
    DefaultFont* d = FindDefault(charset);
    return d ? d->file.c_str() : nullptr;
}
