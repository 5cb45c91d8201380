/*
 * Turns characters and glyph numbers of a font unit into glyph indices, measures, bitmaps and
 * outlines through FreeType and its cache manager. A request first passes ActivateFont, which
 * makes one loaded record current and leaves its face in State; lookup, measuring and rendering
 * then work on that face, which may belong to a default font standing in for the asked one.
 * SelectFont loads a unit's font from embedded data or a file found by name and marks the unit
 * missing otherwise. Loaded owns the records, whose addresses are the cache's face IDs, so a
 * record must leave the cache before it is freed.
 */
#include "drux/text/XPLFontEngine.h"

#include "drux/core/XPLDocContext.h"
#include "drux/core/kit/DruxKit.h"
#include "drux/text/fonts/XPLEUCodeCovert.h"
#include "drux/text/fonts/XPLFont.h"
#include "drux/text/fonts/XPLFontDescription.h"
#include "drux/text/truetype/XPLEmbeddedFontCluster.h"
#include "drux/text/truetype/XPLEmbeddedFontEntry.h"
#include "foundation/CodePage.h"
#include "foundation/Geometry2D.h"
#include "render/DKOutput.h"
#include "render/FontManager.h"
#include "render/FreeTypeLibrary.h"
#include "render/GsubVerticalForms.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_CACHE_H
#include FT_GLYPH_H
#include FT_OUTLINE_H
#include FT_BITMAP_H
#include FT_ADVANCES_H
#include FT_LCD_FILTER_H
#include FT_TRUETYPE_TABLES_H
#include FT_TRUETYPE_TAGS_H

#include <cmath>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

// One face of a font file or buffer, loaded under a font ID. Its address is
// the cache's face ID.
struct XPLLoadedFont {
    std::wstring Name;    // the face's family name, or the font manager's name
    std::wstring Family;  // the requester's family name
    // Together with the path or data this is what RequestFace needs to open the face again: the
    // cache may drop a face and ask for it later, so these values must stay as they were at
    // registration.
    int32_t FaceIndex = 0;
    // An index into the face's charmaps; -1 leaves the charmap FreeType picked when it opened the
    // face.
    int32_t CMapIndex = -1;
    // Horizontal glyph to vertical glyph, read from the GSUB table at the first vertical lookup
    // that finds a glyph.
    std::map<uint32_t, uint32_t> VerticalForms;
    bool VerticalFormsRead = false;
    int32_t Source = 1;  // 1 file, 0 memory
    std::string Path;    // bytes of the file path
    std::wstring WidePath;
    // FreeType reads a memory face straight from this buffer, so it must neither move nor be freed
    // while the cache can still hold the face.
    std::vector<uint8_t> Data;  // a copy of the font program when from memory
    int64_t FontID = 0;
    // The requested style bits that the face found already has by itself, which SelectFont clears
    // from a description's flags so that they are not applied a second time.
    int32_t SimulatedStyle = 0;
    bool Tricky = false;
    // Set when the record was loaded under the symbol encoding; GetGlyphIndex then moves codes
    // 0x20 to 0xFF up by 0xF000.
    bool SymbolMap = false;
    bool CodeConversion = false;
    // A font from an embedded font cluster entry: its code to glyph table.
    bool FromCluster = false;
    // Replaces the face's charmap for such a font; a code that is not in it has glyph 0.
    std::map<uint32_t, uint32_t> ClusterGlyphs;
};

// The FreeType state of a started engine.
struct XPLFontEngineState {
    FT_Library Library = nullptr;
    FTC_Manager Manager = nullptr;
    FTC_ImageCache Images = nullptr;
    FTC_CMapCache CMaps = nullptr;
    FTC_SBitCache SBits = nullptr;
    bool UseSBits = true;
    bool LcdFilter = false;
    // An unseen argument of RegisterFontFile and LoadFontFromMemory: it decides the charmap they
    // select and whether the record is a symbol font, so a caller sets it before it loads.
    FT_Encoding Encoding = FT_ENCODING_UNICODE;
    // The size of the last bitmap or outline request, used again by ActivateFont to look up a
    // size. Measures do not depend on it, since they load glyphs unscaled in font units.
    uint32_t PixelWidth = 16;
    uint32_t PixelHeight = 16;
    // Face and Size belong to the cache manager and are borrowed here; they are cleared whenever
    // the current font is unloaded or replaced.
    FT_Face Face = nullptr;
    FT_Size Size = nullptr;
    // One buffer reused by each conversion of low-depth pixels, so a bitmap record that points
    // into it holds good until the next conversion.
    FT_Bitmap Converted;
};

namespace {

// The shared defaults: one name per charset, pointing into a set of names
// that only grows, so that a name handed out is never freed. The table has
// its own mutex: every engine reads it, and SetDefaultFont changes it for
// all of them.
struct DefaultFonts {
    std::mutex Lock;
    std::set<std::wstring> Names;
    const wchar_t* Ansi;
    const wchar_t* GB;
    const wchar_t* Big5;

    DefaultFonts()
    {
        Ansi = Intern(L"Arial");
        GB = Intern(L"SimSun");
        Big5 = Intern(L"MingLiu");
    }
    // Set nodes do not move when others are added, so the pointer stays good for the life of the
    // set; interning a name again answers the pointer already handed out.
    const wchar_t* Intern(const wchar_t* name) { return Names.insert(name).first->c_str(); }
    // The slot of a charset with a shared default, or null.
    const wchar_t** Slot(uint32_t charset)
    {
        switch (charset) {
        case 0:
            return &Ansi;
        case 134:
            return &GB;
        case 136:
            return &Big5;
        default:
            return nullptr;
        }
    }
    // Copies the name while the lock is held, so the caller can go on working without the lock
    // even if another engine changes the slot. A charset without a slot gives an empty string.
    std::wstring Copy(uint32_t charset)
    {
        std::lock_guard<std::mutex> hold(Lock);
        const wchar_t** slot = Slot(charset);
        return slot != nullptr ? std::wstring(*slot) : std::wstring();
    }
};

// One table for the whole process, built at the first call; the language makes that first
// construction happen once even when threads race to it.
DefaultFonts& Defaults()
{
    static DefaultFonts defaults;
    return defaults;
}

// An id that is neither the GB nor the Big5 default counts as charset 0.
uint32_t CharsetOfDefault(int64_t id)
{
    return id == kXPLDefaultFontGB ? 134u : id == kXPLDefaultFontBig5 ? 136u : 0u;
}

// The default font that stands for a character: charset 0's below U+0080,
// charset 134's above.
int64_t DefaultFontFor(uint32_t c)
{
    return c < 0x80 ? kXPLDefaultFontAnsi : kXPLDefaultFontGB;
}

// Makes the byte path that FT_New_Face opens. The converter hands over an array that must be freed
// here; a failed conversion gives an empty string, with which the face cannot be opened.
std::string PathBytes(const wchar_t* path)
{
    CUnicodeString text(path);
    char* bytes = nullptr;
    const int64_t count = WideToUTF8(&bytes, text.GetBuffer(), text.GetLength());
    std::string out = count > 0 && bytes != nullptr ? std::string(bytes, size_t(count)) : std::string();
    delete[] bytes;
    return out;
}

// Widens the family name byte by byte. The step through unsigned char matters where char is
// signed: byte 0xE9 becomes U+00E9 and not a negative value. A face without a family name gives an
// empty string.
std::wstring FamilyOf(FT_Face face)
{
    std::wstring out;
    if (face->family_name == nullptr)
        return out;
    for (const char* p = face->family_name; *p != 0; ++p)
        out.push_back(wchar_t(static_cast<unsigned char>(*p)));
    return out;
}

// Faces that FreeType cannot hint by itself, known by name when the face
// carries no family name of its own.
bool IsTrickyName(const wchar_t* name)
{
    // Matched anywhere within the name, so a name with a prefix or suffix around one of these also
    // counts.
    static const wchar_t* const kNames[] = {
        L"DFKaiShu", L"DFKaiSho-SB", L"DFKai-SB", L"HuaTianSongTi?", L"MingLiU", L"PMingLiU",
        L"MingLi43", L"\x7D30\x660E\x9AD4", L"\x707F\xE80B\x7830",
    };
    if (name == nullptr)
        return false;
    const std::wstring text(name);
    for (const wchar_t* candidate : kNames) {
        if (text.find(candidate) != std::wstring::npos)
            return true;
    }
    return false;
}

// Types outside the listed ones, 3 among them, give FT_ENCODING_NONE, which makes the loaders skip
// the charmap choice and keep the one FreeType set.
FT_Encoding EncodingOfFontType(int32_t type)
{
    switch (type) {
    case 0:
        return FT_ENCODING_MS_SYMBOL;
    case 1:
        return FT_ENCODING_UNICODE;
    case 2:
        return FT_ENCODING_SJIS;
    case 4:
        return FT_ENCODING_GB2312;
    case 5:
        return FT_ENCODING_BIG5;
    default:
        return FT_ENCODING_NONE;
    }
}

// The cache manager's callback, run whenever it needs a face it does not hold, which can be long
// after registration and more than once. It must therefore rebuild the same face from the record
// alone, with the same charmap that registration saw.
FT_Error RequestFace(FTC_FaceID faceId, FT_Library library, FT_Pointer, FT_Face* face)
{
    const XPLLoadedFont* record = static_cast<const XPLLoadedFont*>(faceId);
    FT_Error error;
    if (record->Source == 0)
        error = FT_New_Memory_Face(library, record->Data.data(), FT_Long(record->Data.size()),
                                   record->FaceIndex, face);
    else
        error = FT_New_Face(library, record->Path.c_str(), record->FaceIndex, face);
    if (error == 0 && record->CMapIndex >= 0 && record->CMapIndex < (*face)->num_charmaps)
        FT_Set_Charmap(*face, (*face)->charmaps[record->CMapIndex]);
    return error;
}

// The scales of a glyph matrix, with rotation, shear and the signs split
// off; false when a scale is zero or not finite.
struct GlyphScales {
    double ScaleX = 1;
    double ScaleY = 1;
    double SignX = 1;
    double SignY = 1;
    double Rotation = 0;
    double Shear = 0;
    bool Rotated = false;
};

// Takes the scales as absolute values and keeps their signs apart, because the scales become pixel
// sizes, which cannot be negative. A scale of -2 gives ScaleX 2 and SignX -1. Without rotation the
// matrix's a and d are the scales and Rotation and Shear stay 0.
bool SplitMatrix(const __DK_MATRIX& m, GlyphScales& s)
{
    s.Rotated = IsDKMatrixRotated(m);
    if (s.Rotated) {
        DecomposeDKMatrix(m, &s.ScaleX, &s.Rotation, &s.Shear, &s.ScaleY, nullptr, nullptr);
    } else {
        s.ScaleX = m.a;
        s.ScaleY = m.d;
    }
    if (s.ScaleX < 0) {
        s.ScaleX = -s.ScaleX;
        s.SignX = -1;
    }
    if (s.ScaleY < 0) {
        s.ScaleY = -s.ScaleY;
        s.SignY = -1;
    }
    return std::isfinite(s.ScaleX) && std::isfinite(s.ScaleY) && std::isfinite(s.Rotation) &&
           std::isfinite(s.Shear) && s.ScaleX > 0 && s.ScaleY > 0;
}

// Without a matrix both scales are 1, so measures come out at the description's own size.
void MatrixScales(const __DK_MATRIX* matrix, double& sx, double& sy)
{
    sx = 1;
    sy = 1;
    if (matrix != nullptr)
        GetDKMatrixScale(*matrix, sx, sy);
}

// Rounds to the nearest whole pixel within 1 to 65535: size 12 at scale 1.5 gives 18.5, cut to 18,
// and size 0.3 at scale 1 gives 0.8, raised to 1.
uint32_t PixelSize(double size, double scale)
{
    const double pixels = size * scale + 0.5;
    // Written as a negated comparison so that NaN, for which each comparison is false, also ends
    // at 1 and does not reach the cast.
    if (!(pixels >= 1))
        return 1;
    return pixels >= 65535 ? 65535u : uint32_t(pixels);
}

// Converts to 16.16 fixed point, so 1.0 becomes 65536. FreeType names its terms by row: xy is what
// y adds to x, which is c here, and yx is what x adds to y, which is b.
FT_Matrix ToFTMatrix(const __DK_MATRIX& m)
{
    FT_Matrix out;
    out.xx = FT_Fixed(std::lround(double(m.a) * 65536.0));
    out.xy = FT_Fixed(std::lround(double(m.c) * 65536.0));
    out.yx = FT_Fixed(std::lround(double(m.b) * 65536.0));
    out.yy = FT_Fixed(std::lround(double(m.d) * 65536.0));
    return out;
}

// Outline decomposition into an output path, each point mapped by a matrix.
struct OutlineSink {
    IDKOutputPath* Path;
    __DK_MATRIX Matrix;
    bool Started = false;

