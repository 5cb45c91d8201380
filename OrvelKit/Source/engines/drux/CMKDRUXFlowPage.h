// CMKDRUXFlowPage: the text geometry of one reflowed page of a DRUX book as
// the structure document laid it out when the page was last rendered. It
// answers the reflow view's selection questions: the line and element under
// a point, the word under a point, the page's first and last characters,
// where a text position is drawn, and the text of a line between two x
// positions.
//
// The DRUX reflow strategy makes a fresh page object for each question: it
// lays the page out again, passes the layout result and the structure, asks
// one question and drops the object. The object reads the structure's lines
// once, when it is made, and is not changed afterwards; it is valid only for
// that layout. Coordinates are the structure layout's device pixels (view
// points times the screen scale); the reflow and logical coordinates of the
// page are the same.
//
// Elements keep their whole characters: a character above U+FFFF is one
// element and becomes a surrogate pair in the strings handed out.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "core/Geometry.h"
#include "core/Runtime.h"
#include "core/Value.h"
#include "drux/core/kit/XEKFlowTypes.h"

class IXEKStructureDoc;

// One element of a line: a character (1), an image (2) or anything else (0).
struct DRUXFlowElemInfo {
    int32_t nElemType = 0;
    // A visible character; invisible ones are skipped when text is collected.
    bool bVisible = false;
    uint32_t chText = 0;
    // Left edge and width in whole pixels (characters only).
    int64_t nStartX = 0;
    int64_t nWidth = 0;
    // The element's source: the page and graphic object it comes from.
    int64_t lPageID = 0;
    int64_t lGRefID = 0;
    // The image's box (images only).
    plat::Rect rcBoundary;
};

// One line (row) of the page; element k of it is at the flow position
// (nParaIndex, nElemIndex + k).
struct DRUXLineInfo {
    plat::Rect rcRow;
    uint64_t nParaIndex = 0;
    uint64_t nElemIndex = 0;
    uint64_t nElemCount = 0;
    std::vector<DRUXFlowElemInfo> pElemInfo;
};

class CMKDRUXFlowPage : public plat::Object {
public:
    // The reach of a line beyond its row's left and top edges.
    static constexpr double kRowTolerance = 4;

    // initWithPageIndex:scale:box:renderResult:docStruct: keeps the values
    // (the strategy passes page index 0, scale 1 and an empty box) and reads
    // the result's rows from the structure, which must outlive the page.
    CMKDRUXFlowPage(int64_t pageIndex, double scale, plat::Rect box, const __DK_FLOWRENDERRESULT& result,
                    IXEKStructureDoc* structure);
    ~CMKDRUXFlowPage() override;

    // The page's text from its first to its end position; none without a
    // structure or when the structure gives no text (also when it refuses
    // text access).
    std::optional<plat::Str> getPageContent();
    // The line under the point (see the .cpp), or −1.
    int64_t getLineIndexByPoint(plat::Point point);
    // 1 a character under the point, 2 an image, 0 nothing.
    int32_t hitTestAtPoint(plat::Point point);
    // The image element under the point: its page, graphic object and box.
    bool getImageContentPagIDRefIDRcBound(plat::Point point, int64_t* pageID, int64_t* refID, plat::Rect* bound);
    // The visible characters of a line from the first whose right edge lies
    // beyond startX (−1: the line's first) to the last whose left edge lies
    // before endX (−1: the line's last), appended to the string; their
    // rectangle.
    bool getLineTextContentEndXLineIndexRcStr(int64_t startX, int64_t endX, int64_t lineIndex, plat::Rect* rect,
                                              plat::Str* text);
    // The word under the point: a punctuation mark alone, a run of letters
    // and digits, or a run of other characters cut by the word segmenter;
    // its rectangle, first and last positions and the handle points.
    bool getSentenceByPointRcStartEndToPointStartToPointEnd(plat::Point point, plat::Rect* rect,
                                                            __DK_FLOWPOSITION* start, __DK_FLOWPOSITION* end,
                                                            plat::Point* pointStart, plat::Point* pointEnd);
    // The page's first and last characters with their centres.
    bool getSelectAllEndToPointStartToPointEnd(__DK_FLOWPOSITION* start, __DK_FLOWPOSITION* end,
                                               plat::Point* pointStart, plat::Point* pointEnd);
    // The page's last character with its centre.
    bool getLastElemToPointEnd(__DK_FLOWPOSITION* position, plat::Point* point);
    // The rectangle of the element at the position, when a line of the page
    // holds it (an image's has width 0 at x 0).
    bool getPosbyParaIndexElemIndexRcValue(uint64_t paraIndex, uint64_t elemIndex, plat::Rect* rect);

    // The page's reflow coordinates are its logical ones: unchanged.
    void reflowToLogicalPt(plat::Point*) {}
    void logicalToReflowPt(plat::Point*) {}
    void reflowToLogicalRect(plat::Rect*) {}
    void logicalToReflowRect(plat::Rect*) {}

    // Builds the line table from the structure's rows; releases it.
    void initLineInfo();
    void clearLineInfo();
    void selectTextByWordTest() {}

    const std::vector<DRUXLineInfo>& lines() const { return lines_; }
    // Kept as given; no question reads them.
    int64_t pageIndex() const { return pageIndex_; }
    double scale() const { return scale_; }
    plat::Rect box() const { return box_; }
    __DK_FLOWPOSITION posStart() const { return posStart_; }
    __DK_FLOWPOSITION posEnd() const { return posEnd_; }
    uint32_t rowCount() const { return rowCount_; }
    bool bDocEnd() const { return bDocEnd_; }
    void setBDocEnd(bool docEnd) { bDocEnd_ = docEnd; }

private:
    // The element's flow position in its line.
    static __DK_FLOWPOSITION positionOf(const DRUXLineInfo& line, size_t index);
    // The first (last) character element of the page, with its line.
    bool firstText(const DRUXLineInfo** line, size_t* index) const;
    bool lastText(const DRUXLineInfo** line, size_t* index) const;

    std::vector<DRUXLineInfo> lines_;
    int64_t pageIndex_;
    double scale_;
    plat::Rect box_;
    __DK_FLOWPOSITION posStart_;
    __DK_FLOWPOSITION posEnd_;
    uint32_t rowCount_;
    IXEKStructureDoc* structure_;
    bool bDocEnd_ = false;
};
