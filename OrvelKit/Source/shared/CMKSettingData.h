// CMKSettingData: every reader setting of the SDK in one process-wide object
// (default fonts, device resolution and margins, reflow text settings,
// page-turning and layout switches, colours and background, brightness,
// annotation styles, the folder of stored tables of contents and the images
// of the selection handles and the magnifier). It starts from defaults that
// depend on the device (phone or tablet) and keeps nothing on disk.
//
// The application sets values on the main thread while background work
// (page breaks, tables of contents, page preparation) reads them. Numbers
// and switches are atomic; strings, colours, images, rectangles, styles and
// the page-break list are set and read as copies under one mutex, so a
// reader never sees half of a value.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>

#include "core/Geometry.h"
#include "core/Value.h"
#include "ui/Draw.h"

// The style of new annotations of one kind (highlight, underline, cross-line,
// freehand), defined with the SDK's public classes.
class OrvelKitAnnObjectStyle;

// File names of the default fonts in the resource bundle's
// "Resource/DefaultFonts/" folder, and the names the kits know them by.
inline constexpr char kCMKDefaultAnsiFontFile[] = "DroidSerif-Regular.ttf";
inline constexpr char kCMKDefaultGBFontFile[] = "DroidSansFallback.ttf";
inline constexpr char16_t kCMKDefaultAnsiFontName[] = u"DefaultAnsiFontName";
inline constexpr char16_t kCMKDefaultGBFontName[] = u"DefaultGBKFontName";

// Declares a number or switch: an atomic field with its getter and setter.
#define CMK_SCALAR_SETTING(Type, name, Setter)        \
public:                                               \
    Type name() const { return name##_.load(); }      \
    void Setter(Type value) { name##_.store(value); } \
                                                      \
private:                                              \
    std::atomic<Type> name##_{};

// Declares an object-valued setting, read and written as a copy under the
// settings' mutex.
#define CMK_OBJECT_SETTING(Type, name, Setter) \
public:                                        \
    Type name() const;                         \
    void Setter(Type value);                   \
                                               \
private:                                       \
    Type name##_{};

class CMKSettingData {
public:
    // The shared object, made with its defaults on first use.
    static std::shared_ptr<CMKSettingData> sharedSetting();
    // Drops the shared object (the SDK's shut-down); the next sharedSetting
    // makes a fresh one with its defaults. Holders of the old one keep it.
    static void releaseSharedSetting();

    CMKSettingData(const CMKSettingData&) = delete;
    CMKSettingData& operator=(const CMKSettingData&) = delete;
    ~CMKSettingData();

    // Stores the rectangle and sets pageSize to its size.
    void setBoundryRect(plat::Rect rect);
    plat::Rect boundryRect() const;

    // The page-break list of the open book (numbers), or null for none. Both
    // directions copy the list, so no two threads share one.
    std::shared_ptr<plat::Array> pagesBreakInfo() const;
    void setPagesBreakInfo(const std::shared_ptr<plat::Array>& info);

    CMK_OBJECT_SETTING(plat::Str, defaultAnsiFontFileName, setDefaultAnsiFontFileName)
    CMK_OBJECT_SETTING(plat::Str, defaultAnsiFontFilePath, setDefaultAnsiFontFilePath)
    CMK_OBJECT_SETTING(plat::Str, defaultGBFontFileName, setDefaultGBFontFileName)
    CMK_OBJECT_SETTING(plat::Str, defaultGBFontFilePath, setDefaultGBFontFilePath)
    CMK_OBJECT_SETTING(plat::Size, pageSize, setPageSize)
    CMK_OBJECT_SETTING(std::optional<plat::Color>, backgroundColor, setBackgroundColor)
    CMK_OBJECT_SETTING(std::shared_ptr<const plat::Image>, backgroundImage, setBackgroundImage)
    CMK_OBJECT_SETTING(std::optional<plat::Color>, textColor, setTextColor)
    CMK_OBJECT_SETTING(plat::Str, directoryOfCatalog, setDirectoryOfCatalog)
    CMK_OBJECT_SETTING(plat::Str, selectTextImagePath, setSelectTextImagePath)
    CMK_OBJECT_SETTING(plat::Str, selectMagicGlassImagePath, setSelectMagicGlassImagePath)
    CMK_OBJECT_SETTING(std::shared_ptr<OrvelKitAnnObjectStyle>, highlightStyle, setHighlightStyle)
    CMK_OBJECT_SETTING(std::shared_ptr<OrvelKitAnnObjectStyle>, underlineStyle, setUnderlineStyle)
    CMK_OBJECT_SETTING(std::shared_ptr<OrvelKitAnnObjectStyle>, deletelineStyle, setDeletelineStyle)
    CMK_OBJECT_SETTING(std::shared_ptr<OrvelKitAnnObjectStyle>, freehandStyle, setFreehandStyle)

    CMK_SCALAR_SETTING(int64_t, appDPI, setAppDPI)
    CMK_SCALAR_SETTING(double, dScale, setDScale)
    CMK_SCALAR_SETTING(int32_t, nMarginX, setNMarginX)
    CMK_SCALAR_SETTING(int32_t, nMarginY, setNMarginY)
    CMK_SCALAR_SETTING(int32_t, viewLayoutType, setViewLayoutType)
    CMK_SCALAR_SETTING(bool, bEnableHorizontalPage, setBEnableHorizontalPage)
    CMK_SCALAR_SETTING(bool, bEnableVerticalPage, setBEnableVerticalPage)
    CMK_SCALAR_SETTING(bool, bDirectionReverse, setBDirectionReverse)
    CMK_SCALAR_SETTING(bool, bEnablePageLelf, setBEnablePageLelf)
    CMK_SCALAR_SETTING(int32_t, nHyphenationLanguage, setNHyphenationLanguage)
    CMK_SCALAR_SETTING(double, lineSpace, setLineSpace)
    CMK_SCALAR_SETTING(double, paraSpace, setParaSpace)
    CMK_SCALAR_SETTING(double, firstLineIndent, setFirstLineIndent)
    CMK_SCALAR_SETTING(int32_t, textAlign, setTextAlign)
    CMK_SCALAR_SETTING(int32_t, blanklineStrategy, setBlanklineStrategy)
    CMK_SCALAR_SETTING(int32_t, animationType, setAnimationType)
    CMK_SCALAR_SETTING(double, viewDegree, setViewDegree)
    CMK_SCALAR_SETTING(bool, bEnableAjustLightDegreeByGesture, setBEnableAjustLightDegreeByGesture)
    CMK_SCALAR_SETTING(bool, bNightMode, setBNightMode)
    CMK_SCALAR_SETTING(bool, bStretch, setBStretch)
    CMK_SCALAR_SETTING(bool, bEnablePagesBreak, setBEnablePagesBreak)
    CMK_SCALAR_SETTING(bool, bEnableShared, setBEnableShared)

private:
    CMKSettingData();
    // Fills the defaults of a fresh object (see sharedSetting).
    void applyDefaults();

    mutable std::mutex m_mutex;
    plat::Rect boundryRect_;
    std::shared_ptr<plat::Array> pagesBreakInfo_;
};

#undef CMK_SCALAR_SETTING
#undef CMK_OBJECT_SETTING