    // Outline points come in 26.6 fixed point, so 64 units are one pixel and 96 become 1.5 before
    // the matrix is applied.
    __DK_POS Map(const FT_Vector* v) const
    {
        __DK_POS p = {double(v->x) / 64.0, double(v->y) / 64.0};
        TransformDKPos(Matrix, p);
        return p;
    }
};

// FreeType reports where a contour begins but not where it ends, so a new contour first closes the
// one before it. The last contour has no successor and is closed by AddOutline.
int SinkMove(const FT_Vector* to, void* user)
{
    auto* sink = static_cast<OutlineSink*>(user);
    if (sink->Started)
        sink->Path->CloseFigure();
    sink->Started = true;
    const __DK_POS p = sink->Map(to);
    sink->Path->MoveTo(p.x, p.y);
    // A callback that answers anything but 0 stops the decomposition with that value as its error.
    return 0;
}

int SinkLine(const FT_Vector* to, void* user)
{
    auto* sink = static_cast<OutlineSink*>(user);
    const __DK_POS p = sink->Map(to);
    sink->Path->LineTo(p.x, p.y);
    return 0;
}

int SinkConic(const FT_Vector* control, const FT_Vector* to, void* user)
{
    auto* sink = static_cast<OutlineSink*>(user);
    sink->Path->QuadTo(sink->Map(control), sink->Map(to));
    return 0;
}

int SinkCubic(const FT_Vector* c1, const FT_Vector* c2, const FT_Vector* to, void* user)
{
    auto* sink = static_cast<OutlineSink*>(user);
    sink->Path->CubicTo(sink->Map(c1), sink->Map(c2), sink->Map(to));
    return 0;
}

}  // namespace

// ---- Life cycle -------------------------------------------------------------

CXPLFontEngine::CXPLFontEngine() : CodeConverter(std::make_unique<CXPLEUCodeCovert>())
{
    EosRWLockCreate(&Lock);
}

// Uninit takes the lock, so the lock can be destroyed only after it. On an engine that was not
// started Uninit does nothing but answer its code.
CXPLFontEngine::~CXPLFontEngine()
{
    Uninit();
    EosRWLockDestroy(&Lock);
}

// Builds the whole state aside and stores it in State once the library and the caches exist, so a
// failed start leaves the engine as it was and can be tried again. A second call on a started
// engine answers 0 and changes nothing.
int CXPLFontEngine::Init()
{
    CEosAutoRWLock hold(Lock, CEosAutoRWLock::kWrite);
    if (State != nullptr)
        return 0;
    auto state = std::make_unique<XPLFontEngineState>();
    FT_Bitmap_Init(&state->Converted);
    if (NewFreeTypeLibrary(&state->Library) != 0)
        return kXPLFontEngineNoLibrary;
    int rc = 0;
    // Keeps at most 6 open faces and 15 sizes, with about 2,000,000 bytes for cached glyph data.
    // Past these limits FreeType drops old entries and calls RequestFace when a face is wanted
    // again.
    if (FTC_Manager_New(state->Library, 6, 15, 2000000, RequestFace, nullptr, &state->Manager) != 0)
        rc = kXPLFontEngineNoCacheManager;
    else if (FTC_CMapCache_New(state->Manager, &state->CMaps) != 0)
        rc = kXPLFontEngineNoCMapCache;
    else if (FTC_ImageCache_New(state->Manager, &state->Images) != 0)
        rc = kXPLFontEngineNoImageCache;
    else if (FTC_SBitCache_New(state->Manager, &state->SBits) != 0)
        rc = kXPLFontEngineNoSBitCache;
    if (rc != 0) {
        // Ending the manager also frees the caches made on it, and it has to happen while the
        // library still exists.
        if (state->Manager != nullptr)
            FTC_Manager_Done(state->Manager);
        DoneFreeTypeLibrary(state->Library);
        return rc;
    }
    // Fails when FreeType was built without its LCD filter; LoadFlagsFor then keeps to the normal
    // target instead of the LCD ones.
    state->LcdFilter = FT_Library_SetLcdFilter(state->Library, FT_LCD_FILTER_LIGHT) == 0;
    state->Encoding = FT_ENCODING_UNICODE;
    State = std::move(state);
    CurrentFontID = -1;
    return 0;
}

int CXPLFontEngine::Uninit()
{
    CEosAutoRWLock hold(Lock, CEosAutoRWLock::kWrite);
    if (State == nullptr)
        return kXPLFontEngineNotStarted;
    // The manager goes first: its open faces read the Data of the records and use their addresses
    // as IDs, so the records can be freed only afterwards. The conversion bitmap needs the library
    // to free its buffer, so the library goes after that.
    FTC_Manager_Done(State->Manager);
    Loaded.clear();
    FT_Bitmap_Done(State->Library, &State->Converted);
    DoneFreeTypeLibrary(State->Library);
    State.reset();
    // The registered fonts in Fonts stay, so after another Init their units can be selected and
    // loaded anew.
    Missing.clear();
    CurrentFontID = -1;
    return 0;
}

void CXPLFontEngine::SetCodeConvertOwner(const wchar_t* folder)
{
    CodeConvertFolder = folder;
    CodeConverter->SetResourceFolder(folder);
}

// Stores the bare pointer and takes no ownership; the font must be removed before it dies. When
// the ID is already registered, the font that came first stays.
void CXPLFontEngine::AddFont(CXPLFont* font)
{
    if (font == nullptr)
        return;
    CEosAutoRWLock hold(Lock, CEosAutoRWLock::kWrite);
    Fonts.emplace(font->ID, font);
}

