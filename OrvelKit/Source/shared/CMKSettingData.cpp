// The shared reader settings and their device defaults.
#include "shared/CMKSettingData.h"

#include <cfloat>
#include <cmath>

#include "shared/CMKScreen.h"
#include "core/Device.h"
#include "core/Env.h"
#include "core/Files.h"
#include "core/Text.h"

namespace {

// Keeps the process-wide reader settings and builds their starting values. The first call of
// sharedSetting makes the object, fills it through applyDefaults from the resource bundle, the
// screen and the sandbox, and publishes it only then; later calls hand out the same object until
// releaseSharedSetting lets it go. Two locks are at work: g_sharedSettingMutex guards the pointer
// to the shared object, and each object's m_mutex guards its non-atomic values.
std::mutex g_sharedSettingMutex;
std::shared_ptr<CMKSettingData> g_sharedSetting;

// The bundle's images of the selection handles and the magnifier.
constexpr char kSettingSelectTextImage[] = "BookView_ChangeSelectText";
constexpr char kSettingMagicGlassImage[] = "BookView_Glass";

// Makes a folder (with the folders above it) when nothing exists at the
// path; a failure is left to the folder's later users.
void SettingMakeFolder(const std::string& path) {
    // Mode 0700 opens a new folder to its owner alone; a folder that already exists keeps the mode
    // it has.
    if (!plat::fs::exists(path)) plat::fs::createDirectories(path, 0700);
}

}  // namespace

// Object settings: copies under the mutex.
#define CMK_OBJECT_SETTING_BODY(Type, name, Setter)           \
    Type CMKSettingData::name() const {                       \
        std::lock_guard<std::mutex> hold(m_mutex);            \
        return name##_;                                       \
    }                                                         \
    void CMKSettingData::Setter(Type value) {                 \
        std::lock_guard<std::mutex> hold(m_mutex);            \
        name##_ = std::move(value);                           \
    }

// The Type here must match the one in the header's declaration. For the shared_ptr settings only
// the pointer is copied: the caller and the settings then hold the same style or image object, and
// m_mutex does not cover changes made inside it.
CMK_OBJECT_SETTING_BODY(plat::Str, defaultAnsiFontFileName, setDefaultAnsiFontFileName)
CMK_OBJECT_SETTING_BODY(plat::Str, defaultAnsiFontFilePath, setDefaultAnsiFontFilePath)
CMK_OBJECT_SETTING_BODY(plat::Str, defaultGBFontFileName, setDefaultGBFontFileName)
CMK_OBJECT_SETTING_BODY(plat::Str, defaultGBFontFilePath, setDefaultGBFontFilePath)
CMK_OBJECT_SETTING_BODY(plat::Size, pageSize, setPageSize)
CMK_OBJECT_SETTING_BODY(std::optional<plat::Color>, backgroundColor, setBackgroundColor)
CMK_OBJECT_SETTING_BODY(std::shared_ptr<const plat::Image>, backgroundImage, setBackgroundImage)
CMK_OBJECT_SETTING_BODY(std::optional<plat::Color>, textColor, setTextColor)
CMK_OBJECT_SETTING_BODY(plat::Str, directoryOfCatalog, setDirectoryOfCatalog)
CMK_OBJECT_SETTING_BODY(plat::Str, selectTextImagePath, setSelectTextImagePath)
CMK_OBJECT_SETTING_BODY(plat::Str, selectMagicGlassImagePath, setSelectMagicGlassImagePath)
CMK_OBJECT_SETTING_BODY(std::shared_ptr<OrvelKitAnnObjectStyle>, highlightStyle, setHighlightStyle)
CMK_OBJECT_SETTING_BODY(std::shared_ptr<OrvelKitAnnObjectStyle>, underlineStyle, setUnderlineStyle)
CMK_OBJECT_SETTING_BODY(std::shared_ptr<OrvelKitAnnObjectStyle>, deletelineStyle, setDeletelineStyle)
CMK_OBJECT_SETTING_BODY(std::shared_ptr<OrvelKitAnnObjectStyle>, freehandStyle, setFreehandStyle)

#undef CMK_OBJECT_SETTING_BODY

CMKSettingData::CMKSettingData() = default;
CMKSettingData::~CMKSettingData() = default;

// The lock is held through the whole construction, so two threads asking at once get one object.
// The mutex is not recursive, so nothing called from applyDefaults may ask for sharedSetting.
std::shared_ptr<CMKSettingData> CMKSettingData::sharedSetting() {
    std::lock_guard<std::mutex> hold(g_sharedSettingMutex);
    if (!g_sharedSetting) {
        // Plain new, because std::make_shared cannot reach the private constructor.
        std::shared_ptr<CMKSettingData> setting(new CMKSettingData());
        setting->applyDefaults();
        g_sharedSetting = std::move(setting);
        // The callback takes g_sharedSettingMutex itself, so it must not run before this function
        // has let the lock go.
        plat::SingletonRegistry::add("CMKSettingData", [] { releaseSharedSetting(); });
    }
    return g_sharedSetting;
}

