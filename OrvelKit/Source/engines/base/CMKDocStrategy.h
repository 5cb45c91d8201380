// The layout strategies a document engine passes page, selection and search
// requests to: CMKDocStrategy, the contract with its neutral answers, the
// scale and the page count; CMKDocFixed, the base of the strategies that
// show a book's own pages scaled to the view, which converts between page
// coordinates and view coordinates through the page's box; and CMKDocFlow,
// the base of the reflow strategies, whose pages are laid out in view
// coordinates already. Each format's strategies derive from these and
// override what they support; what they do not support answers nil, false,
// zero or nothing.
//
// "Logical" coordinates are page coordinates in the document's units;
// "device" coordinates are view points with the page's view rectangle at its
// own origin. In the reflow layout the two are the same.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>

#include "annotations/CMKPageObject.h"
#include "engines/base/CMKDocEngineBuilder.h"
#include "engines/base/CMKDocPageData.h"
#include "shared/CMKProperty.h"
#include "core/Geometry.h"
#include "core/Value.h"

class CMKDocEngine;

// What a strategy asks of the engine that owns it.
class CMKDocStrategyDelegate {
public:
    virtual ~CMKDocStrategyDelegate() = default;
    // The title of the table-of-contents entry in force on a page; none when
    // there is no table of contents or no title for the page.
    virtual std::optional<plat::Str> getCatalogTextByNumber(int64_t pageNumber) = 0;
};

class CMKDocStrategy : public plat::Object {
public:
    using PageData = std::shared_ptr<CMKDocPageData>;

    CMKDocStrategy() = default;
    ~CMKDocStrategy() override;

    // Where the other layout must open to show the page of the page data.
    virtual bool switchStrategy(const PageData& pageData);
    virtual std::shared_ptr<const plat::Image> getPageImage(const PageData& pageData);
    // A new page buffer with its size; null (sizes untouched) when the
    // strategy cannot draw.
    virtual CMKDocEngineBuilder::PixelBuffer getPageImageBytesToWidthToHeight(const PageData& pageData,
                                                                                int64_t* width, int64_t* height);
    // The page data of a step (0 previous, 1 next, 2 the same, 3 the page
    // numbered nPageNumber); the given page data is never changed.
    virtual PageData getDocPageDatafromWithAction(const PageData& pageData, int32_t action);
    // The base answers true up to and including the last page (so also on
    // it) and from page 2 on.
    virtual bool canPageNext(const PageData& pageData);
    virtual bool canPagePrevious(const PageData& pageData);
    // The size of the view rectangle.
    virtual plat::Size getPageSizeToViewFromRectFitType(int64_t pageNumber, plat::Rect viewRect, int32_t fitType);
    // One search step over the search dictionary (its keys are in
    // CMKDocDictKeys.h).
    virtual void searchingFor(const std::shared_ptr<plat::Dict>& search);
    virtual void stopSearching();
    // Rectangles of a position or search result on the current page.
    virtual std::shared_ptr<plat::Array> getRectsfromPosition(const std::shared_ptr<plat::Dict>& position);

    // Text between two points, from the page start to a point, from a point
    // to the page end, and the word at a point with its start and end.
    virtual std::shared_ptr<CMKPageTextObject> hitTestByLineFromStartToEnd(const PageData& pageData,
                                                                            plat::Point start, plat::Point end);
    virtual std::shared_ptr<CMKPageTextObject> selectTextFromPageStartToEnd(const PageData& pageData,
                                                                             plat::Point end);
    virtual std::shared_ptr<CMKPageTextObject> selectTextToPageEndFromStart(const PageData& pageData,
                                                                             plat::Point start);
    virtual std::shared_ptr<CMKPageTextObject> getWordByPoint(const PageData& pageData, plat::Point point,
                                                              plat::Point* start, plat::Point* end, bool selectAll);
    // A selection running from one page onto the next: a new text info with
    // the first part's text followed by the second's when both have text,
    // else no text; no rectangles, no range. The caller owns it.
    virtual std::shared_ptr<CMKPageTextObject> mergeTextInfoWithTextInfo(
        const std::shared_ptr<CMKPageTextObject>& first, const std::shared_ptr<CMKPageTextObject>& second);
    // The annotation objects of a page.
    virtual std::shared_ptr<plat::Array> getAnnObjectsfromPage(const PageData& pageData);
    virtual void setDocZoomScale(double zoom);
    // The fixed layouts: the page's fit zoom into the page data's
    // dDocZoomScale; nothing in the base.
    virtual void setDocZoomScale(const PageData& pageData);

