// The PDF books' layout strategy: page rectangles with the reader's crops,
// coordinate conversions, the page-by-page search and the selection
// wrappers.
#include "engines/pdf/CMKPDFFixed.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engines/base/CMKDocDictKeys.h"
#include "engines/base/CMKDocEngineBuilder.h"
#include "engines/pdf/CMKPDFSelectPage.h"
#include "core/Text.h"
#include "pdf/content/SLKitServices.h"
#include "pdf/document/DPKDoc.h"
#include "pdf/document/DPKPage.h"

namespace {

// A box of the kit (left, top, right, bottom) as a rectangle from its
// lower-left corner.
plat::Rect PDFFixedRectOfBox(const DPKBox& box) {
    // In page space y grows upward, so a box's top is normally above its bottom and the height
    // comes out negative. For left 0, top 792, right 612, bottom 0, the raw rectangle starts at
    // (0, 792) with height -792, and standardizing turns it into (0, 0, 612, 792).
    return plat::Rect(box.left, box.top, box.right - box.left, box.bottom - box.top).standardized();
}

// A rectangle whose numbers are all finite.
bool PDFFixedFinite(const plat::Rect& rect) {
    // One NaN or infinite number is enough to reject the rectangle, so a damaged box cannot spread
    // into the scales and conversions.
    return std::isfinite(rect.origin.x) && std::isfinite(rect.origin.y) && std::isfinite(rect.size.width) &&
           std::isfinite(rect.size.height);
}

// The text of a page number, as "%ld" writes it.
plat::Str PDFFixedPageText(int64_t page) { return plat::str::fromUtf8(std::to_string(page)); }

}  // namespace

// The document is kept as a plain pointer and not owned here, so it must outlive this strategy.
// The page count goes to the base and bounds the page checks and the search.
CMKPDFFixed::CMKPDFFixed(IDPKDoc* document, int64_t pageCount) : pdfDoc_(document) { setNTotalNumber(pageCount); }

CMKPDFFixed::~CMKPDFFixed() = default;

int32_t CMKPDFFixed::cropsType() const { return cropsInfo() ? cropsInfo()->eCropsType() : 0; }

// ---- Page rectangles ---------------------------------------------------------------

plat::Rect CMKPDFFixed::getPageBox(IDPKPage* page) {
    // Takes no lock itself: the caller must hold the render lock, as
    // getPageRectByPageNumberPageNumber does.
    if (!page) return plat::Rect::zero();
    DPKBox media, visible;
    if (!page->GetBox(kDPKBoxMediaInView, &media) || !page->GetBox(kDPKBoxPageSize, &visible))
        return plat::Rect::zero();
    // The visible box may reach past the media box, so only their common area counts. Boxes that
    // do not meet give a zero rectangle, which pageScale later refuses.
    plat::Rect box = PDFFixedRectOfBox(visible).intersection(PDFFixedRectOfBox(media));
    return box.isNull() || !PDFFixedFinite(box) ? plat::Rect::zero() : box;
}

plat::Rect CMKPDFFixed::getPageRectByPageNumberPageNumber(int32_t cropsType, int64_t pageNumber) {
    // Page numbers start at 1. The INT32_MAX test protects the narrowing cast below.
    if (!pdfDoc_ || pageNumber > nTotalNumber() || pageNumber < 1 || pageNumber > INT32_MAX)
        return plat::Rect::zero();
    plat::Rect box;
    {
        // The lock covers both fetching the page and reading its boxes. The crop work after the
        // block uses no kit object and runs without it.
        CSLRenderLock render;
        IDPKPage* page = pdfDoc_->GetPage(static_cast<int32_t>(pageNumber));
        if (!page) return plat::Rect::zero();
        box = getPageBox(page);
    }
    // Only crops type 2 applies the reader's rectangles; any other type, or missing crops
    // information, gives the whole page box.
    if (cropsType != 2) return box;
    auto crops = cropsInfo();
    if (!crops) return box;
    // With parity enabled page 4 takes the even crop and page 3 the odd one. With parity off the
    // odd crop serves every page.
    plat::Rect crop = crops->isParityEnabled() && pageNumber % 2 == 0 ? crops->rcCropsEven() : crops->rcCropsOdd();
    plat::Rect cut = box.intersection(crop.standardized());
    // A crop beside the page leaves nothing of it.
    return cut.isNull() || !PDFFixedFinite(cut) ? plat::Rect::zero() : cut;
}

