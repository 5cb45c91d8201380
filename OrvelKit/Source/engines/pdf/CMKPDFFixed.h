// CMKPDFFixed: the layout strategy of PDF books, the engine's only one. It
// answers the page rectangle of a page (its visible area, cut by the
// reader's crop rectangle when the crop type asks for one), converts
// between page coordinates and view coordinates, searches page by page and
// hands text selection to a CMKPDFSelectPage.
//
// Page space is the page rectangle R in page units with y upwards; view
// space is the page's view rectangle V in points with y downwards from the
// page image's top-left corner (only V's size counts). The scale between
// them is s = min(R.width ÷ V.width, R.height ÷ V.height) page units a
// point. A page without a rectangle, or an empty view, converts to zero.
//
// The kit's object model has no lock of its own: every call here that
// reaches the document (its pages and boxes) takes the kit's render lock,
// which the outline build on its thread takes too.
#pragma once

#include <cstdint>
#include <memory>

#include "engines/base/CMKDocStrategy.h"

class IDPKDoc;
class IDPKPage;

class CMKPDFFixed : public CMKDocFixed {
public:
    // Search context kept on each side of a match, in characters.
    static constexpr int32_t kSearchContext = 20;

    // initWithFile:withTotalPageNumber: the open document (not owned) and
    // its page count.
    CMKPDFFixed(IDPKDoc* document, int64_t pageCount);
    ~CMKPDFFixed() override;

    // The page's box (getPageBox), intersected with the crop rectangle for
    // crop type 2 (the even one for even pages when parity is on). Zero for
    // a page outside 1 to the page count or one the document cannot give.
    plat::Rect getPageRectByPageNumberPageNumber(int32_t cropsType, int64_t pageNumber) override;
    // The page's visible box (kind 1) intersected with its media box (kind
    // 0), as a rectangle from the lower-left corner; zero for a null page
    // or one without boxes. The caller holds the kit's render lock.
    static plat::Rect getPageBox(IDPKPage* page);

    // One search step: the page of "page" (1 without it) is searched for
    // "title"; its matches go into "searchResultsArray" and "page" moves on,
    // or "isEnd" is set after the last page. Without a title, or with an
    // empty one, the search ends at once with no results.
    void searchingFor(const std::shared_ptr<plat::Dict>& search) override;

    std::shared_ptr<CMKPageTextObject> hitTestByLineFromStartToEnd(const PageData& pageData, plat::Point start,
                                                                    plat::Point end) override;
    std::shared_ptr<CMKPageTextObject> selectTextFromPageStartToEnd(const PageData& pageData,
                                                                     plat::Point end) override;
    std::shared_ptr<CMKPageTextObject> selectTextToPageEndFromStart(const PageData& pageData,
                                                                     plat::Point start) override;
    std::shared_ptr<CMKPageTextObject> getWordByPoint(const PageData& pageData, plat::Point point, plat::Point* start,
                                                      plat::Point* end, bool selectAll) override;

    // Page to view: ((x − R.x) ÷ s, (R.y + R.height − y) ÷ s); rectangles
    // keep their width and height, divided by s. View to page is the
    // inverse.
    plat::Point logicalToDevicePointWithViewRectAndPageNumber(plat::Point point, plat::Rect viewRect,
                                                              int64_t pageNumber) override;
    plat::Rect logicalToDeviceRectWithViewRectAndPageNumber(plat::Rect rect, plat::Rect viewRect,
                                                            int64_t pageNumber) override;
    plat::Point deviceToLogicalPointWithViewRectAndPageNumber(plat::Point point, plat::Rect viewRect,
                                                              int64_t pageNumber) override;
    plat::Rect deviceToLogicalRectWithViewRectAndPageNumber(plat::Rect rect, plat::Rect viewRect,
                                                            int64_t pageNumber) override;

    // The page's fit zoom into its page data: 1 ÷ s for its view rectangle.
    using CMKDocFixed::setDocZoomScale;
    void setDocZoomScale(const PageData& pageData) override;

    IDPKDoc* document() const { return pdfDoc_; }

private:
    // The crop type of the crop settings (0 without them).
    int32_t cropsType() const;
    // R and s of the page in the view; false (nothing set) when either is
    // empty.
    bool pageScale(plat::Rect viewRect, int64_t pageNumber, plat::Rect* box, double* scale);

    IDPKDoc* pdfDoc_;
};
