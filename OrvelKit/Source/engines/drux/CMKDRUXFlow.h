// CMKDRUXFlow: the reflow strategy of DRUX books that carry a logical
// structure. The structure document lays its paragraphs out into pages that
// fit the view for the reader's settings (text scale, line and paragraph
// spacing, text colour, hyphenation, background) and draws them; this
// strategy pushes the settings into the structure's style table, fills the
// layout request, keeps the page data in step with each layout result, steps
// forward and backward from the positions the last layout reported, finds
// the reflowed page that shows a point of a fixed page, and tells which fixed
// page holds a reflow position.
//
// A reflowed page is known by its flow positions and numbered by the fixed
// page that holds its first element, so two reflowed pages may share a
// number. The strategy keeps no page state: everything a page needs is in
// its page data (CMKDRUXDocPageData), and the given page data is never
// changed except by getPageImageByPointWithPoint, which re-lays it out in
// place.
//
// Every layout runs under the SDK's render lock (CMKLock), which is not
// re-entrant: no method calls another lock-taking method while it holds the
// lock. A page is drawn in the shared page bitmap under its hold, inside the
// render lock, and its rows copied into a fresh buffer the caller owns. Lock
// order: render lock, bitmap, structure root, font engine.
#pragma once

#include <cstdint>
#include <memory>
#include <type_traits>
#include <vector>

#include "engines/base/CMKDocStrategy.h"
#include "drux/core/XEKRecords.h"
#include "drux/core/kit/XEKFlowTypes.h"

class CMKAnnotationObject;
class CMKDRUXDocPageData;
class CXPLStructureRoot;
struct __DK_BITMAPBUFFER_DEV;
class IXEKDRUXFile;
class IXEKDoc;
class IXEKStyleTable;
class IXEKPieceStyle;

class CMKDRUXFlow : public CMKDocFlow {
public:
    // The text scale's bounds.
    static constexpr double kMinScale = 0.5;
    static constexpr double kMaxScale = 5.0;
    // Render flags of every request: image smoothing, antialiasing, fine
    // rendering.
    static constexpr uint64_t kRenderFlags = 14;
    // The font-size cap of reflowed text, in points.
    static constexpr double kMaxFontSize = 50.0;
    // Style masks: every bit but the text unit's own colour when the reader
    // picked a text colour, else every bit.
    static constexpr int32_t kStyleMaskTextColor = -17;
    static constexpr int32_t kStyleMaskAll = -1;
    // A spacing setting of this value keeps the book's own spacing; one above
    // kSpacingResetAbove rebuilds every style from the book's definition
    // first.
    static constexpr double kBookSpacing = 100.0;
    static constexpr double kSpacingResetAbove = 50.0;
    // The gamma of a request that asks for gamma correction.
    static constexpr double kTextGamma = 1.5;
    // Characters of text kept before and after a search hit.
    static constexpr int32_t kSearchContext = 20;

    // initWithFile:doc:structDoc:withTotalPageNumber: the kit objects are the
    // engine's, never released here; a null structure is fetched from the
    // document when the settings are applied.
    CMKDRUXFlow(IXEKDRUXFile* file, IXEKDoc* doc, CXPLStructureRoot* structure, int64_t pageCount);
    ~CMKDRUXFlow() override;

    // Fills the fields every request shares: output kind 1, the settings'
    // appDPI, the paint box, the text scale (dScale clamped to 0.5 to 5 and
    // stored back, in the settings too), render flags 14, and gamma 1.5 when
    // asked (else the request's gamma stays).
    void setBaseReflowRenderOptionRcPaintWithbTextGamma(__DK_FLOWRENDEROPTION* option, const __DK_BOX& paint,
                                                        bool textGamma);
    // Pushes the reader's style settings into the structure's style table:
    // font sizes capped at 50, the hyphenation language, the style mask, and
    // every style's (and the default style's) line gap, paragraph spacing and
    // colour. Nothing without a structure, an empty one or a table.
    void applyReflowProperty();