// Finds the page box and the number of page units per view unit, on which the conversions and
// selections below rest. A 600×800 box in a 300×400 view gives 2. When the shapes differ the
// smaller ratio wins: in a 300×200 view, min(2, 4) is again 2. The box is written even when the
// answer is false.
bool CMKPDFFixed::pageScale(plat::Rect viewRect, int64_t pageNumber, plat::Rect* box, double* scale) {
    *box = getPageRectByPageNumberPageNumber(cropsType(), pageNumber);
    double viewWidth = viewRect.width(), viewHeight = viewRect.height();
    // The test is written as a negated "greater than zero" so that a NaN size fails as well; the
    // equivalent "<= 0" test would let it through.
    if (!(box->size.width > 0 && box->size.height > 0 && viewWidth > 0 && viewHeight > 0)) return false;
    *scale = std::min(box->size.width / viewWidth, box->size.height / viewHeight);
    return std::isfinite(*scale) && *scale > 0;
}

// ---- Conversions -------------------------------------------------------------------

plat::Point CMKPDFFixed::logicalToDevicePointWithViewRectAndPageNumber(plat::Point point, plat::Rect viewRect,
                                                                       int64_t pageNumber) {
    plat::Rect r;
    double s = 0;
    if (!pageScale(viewRect, pageNumber, &r, &s)) return plat::Point();
    // Page y grows upward from the lower edge and view y downward from the top, so y is measured
    // from the box's top edge. With a 600×800 box at the origin and scale 2, page point (100, 700)
    // becomes (50, 50).
    return plat::Point{(point.x - r.origin.x) / s, (r.origin.y + r.size.height - point.y) / s};
}

plat::Rect CMKPDFFixed::logicalToDeviceRectWithViewRectAndPageNumber(plat::Rect rect, plat::Rect viewRect,
                                                                     int64_t pageNumber) {
    plat::Rect r;
    double s = 0;
    if (!pageScale(viewRect, pageNumber, &r, &s)) return plat::Rect::zero();
    // The incoming origin.y is taken as the rectangle's top edge in page space, the form
    // searchingFor produces. At scale 2 in a 600×800 box, (100, 700, 200, 20) becomes (50, 50,
    // 100, 10). A rectangle given from its lower-left corner would land too low by its own height.
    return plat::Rect((rect.origin.x - r.origin.x) / s, (r.origin.y + r.size.height - rect.origin.y) / s,
                      rect.size.width / s, rect.size.height / s);
}

plat::Point CMKPDFFixed::deviceToLogicalPointWithViewRectAndPageNumber(plat::Point point, plat::Rect viewRect,
                                                                       int64_t pageNumber) {
    plat::Rect r;
    double s = 0;
    if (!pageScale(viewRect, pageNumber, &r, &s)) return plat::Point();
    // Exact inverse of the point conversion above: (50, 50) at scale 2 in a 600×800 box returns to
    // (100, 700).
    return plat::Point{point.x * s + r.origin.x, r.origin.y + r.size.height - point.y * s};
}

plat::Rect CMKPDFFixed::deviceToLogicalRectWithViewRectAndPageNumber(plat::Rect rect, plat::Rect viewRect,
                                                                     int64_t pageNumber) {
    plat::Rect r;
    double s = 0;
    if (!pageScale(viewRect, pageNumber, &r, &s)) return plat::Rect::zero();
    // The result keeps the top edge in origin.y with a positive height, so it can go back through
    // logicalToDeviceRectWithViewRectAndPageNumber unchanged.
    return plat::Rect(rect.origin.x * s + r.origin.x, r.origin.y + r.size.height - rect.origin.y * s,
                      rect.size.width * s, rect.size.height * s);
}

void CMKPDFFixed::setDocZoomScale(const PageData& pageData) {
    if (!pdfDoc_ || !pageData) return;
    int64_t number = pageData->nPageNumber();
    if (number < 1 || number > INT32_MAX) return;
    {
        // The lock is held only for this check and is released before pageScale, which takes it
        // again through the page rectangle.
        CSLRenderLock render;
        if (!pdfDoc_->GetPage(static_cast<int32_t>(number))) return;
    }
    plat::Rect r;
    double s = 0;
    // The zoom is view units per page unit, the reciprocal of the scale: 0.5 page units per view
    // unit is a zoom of 2. When no scale can be found the page data keeps its previous zoom.
    if (pageScale(pageData->rcPage(), number, &r, &s)) pageData->setDDocZoomScale(1 / s);
}

