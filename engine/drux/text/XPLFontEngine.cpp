#include "drux/text/XPLFontEngine.h"

#include "drux/core/kit/DruxKit.h"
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

CXPLFontEngine::~CXPLFontEngine()
{
    Stop();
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