void CXPLFontEngine::RemoveFont(CXPLFont* font)
{
    if (font == nullptr)
        return;
    CEosAutoRWLock hold(Lock, CEosAutoRWLock::kWrite);
    auto found = Fonts.find(font->ID);
    // The pointer is compared as well as the ID, so removing a font that lost its place to another
    // one with the same ID does not throw out that other font.
    if (found != Fonts.end() && found->second == font) {
        Fonts.erase(found);
        UnloadFont(font->ID);
        return;
    }
    // A font whose ID changed since it was registered is found by itself,
    // so that the engine never keeps a font that is gone.
    for (auto it = Fonts.begin(); it != Fonts.end(); ++it) {
        if (it->second == font) {
            // The ID is copied before the erase, because the iterator is dead afterwards. It is
            // the old ID, the one the loaded record was stored under.
            const int64_t id = it->first;
            Fonts.erase(it);
            UnloadFont(id);
            return;
        }
    }
}

// Forgets everything kept under the ID, including the mark that it is missing, so a font
// registered later under the same ID is looked for afresh. RemoveFont calls this with the write
// lock held.
void CXPLFontEngine::UnloadFont(int64_t id)
{
    auto loaded = Loaded.find(id);
    if (loaded != Loaded.end()) {
        // The cache must drop the face before the record is destroyed, since the address is its
        // key and a memory face reads the record's buffer.
        if (State != nullptr)
            FTC_Manager_RemoveFaceID(State->Manager, loaded->second.get());
        Loaded.erase(loaded);
    }
    Missing.erase(id);
    if (CurrentFontID == id) {
        CurrentFontID = -1;
        if (State != nullptr) {
            State->Face = nullptr;
            State->Size = nullptr;
        }
    }
}

CXPLFont* CXPLFontEngine::GetFont(int64_t id)
{
    auto found = Fonts.find(id);
    return found != Fonts.end() ? found->second : nullptr;
}

// Compares the exact name and answers the first match in the order of the container; no aliases
// are resolved here.
CXPLFont* CXPLFontEngine::FindFontByName(const wchar_t* name)
{
    if (name == nullptr)
        return nullptr;
    for (const auto& [id, font] : Fonts) {
        if (font->FontName == name)
            return font;
    }
    return nullptr;
}

// ---- Default fonts ------------------------------------------------------------

const wchar_t* CXPLFontEngine::GetDefaultFontName(uint32_t charset) const
{
    DefaultFonts& defaults = Defaults();
    {
        std::lock_guard<std::mutex> hold(defaults.Lock);
        if (const wchar_t** slot = defaults.Slot(charset))
            return *slot;
    }
    CFontManager* fonts = DruxKitGetFontManager();
    return fonts != nullptr ? fonts->GetDefaultFontName(charset) : nullptr;
}

// Changes the default only when the font manager knows a path for the name and, on a started
// engine, the file loads under the default's ID; otherwise the old default stays. On an engine
// that is not started just the shared name changes, and the file is loaded at first use.
void CXPLFontEngine::SetDefaultFont(const wchar_t* name, uint32_t charset)
{
    DefaultFonts& defaults = Defaults();
    if (defaults.Slot(charset) == nullptr || name == nullptr || *name == 0 ||
        std::wcslen(name) >= kXPLDefaultFontNameCapacity)
        return;
    CFontManager* fonts = DruxKitGetFontManager();
    CUnicodeString path;
    if (fonts == nullptr || fonts->GetFontPath(name, path, nullptr) == 0)
        return;
    {
        CEosAutoRWLock hold(Lock, CEosAutoRWLock::kWrite);
        if (State != nullptr) {
            const int64_t id = charset == 134 ? kXPLDefaultFontGB
                               : charset == 136 ? kXPLDefaultFontBig5
                                                : kXPLDefaultFontAnsi;
            State->Encoding = FT_ENCODING_UNICODE;
            if (RegisterFontFile(id, name, nullptr, path) != 0)
                return;
            // Makes the next request activate its font anew, so no face from before the change is
            // taken as current.
            CurrentFontID = -1;
        }
    }
    // Taken after the engine lock has been released by the end of the block above, so this method
    // does not hold both at once. Keep it so: LoadDefaultFont takes the table's lock from within
    // engine work.
    std::lock_guard<std::mutex> hold(defaults.Lock);
    *defaults.Slot(charset) = defaults.Intern(name);
}

// ---- Registration ---------------------------------------------------------------

void CXPLFontEngine::InstallRecord(int64_t id, std::unique_ptr<XPLLoadedFont> record)
{
    record->FontID = id;
    auto old = Loaded.find(id);
    if (old != Loaded.end()) {
        // Dropped before the record is freed: a later record could be given the same address, and
        // the cache would then answer with the old font's face and glyphs.
        FTC_Manager_RemoveFaceID(State->Manager, old->second.get());
        Loaded.erase(old);
    }
    if (CurrentFontID == id) {
        CurrentFontID = -1;
        State->Face = nullptr;
        State->Size = nullptr;
    }
    Loaded.emplace(id, std::move(record));
}

// Opens each face of the file for a moment to note its name, charmap and quirks, picks one and
// installs its record; the cache opens the face for use later. The old record under the ID is
// replaced at the very end, so a failure leaves it in place. Answers 0 on success and 1 otherwise.
int CXPLFontEngine::RegisterFontFile(int64_t id, const wchar_t* name, const wchar_t* family,
                                     const CUnicodeString& path)
{
    if (State == nullptr || path.IsEmpty())
        return 1;
    CFontManager* fonts = DruxKitGetFontManager();
    const std::string bytes = PathBytes(path.GetBuffer());
    std::vector<std::unique_ptr<XPLLoadedFont>> candidates;
    FT_Long faceCount = 1;
    // The count starts at 1 and is corrected from the first face, so a single font is read once
    // and a collection face by face, up to 256. A face that cannot be opened ends the loop, and
    // the ones read so far stay candidates.
    for (FT_Long index = 0; index < faceCount && index < 256; ++index) {
        FT_Face face = nullptr;
        if (FT_New_Face(State->Library, bytes.c_str(), index, &face) != 0)
            break;
        if (index == 0)
            faceCount = face->num_faces;
        // One face without the wanted charmap fails the whole file, even if earlier faces had it.
        // With FT_ENCODING_NONE nothing is demanded.
        if (State->Encoding != FT_ENCODING_NONE && FT_Select_Charmap(face, State->Encoding) != 0) {
            FT_Done_Face(face);
            return 1;
        }
        auto record = std::make_unique<XPLLoadedFont>();
        record->Name = FamilyOf(face);
        // Stored in the font manager's form of the name, because the choice below and
        // FindOrLoadFontByName compare it with names the manager has resolved.
        if (fonts != nullptr && !record->Name.empty()) {
            CUnicodeString known;
            if (fonts->ResolveFontName(record->Name.c_str(), known) != 0)
                record->Name.assign(known.GetBuffer(), known.GetLength());
        }
        record->Family = family != nullptr ? family : L"";
        record->Path = bytes;
        record->WidePath.assign(path.GetBuffer(), path.GetLength());
        record->Source = 1;
        record->FaceIndex = int32_t(index);
        // Saved as an index since the face is closed just below; RequestFace selects the same
        // charmap by it.
        record->CMapIndex = face->charmap != nullptr ? FT_Get_Charmap_Index(face->charmap) : -1;
        record->Tricky = FT_IS_TRICKY(face) || (face->family_name == nullptr && IsTrickyName(name));
        FT_Done_Face(face);
        candidates.push_back(std::move(record));
    }
    if (candidates.empty())
        return 1;
    // Without a match by name, or with a single candidate, the first face of the file is used.
    size_t chosen = 0;
    if (candidates.size() > 1 && fonts != nullptr && name != nullptr) {
        CUnicodeString wanted;
        fonts->ResolveFontName(name, wanted);
        for (size_t i = 0; i < candidates.size(); ++i) {
            if (candidates[i]->Name == std::wstring(wanted.GetBuffer(), wanted.GetLength())) {
                chosen = i;
                break;
            }
        }
    }
    std::unique_ptr<XPLLoadedFont> record = std::move(candidates[chosen]);
    record->SymbolMap = State->Encoding == FT_ENCODING_MS_SYMBOL;
    record->CodeConversion = CodeConverter != nullptr && name != nullptr && CXPLEUCodeCovert::IsEUFontName(name);
    InstallRecord(id, std::move(record));
    return 0;
}

// Loads face 0 of a font program held in memory; the record keeps its own copy, so the caller's
// buffer is not needed afterwards. With a cluster entry the code table comes from the entry.
// Answers 5 for bad arguments or an engine not started, and 1 when FreeType cannot open the data.
int CXPLFontEngine::LoadFontFromMemory(int64_t id, const wchar_t* name, const uint8_t* data, int64_t size,
                                       const void* clusterEntry)
{
    if (State == nullptr || data == nullptr || size <= 0)
        return 5;
    auto record = std::make_unique<XPLLoadedFont>();
    // Copied before the face is opened, because FreeType does not copy the data it is given and
    // reads from this buffer.
    record->Data.assign(data, data + size);
    record->Source = 0;
    FT_Face face = nullptr;
    if (FT_New_Memory_Face(State->Library, record->Data.data(), FT_Long(record->Data.size()), 0, &face) != 0)
        return 1;
    // Unlike for a file, a charmap that cannot be selected is no failure: the face keeps the one
    // FreeType chose. A cluster font is left alone, as its lookups go through its own table.
    if (clusterEntry == nullptr && State->Encoding != FT_ENCODING_NONE)
        FT_Select_Charmap(face, State->Encoding);
    record->Name = FamilyOf(face);
    record->CMapIndex = face->charmap != nullptr ? FT_Get_Charmap_Index(face->charmap) : -1;
    record->Tricky = FT_IS_TRICKY(face) || (face->family_name == nullptr && IsTrickyName(name));
    FT_Done_Face(face);
    if (clusterEntry != nullptr) {
        const auto* entry = static_cast<const CXPLEmbeddedFontEntry*>(clusterEntry);
        record->FromCluster = true;
        // The table is copied out, so lookups do not need the entry again.
        for (uint32_t i = 0; i < entry->GetCodeCount(); ++i) {
            const uint32_t code = entry->GetCode(i);
            record->ClusterGlyphs.emplace(code, entry->GetGlyph(code));
        }
    }
    record->SymbolMap = State->Encoding == FT_ENCODING_MS_SYMBOL;
    record->CodeConversion = CodeConverter != nullptr && name != nullptr && CXPLEUCodeCovert::IsEUFontName(name);
    InstallRecord(id, std::move(record));
    return 0;
}

