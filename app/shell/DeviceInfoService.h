// Facts about the device the reader runs as, read from the platform's device
// profile: whether it is a tablet, which of the four known screen heights it
// has, and the texts the report log's header carries (device identifier,
// system, screen size in pixels, application version). It also holds the
// application's fixed texts: the keys of the reading SDK's dictionaries the
// reading screens read and write, and the names the application shares.
#pragma once

#include <string>
#include <string_view>

#include "shared/PlatformServices.h"

namespace app::shell {

// The fixed texts, by what they name.
enum class FixedText : int {
    // A reading position.
    PositionPage,               // "page"
    PositionPercent,            // "percent"
    PositionCatalogInfo,        // "catalogInfo": the contents entry in force there
    PositionTotalNumber,        // "totalNumber": the page count, the progress's fallback
    PositionCurrentPageNumber,  // "currentPageNumber"
    PositionFlowScale,          // "flowScale"
    PositionPara,               // "para"
    PositionElem,               // "elem"
    PositionXPos,               // "xpos"
    PositionYPos,               // "ypos"
    PositionChapter,            // "chapter"
    PositionHasBookMark,        // "hasBookMark": the answer whether a bookmark is there
    PositionPageDatas,          // "PageDatas"
    PositionStartOffset,        // "startOffset"
    // A bookmark entry.
    BookMarkFlag,               // "bookMark"
    BookMarkPageNo,             // "pageNo"
    BookMarkParaIndex,          // "paraIndex"
    BookMarkElemIndex,          // "elemIndex"
    BookMarkTitle,              // "title"
    BookMarkDate,               // "date"
    BookMarkIsReflow,           // "isReflow"
    // A contents entry.
    CatalogTitle,               // "title", the same text as BookMarkTitle
    CatalogHasChild,            // "hasChild"
    CatalogChildren,            // "children"
    CatalogTag,                 // "tag"
    // A book's information.
    InfoAuthor,                 // "author"
    InfoPublisher,              // "publisher"
    InfoNumber,                 // "number"
    // A search step and its results.
    SearchResultsArray,         // "searchResultsArray"
    SearchIsEnd,                // "isEnd"
    ResultContentText,          // "contentText"
    // The application's names.
    AppName,                    // "Lectra"
    DocumentsFolder,            // "Documents"
    CachesFolder,               // "Caches"
    ReadingFontFolder,          // "Resources/Fonts/Reading", below Documents
    LibraryPageAddress,         // "lectra-app:///Web/library.html"
    Count
};

class DeviceInfoService : public DeviceInformationService {
public:
    static bool IsTablet();
    // Whether the screen's height in points lies within 0.0001 of the named
    // height.
    static bool IsScreenHeight568();
    static bool IsScreenHeight667();
    static bool IsScreenHeight736();
    static bool IsScreenHeight1366();
    // A stable identifier of this installation: a digest of the sandbox's
    // root, so that no hardware identifier leaves the machine.
    static std::string DeviceId();
    // "<platform> <system version>".
    static std::string SystemText();
    // "<width>x<height>" in pixels, each the size in points times the scale
    // truncated toward zero.
    static std::string ScreenPixels();
    // "<version> (<build>)" from the application bundle's information; a
    // missing value is the empty text.
    static std::string AppVersionText();

    // The fixed text `which` names; "" for a value outside the table.
    static std::string_view Text(FixedText which);
    // The same text as an owned string, the form dictionary keys take.
    static std::string TextKey(FixedText which) { return std::string(Text(which)); }

    // The report log's header texts, in the order above.
    std::string DeviceText1() override { return DeviceId(); }
    std::string DeviceText2() override { return SystemText(); }
    std::string DeviceText3() override { return ScreenPixels(); }
    std::string DeviceText4() override { return AppVersionText(); }
};

}  // namespace app::shell
