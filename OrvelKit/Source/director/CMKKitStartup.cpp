// The kits' start-up and shut-down.
#include "director/CMKKitStartup.h"

#include <string>

#include "shared/CMKSettingData.h"
#include "core/Files.h"
#include "core/Text.h"
#include "pdf/document/PdfKit.h"

namespace {

// Kit text of a string, with its terminating zero.
std::wstring KitStartupWide(const plat::Str& text) {
    std::u32string wide = plat::str::toKit(text);
    return std::wstring(wide.begin(), wide.end());
}

}  // namespace

bool CMKKitStartup::startPDFKit(const plat::Str& workingFolder) {
    plat::Str folder = workingFolder;
    if (folder.empty()) {
        if (auto bundle = plat::Bundle::named("OrvelKitResources"))
            folder = plat::str::fromUtf8(bundle->resourcePath() + "/");
    }
    std::wstring working = KitStartupWide(folder);
    if (PdfKitInitialize(folder.empty() ? nullptr : working.c_str(), nullptr, nullptr) != kPdfKitOK) return false;
    auto settings = CMKSettingData::sharedSetting();
    const struct {
        const char16_t* name;
        plat::Str path;
    } fonts[] = {{kCMKDefaultAnsiFontName, settings->defaultAnsiFontFilePath()},
                 {kCMKDefaultGBFontName, settings->defaultGBFontFilePath()}};
    for (const auto& font : fonts) {
        if (font.path.empty()) continue;
        std::wstring name = KitStartupWide(font.name), path = KitStartupWide(font.path);
        PdfKitRegisterFont(name.c_str(), path.c_str());
    }
    return true;
}

void CMKKitStartup::stopPDFKit() { PdfKitTerminate(); }