    // Coordinate conversions; the base answers the zero point or rectangle.
    virtual plat::Point logicalToDevicePointWithViewRectAndPageNumber(plat::Point point, plat::Rect viewRect,
                                                                      int64_t pageNumber);
    virtual plat::Rect logicalToDeviceRectWithViewRectAndPageNumber(plat::Rect rect, plat::Rect viewRect,
                                                                    int64_t pageNumber);
    virtual plat::Point deviceToLogicalPointWithViewRectAndPageNumber(plat::Point point, plat::Rect viewRect,
                                                                      int64_t pageNumber);
    virtual plat::Rect deviceToLogicalRectWithViewRectAndPageNumber(plat::Rect rect, plat::Rect viewRect,
                                                                    int64_t pageNumber);

    // The text scale of a reflow layout, the scale a fixed one is given.
    // A reflow strategy clamps and writes it back while it lays a page out
    // on the drawing queue, under the render lock, and the main thread reads
    // it for a stored position without that lock: it is kept atomic.
public:
    double dScale() const { return dScale_.load(std::memory_order_relaxed); }
    void setDScale(double value) { dScale_.store(value, std::memory_order_relaxed); }

private:
    std::atomic<double> dScale_{1.0};

public:
    // The number of pages, set by the format strategy.
    CMK_PROPERTY(int64_t, nTotalNumber, setNTotalNumber, 0)

public:
    // The engine, as the strategy's delegate and as the owner whose page
    // services a format strategy calls. Neither keeps the engine alive: the
    // engine owns its strategies and outlives them.
    CMKDocStrategyDelegate* docEngineDelegate() const { return docEngineDelegate_; }
    void setDocEngineDelegate(CMKDocStrategyDelegate* delegate) { docEngineDelegate_ = delegate; }
    void setDocEngine(CMKDocEngine* engine) { docEngine_ = engine; }

protected:
    CMKDocEngine* docEngine_ = nullptr;

private:
    CMKDocStrategyDelegate* docEngineDelegate_ = nullptr;
};

// The fixed-layout base: the book's own pages, scaled to fit the view.
class CMKDocFixed : public CMKDocStrategy {
public:
    // The page's box in logical coordinates for a crop type; the base
    // answers the zero rectangle.
    virtual plat::Rect getPageRectByPageNumberPageNumber(int32_t cropsType, int64_t pageNumber);

    // Through the page's box P shown whole in the view V (only V's size
    // counts): s = min(P.width ÷ V.width, P.height ÷ V.height) page units a
    // view point, the origin at P's. An empty box or view has no such scale
    // and answers the zero point or rectangle.
    plat::Point logicalToDevicePointWithViewRectAndPageNumber(plat::Point point, plat::Rect viewRect,
                                                              int64_t pageNumber) override;
    plat::Rect logicalToDeviceRectWithViewRectAndPageNumber(plat::Rect rect, plat::Rect viewRect,
                                                            int64_t pageNumber) override;
    plat::Point deviceToLogicalPointWithViewRectAndPageNumber(plat::Point point, plat::Rect viewRect,
                                                              int64_t pageNumber) override;
    plat::Rect deviceToLogicalRectWithViewRectAndPageNumber(plat::Rect rect, plat::Rect viewRect,
                                                            int64_t pageNumber) override;

    // The crop settings the engine hands over before page requests; its
    // crop type picks the page box of the conversions (0 without them).
    CMK_PROPERTY(std::shared_ptr<CMKBookCropsInfo>, cropsInfo, setCropsInfo, nullptr)

private:
    // The page box and the page units a view point, false when either the
    // box or the view is empty.
    bool pageScale(plat::Rect viewRect, int64_t pageNumber, plat::Rect* box, double* scale);
};

// The reflow base: its pages are in view coordinates, so the conversions
// answer their argument unchanged.
class CMKDocFlow : public CMKDocStrategy {
public:
    plat::Point logicalToDevicePointWithViewRectAndPageNumber(plat::Point point, plat::Rect viewRect,
                                                              int64_t pageNumber) override;
    plat::Rect logicalToDeviceRectWithViewRectAndPageNumber(plat::Rect rect, plat::Rect viewRect,
                                                            int64_t pageNumber) override;
    plat::Point deviceToLogicalPointWithViewRectAndPageNumber(plat::Point point, plat::Rect viewRect,
                                                              int64_t pageNumber) override;
    plat::Rect deviceToLogicalRectWithViewRectAndPageNumber(plat::Rect rect, plat::Rect viewRect,
                                                            int64_t pageNumber) override;
};
