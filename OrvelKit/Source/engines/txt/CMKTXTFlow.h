// CMKTXTFlow: the reflow strategy of plain-text books. It draws a laid-out
// page (CMKTXTPage) into a 32-bit page buffer through the engine's text
// renderer, searches the book a block at a time, turns a search result into
// rectangles on a page, and hit-tests touches for selection (lines between
// two points, from or to a page's edge, the word at a point, with the word
// segmenter for text without spaces).
//
// Every rectangle and point it hands out is in view points: a layout
// coordinate (device pixels in the layout box) divided by the screen scale
// when that exceeds 1, plus the reader's margins.
//
// Drawing holds the render lock and the shared page bitmap; search and the
// hit tests read only the page records, the settings and the file (with
// positioned reads), and take no lock.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "core/Geometry.h"

#include "engines/base/CMKDocStrategy.h"

class CMKTXTEngine;
class CMKTXTPage;
class IXEKTextRenderer;
class ISimpleBlockProcessor;
struct __DK_BITMAPBUFFER_DEV;
struct XEK_TEXTCOLOR;

class CMKTXTFlow : public CMKDocFlow {
public:
    // Over the engine's renderer and processor (neither owned), for a file
    // of totalSize bytes in the text coding.
    CMKTXTFlow(CMKTXTEngine* engine, IXEKTextRenderer* renderer, ISimpleBlockProcessor* processor,
               int64_t totalSize, int32_t coding);

    // ---- Drawing ----------------------------------------------------------------------------
    // A new page buffer of the page's rectangle in pixels, background and
    // text drawn; null for anything but a laid-out plain-text page.
    CMKDocEngineBuilder::PixelBuffer getPageImageBytesToWidthToHeight(const PageData& pageData, int64_t* width,
                                                                        int64_t* height) override;
    std::shared_ptr<const plat::Image> getPageImage(const PageData& pageData) override;
    // Draws the page's characters (all but CR, tab and LF) into the device:
    // true when drawn.
    bool renderPageWithDevWithPage(const __DK_BITMAPBUFFER_DEV* device, const CMKTXTPage* page);

    // ---- Search -------------------------------------------------------------------------------
    // One block: the results of "title" in the block at "offset", "offset"
    // moved past it, "isEnd" once the book's end is reached. A match that
    // starts in the block and runs on into the next is found here, once.
    void searchingFor(const std::shared_ptr<plat::Dict>& search) override;
    // The rectangles of the search result under "Current" (a plain-text page
    // data) on that page; null otherwise.
    std::shared_ptr<plat::Array> getRectsfromPosition(const std::shared_ptr<plat::Dict>& position) override;
    std::shared_ptr<plat::Array> getSearchResultRectsFromDataDocPageData(const std::shared_ptr<plat::Dict>& result,
                                                                         const PageData& pageData);

    // ---- Selection --------------------------------------------------------------------------
    std::shared_ptr<CMKPageTextObject> hitTestByLineFromStartToEnd(const PageData& pageData, plat::Point start,
                                                                    plat::Point end) override;
    std::shared_ptr<CMKPageTextObject> selectTextFromPageStartToEnd(const PageData& pageData,
                                                                     plat::Point end) override;
    std::shared_ptr<CMKPageTextObject> selectTextToPageEndFromStart(const PageData& pageData,
                                                                     plat::Point start) override;
    std::shared_ptr<CMKPageTextObject> getWordByPoint(const PageData& pageData, plat::Point point, plat::Point* start,
                                                      plat::Point* end, bool selectAll) override;

    // Layout coordinates to view points.
    static double viewX(double x);
    static double viewY(double y);

    IXEKTextRenderer* textRenderer() const { return _pTextRenderer; }
    ISimpleBlockProcessor* processor() const { return _pProcesser; }

private:
    // Draws U+FFFD with its baseline origins at the device points.
    void drawReplacementCharacters(const __DK_BITMAPBUFFER_DEV* device, const std::vector<plat::Point>& origins,
                                   const XEK_TEXTCOLOR& color);

    CMKTXTEngine* engine_;
    IXEKTextRenderer* _pTextRenderer;
    ISimpleBlockProcessor* _pProcesser;
    int32_t _eStringEncoding;
};