// ---- Activation and selection -----------------------------------------------------

XPLLoadedFont* CXPLFontEngine::CurrentRecord() const
{
    auto found = Loaded.find(CurrentFontID);
    return found != Loaded.end() ? found->second.get() : nullptr;
}

// Loads the shared default for the ID's charset by name; if that fails, the font manager's file
// for charset 134 is registered under the same ID, whichever charset the ID stands for. Expects a
// started engine, which ActivateFont has checked.
bool CXPLFontEngine::LoadDefaultFont(int64_t id)
{
    CFontManager* fonts = DruxKitGetFontManager();
    if (fonts == nullptr)
        return false;
    const std::wstring name = Defaults().Copy(CharsetOfDefault(id));
    State->Encoding = FT_ENCODING_UNICODE;
    CUnicodeString path;
    if (!name.empty() && fonts->GetFontPath(name.c_str(), path, nullptr) != 0 &&
        RegisterFontFile(id, name.c_str(), nullptr, path) == 0)
        return true;
    const wchar_t* fallback = fonts->GetDefaultFontPath(134);
    if (fallback == nullptr || *fallback == 0)
        return false;
    return RegisterFontFile(id, name.c_str(), nullptr, CUnicodeString(fallback)) == 0;
}

// Makes the font current, or a default font for one marked missing, and leaves its face in State.
// CurrentFontID then names the font that really answers and not the one asked for, which
// GetFaceMetric relies on. An ID that is not loaded is loaded here only if it is a default font's;
// other fonts must have passed SelectFont or a load before.
bool CXPLFontEngine::ActivateFont(int64_t id)
{
    if (State == nullptr)
        return false;
    if (id == CurrentFontID && State->Face != nullptr)
        return true;
    if (Missing.count(id) != 0) {
        const int64_t standIn = DefaultFontFor(CurrentChar);
        return standIn != id && Missing.count(standIn) == 0 && ActivateFont(standIn);
    }
    auto loaded = Loaded.find(id);
    if (loaded == Loaded.end()) {
        // Default fonts have IDs below kXPLFirstTemporaryFontID; temporary and document fonts at
        // or above it are not loaded on demand.
        if (id >= kXPLFirstTemporaryFontID || !LoadDefaultFont(id))
            return false;
        loaded = Loaded.find(id);
        if (loaded == Loaded.end())
            return false;
    }
    FTC_FaceID faceId = loaded->second.get();
    FT_Face face = nullptr;
    FT_Size size = nullptr;
    FTC_ScalerRec scaler = {};
    scaler.face_id = faceId;
    scaler.width = State->PixelWidth;
    scaler.height = State->PixelHeight;
    // Says that width and height are whole pixels and not 26.6 points.
    scaler.pixel = 1;
    if (FTC_Manager_LookupFace(State->Manager, faceId, &face) != 0 ||
        FTC_Manager_LookupSize(State->Manager, &scaler, &size) != 0) {
        // After a failed lookup no font is current, so the next request tries again instead of
        // using a face that may be gone.
        State->Face = nullptr;
        State->Size = nullptr;
        CurrentFontID = -1;
        return false;
    }
    State->Face = size->face;
    State->Size = size;
    CurrentFontID = id;
    return true;
}

// Makes a unit's font ready: one already loaded, then its embedded data or a file found by name,
// and at last a default font. May change the description's style flags. Answers 0 also when a
// default stands in, and 1 only when the engine is not started or no font can be activated.
int CXPLFontEngine::SelectFont(XPL_FONTSPEC& desc)
{
    if (State == nullptr)
        return 1;
    if (Missing.count(desc.UnitID) == 0 && ActivateFont(desc.UnitID)) {
        if (XPLLoadedFont* record = CurrentRecord())
            desc.StyleFlags &= ~record->SimulatedStyle;
        return 0;
    }
    CXPLFont* font = GetFont(desc.UnitID);
    if (font != nullptr && Missing.count(desc.UnitID) == 0) {
        State->Encoding = EncodingOfFontType(desc.FontType);
        // An embedded font that fails to load is not searched by name; it goes straight to the
        // missing mark below. The search by name serves descriptions that are not embedded or
        // whose font has no embedded data.
        if (desc.Embedded && font->EmbeddedFont != nullptr) {
            const uint8_t* bytes = nullptr;
            int64_t count = 0;
            const CXPLEmbeddedFontEntry* entry = nullptr;
            // Either the font's whole file is used, entry then staying null so that the face's
            // charmap serves, or one entry of a cluster, which brings its own code table.
            if (desc.EmbeddedAsFile) {
                if (font->LoadFontData(Context != nullptr ? Context : font->Context, &bytes, &count) != 0)
                    bytes = nullptr;
            } else if (font->EmbeddedFont->Cluster != nullptr) {
                font->EmbeddedFont->Cluster->Load();
                entry = font->EmbeddedFont->Cluster->GetEntry(font->EmbeddedFont->FontFileEx.Index);
                if (entry != nullptr) {
                    bytes = entry->GetData();
                    count = entry->GetLength();
                }
            }
            if (bytes != nullptr &&
                LoadFontFromMemory(desc.UnitID, desc.FontName, bytes, count, entry) == 0 &&
                ActivateFont(desc.UnitID))
                return 0;
        } else if (CFontManager* fonts = DruxKitGetFontManager(); fonts != nullptr && desc.FontName != nullptr) {
            const int32_t requested =
                (desc.StyleFlags & (kXPLFontStyleExplicitWeight | kXPLFontStyleExplicitAngle)) != 0
                    ? 0
                    : desc.StyleFlags;
            // Goes in as the style wanted and comes back as what the file lacks. Wanted 3 and
            // lacking 1 leave 2 in the record, the bit the face has; a later selection with flags
            // 3 clears that bit and is left with 1.
            int32_t lacking = requested;
            CUnicodeString path;
            const bool found = GetFontFilePath(desc.FontName, path, &lacking) == 0;
            if (found && RegisterFontFile(desc.UnitID, desc.FontName, desc.FamilyName, path) == 0 &&
                ActivateFont(desc.UnitID)) {
                // The manager answers the style still to apply to the file
                // found; the record remembers the part the face itself has,
                // which later selections drop from their flags.
                if (XPLLoadedFont* record = CurrentRecord())
                    record->SimulatedStyle = requested ^ lacking;
                desc.StyleFlags = lacking;
                return 0;
            }
        }
    }
    State->Encoding = FT_ENCODING_UNICODE;
    // The mark lasts until the font is unloaded or the engine stopped, so a font that cannot be
    // found is not searched again for each text. Activation then takes the default font for the
    // current character.
    Missing.insert(desc.UnitID);
    return ActivateFont(desc.UnitID) ? 0 : 1;
}

int32_t CXPLFontEngine::GetSimulatedStyle(int64_t id) const
{
    auto found = Loaded.find(id);
    return found != Loaded.end() ? found->second->SimulatedStyle : 0;
}

// Finds or makes a temporary font ID for a name: first a loaded font with the resolved name, then
// a temporary font from the same file, then a new registration. When nothing is found, an ID
// marked missing is still given out with 0, and default fonts draw its text. The code for no name
// or not found comes back only when the IDs, which count up and must stay below 0, are used up.
int CXPLFontEngine::FindOrLoadFontByName(const wchar_t* name, int32_t* style, int64_t* id)
{
    if (id == nullptr)
        return 5;
    CFontManager* fonts = DruxKitGetFontManager();
    int32_t localStyle = style != nullptr ? *style : 0;
    if (fonts != nullptr && name != nullptr && *name != 0) {
        int32_t resolvedStyle = localStyle;
        CUnicodeString known;
        if (fonts->ResolveFontNameWithStyle(name, resolvedStyle, known) != 0) {
            for (const auto& [loadedId, record] : Loaded) {
                // IDs from -1 up are skipped, so fonts of the document are not lent out; default
                // fonts can match here, while the search by path further down keeps to temporary
                // ones.
                if (loadedId < -1 && record->Name == std::wstring(known.GetBuffer(), known.GetLength())) {
                    *id = loadedId;
                    if (style != nullptr)
                        *style = resolvedStyle;
                    return 0;
                }
            }
        }
    }
    int rc = kXPLFontEngineFindNoName;
    if (name != nullptr && *name != 0) {
        rc = kXPLFontEngineFindNotFound;
        CUnicodeString path;
        int32_t lacking = localStyle;
        bool found = fonts != nullptr && fonts->GetFontPathWithStyle(name, lacking, path, nullptr) != 0;
        // A second chance: the manager may recognise a font inside a longer name. The style is
        // reset first because the failed call may have changed it.
        if (!found && fonts != nullptr) {
            CUnicodeString alternative;
            lacking = localStyle;
            found = fonts->FindFontInName(CUnicodeString(name), alternative) != 0 &&
                    fonts->GetFontPathWithStyle(alternative.GetBuffer(), lacking, path, nullptr) != 0;
        }
        if (found) {
            const std::wstring wanted(path.GetBuffer(), path.GetLength());
            for (const auto& [loadedId, record] : Loaded) {
                if (loadedId < -1 && loadedId >= kXPLFirstTemporaryFontID && record->WidePath == wanted) {
                    *id = loadedId;
                    if (style != nullptr)
                        *style = lacking;
                    return 0;
                }
            }
            if (NextTemporaryID < 0) {
                if (State != nullptr)
                    State->Encoding = FT_ENCODING_UNICODE;
                if (RegisterFontFile(NextTemporaryID, name, nullptr, path) != 0)
                    return kXPLFontEngineFindRegister;
                *id = NextTemporaryID++;
                if (style != nullptr)
                    *style = lacking;
                return 0;
            }
        }
    }
    if (NextTemporaryID < 0) {
        *id = NextTemporaryID++;
        Missing.insert(*id);
        return 0;
    }
    return rc;
}

