// OrvelKitSetting: the class-level setters through which a host writes the
// reader's settings into the SDK's shared settings (CMKSettingData), hands
// over its database and registers its default fonts with the kits. Each
// setter writes the field it names; nothing is checked. The settings take
// effect when the SDK next reads them: the scene and the page controller
// read them when they lay out and draw, and the scene facade's updateView
// applies them to an open book.
//
// Main thread. Objects (lists, styles, images) are kept as given: the
// settings hold a reference, so a host that changes a style object later
// changes what the SDK reads.
#pragma once

#include <cstdint>
#include <memory>

#include "core/Geometry.h"
#include "core/Threads.h"
#include "core/Value.h"

class OrvelKitAnnObjectStyle;
class OrvelKitViewBackground;
struct sqlite3;

class OrvelKitSetting {
public:
    OrvelKitSetting() = delete;

    // Page turning: the animation type (0 slide, 1 curl, 2 scroll), the
    // directions pages turn in, right-to-left books and turning back by a
    // press on the left side.
    static void setAnimationType(int32_t type);
    static void setViewHorizontalEnabled(bool enabled);
    static void setViewVerticalEnabled(bool enabled);
    static void setViewDirectionReverse(bool reverse);
    static void setViewPressPageLeftEnabled(bool enabled);
    // Whether reflowed books compute their page breaks, and the breaks the
    // host stored for the book it opens next (null for none).
    static void setPagesBreakEnable(bool enabled);
    static void setPagesBreakInfo(const std::shared_ptr<plat::Array>& info);
    // The brightness degree, and whether a gesture may change it.
    static void setViewDegree(double degree);
    static void setViewDegreeByGesture(bool enabled);
    static void setViewScale(double scale);
    // The rectangle the reading view fills; the page size becomes its size.
    static void setViewBoundryRect(plat::Rect rect);
    // 0 and 1 one page, 2 and 3 two pages side by side.
    static void setViewLayout(int32_t layout);
    // Copies the background colour, the text colour, the background image,
    // the stretch flag and the night-mode flag, in that order; an empty
    // member (or no record) clears its setting.
    static void setBackground(const std::shared_ptr<OrvelKitViewBackground>& background);
    static void setHyphenationLanguage(int32_t language);
    // The default font of Chinese text: an empty path stores nothing;
    // otherwise the name and the path are stored and, unless the name is
    // empty, the font is registered under the name with the DRUX kit and the
    // PDF kit.
    static void setGBKFontWithPath(const plat::Str& name, const plat::Str& path);
    // The default font of Latin text: the same, registered with the DRUX kit
    // only.
    static void setAnsiFontWithPath(const plat::Str& name, const plat::Str& path);
    // Reflow typography.
    static void setLineSpacing(double spacing);
    static void setParaSpacing(double spacing);
    static void setTextAlginType(int32_t align);
    static void setFirstLineIndent(double indent);
    static void setBlankLineStrategyType(int32_t strategy);
    // The folder generated tables of contents are stored in.
    static void setCatalogFilePath(const plat::Str& folder);
    // The images of the selection handles and of the magnifier.
    static void setSelectTextImagePath(const plat::Str& path);
    static void setMagicGlassImagePath(const plat::Str& path);
    // The styles of new highlights, cross-lines, underlines and pencil
    // strokes; the scene hands them back to its delegate when it closes.
    static void setHighlightStyle(const std::shared_ptr<OrvelKitAnnObjectStyle>& style);
    static void setDeletelineStyle(const std::shared_ptr<OrvelKitAnnObjectStyle>& style);
    static void setUnderlineStyle(const std::shared_ptr<OrvelKitAnnObjectStyle>& style);
    static void setFreehandStyle(const std::shared_ptr<OrvelKitAnnObjectStyle>& style);
    // Whether the selection menu offers sharing.
    static void setSharedEnabled(bool enabled);
    // Hands the host's open SQLite connection and the lock that guards it to
    // the SDK's annotation table (CMKDataBase::createDatabaseLock). Neither is
    // owned: the host keeps both alive while the SDK may use them, and every
    // statement of the SDK runs under the lock.
    static void setDataBaseLock(sqlite3* database, plat::Lock* lock);
};
