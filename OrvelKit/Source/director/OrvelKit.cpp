// The SDK's start-up, font registration and shut-down.
#include "orvelkit/OrvelKit.h"

#include "director/CMKDirector.h"

#include <map>
#include <optional>

#include "director/CMKKitStartup.h"
#include "shared/CMKSettingData.h"
#include "shared/ZFont.h"
#include "core/Files.h"
#include "core/Runtime.h"
#include "core/Text.h"
#include "ui/Draw.h"

namespace {

bool gOrvelKitStarted = false;
// The kits the start-up started, which the shut-down stops.
unsigned gOrvelKitKits = 0;

std::wstring OrvelKitWide(const plat::Str& text) { return CMKKitStartup::kitText(text); }

std::wstring OrvelKitWide(const std::string& utf8) { return CMKKitStartup::kitText(plat::str::fromUtf8(utf8)); }

constexpr unsigned kOrvelDrux = CMKKitStartup::kDRUXKit, kOrvelPdf = CMKKitStartup::kPDFKit;

// The installed faces by PostScript name (the first file of a name, face 0
// only); empty when fontconfig lists no face.
std::map<std::string, std::string> OrvelKitFontList() {
    std::map<std::string, std::string> names;
    for (const plat::fonts::InstalledFace& face : plat::fonts::installedFaces()) {
        if (face.index != 0 || face.postScriptName.empty()) continue;
        names.emplace(face.postScriptName, face.file);
    }
    return names;
}

// The name under which a UI font's file is registered: its display name
// when the font is no symbol font and has a Chinese or English full name,
// else the UI font's own name.
std::wstring OrvelKitRegisteredName(const plat::Font& font, const std::string& path) {
    auto zfont = ZFont::fontWithUIFontAndPath(&font, plat::str::fromUtf8(path));
    if (zfont && !zfont->isSymbol() && (zfont->hasChnFontInfo() || zfont->hasEngFontInfo()))
        return OrvelKitWide(zfont->displayName());
    return OrvelKitWide(font.name());
}

// Walks the system font folder's entries, one level.
void OrvelKitWalkSystemFolder() {
    const std::string root = OrvelKit::kSystemFontFolder;
    if (!plat::fs::isDirectory(root)) return;
    for (const std::string& entry : plat::fs::listDirectory(root))
        OrvelKit::registerSysFontsByPath(plat::str::fromUtf8(root + entry + "/"));
}

// Registers the installed file of every UI font family under its display
// name with the DRUX kit (the list: installed faces by PostScript name).
void OrvelKitRegisterUIFonts(const std::map<std::string, std::string>& list) {
    for (const std::string& family : plat::fonts::familyNames()) {
        const std::optional<plat::Font> font = plat::Font::fontWithNameSize(family, plat::Font::systemFontSize());
        if (!font) continue;
        auto found = list.find(font->name());
        if (found == list.end()) continue;
        CMKKitStartup::registerFont(kOrvelDrux, OrvelKitRegisteredName(*font, found->second),
                                    OrvelKitWide(found->second));
    }
}

}  // namespace

bool OrvelKit::initialize() {
    CMKSettingData::sharedSetting();
    plat::Str resources, working;
    if (auto bundle = plat::Bundle::named("OrvelKitResources"))
        resources = plat::str::fromUtf8(bundle->resourcePath() + "/");
    // The kits' work files go to the sandbox's private tmp/ folder.
    const std::string tmp = plat::Sandbox::current().tmp();
    if (!tmp.empty() && plat::fs::createDirectories(tmp, 0700))
        working = plat::str::fromUtf8(tmp.back() == '/' ? tmp : tmp + "/");
    return initializeXEKWithWorkingDir(resources, working);
}

bool OrvelKit::initializeXEKWithWorkingDir(const plat::Str& resourceFolder, const plat::Str& workingFolder) {
    if (gOrvelKitStarted) return true;
    gOrvelKitStarted = true;
    auto settings = CMKSettingData::sharedSetting();
    if (!plat::fs::isRegularFile(plat::str::toUtf8(settings->defaultAnsiFontFilePath())))
        plat::Log("ansiFont is not exist");
    if (!plat::fs::isRegularFile(plat::str::toUtf8(settings->defaultGBFontFilePath())))
        plat::Log("gbFont is not exist");
    // The kits, each with the two default fonts.
    gOrvelKitKits = CMKKitStartup::start(CMKKitStartup::kAllKits, resourceFolder, workingFolder);

    const std::map<std::string, std::string> list = OrvelKitFontList();
    if (!list.empty()) {
        for (const auto& [name, path] : list)
            CMKKitStartup::registerFont(kOrvelDrux | kOrvelPdf, OrvelKitWide(name), OrvelKitWide(path));
        OrvelKitRegisterUIFonts(list);
    } else {
        OrvelKitWalkSystemFolder();
    }
    return gOrvelKitKits == CMKKitStartup::kAllKits;
}

void OrvelKit::registerSysFontsByPath(const plat::Str& folder) {
    std::vector<std::string> families;
    for (const std::string& family : plat::fonts::familyNames())
        if (!plat::fonts::fontNamesForFamilyName(family).empty()) families.push_back(family);
    registerSysFontsByPathForFamilies(folder, families);
}

void OrvelKit::registerSysFontsByPathForFamilies(const plat::Str& folder, const std::vector<std::string>& families) {
    const std::string root = plat::str::toUtf8(folder);
    if (root.empty() || !plat::fs::exists(root)) return;
    const std::vector<std::string> entries = plat::fs::listDirectory(root);
    for (const std::string& family : families) {
        std::string compact;
        for (char c : family)
            if (c != ' ') compact += c;
        for (const std::string& entry : entries) {
            // A hidden entry, or one whose base is empty, would match every
            // family ("" is part of every name).
            if (entry.empty() || entry.front() == '.') continue;
            const std::string base = entry.substr(0, entry.find('.'));
            if (base != compact && compact.find(base) == std::string::npos) continue;
            const plat::Font font{family, plat::Font::systemFontSize()};
            const std::string path = root + entry;
            CMKKitStartup::registerFont(kOrvelDrux | kOrvelPdf, OrvelKitRegisteredName(font, path), OrvelKitWide(path));
            break;
        }
    }
}

void OrvelKit::registerUIFonts() {
    const std::map<std::string, std::string> list = OrvelKitFontList();
    if (list.empty()) {
        OrvelKitWalkSystemFolder();
        return;
    }
    OrvelKitRegisterUIFonts(list);
}

void OrvelKit::destroyXEK() {
    gOrvelKitStarted = false;
    CMKKitStartup::stop(gOrvelKitKits);
    gOrvelKitKits = 0;
}

void OrvelKit::destroy() {
    // The director's scenes close their books before the kits stop.
    CMKDirector::releaseSharedDirector();
    CMKSettingData::releaseSharedSetting();
    destroyXEK();
}

plat::Str OrvelKit::version() { return u"OrvelKit v1.0.0"; }

bool OrvelKit::isStarted() { return gOrvelKitStarted; }