// Selects the font first, so for a missing font this is the file of the default that stands in. A
// font loaded from memory has no file and gives kXPLFontEngineFileNoPath.
int CXPLFontEngine::GetFontFile(XPL_FONTSPEC& desc, CUnicodeString& path, int32_t* faceIndex)
{
    if (SelectFont(desc) != 0)
        return kXPLFontEngineFileNoFont;
    XPLLoadedFont* record = CurrentRecord();
    if (record == nullptr || record->Source != 1)
        return kXPLFontEngineFileNoPath;
    path = record->WidePath.c_str();
    if (faceIndex != nullptr)
        *faceIndex = record->FaceIndex;
    return 0;
}

// The style goes in as what is wanted and comes out as what the file found still lacks; it is left
// alone when no file is found. The name is tried as given, then by a font name recognised within
// it.
int CXPLFontEngine::GetFontFilePath(const wchar_t* name, CUnicodeString& path, int32_t* style) const
{
    CFontManager* fonts = DruxKitGetFontManager();
    if (fonts == nullptr || name == nullptr)
        return 1;
    const int32_t requested = style != nullptr ? *style : 0;
    int32_t lacking = requested;
    bool found = fonts->GetFontPathWithStyle(name, lacking, path, nullptr) != 0;
    if (!found) {
        CUnicodeString alternative;
        lacking = requested;
        found = fonts->FindFontInName(CUnicodeString(name), alternative) != 0 &&
                fonts->GetFontPathWithStyle(alternative.GetBuffer(), lacking, path, nullptr) != 0;
    }
    if (!found)
        return 1;
    if (style != nullptr)
        *style = lacking;
    return 0;
}

// Tries the manager's own name for the font, then a font recognised inside the name, and ends with
// the shared default of charset 134. It therefore fails only without a font manager.
int CXPLFontEngine::ResolveFontName(const wchar_t* name, CUnicodeString& out)
{
    CFontManager* fonts = DruxKitGetFontManager();
    if (fonts == nullptr)
        return 1;
    const wchar_t* resolved = nullptr;
    CUnicodeString path;
    if (name != nullptr && fonts->GetFontPath(name, path, &resolved) != 0 && resolved != nullptr) {
        out = resolved;
        return 0;
    }
    CUnicodeString alternative;
    if (name != nullptr && fonts->FindFontInName(CUnicodeString(name), alternative) != 0) {
        out = alternative;
        return 0;
    }
    out = Defaults().Copy(134).c_str();
    return 0;
}

// ---- Glyph lookup --------------------------------------------------------------------

uint32_t CXPLFontEngine::GetGlyphIndex(uint32_t c, bool vertical, bool* substituted)
{
    if (substituted != nullptr)
        *substituted = false;
    XPLLoadedFont* record = CurrentRecord();
    if (State == nullptr || State->Face == nullptr || record == nullptr)
        return 0;
    if (record->FromCluster) {
        auto found = record->ClusterGlyphs.find(c);
        return found != record->ClusterGlyphs.end() ? found->second : 0;
    }
    // Conversion comes before the symbol shift, so the shift sees the converted code. The
    // converter is given the low 16 bits.
    if (record->CodeConversion && CodeConverter != nullptr)
        c = CodeConverter->Convert(c & 0xFFFF);
    // Symbol charmaps keep their glyphs in the private range from U+F000, so code 0x41 is looked
    // up as 0xF041.
    if (record->SymbolMap && c >= 0x20 && c <= 0xFF)
        c += 0xF000;
    const uint32_t glyph = FTC_CMapCache_Lookup(State->CMaps, record, record->CMapIndex, c);
    if (!vertical || glyph == 0)
        return glyph;
    if (!record->VerticalFormsRead) {
        // Set before the table is read, so a face without a usable GSUB table is not read again at
        // each vertical character.
        record->VerticalFormsRead = true;
        FT_ULong length = 0;
        // The first call, without a buffer, asks for the table's length; a table over 64 MB is
        // passed over, and the font then has no vertical forms.
        if (FT_Load_Sfnt_Table(State->Face, TTAG_GSUB, 0, nullptr, &length) == 0 && length > 0 &&
            length <= (64u << 20)) {
            std::vector<uint8_t> table(length);
            if (FT_Load_Sfnt_Table(State->Face, TTAG_GSUB, 0, table.data(), &length) == 0)
                ReadGsubVerticalForms(table.data(), table.size(), record->VerticalForms);
        }
    }
    auto form = record->VerticalForms.find(glyph);
    if (form == record->VerticalForms.end())
        return glyph;
    if (substituted != nullptr)
        *substituted = true;
    return form->second;
}

// Activates the unit's font and finds the glyph, turning to a default font when there is none.
// Answers 1 when no font could be activated and 2 when no glyph was found. Whatever face was tried
// last stays current, so callers must measure or render before activating another font: the glyph
// number means nothing in a different face.
int CXPLFontEngine::ResolveChar(const XPL_FONTSPEC& desc, uint32_t c, bool vertical, uint32_t* glyph)
{
    CurrentChar = c;
    *glyph = 0;
    if (!ActivateFont(desc.UnitID))
        return 1;
    *glyph = GetGlyphIndex(c, vertical, nullptr);
    // Control characters below U+0020 do not go to the default font. The choice here is by
    // character and not by the font's own script: below U+0080 charset 0's default, otherwise
    // charset 134's.
    if (*glyph == 0 && c >= 0x20 && ActivateFont(DefaultFontFor(c)))
        *glyph = GetGlyphIndex(c, vertical, nullptr);
    return *glyph != 0 ? 0 : 2;
}

uint32_t CXPLFontEngine::GetGlyphIndexFor(const XPL_FONTSPEC& desc, uint32_t c, bool vertical, bool* substituted)
{
    if (substituted != nullptr)
        *substituted = false;
    uint32_t glyph = 0;
    if (ResolveChar(desc, c, vertical, &glyph) != 0)
        return 0;
    // Asked again for the substituted flag on the face that answered.
    return GetGlyphIndex(c, vertical, substituted);
}

// ---- Measures --------------------------------------------------------------------------

int CXPLFontEngine::MeasureGlyph(uint32_t glyph, bool vertical, int32_t loadFlags, XPL_GLYPHMETRICS* metrics)
{
    FT_Face face = State->Face;
    if (FT_Load_Glyph(face, glyph, loadFlags | FT_LOAD_NO_SCALE | (vertical ? FT_LOAD_VERTICAL_LAYOUT : 0)) != 0)
        return 1;
    const FT_Glyph_Metrics& m = face->glyph->metrics;
    metrics->Width = double(m.width);
    metrics->Height = double(m.height);
    metrics->HoriBearingX = double(m.horiBearingX);
    metrics->HoriBearingY = double(m.horiBearingY);
    metrics->HoriAdvance = double(m.horiAdvance);
    metrics->VertBearingX = double(m.vertBearingX);
    metrics->VertBearingY = double(m.vertBearingY);
    metrics->VertAdvance = double(m.vertAdvance);
    return 0;
}

// Fills a single field of the metrics, the advance of the direction asked for, and leaves the
// others untouched.
int CXPLFontEngine::GetCharAdvance(const XPL_FONTSPEC& desc, uint32_t c, const __DK_MATRIX* matrix,
                                   bool vertical, XPL_GLYPHMETRICS* metrics)
{
    uint32_t glyph = 0;
    const int rc = ResolveChar(desc, c, vertical, &glyph);
    if (rc != 0)
        return rc == 1 ? kXPLCharAdvanceNoFont : kXPLCharAdvanceNoGlyph;
    if (metrics == nullptr)
        return kXPLCharAdvanceNoFont;
    return AdvanceOnCurrent(desc, glyph, matrix, vertical, metrics) == 0 ? 0 : kXPLAdvanceFreeType;
}

int CXPLFontEngine::GetGlyphAdvance(const XPL_FONTSPEC& desc, uint32_t glyph, const __DK_MATRIX* matrix,
                                    bool vertical, XPL_GLYPHMETRICS* metrics)
{
    if (glyph == 0)
        return kXPLGlyphAdvanceGlyphZero;
    CurrentChar = 0;
    if (metrics == nullptr || !ActivateFont(desc.UnitID))
        return kXPLGlyphAdvanceNoFont;
    const int rc = AdvanceOnCurrent(desc, glyph, matrix, vertical, metrics);
    return rc == 0 ? 0 : rc;
}

