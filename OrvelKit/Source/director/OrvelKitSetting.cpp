// The class-level setters of the reader's settings.
#include "orvelkit/OrvelKitSetting.h"

#include <string>

#include "orvelkit/OrvelKitViewBackground.h"
#include "annotations/CMKDataBase.h"
#include "shared/CMKSettingData.h"
#include "orvelkit/OrvelKitAnnObjectStyle.h"
#include "core/Text.h"
#include "drux/core/kit/DruxKit.h"
#include "pdf/document/PdfKit.h"

namespace {

// Hands the reader's class-level settings on to the one shared CMKSettingData, which is fetched
// anew by each setter, so nothing is kept in OrvelKitSetting itself. A plain setter passes its
// argument on without checking it. setBackground spreads one record over five settings, and the
// two font setters first store the font's name and path and then register it with the kits.
// setDataBaseLock goes around the shared settings and gives its two pointers straight to
// CMKDataBase.
std::shared_ptr<CMKSettingData> Settings() { return CMKSettingData::sharedSetting(); }

// The kits take names and paths as zero-terminated 32-bit characters.
const wchar_t* SettingKitText(const std::u32string& text) { return reinterpret_cast<const wchar_t*>(text.c_str()); }

// Drux takes part in both choices; the only question is whether the PDF kit is told as well.
enum class SettingFontKits { DruxOnly, DruxAndPdf };

// Registers the font under the name with the kits; the kits' answers are
// not used (a kit that is not started, or refuses the file, keeps its own
// fonts).
void SettingRegisterFont(const plat::Str& name, const plat::Str& path, SettingFontKits kits) {
    // Both converted strings are named locals because SettingKitText returns a pointer into the
    // string's own buffer, not a copy. They have to stay alive until the last kit call has
    // returned.
    const std::u32string kitName = plat::str::toKit(name);
    const std::u32string kitPath = plat::str::toKit(path);
    DruxKitRegisterFont(SettingKitText(kitName), SettingKitText(kitPath));
    if (kits == SettingFontKits::DruxAndPdf) PdfKitRegisterFont(SettingKitText(kitName), SettingKitText(kitPath));
}

}  // namespace

void OrvelKitSetting::setAnimationType(int32_t type) { Settings()->setAnimationType(type); }

// This flag and the vertical one below are stored separately: setting one does not switch the
// other off here.
void OrvelKitSetting::setViewHorizontalEnabled(bool enabled) { Settings()->setBEnableHorizontalPage(enabled); }

void OrvelKitSetting::setViewVerticalEnabled(bool enabled) { Settings()->setBEnableVerticalPage(enabled); }

void OrvelKitSetting::setViewDirectionReverse(bool reverse) { Settings()->setBDirectionReverse(reverse); }

void OrvelKitSetting::setViewPressPageLeftEnabled(bool enabled) { Settings()->setBEnablePageLelf(enabled); }

void OrvelKitSetting::setPagesBreakEnable(bool enabled) { Settings()->setBEnablePagesBreak(enabled); }

void OrvelKitSetting::setPagesBreakInfo(const std::shared_ptr<plat::Array>& info) {
    Settings()->setPagesBreakInfo(info);
}

void OrvelKitSetting::setViewDegree(double degree) { Settings()->setViewDegree(degree); }

// Despite the name it takes no degree: it switches the gesture on or off, while setViewDegree sets
// the value.
void OrvelKitSetting::setViewDegreeByGesture(bool enabled) {
    Settings()->setBEnableAjustLightDegreeByGesture(enabled);
}

void OrvelKitSetting::setViewScale(double scale) { Settings()->setDScale(scale); }

void OrvelKitSetting::setViewBoundryRect(plat::Rect rect) { Settings()->setBoundryRect(rect); }

void OrvelKitSetting::setViewLayout(int32_t layout) { Settings()->setViewLayoutType(layout); }

