#include "drux/text/XPLFontEngine.h"

#include "drux/core/kit/DruxKit.h"
#include "drux/text/fonts/XPLEUCodeCovert.h"
#include "drux/text/fonts/XPLFont.h"
#include "drux/text/fonts/XPLFontSpec.h"
#include "render/FontManager.h"

#include <mutex>
#include <set>
#include <string>

namespace {

// The shared defaults: one name per charset, pointing into a set of names
// that only grows, so that a name handed out is never freed.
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
};

DefaultFonts& Defaults()
{
    static DefaultFonts defaults;
    return defaults;
}

}  // namespace

CXPLFontEngine::CXPLFontEngine() : CodeConverter(std::make_unique<CXPLEUCodeCovert>())
{
    EosRWLockCreate(&Lock);
}

CXPLFontEngine::~CXPLFontEngine()
{
    Stop();
    EosRWLockDestroy(&Lock);
}

int CXPLFontEngine::Init()
{
    Started = true;
    return 0;
}

void CXPLFontEngine::Stop()
{
    Started = false;
}

void CXPLFontEngine::SetCodeConvertOwner(const wchar_t* folder)
{
    CodeConvertFolder = folder;
    CodeConverter->SetResourceFolder(folder);
}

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
    if (found != Fonts.end() && found->second == font) {
        Fonts.erase(found);
        return;
    }
    // A font whose ID changed since it was registered is found by itself,
    // so that the engine never keeps a font that is gone.
    for (auto it = Fonts.begin(); it != Fonts.end(); ++it) {
        if (it->second == font) {
            Fonts.erase(it);
            return;
        }
    }
}

CXPLFont* CXPLFontEngine::GetFont(int64_t id)
{
    auto found = Fonts.find(id);
    return found != Fonts.end() ? found->second : nullptr;
}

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

int CXPLFontEngine::SelectFont(const XPL_FONTSPEC& desc)
{
    return 1;
}

int CXPLFontEngine::RenderCharBitmap(const XPL_FONTSPEC& desc, uint32_t code, const __DK_MATRIX& matrix,
                                     int antialias, bool vertical, int32_t textMode,
                                     XPL_GLYPHBITMAP* bitmap, int32_t* left, int32_t* top)
{
    return 1;
}

void CXPLFontEngine::FreeGlyphBitmap(XPL_GLYPHBITMAP* bitmap)
{
    if (bitmap != nullptr)
        *bitmap = XPL_GLYPHBITMAP();
}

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

void CXPLFontEngine::SetDefaultFont(const wchar_t* name, uint32_t charset)
{
    DefaultFonts& defaults = Defaults();
    if (defaults.Slot(charset) == nullptr || name == nullptr || *name == 0)
        return;
    CFontManager* fonts = DruxKitGetFontManager();
    CUnicodeString path;
    if (fonts == nullptr || fonts->GetFontPath(name, path, nullptr) == 0)
        return;
    std::lock_guard<std::mutex> hold(defaults.Lock);
    *defaults.Slot(charset) = defaults.Intern(name);
}