int CXPLFontEngine::AdvanceOnCurrent(const XPL_FONTSPEC& desc, uint32_t glyph, const __DK_MATRIX* matrix,
                                     bool vertical, XPL_GLYPHMETRICS* metrics)
{
    FT_Fixed advance = 0;
    const FT_Error error =
        FT_Get_Advance(State->Face, glyph, FT_LOAD_NO_SCALE | (vertical ? FT_LOAD_VERTICAL_LAYOUT : 0), &advance);
    if (error != 0)
        return error;
    double sx = 1;
    double sy = 1;
    MatrixScales(matrix, sx, sy);
    const double perUnit = desc.Size / State->Face->units_per_EM;
    if (vertical)
        metrics->VertAdvance = double(advance) * perUnit * sy;
    else
        metrics->HoriAdvance = double(advance) * perUnit * sx;
    return 0;
}

int CXPLFontEngine::GetCharMetrics(const XPL_FONTSPEC& desc, uint32_t c, const __DK_MATRIX* matrix,
                                   bool vertical, XPL_GLYPHMETRICS* metrics)
{
    uint32_t glyph = 0;
    const int rc = ResolveChar(desc, c, vertical, &glyph);
    if (rc != 0)
        return rc == 1 ? kXPLCharMetricsNoFont : kXPLCharMetricsNoGlyph;
    if (metrics == nullptr)
        return kXPLCharMetricsNoSize;
    return MetricsOnCurrent(desc, glyph, matrix, vertical, metrics) == 0 ? 0 : kXPLCharMetricsLoad;
}

int CXPLFontEngine::GetGlyphMetrics(const XPL_FONTSPEC& desc, uint32_t glyph, const __DK_MATRIX* matrix,
                                    bool vertical, XPL_GLYPHMETRICS* metrics)
{
    if (glyph == 0)
        return kXPLGlyphMetricsGlyphZero;
    CurrentChar = 0;
    if (metrics == nullptr || !ActivateFont(desc.UnitID))
        return kXPLGlyphMetricsNoFont;
    return MetricsOnCurrent(desc, glyph, matrix, vertical, metrics) == 0 ? 0 : kXPLGlyphMetricsLoad;
}

// Horizontal values take the x scale and vertical ones the y scale. Rotation in the matrix does
// not turn the measures; just the two scales are used.
int CXPLFontEngine::MetricsOnCurrent(const XPL_FONTSPEC& desc, uint32_t glyph, const __DK_MATRIX* matrix,
                                     bool vertical, XPL_GLYPHMETRICS* metrics)
{
    XPL_GLYPHMETRICS units;
    if (MeasureGlyph(glyph, vertical, FT_LOAD_NO_BITMAP, &units) != 0)
        return 1;
    double sx = 1;
    double sy = 1;
    MatrixScales(matrix, sx, sy);
    const double perUnit = desc.Size / State->Face->units_per_EM;
    metrics->Width = units.Width * perUnit * sx;
    metrics->Height = units.Height * perUnit * sy;
    metrics->HoriBearingX = units.HoriBearingX * perUnit * sx;
    metrics->HoriBearingY = units.HoriBearingY * perUnit * sy;
    metrics->HoriAdvance = units.HoriAdvance * perUnit * sx;
    metrics->VertBearingX = units.VertBearingX * perUnit * sx;
    metrics->VertBearingY = units.VertBearingY * perUnit * sy;
    metrics->VertAdvance = units.VertAdvance * perUnit * sy;
    return 0;
}

// The height of the glyph's upper edge above the baseline at the description's size, with no
// matrix applied.
int CXPLFontEngine::GetCharTop(const XPL_FONTSPEC& desc, uint32_t c, double* out)
{
    uint32_t glyph = 0;
    const int rc = ResolveChar(desc, c, false, &glyph);
    if (rc != 0 || out == nullptr)
        return rc == 1 || out == nullptr ? kXPLCharTopNoFont : kXPLCharTopNoGlyph;
    XPL_GLYPHMETRICS units;
    if (MeasureGlyph(glyph, false, FT_LOAD_NO_BITMAP, &units) != 0)
        return kXPLCharTopLoad;
    *out = units.HoriBearingY * desc.Size / State->Face->units_per_EM;
    return 0;
}

// The depth of the lower edge below the baseline, counted positive downwards: a height of 1500
// units with a top at 1100 leaves 400, which at size 10 and em 2000 is 2. A glyph wholly above the
// baseline gives a negative value.
int CXPLFontEngine::GetCharBottom(const XPL_FONTSPEC& desc, uint32_t c, double* out)
{
    uint32_t glyph = 0;
    const int rc = ResolveChar(desc, c, false, &glyph);
    if (rc != 0 || out == nullptr)
        return rc == 1 || out == nullptr ? kXPLCharBottomNoFont : kXPLCharBottomNoGlyph;
    XPL_GLYPHMETRICS units;
    if (MeasureGlyph(glyph, false, FT_LOAD_NO_BITMAP, &units) != 0)
        return kXPLCharBottomLoad;
    *out = (units.Height - units.HoriBearingY) * desc.Size / State->Face->units_per_EM;
    return 0;
}

// The horizontal advance, not the width of the ink, so a space has a width too.
int CXPLFontEngine::GetCharWidth(const XPL_FONTSPEC& desc, uint32_t c, double* out)
{
    uint32_t glyph = 0;
    const int rc = ResolveChar(desc, c, false, &glyph);
    if (rc != 0 || out == nullptr)
        return rc == 1 || out == nullptr ? kXPLCharWidthNoFont : kXPLCharWidthNoGlyph;
    FT_Fixed advance = 0;
    if (FT_Get_Advance(State->Face, glyph, FT_LOAD_NO_SCALE, &advance) != 0)
        return kXPLCharWidthFreeType;
    *out = double(advance) * desc.Size / State->Face->units_per_EM;
    return 0;
}

// Type 0 is the ascender, 1 the descender, 2 the line height, and other values the greatest
// advance, all scaled from font units. When the font is missing, MetricsFontMode decides which
// defaults answer: bit 1 the charset 0 font, bit 2 the charset 134 font, both bits the wider
// extent of the two.
int CXPLFontEngine::GetFaceMetric(const XPL_FONTSPEC& desc, int type, double* out)
{
    if (out == nullptr || !ActivateFont(desc.UnitID))
        return kXPLFaceMetricsNoFont;
    const double size = desc.Size;
    auto value = [type, size](FT_Face face) {
        double v = 0;
        switch (type) {
        case 0:
            v = face->ascender;
            break;
        case 1:
            v = face->descender;
            break;
        case 2:
            v = face->height;
            break;
        default:
            v = face->max_advance_width;
            break;
        }
        return v * size / face->units_per_EM;
    };
    if (CurrentFontID == desc.UnitID) {
        *out = value(State->Face);
        return 0;
    }
    // A default font stands for the missing font: the mode picks which.
    bool have = false;
    double answer = 0;
    if ((MetricsFontMode & 1) != 0) {
        if (!ActivateFont(kXPLDefaultFontAnsi))
            return kXPLFaceMetricsNoAnsiDefault;
        // Worked out before the second default is activated, because that replaces State->Face.
        answer = value(State->Face);
        have = true;
    }
    if ((MetricsFontMode & 2) != 0) {
        if (!ActivateFont(kXPLDefaultFontGB))
            return kXPLFaceMetricsNoGBDefault;
        const double gb = value(State->Face);
        // The descender is normally negative, so the deeper one is the smaller: -2.5 and -1.7 give
        // -2.5. For the other types the larger value covers both fonts.
        answer = !have ? gb : type == 1 ? std::min(answer, gb) : std::max(answer, gb);
        have = true;
    }
    if (!have)
        return kXPLFaceMetricsNoMode;
    *out = answer;
    return 0;
}

int CXPLFontEngine::HasKerning(const XPL_FONTSPEC& desc)
{
    return ActivateFont(desc.UnitID) && FT_HAS_KERNING(State->Face) ? 1 : 0;
}

int CXPLFontEngine::HasVerticalMetrics(const XPL_FONTSPEC& desc)
{
    return ActivateFont(desc.UnitID) && FT_HAS_VERTICAL(State->Face) ? 1 : 0;
}

// The first character settles the face, possibly a default font's, and the second is looked up in
// that same face without a fallback, since kerning pairs hold glyphs of one face.
int CXPLFontEngine::GetKerning(const XPL_FONTSPEC& desc, uint32_t c1, uint32_t c2, double* out)
{
    uint32_t first = 0;
    const int rc = ResolveChar(desc, c1, false, &first);
    if (rc == 1 || out == nullptr)
        return kXPLKerningNoFont;
    const uint32_t second = rc == 0 ? GetGlyphIndex(c2, false, nullptr) : 0;
    if (first == 0 || second == 0)
        return kXPLKerningNoGlyph;
    FT_Vector kerning = {0, 0};
    // Unscaled kerning comes in font units; the result is normally negative for a pair that moves
    // closer.
    if (FT_Get_Kerning(State->Face, first, second, FT_KERNING_UNSCALED, &kerning) != 0)
        return kXPLKerningFreeType;
    *out = double(kerning.x) * desc.Size / State->Face->units_per_EM;
    return 0;
}