// ---- Search --------------------------------------------------------------------------

void CMKPDFFixed::searchingFor(const std::shared_ptr<plat::Dict>& search) {
    // Searches one page per call. The dictionary carries the state between calls: it names the
    // page to search, and receives that page's hits and the next page, or the end flag.
    if (!pdfDoc_ || !search) return;
    int64_t number = search->has(kCMKPosPage) ? search->get(kCMKPosPage).toInt() : 1;
    plat::Str title = search->get(kCMKSearchTitle).toStr();
    // Nothing to look for ends the search: a caller repeats the step until
    // it ends, so it must end.
    if (!search->has(kCMKSearchTitle) || title.empty()) {
        search->set(kCMKSearchIsEnd, true);
        search->set(kCMKSearchResultsArray, plat::Array::make());
        return;
    }

    IDPKPage* page = nullptr;
    if (number >= 1 && number <= INT32_MAX) {
        // Only fetching the page needs the lock here; Search and ReleasePage lock for themselves.
        CSLRenderLock render;
        page = pdfDoc_->GetPage(static_cast<int32_t>(number));
    }
    auto results = plat::Array::make();
    if (page) {
        // Looked up once, since all hits of this step share the page. Without a delegate or a
        // chapter the results simply lack that key.
        std::optional<plat::Str> chapter =
            docEngineDelegate() ? docEngineDelegate()->getCatalogTextByNumber(number) : std::nullopt;
        // The request points into this buffer, so it must live until the search is finished; it is
        // freed below on the single path out of this block.
        wchar_t* text = CMKDocEngineBuilder::NSStringToWCharArray(title);
        DPKSearchRequest request;
        request.text = text;
        request.contextLength = kSearchContext;
        const DPKSearchResult* found = nullptr;
        int32_t count = 0;
        if (page->Search(&request, &found, &count) == kDPKSearchFound && found) {
            for (int32_t i = 0; i < count; ++i) {
                const DPKSearchResult& hit = found[i];
                auto result = plat::Dict::make();
                auto rects = plat::Array::make();
                for (int32_t j = 0; hit.rects && j < hit.rectCount; ++j) {
                    const DPKBox& box = hit.rects[j];
                    // The origin is the box's top edge and the height is positive, as the
                    // rectangle conversion to the view expects.
                    rects->push(plat::Rect(box.left, box.top, box.right - box.left, box.top - box.bottom));
                }
                result->set(kCMKResultRects, rects);
                if (chapter) result->set(kCMKPosCatalogInfo, *chapter);
                plat::Str context = CMKDocEngineBuilder::WCharArrayToNSString(hit.text).value_or(plat::Str());
                // The kit counts characters; the dictionary counts UTF-16
                // units.
                const size_t characters = plat::str::kitIndex(context, context.size());
                const int64_t start = hit.start, length = hit.length;
                // Start and end are converted separately because a character outside the basic
                // plane takes two UTF-16 units. In "😀 cat" a match at character 2 of length 3
                // gives begin 3 and end 6. Negative offsets are clamped to 0 before the unsigned
                // cast.
                size_t begin = plat::str::utf16Index(context, static_cast<size_t>(std::max<int64_t>(start, 0)));
                size_t end = plat::str::utf16Index(context, static_cast<size_t>(std::max<int64_t>(start + length, 0)));
                // Context cut before the match (it begins after a full
                // context) or after it (exactly a full context follows).
                const bool cutBefore = start == kSearchContext;
                // Compared in the kit's characters, not in the converted indexes, which surrogate
                // pairs would make larger than the context length.
                const bool cutAfter = static_cast<int64_t>(characters) - length - start == kSearchContext;
                if (cutBefore) {
                    context.insert(0, u"...");
                    // The dots in front move both ends, so a match at 5 to 8 becomes 8 to 11 and
                    // its length stays 3. Dots at the end move nothing.
                    begin += 3;
                    end += 3;
                }
                if (cutAfter) context += u"...";
                result->set(kCMKResultContentText, context);
                result->set(kCMKResultMatchBegin, static_cast<int64_t>(begin));
                result->set(kCMKResultMatchLength, static_cast<int64_t>(end - begin));
                // A result stores its page as text, while the search dictionary's own page under
                // the same key is a number.
                result->set(kCMKPosPage, PDFFixedPageText(number));
                results->push(result);
            }
        }
        CMKDocEngineBuilder::deleteWChar(text);
        // Comes after the loop, once every hit has been copied into the result dictionaries.
        pdfDoc_->ReleasePage(page, 0);
    }
    if (number < nTotalNumber()) {
        // Also reached when the page could not be fetched, so one bad page does not stop the
        // search. In a book of 10 pages, step 3 leaves 4, and step 10 leaves 10 with the end flag
        // set.
        search->set(kCMKPosPage, number + 1);
    } else {
        search->set(kCMKPosPage, number);
        search->set(kCMKSearchIsEnd, true);
    }
    // The hits of this step only: a page the document could not give has
    // none.
    search->set(kCMKSearchResultsArray, results);
}