void OrvelKitSetting::setBackground(const std::shared_ptr<OrvelKitViewBackground>& background) {
    // No record reads as an empty one: everything it stands for is cleared.
    const OrvelKitViewBackground empty;
    // Binds to the caller's record or to the local empty one without copying, so `empty` has to be
    // declared first and live as long as `record`.
    const OrvelKitViewBackground& record = background ? *background : empty;
    auto settings = Settings();
    // All five values are written on every call, so a record replaces the former background as a
    // whole. One that sets only a text colour also overwrites the earlier image, stretch and night
    // mode.
    settings->setBackgroundColor(record.bacgroundColor());
    settings->setTextColor(record.textColor());
    settings->setBackgroundImage(record.bacgroundImage());
    settings->setBStretch(record.isStretch());
    settings->setBNightMode(record.isNightMode());
}

void OrvelKitSetting::setHyphenationLanguage(int32_t language) { Settings()->setNHyphenationLanguage(language); }

void OrvelKitSetting::setGBKFontWithPath(const plat::Str& name, const plat::Str& path) {
    // An empty path changes nothing, so the font set earlier stays in force and cannot be cleared
    // this way.
    if (path.empty()) return;
    auto settings = Settings();
    settings->setDefaultGBFontFileName(name);
    settings->setDefaultGBFontFilePath(path);
    // The kits register a font under its name, so a path without a name is stored but not
    // registered.
    if (name.empty()) return;
    SettingRegisterFont(name, path, SettingFontKits::DruxAndPdf);
}

void OrvelKitSetting::setAnsiFontWithPath(const plat::Str& name, const plat::Str& path) {
    if (path.empty()) return;
    auto settings = Settings();
    settings->setDefaultAnsiFontFileName(name);
    settings->setDefaultAnsiFontFilePath(path);
    if (name.empty()) return;
    // Unlike the GBK font, this one is registered with Drux alone; the PDF kit is not told of it.
    SettingRegisterFont(name, path, SettingFontKits::DruxOnly);
}

void OrvelKitSetting::setLineSpacing(double spacing) { Settings()->setLineSpace(spacing); }

void OrvelKitSetting::setParaSpacing(double spacing) { Settings()->setParaSpace(spacing); }

void OrvelKitSetting::setTextAlginType(int32_t align) { Settings()->setTextAlign(align); }

void OrvelKitSetting::setFirstLineIndent(double indent) { Settings()->setFirstLineIndent(indent); }

void OrvelKitSetting::setBlankLineStrategyType(int32_t strategy) { Settings()->setBlanklineStrategy(strategy); }

// The value is stored as the catalog's directory, so a folder is expected here, not the path of a
// file.
void OrvelKitSetting::setCatalogFilePath(const plat::Str& folder) { Settings()->setDirectoryOfCatalog(folder); }

void OrvelKitSetting::setSelectTextImagePath(const plat::Str& path) { Settings()->setSelectTextImagePath(path); }

void OrvelKitSetting::setMagicGlassImagePath(const plat::Str& path) {
    Settings()->setSelectMagicGlassImagePath(path);
}

void OrvelKitSetting::setHighlightStyle(const std::shared_ptr<OrvelKitAnnObjectStyle>& style) {
    Settings()->setHighlightStyle(style);
}

void OrvelKitSetting::setDeletelineStyle(const std::shared_ptr<OrvelKitAnnObjectStyle>& style) {
    Settings()->setDeletelineStyle(style);
}

void OrvelKitSetting::setUnderlineStyle(const std::shared_ptr<OrvelKitAnnObjectStyle>& style) {
    Settings()->setUnderlineStyle(style);
}

void OrvelKitSetting::setFreehandStyle(const std::shared_ptr<OrvelKitAnnObjectStyle>& style) {
    Settings()->setFreehandStyle(style);
}

void OrvelKitSetting::setSharedEnabled(bool enabled) { Settings()->setBEnableShared(enabled); }

void OrvelKitSetting::setDataBaseLock(sqlite3* database, plat::Lock* lock) {
    CMKDataBase::createDatabaseLock(database, lock);
}