// Works on the font already current, so one must have been selected before. The box is in
// fractions of the em: an xMin of 100 with em 1000 gives 0.1. On failure the answer is 0, but the
// box still holds the default set here and can be used for layout.
int CXPLFontEngine::GetGlyphBox(__DK_BOX* box, uint32_t c, bool vertical)
{
    if (box == nullptr)
        return 0;
    *box = {0, -0.3, 1, 0.95};
    if (State == nullptr || State->Face == nullptr || CurrentRecord() == nullptr)
        return 0;
    const uint32_t glyph = GetGlyphIndex(c, vertical, nullptr);
    if (glyph == 0 || FT_Load_Glyph(State->Face, glyph, FT_LOAD_NO_SCALE | FT_LOAD_NO_BITMAP) != 0 ||
        State->Face->glyph->format != FT_GLYPH_FORMAT_OUTLINE)
        return 0;
    FT_BBox cbox;
    FT_Outline_Get_CBox(&State->Face->glyph->outline, &cbox);
    const double em = State->Face->units_per_EM;
    *box = {cbox.xMin / em, cbox.yMin / em, cbox.xMax / em, cbox.yMax / em};
    return 1;
}

// ---- Bitmaps and outlines ------------------------------------------------------------------

int CXPLFontEngine::RenderCharBitmap(const XPL_FONTSPEC& desc, uint32_t code, const __DK_MATRIX& matrix,
                                     int antialias, bool vertical, int32_t textMode,
                                     XPL_GLYPHBITMAP* bitmap, int32_t* left, int32_t* top)
{
    uint32_t glyph = 0;
    const int rc = ResolveChar(desc, code, vertical, &glyph);
    if (rc != 0)
        return rc == 1 ? kXPLCharBitmapNoFont : kXPLCharBitmapNoGlyph;
    return RenderBitmap(desc, glyph, matrix, antialias, textMode, bitmap, left, top, kXPLCharBitmapLoad);
}

int CXPLFontEngine::RenderGlyphBitmap(const XPL_FONTSPEC& desc, uint32_t glyph, const __DK_MATRIX& matrix,
                                      int antialias, bool vertical, int32_t textMode,
                                      XPL_GLYPHBITMAP* bitmap, int32_t* left, int32_t* top)
{
    // Glyph 0 is the face's mark for a missing character and is refused rather than drawn.
    if (glyph == 0)
        return kXPLGlyphBitmapGlyphZero;
    CurrentChar = 0;
    if (!ActivateFont(desc.UnitID))
        return kXPLGlyphBitmapNoFont;
    return RenderBitmap(desc, glyph, matrix, antialias, textMode, bitmap, left, top, kXPLGlyphBitmapLoad);
}

namespace {

// Embedded bitmap strikes are turned off, so a scalable glyph arrives as an outline. Tricky faces
// get neither hinting flag, because their outlines come out right only when their own instructions
// run. Other faces are left unhinted for grey or LCD pixels and autohinted for one-bit pixels,
// where stems must fall on whole pixels.
int32_t LoadFlagsFor(bool tricky, int antialias, bool lcd, int32_t textMode)
{
    int32_t flags = FT_LOAD_IGNORE_GLOBAL_ADVANCE_WIDTH | FT_LOAD_NO_BITMAP;
    if (!tricky)
        flags |= antialias != 0 ? FT_LOAD_NO_HINTING : FT_LOAD_FORCE_AUTOHINT;
    if (antialias == 0)
        flags |= FT_LOAD_TARGET_MONO;
    else if (lcd && (textMode == 1 || textMode == 2))
        flags |= FT_LOAD_TARGET_LCD;
    else if (lcd && (textMode == 3 || textMode == 4))
        flags |= FT_LOAD_TARGET_LCD_V;
    else
        flags |= FT_LOAD_TARGET_NORMAL;
    return flags;
}

// Serves glyphs rendered from the image path; the small-bitmap cache renders by the target in the
// load flags.
FT_Render_Mode RenderModeFor(int antialias, int32_t textMode)
{
    if (antialias == 0)
        return FT_RENDER_MODE_MONO;
    if (textMode == 0)
        return FT_RENDER_MODE_NORMAL;
    return textMode == 1 || textMode == 2 ? FT_RENDER_MODE_LCD : FT_RENDER_MODE_LCD_V;
}


// Steps of LoadGlyphImage that can fail.
enum GlyphImageStep { kImageOK, kImageNoSize, kImageLoad, kImageGetGlyph, kImageCache };

// The glyph of the record at the size of the description scaled by the
// glyph matrix. With rotation or shear, or style flags, it is loaded
// directly: emboldened by a weight other than 400, slanted by the italic
// angle and, for a bitmap, turned by the matrix's rotation and shear;
// otherwise it is a copy of the image cache's glyph. The caller frees it.
GlyphImageStep LoadGlyphImage(XPLFontEngineState& state, XPLLoadedFont* record, const XPL_FONTSPEC& desc,
                              uint32_t glyph, const GlyphScales& scales, int32_t flags, bool forBitmap,
                              FT_Glyph* image)
{
    // Sizes are rounded to whole pixels for outlines as well as bitmaps, and the scales are used
    // up here: what is left of the matrix for later steps is signs, rotation and shear.
    state.PixelWidth = PixelSize(desc.Size, scales.ScaleX);
    state.PixelHeight = PixelSize(desc.Size, scales.ScaleY);
    FTC_ScalerRec scaler = {};
    scaler.face_id = record;
    scaler.width = state.PixelWidth;
    scaler.height = state.PixelHeight;
    scaler.pixel = 1;
    FT_Size size = nullptr;
    if (FTC_Manager_LookupSize(state.Manager, &scaler, &size) != 0)
        return kImageNoSize;
    state.Face = size->face;
    state.Size = size;
    if (!scales.Rotated && desc.StyleFlags == 0) {
        FT_Glyph cached = nullptr;
        if (FTC_ImageCache_LookupScaler(state.Images, &scaler, flags, glyph, &cached, nullptr) != 0 ||
            FT_Glyph_Copy(cached, image) != 0)
            return kImageCache;
        return kImageOK;
    }
    FT_Face face = size->face;
    if (FT_Load_Glyph(face, glyph, flags) != 0)
        return kImageLoad;
    if (face->glyph->format == FT_GLYPH_FORMAT_OUTLINE && desc.Weight != 400) {
        // The product of em and y_scale is the em in 26.6 pixels. At 72 pixels that is 4608, a
        // 72nd of it 64, and weight 700 makes it 64 * 300 / 100 = 192, or 3 pixels. A weight below
        // 400 gives a negative strength, which thins the outline.
        const FT_Pos strength =
            FT_MulFix(face->units_per_EM, size->metrics.y_scale) / 72 * (desc.Weight - 400) / 100;
        // Done in the face's glyph slot, before FT_Get_Glyph takes its copy; later the copy would
        // not see it.
        FT_Outline_Embolden(&face->glyph->outline, strength);
    }
    if (FT_Get_Glyph(face->glyph, image) != 0)
        return kImageGetGlyph;
    if (desc.ItalicAngle != 0) {
        const double slant = std::tan(double(desc.ItalicAngle) * M_PI / 180.0);
        // Shifts x by y times the tangent and leaves y alone: 12 degrees gives 13930 in 16.16. It
        // is applied before the turn, so the slant follows the glyph's own upright axis.
        FT_Matrix shear = {0x10000, FT_Fixed(std::lround(slant * 65536.0)), 0, 0x10000};
        FT_Glyph_Transform(*image, &shear, nullptr);
    }
    if (forBitmap) {
        // Rotation and shear are negated because FreeType's y axis points up while the placement
        // matrix is meant for an output with y pointing down. An outline is not turned here;
        // AddOutline does it with its sink's matrix.
        __DK_MATRIX placed;
        ComposeDKMatrix(placed, scales.SignX, -scales.Rotation, -scales.Shear, scales.SignY, 0, 0);
        FT_Matrix transform = ToFTMatrix(placed);
        FT_Glyph_Transform(*image, &transform, nullptr);
    }
    return kImageOK;
}

// Hands rendered pixels to the bitmap record (1-, 2- and 4-bit ones
// converted to 8 bits into the engine's conversion bitmap); `owner`, the
// glyph that holds them or null for the cache's, is freed on failure and
// kept by the record otherwise.
int TakeBitmap(XPLFontEngineState& state, FT_Bitmap& pixels, int32_t pixelsLeft, int32_t pixelsTop, FT_Glyph owner,
                               int32_t textMode, XPL_GLYPHBITMAP* bitmap, int32_t* left, int32_t* top,
                               int loadCode)
{
    switch (pixels.pixel_mode) {
    case FT_PIXEL_MODE_GRAY:
        bitmap->Kind = 0;
        bitmap->Buffer = pixels.buffer;
        bitmap->Pitch = pixels.pitch;
        break;
    case FT_PIXEL_MODE_LCD:
    case FT_PIXEL_MODE_LCD_V:
        // For these modes FreeType counts subpixels: Width is three times the pixel width for the
        // horizontal mode, and Rows three times the pixel rows for the vertical one.
        bitmap->Kind = textMode;
        bitmap->Buffer = pixels.buffer;
        bitmap->Pitch = pixels.pitch;
        break;
    case FT_PIXEL_MODE_MONO:
    case FT_PIXEL_MODE_GRAY2:
    case FT_PIXEL_MODE_GRAY4: {
        if (FT_Bitmap_Convert(state.Library, &pixels, &state.Converted, 1) != 0) {
            if (owner != nullptr)
                FT_Done_Glyph(owner);
            return loadCode;
        }
        // The conversion keeps the source's levels (0..1 for one bit per
        // pixel): spread them over 0..255 so the coverage reads as such.
        const int levels = state.Converted.num_grays > 1 ? state.Converted.num_grays - 1 : 1;
        // Counts whole rows by pitch, padding included; the pitch may be negative, hence the
        // absolute value.
        const size_t count = size_t(state.Converted.rows) * size_t(std::abs(state.Converted.pitch));
        for (size_t i = 0; i < count && levels != 255; ++i)
            state.Converted.buffer[i] = uint8_t(std::min(255, state.Converted.buffer[i] * 255 / levels));
        state.Converted.num_grays = 256;
        bitmap->Kind = 0;
        bitmap->Buffer = state.Converted.buffer;
        bitmap->Pitch = state.Converted.pitch;
        break;
    }
    default:
        if (owner != nullptr)
            FT_Done_Glyph(owner);
        return 18;
    }
    bitmap->Width = int32_t(pixels.width);
    bitmap->Rows = int32_t(pixels.rows);
    // Null for pixels of the small-bitmap cache. Those must be used before another cache lookup,
    // since the cache may then drop them.
    bitmap->Glyphs = owner;
    if (left != nullptr)
        *left = pixelsLeft;
    if (top != nullptr)
        *top = pixelsTop;
    return 0;
}

}  // namespace