    // Lays out and draws the page that starts at posStart; a new buffer of
    // width × height pixels, or null when the layout fails. The page data
    // takes the result, its end and its page number.
    CMKDocEngineBuilder::PixelBuffer getPageImageBytesToWidthToHeight(const PageData& pageData, int64_t* width,
                                                                        int64_t* height) override;
    std::shared_ptr<const plat::Image> getPageImage(const PageData& pageData) override;
    // 0 previous, 1 next, 2 the same page laid out again (keeping its start),
    // 3 the first reflowed page of fixed page nPageNumber; nil at either end
    // or when the layout fails.
    PageData getDocPageDatafromWithAction(const PageData& pageData, int32_t action) override;
    // Re-lays the page data out in place so that it shows the flow position
    // at a point of fixed page nPageNumber (page coordinates); unchanged when
    // the layout fails. Whether it was laid out.
    bool getPageImageByPointWithPoint(const PageData& pageData, plat::Point point);
    // Not at the document's end (beginning); true for no page data.
    bool canPageNext(const PageData& pageData) override;
    bool canPagePrevious(const PageData& pageData) override;
    // nPageNumber from posStart when it lies on a fixed page; always true.
    bool switchStrategy(const PageData& pageData) override;
    // One search step: paragraph "para" of the structure from element "elem"
    // (0 when absent) searched for "title", case ignored. Its hits replace
    // "searchResultsArray" (each with its context of up to 20 characters on
    // either side marked "..." where cut, the match's UTF-16 begin and length
    // in the context, its start and end positions, its fixed page as a string
    // and that page's catalog title); "para" and "elem" move to the end of
    // the last hit, or to the next paragraph when there was none, "page" to
    // the fixed page there (a number, −1 when unknown), and "isEnd" is set
    // past the last paragraph or for an empty title. A structure that refuses
    // text access gives hits with empty contexts.
    void searchingFor(const std::shared_ptr<plat::Dict>& search) override;
    // The rectangles (view points) of the text from ("para", "elem") up to
    // ("endPara", "endElem") on the page data "Current", laid out again
    // first; nil without a structure or a DRUX page data. The re-layout and
    // the rectangles come under one hold of the render lock, so that no
    // drawing on another thread lays out another page in between.
    std::shared_ptr<plat::Array> getRectsfromPosition(const std::shared_ptr<plat::Dict>& position) override;
    // Lays the page out again without drawing, so that the structure's
    // current layout is this page; under the render lock.
    void reRenderBeforeSelect(const PageData& pageData);
    // The boxes (device pixels) of the text from start up to end on the page
    // data's page, laid out again first, under one hold of the render lock;
    // none without a structure.
    std::vector<__DK_BOX> rangeBoxesOnPage(const CMKDRUXDocPageData& pageData, const __DK_FLOWPOSITION& start,
                                           const __DK_FLOWPOSITION& end);

    // Selection on a reflowed page. Points and rectangles are view points;
    // the structure works in device pixels (points times the screen scale).
    // Each method lays its page out again and asks the structure under one
    // hold of the render lock, so that a drawing on another thread cannot
    // make another page the structure's current layout in between. A page
    // data of another class answers nil (false).
    //
    // The text between two points, line by line: the points ordered by
    // height (each keeps its x; on one line the characters between them
    // whichever is left), the text's rectangles (those of no width
    // left out), the text and its range: the anchors of its first and last
    // characters on the fixed pages, with their flow positions. On the
    // document's last page a position past its end is the page's last
    // character, which the selection keeps. Nil when the structure finds no
    // text there.
    std::shared_ptr<CMKPageTextObject> hitTestByLineFromStartToEnd(const PageData& pageData, plat::Point start,
                                                                    plat::Point end) override;
    // The same from the top-left corner of the page's first character to the
    // point, and from the point to the bottom-right corner of its last.
    std::shared_ptr<CMKPageTextObject> selectTextFromPageStartToEnd(const PageData& pageData,
                                                                     plat::Point end) override;
    std::shared_ptr<CMKPageTextObject> selectTextToPageEndFromStart(const PageData& pageData,
                                                                     plat::Point start) override;
    // The word at the point (a punctuation mark alone, a run of letters and
    // digits, or the segmenter's word of another run), or with selectAll the
    // whole page, with its range when its first character has an anchor;
    // the out points are the centres of its first and last characters. Nil
    // when the point hits no word.
    std::shared_ptr<CMKPageTextObject> getWordByPoint(const PageData& pageData, plat::Point point, plat::Point* start,
                                                      plat::Point* end, bool selectAll) override;
    // The annotations stored for the page's flow range, as the shared
    // database answers (none before the application hands one over).
    std::shared_ptr<plat::Array> getAnnObjectsfromPage(const PageData& pageData) override;
    // The rectangle of the element at a note's (or bookmark's) flow
    // position when the page shows it; false, the rectangle untouched, for
    // another annotation or page data.
    bool getRectfromAnnWithPageDataToRcValue(const std::shared_ptr<CMKAnnotationObject>& annotation,
                                             const PageData& pageData, plat::Rect* rect);
    // The fixed page (from 1) that holds the position, −1 without a structure
    // or when the lookup fails.
    int64_t getPageNumberFromReflowPos(const __DK_FLOWPOSITION& position);