// ---- Selection ---------------------------------------------------------------------

std::shared_ptr<CMKPageTextObject> CMKPDFFixed::hitTestByLineFromStartToEnd(const PageData& pageData,
                                                                              plat::Point start, plat::Point end) {
    plat::Rect r;
    double s = 0;
    // The box and scale found here are handed to the selection along with the points, so both work
    // from the same geometry.
    if (!pdfDoc_ || !pageData || !pageScale(pageData->rcPage(), pageData->nPageNumber(), &r, &s)) return nullptr;
    plat::Point from = deviceToLogicalPointWithViewRectAndPageNumber(start, pageData->rcPage(), pageData->nPageNumber());
    plat::Point to = deviceToLogicalPointWithViewRectAndPageNumber(end, pageData->rcPage(), pageData->nPageNumber());
    CMKPDFSelectPage select(pdfDoc_);
    // The points are in page space and are passed as local copies, so changes made through the
    // pointers do not reach the caller.
    return select.hitTestByLine(pageData->nPageNumber(), r, pageData->rcPage(), s, &from, &to);
}

std::shared_ptr<CMKPageTextObject> CMKPDFFixed::selectTextFromPageStartToEnd(const PageData& pageData,
                                                                               plat::Point end) {
    plat::Rect r;
    double s = 0;
    if (!pdfDoc_ || !pageData || !pageScale(pageData->rcPage(), pageData->nPageNumber(), &r, &s)) return nullptr;
    // The top-left corner in page space, where the top is the largest y: (0, 800) for a 600×800
    // box at the origin. With crops active it is the corner of the cropped area.
    plat::Point from{r.origin.x, r.origin.y + r.size.height};
    plat::Point to = deviceToLogicalPointWithViewRectAndPageNumber(end, pageData->rcPage(), pageData->nPageNumber());
    CMKPDFSelectPage select(pdfDoc_);
    return select.hitTestByLine(pageData->nPageNumber(), r, pageData->rcPage(), s, &from, &to);
}

std::shared_ptr<CMKPageTextObject> CMKPDFFixed::selectTextToPageEndFromStart(const PageData& pageData,
                                                                               plat::Point start) {
    plat::Rect r;
    double s = 0;
    if (!pdfDoc_ || !pageData || !pageScale(pageData->rcPage(), pageData->nPageNumber(), &r, &s)) return nullptr;
    plat::Point from = deviceToLogicalPointWithViewRectAndPageNumber(start, pageData->rcPage(), pageData->nPageNumber());
    // The lower-right corner in page space, (600, 0) for the same box, so the selection runs from
    // the touch to the end of the visible area.
    plat::Point to{r.origin.x + r.size.width, r.origin.y};
    CMKPDFSelectPage select(pdfDoc_);
    return select.hitTestByLine(pageData->nPageNumber(), r, pageData->rcPage(), s, &from, &to);
}

std::shared_ptr<CMKPageTextObject> CMKPDFFixed::getWordByPoint(const PageData& pageData, plat::Point point,
                                                               plat::Point* start, plat::Point* end, bool selectAll) {
    plat::Rect r;
    double s = 0;
    // On this early return start and end are left unwritten, so a caller must test the result
    // before reading them.
    if (!pdfDoc_ || !pageData || !pageScale(pageData->rcPage(), pageData->nPageNumber(), &r, &s)) return nullptr;
    plat::Point touch =
        deviceToLogicalPointWithViewRectAndPageNumber(point, pageData->rcPage(), pageData->nPageNumber());
    CMKPDFSelectPage select(pdfDoc_);
    // Both branches take the same touch point in page space, and the selection object receives the
    // caller's start and end pointers directly.
    if (selectAll) return select.getSelectAll(pageData->nPageNumber(), r, pageData->rcPage(), s, touch, start, end);
    return select.getWordByPointFixed(pageData->nPageNumber(), r, pageData->rcPage(), s, touch, start, end);
}