// Tries the small-bitmap cache for an upright, unstyled glyph and otherwise loads the image and
// renders it. Expects the font that owns the glyph to be current. Most failures give the caller's
// own load code, so that a request by character and one by glyph number can be told apart.
int CXPLFontEngine::RenderBitmap(const XPL_FONTSPEC& desc, uint32_t glyph, const __DK_MATRIX& matrix,
                                 int antialias, int32_t textMode, XPL_GLYPHBITMAP* bitmap, int32_t* left,
                                 int32_t* top, int loadCode)
{
    XPLLoadedFont* record = CurrentRecord();
    if (bitmap == nullptr || record == nullptr)
        return loadCode;
    *bitmap = XPL_GLYPHBITMAP();
    // The record was just overwritten without freeing what it held, so an earlier result must go
    // through FreeGlyphBitmap before the record is used again.
    GlyphScales scales;
    // A zero or non-finite scale renders nothing: no NaN reaches FreeType.
    if (!SplitMatrix(matrix, scales) || !(desc.Size > 0) || !std::isfinite(desc.Size))
        return loadCode;
    const int32_t flags = LoadFlagsFor(record->Tricky, antialias, State->LcdFilter, textMode);
    if (!scales.Rotated && desc.StyleFlags == 0 && State->UseSBits) {
        // A small glyph comes from the small-bitmap cache as it is; one the
        // cache keeps no pixels for goes on to the image cache.
        FTC_ScalerRec scaler = {};
        scaler.face_id = record;
        scaler.width = PixelSize(desc.Size, scales.ScaleX);
        scaler.height = PixelSize(desc.Size, scales.ScaleY);
        scaler.pixel = 1;
        FTC_SBit sbit = nullptr;
        // The pixels stay the cache's, so they are passed on without an owner and FreeGlyphBitmap
        // has nothing to free for them.
        if (FTC_SBitCache_LookupScaler(State->SBits, &scaler, flags, glyph, &sbit, nullptr) == 0 &&
            sbit != nullptr && sbit->buffer != nullptr && sbit->format != FT_PIXEL_MODE_NONE) {
            FT_Bitmap pixels;
            FT_Bitmap_Init(&pixels);
            pixels.width = sbit->width;
            pixels.rows = sbit->height;
            pixels.pitch = sbit->pitch;
            pixels.buffer = sbit->buffer;
            pixels.pixel_mode = sbit->format;
            // The cache stores the highest grey value and FT_Bitmap the number of greys: 255
            // becomes 256.
            pixels.num_grays = uint16_t(sbit->max_grays + 1);
            return TakeBitmap(*State, pixels, sbit->left, sbit->top, nullptr, textMode, bitmap, left, top, loadCode);
        }
    }
    FT_Glyph image = nullptr;
    if (LoadGlyphImage(*State, record, desc, glyph, scales, flags, true, &image) != kImageOK) {
        if (image != nullptr)
            FT_Done_Glyph(image);
        return loadCode;
    }
    // On success the outline glyph is destroyed and image points to the new bitmap glyph; on
    // failure image is still the outline and has to be freed here.
    if (image->format == FT_GLYPH_FORMAT_OUTLINE &&
        FT_Glyph_To_Bitmap(&image, RenderModeFor(antialias, textMode), nullptr, 1) != 0) {
        FT_Done_Glyph(image);
        return loadCode;
    }
    if (image->format != FT_GLYPH_FORMAT_BITMAP) {
        FT_Done_Glyph(image);
        return loadCode;
    }
    FT_BitmapGlyph rendered = reinterpret_cast<FT_BitmapGlyph>(image);
    return TakeBitmap(*State, rendered->bitmap, rendered->left, rendered->top, image, textMode, bitmap, left, top,
                      loadCode);
}

// Has no effect before Init, and each new start turns the small-bitmap cache on again.
void CXPLFontEngine::SetUseSmallBitmapCache(bool use)
{
    if (State != nullptr)
        State->UseSBits = use;
}

// Resets the record after freeing, so a second call finds no glyph to free. Pixels owned by the
// cache or the conversion bitmap are just let go.
void CXPLFontEngine::FreeGlyphBitmap(XPL_GLYPHBITMAP* bitmap)
{
    if (bitmap == nullptr)
        return;
    if (bitmap->Glyphs != nullptr)
        FT_Done_Glyph(static_cast<FT_Glyph>(bitmap->Glyphs));
    *bitmap = XPL_GLYPHBITMAP();
}

// Horizontal forms are looked up here; a caller that wants a vertical form must find its glyph and
// use AddGlyphOutline.
int CXPLFontEngine::AddCharOutline(const XPL_FONTSPEC& desc, uint32_t code, IDKOutputPath* path,
                                   const __DK_MATRIX& matrix, int antialias)
{
    uint32_t glyph = 0;
    const int rc = ResolveChar(desc, code, false, &glyph);
    if (rc != 0)
        return rc == 1 ? kXPLCharOutlineNoFont : kXPLCharOutlineNoGlyph;
    return AddOutline(desc, glyph, path, matrix, antialias);
}

int CXPLFontEngine::AddGlyphOutline(const XPL_FONTSPEC& desc, uint32_t glyph, IDKOutputPath* path,
                                    const __DK_MATRIX& matrix, int antialias)
{
    if (glyph == 0)
        return kXPLGlyphOutlineGlyphZero;
    CurrentChar = 0;
    if (!ActivateFont(desc.UnitID))
        return kXPLGlyphOutlineNoFont;
    return AddOutline(desc, glyph, path, matrix, antialias);
}

// Appends the glyph's contours to the path, placed by the matrix. A glyph that has no outline, or
// a null path, adds nothing and still answers 0. An error during decomposition can leave part of
// the glyph in the path.
int CXPLFontEngine::AddOutline(const XPL_FONTSPEC& desc, uint32_t glyph, IDKOutputPath* path,
                               const __DK_MATRIX& matrix, int antialias)
{
    XPLLoadedFont* record = CurrentRecord();
    GlyphScales scales;
    if (record == nullptr || !SplitMatrix(matrix, scales) || !(desc.Size > 0) || !std::isfinite(desc.Size))
        return kXPLOutlineNoSize;
    // Without LCD the target is mono or normal, and normal is zero, so clearing the mono bits
    // gives the normal target. The autohinting chosen for antialias 0 stays on.
    const int32_t flags = LoadFlagsFor(record->Tricky, antialias, false, 0) & ~FT_LOAD_TARGET_MONO;
    FT_Glyph image = nullptr;
    switch (LoadGlyphImage(*State, record, desc, glyph, scales, flags, false, &image)) {
    case kImageOK:
        break;
    case kImageNoSize:
        return kXPLOutlineNoSize;
    case kImageLoad:
        return kXPLOutlineLoadGlyph;
    case kImageGetGlyph:
        return kXPLOutlineGetGlyph;
    case kImageCache:
        return kXPLOutlineCache;
    }
    int rc = 0;
    if (path != nullptr && image->format == FT_GLYPH_FORMAT_OUTLINE) {
        OutlineSink sink{path, {}};
        // The y sign is negated because FreeType's y axis points up. The scale is already in the
        // glyph's pixel size, so just signs, rotation, shear and the translation e and f remain to
        // be applied.
        ComposeDKMatrix(sink.Matrix, scales.SignX, scales.Rotation, scales.Shear, -scales.SignY, matrix.e,
                        matrix.f);
        FT_Outline_Funcs funcs = {};
        funcs.move_to = SinkMove;
        funcs.line_to = SinkLine;
        funcs.conic_to = SinkConic;
        funcs.cubic_to = SinkCubic;
        if (FT_Outline_Decompose(&reinterpret_cast<FT_OutlineGlyph>(image)->outline, &funcs, &sink) != 0)
            rc = kXPLOutlineDecompose;
        // Closes the last contour, also when the decomposition stopped halfway; a glyph without
        // contours, such as a space, has started none.
        if (sink.Started)
            path->CloseFigure();
    }
    FT_Done_Glyph(image);
    return rc;
}
