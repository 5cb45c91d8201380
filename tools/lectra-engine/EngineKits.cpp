#include "EngineKits.h"

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

#include "Shared/CMKSettingData.h"
#include "core/Env.h"
#include "core/Files.h"
#include "core/Text.h"
#include "core/Value.h"
#include "epub/book/EpubKit.h"
#include "reflow/BlockLayoutLibrary.h"

namespace lectraengine {

namespace {

std::wstring EngineKitsWide(const std::string& utf8) {
    std::u32string text = plat::str::toUtf32(plat::str::fromUtf8(utf8));
    return std::wstring(text.begin(), text.end());
}

std::wstring EngineKitsWide(const plat::Str& text) {
    std::u32string wide = plat::str::toUtf32(text);
    return std::wstring(wide.begin(), wide.end());
}

}  // namespace

std::string ResourcesFolder() {
    if (const char* folder = std::getenv("LECTRA_RESOURCES"); folder && *folder) return folder;
    return LECTRA_ENGINE_BUILD_RESOURCES;
}

EngineKits::EngineKits() {
    auto bundle = plat::Bundle::named("OrvelKitResources");
    if (!bundle) {
        error_ = "the resource bundle OrvelKitResources is not in " + plat::Env::current().resources;
        return;
    }
    std::error_code failed;
    std::string pattern = (std::filesystem::temp_directory_path(failed) / "lectra-engine-XXXXXX").string();
    if (failed || !mkdtemp(pattern.data())) {
        error_ = "cannot make a private working folder";
        return;
    }
    working_ = pattern;
    // The kits read their resources below the bundle's folder, which they
    // take with a slash after it.
    const std::wstring resources = EngineKitsWide(bundle->resourcePath() + "/");
    const std::wstring working = EngineKitsWide(working_ + "/");
    layoutStarted_ = InitBlockLayoutLibrary(resources.c_str()) != 0;
    epubStarted_ = EpubKitInitialize(resources.c_str(), working.c_str()) == 0;
    if (!epubStarted_) {
        error_ = "the EPUB kit does not start";
        return;
    }
    auto setting = CMKSettingData::sharedSetting();
    EpubKitRegisterFont(EngineKitsWide(setting->defaultAnsiFontFileName()).c_str(),
                        EngineKitsWide(setting->defaultAnsiFontFilePath()).c_str());
    EpubKitRegisterFont(EngineKitsWide(setting->defaultGBFontFileName()).c_str(),
                        EngineKitsWide(setting->defaultGBFontFilePath()).c_str());
    started_ = true;
}

EngineKits::~EngineKits() {
    if (epubStarted_) EpubKitTerminate();
    if (layoutStarted_) ReleaseBlockLayoutLibrary();
    if (!working_.empty()) {
        std::error_code failed;
        std::filesystem::remove_all(working_, failed);
    }
}

}  // namespace lectraengine
