// CMKDRUXFixed: the fixed-layout strategy of DRUX books: a book's pages as
// they were composed, one page a view, at the zoom that fits the view.
//
// A page's crop box is its ApplicationBox cut by its PhysicalBox (document
// units), further cut by the ContentBox for crop type 1, or by the reader's
// crop rectangle for crop type 2 (the even one on even pages when parity is
// on). At zoom 1 one inch is the settings' appDPI pixels; the fit zoom for
// a view of Vw × Vh points at screen scale s is Vw·s ÷ W for fit type 1
// (fit the width), else the smaller of Vw·s ÷ W and Vh·s ÷ H, where W × H
// is the crop box in pixels at zoom 1.
//
// A page is drawn in the shared page bitmap (under its hold: resized,
// erased white, drawn, its rows copied into a fresh buffer the caller
// owns), or only its visible part when the page data asks for a part.
// Video posters are drawn over the page in their boxes. A page whose
// buffer would pass 32,767 pixels on a side is not drawn (null), so that
// the page controller draws the visible part instead.
//
// Every kit page the strategy takes from its engine is given back before
// the method returns. The strategy keeps no page state: everything a page
// needs is in its page data.
#pragma once

#include <cstdint>
#include <memory>

#include "engines/base/CMKDocStrategy.h"
#include "engines/drux/CMKDRUXEngine.h"
#include "drux/core/XEKRecords.h"
#include "foundation/DKTypes.h"

class CXPLPage;
class CXPLStructureRoot;
class IXEKDRUXFile;
class IXEKDoc;

class CMKDRUXFixed : public CMKDocFixed {
public:
    // The render flags of a page: image smoothing, antialiasing, fine
    // rendering.
    static constexpr uint64_t kRenderFlags = 14;
    // The unit kind of video references.
    static constexpr int32_t kVideoUnitKind = 18;
    // Poster pictures larger than this are not decoded.
    static constexpr size_t kMaxPosterBytes = size_t(64) << 20;
    // Characters of page text kept before and after a search hit.
    static constexpr int32_t kSearchContext = 20;

    // initWithFile:doc:structDoc:withTotalPageNumber: the kit objects are
    // the engine's, never released here.
    CMKDRUXFixed(IXEKDRUXFile* file, IXEKDoc* doc, CXPLStructureRoot* structure, int64_t pageCount);
    ~CMKDRUXFixed() override;

    std::shared_ptr<const plat::Image> getPageImage(const PageData& pageData) override;
    CMKDocEngineBuilder::PixelBuffer getPageImageBytesToWidthToHeight(const PageData& pageData, int64_t* width,
                                                                        int64_t* height) override;
    using CMKDocFixed::setDocZoomScale;
    void setDocZoomScale(const PageData& pageData) override;
    // The page's size in points at its fit zoom, rounded to whole points;
    // the zero size without a page or with an empty box or view.
    plat::Size getPageSizeToViewFromRectFitType(int64_t pageNumber, plat::Rect viewRect, int32_t fitType) override;
    // The crop box as (x0, y0, width, height); the base's answer without a
    // page.
    plat::Rect getPageRectByPageNumberPageNumber(int32_t cropsType, int64_t pageNumber) override;
    // One search step: the page "page" of the dictionary (1 when absent) is
    // searched for "title", case ignored; its hits replace
    // "searchResultsArray" (each with its rectangles in page units, its
    // context of up to 20 characters on either side marked "..." where cut,
    // the match's UTF-16 begin and length in the context, the page as a
    // string and the page's catalog title), "page" moves on, and "isEnd" is
    // set on the last page. A page that does not load or a dictionary
    // without a title gives an empty list, so the hits of the step before
    // are not shown twice.
    void searchingFor(const std::shared_ptr<plat::Dict>& search) override;
    // A search hit's "contentText" from the kit's context (its characters
    // counted whole) with "..." in front when a full context precedes the
    // match and behind when, counting the front mark, a full context
    // follows; "matchbegin" and "matchlength" in UTF-16 units of it. Shared
    // by the fixed and the reflow search.
    static void searchResultText(const wchar_t* excerpt, int32_t prefix, int32_t length, plat::Str* content,
                                 int64_t* begin, int64_t* length16);
    // 0 previous, 1 next (a new page data, nil past either end), 2 the page
    // data itself, anything else nil.
    PageData getDocPageDatafromWithAction(const PageData& pageData, int32_t action) override;
    // Before the reader switches to the reflow layout: the page data's
    // reflow range becomes the reflowed page that begins with the first
    // structure element of its fixed page (laid out without drawing, under
    // the render lock). False without a structure or a DRUX page data; true
    // otherwise, also when the page has no structure element or cannot be
    // laid out (the range then stays as it was).
    bool switchStrategy(const PageData& pageData) override;
    // The marks the working table keeps for the page data's page (those
    // that start, end or sit on it); none without page data.
    std::shared_ptr<plat::Array> getAnnObjectsfromPage(const PageData& pageData) override;
    // The layout request's common fields: output kind 1, the settings'
    // appDPI, the paint box, this strategy's scale clamped to 0.5 to 5 (and
    // stored back) as the text scale, render flags 14, and gamma 1.5 when
    // asked.
    void setBaseReflowRenderOptionRcPaintWithbTextGamma(__DK_FLOWRENDEROPTION* option, const __DK_BOX& paint,
                                                        bool textGamma);