void CMKSettingData::releaseSharedSetting() {
    std::shared_ptr<CMKSettingData> old;
    {
        std::lock_guard<std::mutex> hold(g_sharedSettingMutex);
        // Moving out of a shared_ptr leaves it null, which is the state sharedSetting tests for to
        // build a new object.
        old = std::move(g_sharedSetting);
    }
    // The last holder frees it outside the lock.
}

void CMKSettingData::setBoundryRect(plat::Rect rect) {
    std::lock_guard<std::mutex> hold(m_mutex);
    // Both fields change under one lock, so no reader finds the new rectangle with the old size
    // still pending. A later setPageSize changes the size alone and leaves the rectangle.
    boundryRect_ = rect;
    pageSize_ = rect.size;
}

plat::Rect CMKSettingData::boundryRect() const {
    std::lock_guard<std::mutex> hold(m_mutex);
    return boundryRect_;
}

std::shared_ptr<plat::Array> CMKSettingData::pagesBreakInfo() const {
    std::lock_guard<std::mutex> hold(m_mutex);
    return pagesBreakInfo_ ? pagesBreakInfo_->copy() : nullptr;
}

void CMKSettingData::setPagesBreakInfo(const std::shared_ptr<plat::Array>& info) {
    // The copy is made before locking, which keeps the lock short. After the swap this local holds
    // the previous list; being declared before the lock guard it is destroyed after it, so the old
    // list is released with the mutex free.
    std::shared_ptr<plat::Array> copy = info ? info->copy() : nullptr;
    std::lock_guard<std::mutex> hold(m_mutex);
    pagesBreakInfo_.swap(copy);
}

// Writes the fields directly, without m_mutex, which holds because sharedSetting has not yet given
// the object to anyone. Settings not named here keep the zero, false or empty value of their
// declarations.
void CMKSettingData::applyDefaults() {
    // The resource folder, with a slash after it; the joined font paths then
    // hold two slashes before "Resource", which file operations accept.
    auto bundle = plat::Bundle::named("OrvelKitResources");
    std::string resources = (bundle ? bundle->resourcePath() : std::string()) + "/";
    auto fontPath = [&](const char* file) {
        return plat::str::fromUtf8(resources + "/Resource/DefaultFonts/" + file);
    };
    if (defaultAnsiFontFilePath_.empty()) defaultAnsiFontFilePath_ = fontPath(kCMKDefaultAnsiFontFile);
    if (defaultGBFontFilePath_.empty()) defaultGBFontFilePath_ = fontPath(kCMKDefaultGBFontFile);
    if (defaultAnsiFontFileName_.empty()) defaultAnsiFontFileName_ = kCMKDefaultAnsiFontName;
    if (defaultGBFontFileName_.empty()) defaultGBFontFileName_ = kCMKDefaultGBFontName;

    auto imagePath = [&](const char* name) {
        // No bundle and no such image end alike, in an empty path.
        std::optional<std::string> path;
        if (bundle) path = bundle->pathForResourceOfType(name, "png");
        return path ? plat::str::fromUtf8(*path) : plat::Str();
    };
    selectTextImagePath_ = imagePath(kSettingSelectTextImage);
    selectMagicGlassImagePath_ = imagePath(kSettingMagicGlassImage);

    dScale_ = 1.0;
    bEnableHorizontalPage_ = true;
    bEnableVerticalPage_ = false;
    bEnableAjustLightDegreeByGesture_ = false;
    bEnableShared_ = true;
    textAlign_ = 3;
    nHyphenationLanguage_ = 1;
    firstLineIndent_ = 2.0;

    double scale = CMKMainScreenScale();
    if (plat::Device::userInterfaceIdiom() == plat::Idiom::Pad) {
        // The cast drops the fraction: a scale of 2 gives 264, a scale of 1.5 gives 198.
        appDPI_ = static_cast<int64_t>(132.0 * scale);
        nMarginX_ = 40;
        nMarginY_ = 50;
        lineSpace_ = 1.5;
        paraSpace_ = 1.0;
    } else {
        // Phones of 736 points have a lower resolution in points than the
        // other phones.
        double height = CMKMainScreenBounds().size.height;
        // Doubles near 736 lie further apart than DBL_EPSILON, so this matches a height of exactly
        // 736 and nothing beside it. At scale 3 such a phone gets 134 × 3 = 402, another phone 163
        // × 3 = 489.
        double base = std::fabs(height - 736.0) < DBL_EPSILON ? 134.0 : 163.0;
        appDPI_ = static_cast<int64_t>(base * scale);
        nMarginX_ = 10;
        nMarginY_ = 15;
        lineSpace_ = 1.0;
        paraSpace_ = 0.5;
    }

    // Without a data root there is no Library folder, and none is made in
    // the working directory instead.
    plat::Sandbox sandbox = plat::Sandbox::current();
    if (directoryOfCatalog_.empty() && !sandbox.root().empty()) {
        std::string userData = sandbox.library() + "/UserData";
        SettingMakeFolder(userData);
        std::string outlines = plat::fs::join(userData, "Outlines");
        SettingMakeFolder(outlines);
        // The path is stored whether or not the folders could be made.
        directoryOfCatalog_ = plat::str::fromUtf8(outlines);
    }
}
