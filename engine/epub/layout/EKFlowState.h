// The records of one flow of a chapter's layout: EKFlowState (where the flow
// stands: page, y, the space for lines, the margin still pending below the
// last box, open boxes and pending inline elements), EKBlockBox (an open CSS
// block box), EKFloatArea (a float the following lines flow beside) and
// EKFlowMark (where a flow placed its first content). Lengths are pixels;
// y is measured from the top of the page's content area.
#pragma once

#include <climits>
#include <cstdint>
#include <memory>
#include <vector>

#include "epub/css/StyleValues.h"
#include "epub/layout/EKChapterLayout.h"

struct EKChapterContent;
struct EKContentElement;
struct EKStyle;

struct EKFloatArea {
    int32_t page = 0;
    double bottom = 0;        // where the float ends, flow coordinates
    bool right = false;       // the side
    double edge = 0;          // the float's inner edge
    double remainingWidth = 0;
    double intrusionWidth = 0;   // how far it reaches into the flow
    double intrusionHeight = 0;  // how far below the flow's y it still extends
};

struct EKFlowMark {
    bool set = false;
    int32_t page = 0;
    double y = 0;
};

struct EKBlockBox {
    const EKContentElement* element = nullptr;  // the element that opened it
    const EKStyle* style = nullptr;
    // The padding with the widths of the drawn border sides: the content
    // stands inside both.
    double paddingLeft = 0, paddingTop = 0, paddingRight = 0, paddingBottom = 0;
    double borderTop = 0, borderBottom = 0;
    double marginLeft = 0, marginTop = 0, marginRight = 0, marginBottom = 0;
    double x0 = 0, x1 = 0;                // after the margins, from the page box's origin
    int32_t startPage = 0, endPage = 0;
    double startY = 0, endY = 0;          // page positions (top margin included)
    int32_t childCount = 0;               // boxes opened directly inside
    double fixedHeight = 0;               // CSS height, 0 when not set
    bool hasOwnDecoration = false;        // a border side drawn or a background
    bool decorated = false;               // its own, or an enclosing box's
};

struct EKFlowState {
    int32_t page = 1;
    double y = 0;
    double x0 = 0, x1 = 0;
    double lineTop = 0, lineBottom = 0;
    bool lineStarted = false;
    double pendingMargin = 0;
    std::unique_ptr<EKFloatArea> floatArea;
    std::unique_ptr<EKFlowMark> firstContent;
    std::vector<std::unique_ptr<EKBlockBox>> boxes;  // innermost last
    std::vector<EKContentElement*> pending;          // inline elements not yet laid out

    // The chapter flow only.
    const EKChapterContent* content = nullptr;
    double marginTop = 0, marginBottom = 0, marginLeft = 0, marginRight = 0;
    double pageX0 = 0, pageY0 = 0, pageX1 = 0, pageY1 = 0;
    double contentHeight = 0;
    EKColor pageBackground;
    // The body's background when the root has one of its own: it paints
    // the body's box, inside the page's margins, on every page.
    EKColor bodyBackground;
    int32_t stopPage = 0;
    int32_t stopElement = -1;
    size_t nextElement = 0;
    int32_t firstPage = 1;  // the chapter's first page
    // Set once the flow needed a page beyond LastPage: the chapter ends.
    bool pagesExhausted = false;
    // The flow of a table cell: tables nested in the cell are laid out
    // after their table, not in the cell's flow.
    bool tableCell = false;
    // Set once a float container was found without its end: the chapter is
    // damaged, and its later float containers are laid out inline, so that
    // each does not search the rest of the chapter again.
    bool floatEndMissing = false;

    // Takes the page's geometry of another flow of the chapter: its
    // content, margins, page box, content height and first page.
    void TakePageGeometry(const EKFlowState& from)
    {
        content = from.content;
        marginTop = from.marginTop;
        marginBottom = from.marginBottom;
        marginLeft = from.marginLeft;
        marginRight = from.marginRight;
        pageX0 = from.pageX0;
        pageY0 = from.pageY0;
        pageX1 = from.pageX1;
        pageY1 = from.pageY1;
        contentHeight = from.contentHeight;
        firstPage = from.firstPage;
    }
    EKBlockBox* Innermost() const { return boxes.empty() ? nullptr : boxes.back().get(); }
    // The last page the chapter may reach (kEKMaxChapterPages from its first).
    int32_t LastPage() const
    {
        return firstPage > INT32_MAX - kEKMaxChapterPages ? INT32_MAX : firstPage + kEKMaxChapterPages - 1;
    }
    // Moves the flow to the next page; false, marking the flow exhausted,
    // when it is on the last one.
    bool NextPage()
    {
        if (page >= LastPage()) {
            pagesExhausted = true;
            return false;
        }
        ++page;
        return true;
    }
    // Carries a position below `limit` onto the following pages: `position`
    // drops by the fewest whole content heights that bring it to `limit` or
    // above, and `onPage` grows by as many. They are counted by division, not
    // by stepping a double, which never ends once the position is too large
    // for a subtraction to change it. When that would pass LastPage, the
    // position ends at `limit` on the last page and the flow is exhausted.
    void CarryOntoPages(double& position, int32_t& onPage, double limit);
    double PageWidth() const { return pageX1 > pageX0 ? pageX1 - pageX0 : pageX0 - pageX1; }
    double PageHeight() const { return pageY1 > pageY0 ? pageY1 - pageY0 : pageY0 - pageY1; }
};