    // ---- Selection ----------------------------------------------------------------
    // Points of a view of the page data's rcPage become document points
    // through the page's crop box (x, y, w, h) at k = min(w ÷ view width,
    // h ÷ view height) page units a point: (px·k + x, py·k + y). Every
    // method answers nil or NO where the page, its distiller or its text is
    // missing, where the document refuses text access, or where the kit
    // finds no text there.
    //
    // The text from the first to the last character between two view
    // points (the positions swapped when the end lies in a page object of
    // smaller identifier).
    std::shared_ptr<CMKPageTextObject> hitTestByLineFromStartToEnd(const PageData& pageData, plat::Point start,
                                                                    plat::Point end) override;
    // From the page's first character to a view point, and from a view
    // point to the page's last text; only in a book with a structure.
    std::shared_ptr<CMKPageTextObject> selectTextFromPageStartToEnd(const PageData& pageData,
                                                                     plat::Point end) override;
    std::shared_ptr<CMKPageTextObject> selectTextToPageEndFromStart(const PageData& pageData,
                                                                     plat::Point start) override;
    // The whole page's text, with its first and last document points.
    std::shared_ptr<CMKPageTextObject> getSelectAllPageTextInfoDocStartPosDocEndPos(const PageData& pageData,
                                                                                    __DK_POS* start, __DK_POS* end);
    // The word under a view point (or the whole page), with its first and
    // last characters' centres as view points.
    std::shared_ptr<CMKPageTextObject> getWordByPoint(const PageData& pageData, plat::Point point, plat::Point* start,
                                                      plat::Point* end, bool selectAll) override;
    // The word at a view point of a held page: a space or tab is none, a
    // punctuation mark (accented Latin letters among them) is a word of its
    // own, an ASCII word runs over letters and digits, any other run over
    // the characters that are neither, cut by the word segmenter. The line
    // is the characters whose element spans the point's height, a gap
    // wider than the line's mean gap and a fifth of the next character (or
    // a step back without overlap, a new line) parts two words. Writes the
    // centres of the word's first and last characters (view and document
    // points) and their positions.
    bool getWordByPointFixed(int64_t pageNumber, CXPLPage* page, plat::Rect pageRect, plat::Rect viewRect,
                             plat::Point point, plat::Point* start, plat::Point* end, __DK_POS* docStart,
                             __DK_POS* docEnd, __DK_GREFELEMPOS* startElemPos, __DK_GREFELEMPOS* endElemPos);
    // How much two ranges [a1, a2] and [b1, b2] overlap, in whole units:
    // (a2 − a1 + 1) + (b2 − b1 + 1) − (max(a2, b2) − min(a1, b1) + 1), or 0
    // when that is not above 0 (ranges that touch measure 1).
    static double intersectline(double a1, double a2, double b1, double b2);

    // The crop box of a page for a crop type, and the page's fit zoom in a
    // view; false when there is no page or the box or view is empty.
    bool cropBox(int32_t cropsType, int64_t pageNumber, __DK_BOX* box);
    bool fitZoom(const __DK_BOX& cropBox, plat::Size view, int32_t fitType, double screenScale, double* zoom,
                 double* width, double* height);

    IXEKDRUXFile* file() const { return file_; }
    IXEKDoc* document() const { return doc_; }
    CXPLStructureRoot* structure() const { return structure_; }

private:
    int32_t cropsType() const;
    // The page held through the engine (null without one).
    CXPLPage* holdPage(int64_t pageNumber);
    void releaseHeldPage(int64_t pageNumber);
    // The crop box of a held page as a rectangle and the page units a view
    // point of the view, false when either is empty.
    bool selectionScale(CXPLPage* page, int64_t pageNumber, plat::Rect viewRect, plat::Rect* crop, double* k);
    CMKDRUXEngine* engine() const;
    // The crop box of a held page.
    bool cropBoxOfPage(CXPLPage* page, int32_t cropsType, int64_t pageNumber, __DK_BOX* box);
    // Draws the video posters of a drawn page into its buffer, at the page
    // units a pixel it was drawn at.
    void drawPosters(CXPLPage* page, const PageData& pageData, const __DK_BOX& cropBox, const __DK_BOX& area,
                     double unitsPerPixel, uint8_t* pixels, int64_t width, int64_t height);

    IXEKDRUXFile* file_;
    IXEKDoc* doc_;
    CXPLStructureRoot* structure_;
};
