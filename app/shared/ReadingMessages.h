// The messages between the home page and the reading screen it hosts, and
// the fixed texts the home page shows with them.
//
// The reading screen sends seven messages, each with one argument, under the
// sender kind `ReadingScreenSender` (its controller, sent as the platform's
// view controller); the home page subscribes to them while it lives:
//
//   BarsVisibleMessage         bool                      show or hide the bars
//   BookTitleMessage           std::string               the book's title
//   StrategyMessage            int32_t                   1 reflow, 0 fixed pages
//   StrategySwitchableMessage  bool                      the book can switch strategy
//   ReadingProgressMessage     double                    the position, 0 to 1
//   BookmarkStateMessage       bool                      the page carries a bookmark
//   ReadingPositionMessage     std::vector<std::string>  chapter, percent, page, count
//
// The home page sends seven messages under its own kind (`app::HomePage`),
// the first six to the reading screen, which subscribes to them:
//
//   SearchMessage              std::string (DefaultText) open the search
//   NightModeMessage           none                      toggle night mode
//   ContentsMessage            none                      show the contents
//   ToggleBookmarkMessage      none                      bookmark the page or not
//   SwitchStrategyMessage      none                      reflow or fixed pages
//   GotoPercentMessage         double                    jump to a fraction, 0 to 1
//   HomeClosedMessage          none                      the page is closing
//
// The argument kinds are part of each message's key: a send with another
// kind reaches no one.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/Device.h"

namespace plat {
class ViewController;
}

namespace app {

// The kind under which the reading screen sends its messages.
using ReadingScreenSender = plat::ViewController;

// Sent by the reading screen.
inline constexpr char BarsVisibleMessage[] = "lectra.reading.barsVisible";
inline constexpr char BookTitleMessage[] = "lectra.reading.bookTitle";
inline constexpr char StrategyMessage[] = "lectra.reading.strategy";
inline constexpr char StrategySwitchableMessage[] = "lectra.reading.strategySwitchable";
inline constexpr char ReadingProgressMessage[] = "lectra.reading.progress";
inline constexpr char BookmarkStateMessage[] = "lectra.reading.bookmarkState";
inline constexpr char ReadingPositionMessage[] = "lectra.reading.position";

// Sent by the home page.
inline constexpr char SearchMessage[] = "lectra.home.search";
inline constexpr char NightModeMessage[] = "lectra.home.nightMode";
inline constexpr char ContentsMessage[] = "lectra.home.contents";
inline constexpr char ToggleBookmarkMessage[] = "lectra.home.toggleBookmark";
inline constexpr char SwitchStrategyMessage[] = "lectra.home.switchStrategy";
inline constexpr char GotoPercentMessage[] = "lectra.home.gotoPercent";
inline constexpr char HomeClosedMessage[] = "lectra.home.closed";

// The strategy StrategyMessage gives for reflowed text.
inline constexpr int32_t ReflowStrategy = 1;

// The book kinds, as the lower-cased extension of the book's file.
inline constexpr std::string_view DruxBookKind = "drux";
inline constexpr std::string_view TextBookKind = "txt";
inline constexpr std::string_view EpubBookKind = "epub";
inline constexpr std::string_view PdfBookKind = "pdf";

// The platforms whose pictures the application bundle holds: the first is
// the name every device profile carries, the second the desktop's.
inline std::string_view FirstPlatformName() { return plat::kDefaultPlatformName; }
inline constexpr std::string_view SecondPlatformName = "desktop";

// The mode button's pictures: one pair for reflowed text, one for fixed
// pages, each with a file for each platform. The files lie in the
// application bundle's "Images" folder.
struct ModeImagePair {
    std::string_view firstPlatform;
    std::string_view secondPlatform;
};
inline constexpr ModeImagePair ReflowModeImages{"mode-reflow.png", "mode-reflow-desktop.png"};
inline constexpr ModeImagePair FixedModeImages{"mode-fixed.png", "mode-fixed-desktop.png"};
// The bookmark button's pictures (first platform only).
inline constexpr std::string_view ToggleOnImage = "bookmark-on.png";
inline constexpr std::string_view ToggleOffImage = "bookmark-off.png";

// What a cut title ends with, and what stands between the page and the
// page count.
inline constexpr char TitleEllipsis[] = "\u2026";
inline constexpr char InfoSeparator[] = "/";

}  // namespace app