    IXEKDRUXFile* file() const { return _pXEKFile; }
    IXEKDoc* document() const { return _pXEKDoc; }
    CXPLStructureRoot* structure() const { return _pStructDoc; }

private:
    // The structure, fetched from the document when there is none yet.
    CXPLStructureRoot* structureDoc();
    // One style's text record with the reader's spacing and colour.
    static void applyTextStyle(IXEKPieceStyle* style);
    // The paint box and pixel size of a page of the page data, after the
    // settings are applied.
    void preparePage(const CMKDocPageData& pageData, __DK_BOX* paint, int64_t* width, int64_t* height);
    // A layout-only request of the page data's size over a device without
    // pixels, with the common fields; the paint box.
    __DK_BOX layoutRequest(const CMKDocPageData& pageData, __DK_BITMAPBUFFER_DEV* device,
                           __DK_FLOWRENDEROPTION* request);
    // reRenderBeforeSelect for a caller that holds the render lock.
    void reRenderHeld(CXPLStructureRoot* structure, const CMKDRUXDocPageData& pageData);
    // The selection methods' common start: under one hold of the render
    // lock, the page data's page laid out again, then
    // use(structure, page, scale) with the screen's device pixels a view
    // point; use's answer, or a value-initialised one (nil, false) when the
    // page data is no reflowed page or there is no structure.
    template <typename Use>
    auto withPageLaidOut(const PageData& pageData, Use use)
        -> std::invoke_result_t<Use&, CXPLStructureRoot*, CMKDRUXDocPageData&, double>;
    // The selection between two device points of the page laid out last,
    // for a caller that holds the render lock (hitTestByLine's steps after
    // the re-layout).
    std::shared_ptr<CMKPageTextObject> textBetweenHeld(CXPLStructureRoot* structure,
                                                       const CMKDRUXDocPageData& pageData, __DK_POS start,
                                                       __DK_POS end, double scale);
    // The anchor of the element at a position: its fixed page, the page
    // object that shows it and the character's index over that object's
    // text; nil when the structure places the element on no fixed page.
    std::shared_ptr<CMKRefPosObject> anchorHeld(CXPLStructureRoot* structure, const __DK_FLOWPOSITION& position);
    // The selection object of a range of the page laid out last: its
    // rectangles in view points (none of no width) and its text; nil when
    // strict and the structure gives no rectangles.
    std::shared_ptr<CMKPageTextObject> rangeTextHeld(CXPLStructureRoot* structure, const __DK_FLOWPOSITION& start,
                                                     const __DK_FLOWPOSITION& end, double scale, bool strict);
    // The fixed page number of posStart into the page data, when found.
    void numberPage(CMKDRUXDocPageData& pageData);

    IXEKDRUXFile* _pXEKFile;
    IXEKDoc* _pXEKDoc;
    CXPLStructureRoot* _pStructDoc;
};
