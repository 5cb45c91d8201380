// The block side of the chapter layout: boxes with margins, padding, widths,
// collapsing vertical margins and page breaks, the body's margins, rules,
// list markers, and the borders and backgrounds recorded per page.
#include <algorithm>
#include <cmath>
#include <map>
#include <new>
#include <string>

#include "epub/book/E2DBookCallBack.h"
#include "epub/css/EKStyle.h"
#include "epub/layout/EKLayoutProcessor.h"
#include "epub/layout/EKLayoutSlot.h"
#include "epub/xhtml/EKChapterContent.h"
#include "epub/xhtml/EKElementIds.h"
#include "foundation/EosDiagnostic.h"
#include "foundation/NumberText.h"
#include "foundation/UnicodeString.h"

namespace {

// The part of the font size that a line height gives no extra space for.
constexpr double kLineHeightRatio = 0.7;
// The narrowest line an outside list marker is laid on.
constexpr double kMarkerInset = 5.0;
// The blank between an outside marker and its item's text, in em.
constexpr double kMarkerGap = 0.3;

// Element codes the blocks look at.
enum : int32_t {
    kElemLi = 53,
    kElemP = 64,
};

// Codes of the style records.
enum : int32_t {
    kFloatLeft = 7,
    kFloatRight = 8,
    kAlignRight = 2,
    kAlignCenter = 3,
    kPageBreakAlways = 2,
    kListInside = 1,
};

// Takes left off x0 and right off x1 while each leaves more than the
// tolerance between them.
void Inset(double& x0, double& x1, double left, double right)
{
    // The left inset goes first and the right one is tested against the x0 it has already moved.
    // With 0 to 100, a left of 60 and a right of 50, the left is taken and the right dropped,
    // because 100 - 50 is not beyond 60; the result is 60 to 100, not a reversed range.
    if (x1 > x0 + left + kEKLayoutTolerance)
        x0 += left;
    if (x1 - right > x0 + kEKLayoutTolerance)
        x1 -= right;
}

// Gives -1 when no text style is set. That equals neither alignment code tested here, so callers
// fall through to the left edge.
int32_t TextAlign(const EKStyle* style)
{
    return style && style->text ? style->text->textAlign : -1;
}

}  // namespace

// BeginBlock and EndBlock both ask this, so a paragraph loses its own top and bottom spacing
// together. It holds for paragraph elements alone, and for those flagged as headings too unless
// spareHeadings is set.
bool CEKLayoutProcessor::ParagraphOverrideApplies(const EKContentElement& element) const
{
    const __EKPARAGRAPHSTYLE* overrides = m_context.paragraphOverrides;
    if (!overrides || !(overrides->overrides & (kEKOverrideLineGap | kEKOverrideParagraphSpacing)))
        return false;
    if (element.code != kElemP)
        return false;
    return !overrides->spareHeadings || !(element.flags & kEKFlagHeading);
}

// The line gap and the paragraph spacing do not add up: the larger one wins. A gap of 1.5 and a
// spacing of 0.8 give max(1.5, 1.8) = 1.8, so at a font size of 20 the result is 0.8 * 20 = 16. A
// factor below 1 gives 0, never a negative space.
double CEKLayoutProcessor::OverrideSpacing(double fontSize) const
{
    const __EKPARAGRAPHSTYLE* overrides = m_context.paragraphOverrides;
    if (!overrides)
        return 0;
    double s = 1;
    if (overrides->overrides & kEKOverrideLineGap)
        s = overrides->lineGap;
    if ((overrides->overrides & kEKOverrideParagraphSpacing) && overrides->paragraphSpacing + 1 > s)
        s = overrides->paragraphSpacing + 1;
    return s >= 1 ? (s - 1) * fontSize : 0;
}

// Opens a box in three steps: its edges from the parent or the page, then the flow's line edges
// inside its padding, then the vertical position with the margin collapsed. The box is allocated
// here and handed to the caller, which has to keep it and later pass it to EndBlock. On a null
// result neither the flow nor the parent has been changed.
EKBlockBox* CEKLayoutProcessor::BeginBlock(EKBlockBox* parent, EKFlowState& flow, const EKContentElement& element,
                                           bool notChapterFlow)
{
    auto box = new (std::nothrow) EKBlockBox;
    if (!box)
        return nullptr;
    const EKStyle* style = element.style;
    box->element = &element;
    box->style = style;

    double x0, x1;
    if (parent) {
        x0 = parent->x0;
        x1 = parent->x1;
        if (x1 > x0 + kEKLayoutTolerance)
            Inset(x0, x1, parent->paddingLeft, parent->paddingRight);
        // PlaceListMarker prints this count as the item's number, so it has to be raised before
        // the marker is placed: the third child begun in a list is numbered 3.
        ++parent->childCount;
    } else {
        // The page's edges and margins are used here, not flow.x0 and flow.x1, because each box
        // begun overwrites those two with its own content edges.
        x0 = flow.pageX0;
        x1 = flow.pageX1;
        Inset(x0, x1, flow.marginLeft, flow.marginRight);
    }

    if (style) {
        if (style->margin) {
            // All four margins, top and bottom included, are resolved against the width available
            // before the side margins are taken off.
            const double width = x1 - x0;
            box->marginLeft = ResolveLength(style->margin->left, style, width);
            box->marginTop = ResolveLength(style->margin->top, style, width);
            box->marginRight = ResolveLength(style->margin->right, style, width);
            box->marginBottom = ResolveLength(style->margin->bottom, style, width);
            Inset(x0, x1, box->marginLeft, box->marginRight);
        }
        const double width = x1 - x0;
        if (style->box) {
            box->fixedHeight = ResolveLength(style->box->height, style, flow.contentHeight);
            const double cssWidth = ResolveLength(style->box->width, style, width);
            const double maxWidth = ResolveLength(style->box->maxWidth, style, width);
            // The maximum counts only when it is below the width: 400 with a maximum of 300 gives
            // 300. A result of 1 or less, or one not narrower than the room, leaves the box at
            // full width.
            const double g = maxWidth > 1 && maxWidth < cssWidth ? maxWidth : cssWidth;
            if (g > 1 && g < width) {
                // A narrowed box is placed by its parent's text alignment, not its own, and a
                // float mode overrides that. A box of 300 in a centred parent from 0 to 600 gets
                // x0 = (0 + 600 - 300) / 2 = 150 and x1 = 450.
                int32_t side = TextAlign(parent ? parent->style : nullptr);
                if (style->box->floatMode == kFloatLeft)
                    side = 1;
                else if (style->box->floatMode == kFloatRight)
                    side = kAlignRight;
                if (side == kAlignRight) {
                    x0 = x1 - g;
                } else if (side == kAlignCenter) {
                    x0 = (x0 + x1 - g) / 2;
                    x1 = x0 + g;
                } else {
                    x1 = x0 + g;
                }
            }
        }
        if (style->padding) {
            const double width2 = x1 - x0;
            box->paddingLeft = ResolveLength(style->padding->left, style, width2);
            box->paddingTop = ResolveLength(style->padding->top, style, width2);
            box->paddingRight = ResolveLength(style->padding->right, style, width2);
            box->paddingBottom = ResolveLength(style->padding->bottom, style, width2);
        }
        // The border lies inside the box's edges and the content inside the
        // border: padding 0 puts the content at the border's inner edge.
        double border[4];
        BorderWidths(style, border);
        // From here on the padding fields include the border widths. The top and bottom borders
        // are also kept apart, since a paragraph override drops the padding but must still leave
        // room for the border.
        box->paddingLeft += border[0];
        box->paddingTop += border[1];
        box->paddingRight += border[2];
        box->paddingBottom += border[3];
        box->borderTop = border[1];
        box->borderBottom = border[3];
    }
    box->x0 = x0;
    box->x1 = x1;
    // The box keeps its outer edges while the flow gets the content edges that lines are laid
    // between. EndBlock does not restore the flow's earlier edges.
    flow.x0 = x0;
    flow.x1 = x1;
    Inset(flow.x0, flow.x1, box->paddingLeft, box->paddingRight);

    if (ParagraphOverrideApplies(element)) {
        box->marginTop = OverrideSpacing(GetFontSize(style));
        // With an override the paragraph's own top padding is given up and only the border's share
        // stays.
        box->paddingTop = box->borderTop;
    }

    const bool breakBefore = style && style->pageBreak && style->pageBreak->before == kPageBreakAlways;
    // The test on flow.y keeps a forced break from leaving an empty page when the flow already
    // stands at the top of one. The chapter start margin then counts as pending, so the margins of
    // boxes opened inside this one are added only as far as they exceed it.
    if (!notChapterFlow && flow.y > 0 && breakBefore) {
        flow.NextPage();
        flow.pendingMargin = flow.PageHeight() * kEKChapterStartMargin;
        flow.y = 0;
    } else if (flow.pendingMargin < box->marginTop ||
               (std::fabs(flow.pendingMargin) < kEKLayoutTolerance && box->marginTop < -kEKLayoutTolerance)) {
        // pendingMargin is the margin already contained in flow.y, so only the excess is added: 10
        // pending and a top margin of 16 move the flow by 6 and leave 16 pending, while a top
        // margin of 8 moves nothing. A negative margin pulls the flow up only when no margin is
        // pending.
        flow.y += box->marginTop - flow.pendingMargin;
        flow.pendingMargin = box->marginTop;
    }

    // startY is measured from the top of the page, while flow.y counts from the top of the content
    // area; hence the top margin is added here and in EndBlock.
    box->startY = flow.marginTop + flow.y;
    box->startPage = flow.page;
    flow.CarryOntoPages(box->startY, box->startPage, flow.marginTop + flow.contentHeight);
    // Only the first box sets the mark. For a float's own flow, EndFloat reads it to move the text
    // beside the float to the page where the float's content began.
    if (flow.firstContent && !flow.firstContent->set) {
        flow.firstContent->set = true;
        flow.firstContent->page = flow.page;
        flow.firstContent->y = flow.y;
    }
    // Padding or a border separates the box's margin from those of its children, so the pending
    // margin is cleared and a first child's top margin counts in full.
    if (box->paddingTop > 0) {
        flow.pendingMargin = 0;
        flow.y += box->paddingTop;
    }
    return box;
}

// Closes what BeginBlock opened: fixes the box's end for its decorations, then moves the flow past
// the bottom padding and margin. lastInline, when given, supplies the font size and line height
// instead of the box's style, so the space below follows the text that ended the block.
void CEKLayoutProcessor::EndBlock(EKBlockBox& box, EKFlowState& flow, const EKStyle* lastInline, bool notChapterFlow)
{
    // A resolved height of 1 or less counts as none. A real one is measured from startY on the
    // start page, and the carry below then takes the end to a later page if it lies past the
    // content's bottom.
    if (box.fixedHeight > 1) {
        box.endY = box.startY + box.fixedHeight;
        box.endPage = box.startPage;
    } else {
        box.endY = flow.marginTop + flow.y + box.paddingBottom;
        box.endPage = flow.page;
    }
    flow.CarryOntoPages(box.endY, box.endPage, flow.marginTop + flow.contentHeight);

    const EKStyle* sizing = lastInline ? lastInline : box.style;
    const double fontSize = GetFontSize(sizing);
    double f, p;
    if (box.element && ParagraphOverrideApplies(*box.element)) {
        f = OverrideSpacing(fontSize);
        p = box.borderBottom;
    } else {
        p = box.paddingBottom;
        double lineHeight = 0;
        if (sizing && sizing->font) {
            // Em, ex and percent line heights are relative to the sizing font, not to the default
            // one, so they are worked out here; the remaining units go through ToPixels.
            const EKLength& length = sizing->font->lineHeight;
            if (length.unit == kEKUnitEm || length.unit == kEKUnitEx)
                lineHeight = ClampLengthValue(length.value * fontSize);
            else if (length.unit == kEKUnitPercent)
                lineHeight = ClampLengthValue(length.value / 100.0 * fontSize);
            else
                lineHeight = ToPixels(length);
        }
        // Turns a tall line height into space below the block. At a font size of 20 and a line
        // height of 1.5em this is 30 - 14 = 16, which replaces a bottom margin of 10. With no line
        // height the second term is negative, so an ordinary margin wins.
        f = std::max(box.marginBottom, lineHeight - kLineHeightRatio * fontSize);
    }
    flow.y += p;

    const EKStyle* style = box.style;
    // The early return leaves out the bottom margin: the next block starts on a fresh page, with
    // the chapter start margin pending in its place.
    if (flow.y > 0 && !notChapterFlow && style && style->pageBreak && style->pageBreak->after == kPageBreakAlways) {
        flow.NextPage();
        flow.y = 0;
        flow.pendingMargin = flow.PageHeight() * kEKChapterStartMargin;
        return;
    }
    // A box without height lets its margins collapse through it. If 16 is pending and its bottom
    // margin is 20, the flow moves by 4 only.
    if (box.startPage == box.endPage && std::fabs(box.startY - box.endY) <= kEKLayoutTolerance) {
        if (f > flow.pendingMargin) {
            flow.y += f - flow.pendingMargin;
            flow.pendingMargin = f;
        }
    } else {
        const double h = flow.marginTop + flow.contentHeight;
        if (flow.y > 0 && flow.y < h - kEKLayoutTolerance && flow.y + f > h + kEKLayoutTolerance) {
            flow.pendingMargin = h - flow.y;
            flow.y = h;
        } else {
            flow.y += f;
            flow.pendingMargin = f;
        }
    }
    // Negative margins may pull the flow up, but not above the top of the page's content area.
    if (flow.y < 0)
        flow.y = 0;
}

// Replaces the page margins of the current flow by a mix of them and the body's margin plus
// padding. A body with neither keeps the page margins, whatever the rule says. Boxes already begun
// keep their edges, so the call has to come before the blocks that should follow the new margins.
void CEKLayoutProcessor::ApplyBodyMargins(const EKContentElement& element)
{
    EKFlowState* flow = m_currentFlow;
    const EKStyle* style = element.style;
    if (!flow || !style || (!style->margin && !style->padding))
        return;
    const double width = flow->PageWidth();
    double margin[4] = {0, 0, 0, 0};  // top, bottom, left, right
    if (style->margin) {
        margin[0] = ResolveLength(style->margin->top, style, width);
        margin[1] = ResolveLength(style->margin->bottom, style, width);
        margin[2] = ResolveLength(style->margin->left, style, width);
        margin[3] = ResolveLength(style->margin->right, style, width);
    }
    double css[4] = {margin[0], margin[1], margin[2], margin[3]};
    if (style->padding) {
        // The body's padding is resolved against the width left between its side margins, not the
        // page's full width.
        const double inner = width - margin[2] - margin[3];
        css[0] += ResolveLength(style->padding->top, style, inner);
        css[1] += ResolveLength(style->padding->bottom, style, inner);
        css[2] += ResolveLength(style->padding->left, style, inner);
        css[3] += ResolveLength(style->padding->right, style, inner);
    }
    const double page[4] = {flow->marginTop, flow->marginBottom, flow->marginLeft, flow->marginRight};
    double result[4];
    // Each side is decided by itself. For 10 from the style and 20 from the page, rule 0 gives 10,
    // rule 1 gives 20, rule 3 the smaller 10, and other values the larger 20.
    const int32_t rule = GetLayoutParam().marginRule;
    for (int i = 0; i < 4; ++i) {
        switch (rule) {
        case 0: result[i] = css[i]; break;
        case 1: result[i] = page[i]; break;
        case 3: result[i] = std::min(css[i], page[i]); break;
        default: result[i] = std::max(css[i], page[i]); break;
        }
    }
    // If the result leaves a content area of 1 or less in either direction, all four sides are
    // rejected together and the flow stays as it was.
    if (flow->PageHeight() - result[0] - result[1] <= 1 || width - result[2] - result[3] <= 1)
        return;
    flow->marginTop = result[0];
    flow->marginBottom = result[1];
    flow->marginLeft = result[2];
    flow->marginRight = result[3];
    flow->x0 = flow->marginLeft;
    flow->x1 = width - flow->marginRight;
    // The height has to follow the margins, because page carrying and the page parts of
    // decorations are computed from marginTop plus contentHeight.
    flow->contentHeight = flow->PageHeight() - flow->marginTop - flow->marginBottom;
}

// A colour on the root fills the whole page and leaves the body's colour to the area inside the
// margins. Without one, the body's colour fills the whole page itself, as CSS propagates it to the
// canvas.
void CEKLayoutProcessor::SetBodyBackgrounds(EKFlowState& flow, const EKContentElement& body)
{
    const bool own = body.style && body.style->background;
    const EKColor root = flow.content ? flow.content->rootBackground : EKColor{};
    if (root.kind == kEKColorRGB) {
        flow.pageBackground = root;
        flow.bodyBackground = own ? body.style->background->color : EKColor{};
    } else if (own) {
        flow.pageBackground = body.style->background->color;
    }
}

// Records one box per colour for each page from startPage, or page 1 if that is lower, up to the
// flow's current page. It may run again over the same pages as the flow grows.
void CEKLayoutProcessor::RecordPageBackgrounds(const EKFlowState& flow, int32_t startPage, bool finished)
{
    const bool page = flow.pageBackground.kind == kEKColorRGB;
    const bool body = flow.bodyBackground.kind == kEKColorRGB;
    if (!page && !body)
        return;
    const auto sameColor = [](const EKColor& a, const EKColor& b) {
        return a.kind == b.kind && a.alpha == b.alpha && a.red == b.red && a.green == b.green && a.blue == b.blue;
    };
    // A box already recorded by an earlier pass over the same page takes
    // the new bottom instead of being recorded twice.
    const auto record = [&](std::vector<EKBackgroundBox>& boxes, const EKBackgroundBox& box) {
        // The bottom edge is left out of the comparison, as it is the one value that differs
        // between an unfinished and a finished pass over a page.
        for (EKBackgroundBox& b : boxes)
            if (b.x0 == box.x0 && b.y0 == box.y0 && b.x1 == box.x1 && sameColor(b.color, box.color)) {
                b.y1 = box.y1;
                return;
            }
        boxes.push_back(box);
    };
    EKBackgroundMap& backgrounds = CurrentStore().backgroundsOver;
    for (int32_t n = std::max(startPage, 1); n <= flow.page; ++n) {
        std::vector<EKBackgroundBox>& boxes = backgrounds[n];
        if (page)
            record(boxes, {flow.pageX0, flow.pageY0, flow.pageX1, flow.pageY1, flow.pageBackground});
        if (body) {
            // Pages the flow has left are filled to the content's bottom; the last page of a
            // finished flow is filled only as far as the text reaches.
            const double bottom = finished && n == flow.page ? flow.marginTop + flow.y
                                                             : flow.marginTop + flow.contentHeight;
            record(boxes, {flow.marginLeft, flow.marginTop, flow.PageWidth() - flow.marginRight, bottom,
                           flow.bodyBackground});
        }
    }
}

// Lays out a rule as space above, a recorded box and space below, without opening an EKBlockBox.
// With measureHeight set the flow advances by both spaces, and nothing is recorded or carried to
// another page.
void CEKLayoutProcessor::LayoutRule(EKBlockBox* parent, EKFlowState& flow, const EKContentElement& element,
                                    bool measureHeight)
{
    double left, right;
    if (parent) {
        left = parent->x0;
        right = parent->x1;
        Inset(left, right, parent->paddingLeft, parent->paddingRight);
    } else {
        left = flow.pageX0;
        right = flow.pageX1;
        Inset(left, right, flow.marginLeft, flow.marginRight);
    }
    const __EKLAYOUTPARAM& param = GetLayoutParam();
    // The default space on each side is half the base font size in pixels: 12 points at scale 1
    // and a resolution of 96 give 12 / 72 * 96 / 2 = 8.
    double top = param.baseFontSize * param.scale / 72.0 * param.resolution / 2;
    double bottom = top;
    double thickness = 1;
    const EKStyle* style = element.style;
    double width = right - left;
    if (style) {
        if (style->margin) {
            const double space = right - left;
            left += ResolveLength(style->margin->left, style, space);
            right -= ResolveLength(style->margin->right, style, space);
            // Asking IsSet keeps a margin given as 0 apart from one not given: the first removes
            // the default space, the second keeps it.
            if (style->margin->top.IsSet())
                top = ResolveLength(style->margin->top, style, right - left);
            if (style->margin->bottom.IsSet())
                bottom = ResolveLength(style->margin->bottom, style, right - left);
        }
        width = right - left;
        if (style->box) {
            const double cssWidth = ResolveLength(style->box->width, style, right - left);
            // A width or height that resolves to nothing leaves the rule at the full width and a
            // thickness of 1.
            if (cssWidth > kEKLayoutTolerance)
                width = cssWidth;
            const double cssHeight = ResolveLength(style->box->height, style, flow.contentHeight);
            if (cssHeight > kEKLayoutTolerance)
                thickness = cssHeight;
        }
    }

    flow.y += top;
    if (measureHeight) {
        flow.y += bottom;
        return;
    }
    // The carry has to come before ruleY is read, so that the recorded position and flow.page
    // belong to the same page.
    CarryY(flow);
    const double ruleY = flow.y;
    flow.y += bottom;

    // A rule with neither border nor background takes up its space but draws nothing.
    if (style && (style->border || style->background)) {
        const int32_t align = TextAlign(parent ? parent->style : nullptr);
        double x0;
        if (align == kAlignCenter)
            x0 = left + ((right - left) - width) / 2;
        else if (align == kAlignRight)
            x0 = right - width;
        else
            x0 = left;
        const double y0 = flow.marginTop + ruleY;
        RecordDecorations({x0, x0 + width, flow.page, flow.page, y0, y0 + thickness}, style, kEKLayerOver);
    }
}

// Fills a field of five blanks: tens in place 1, units or symbol in place 2, the period in place
// 3, and a closing blank. For number 7, type 5 gives "  7. " and type 6 gives " 07. ". A number
// outside a type's range leaves the blanks as they are.
void CEKLayoutProcessor::GetListMarkerText(CUnicodeString& text, int32_t listStyleType, int32_t number)
{
    wchar_t marker[6] = L"     ";
    const auto letter = [&](wchar_t first, int32_t last) {
        if (number >= 1 && number <= last) {
            // Counts on from the first character's code, so number 4 from U+2160 gives U+2163, a
            // single character for the Roman four.
            marker[2] = wchar_t(first + number - 1);
            marker[3] = L'.';
        }
    };
    switch (listStyleType) {
    case 2: marker[2] = L'\u2022'; break;
    case 3: marker[2] = L'\u25e6'; break;
    case 4: marker[2] = L'\u25aa'; break;
    case 5:
    case 6:
        if (number >= 1 && number <= 99) {
            marker[1] = number >= 10 ? wchar_t(L'0' + number / 10) : (listStyleType == 5 ? L' ' : L'0');
            marker[2] = wchar_t(L'0' + number % 10);
            marker[3] = L'.';
        }
        break;
    case 7: letter(L'\u2170', 10); break;
    case 8: letter(L'\u2160', 12); break;
    case 9: letter(L'\u03b1', 26); break;
    case 10: letter(L'a', 26); break;
    case 11: letter(L'A', 26); break;
    default: break;
    }
    text = marker;
}

// Tells how far below flow.y the item's text will start, by looking ahead over the block starts
// that directly follow the item and adding up their top margins and paddings. The blocks are not
// begun yet, so the marker would otherwise sit above its text. With 4 pending and one block with a
// top margin of 10, the offset is 6.
double CEKLayoutProcessor::GetMarkerOffset(const EKFlowState& flow,
                                           const std::vector<std::unique_ptr<EKContentElement>>& elements,
                                           size_t index) const
{
    double b = flow.pendingMargin;
    double c = 0;
    const __EKPARAGRAPHSTYLE* overrides = m_context.paragraphOverrides;
    const bool overridden =
        overrides && (overrides->overrides & (kEKOverrideLineGap | kEKOverrideParagraphSpacing));
    for (size_t i = index + 1; i < elements.size(); ++i) {
        const EKContentElement* element = elements[i].get();
        if (!element || element->kind != kEKContentBlockStart)
            break;
        // With an override the first block start decides alone, and its spacing counts only beyond
        // the pending margin.
        if (overridden)
            return std::max(0.0, OverrideSpacing(GetFontSize(element->style)) - b);
        const EKStyle* style = element->style;
        if (!style)
            continue;
        const double width = flow.x1 - flow.x0;
        const double top = style->margin ? ResolveLength(style->margin->top, style, width) : 0;
        c += std::max(0.0, top - b);
        if (style->padding) {
            // Padding ends the collapsing, so the next block's margin counts in full, as in
            // BeginBlock.
            c += ResolveLength(style->padding->top, style, width);
            b = 0;
        }
    }
    return c;
}

// Does nothing unless the item is a list element directly in an ordered or unordered list. It must
// run after BeginBlock for the item, which raises the list's count, and index must be a valid
// position, as it is not checked here.
void CEKLayoutProcessor::PlaceListMarker(EKBlockBox* list, EKBlockBox* item, EKFlowState& flow,
                                         const std::vector<std::unique_ptr<EKContentElement>>& elements,
                                         size_t index)
{
    if (!list || !item || !list->element || !item->element || !m_slot)
        return;
    if (list->element->kind != kEKContentListStart ||
        (list->element->code != kEKElemOl && list->element->code != kEKElemUl) || item->element->code != kElemLi)
        return;
    EKContentElement* element = elements[index].get();
    const EKStyle* style = element->style;
    CUnicodeString text;
    GetListMarkerText(text, style && style->list ? style->list->type : 0, list->childCount);
    if (text.IsEmpty())
        return;
    if (element->kind != kEKContentItemStart)
        return;
    if (!element->data) {
        element->data = new (std::nothrow) EKTextRun;
        if (!element->data)
            return;
    }
    // The marker's text is stored in the item's own start element, which then goes through line
    // layout like any run of text.
    element->Run()->text = text;
    element->Run()->transformed.Empty();

    if (style && style->list && style->list->position == kListInside) {
        // An inside marker waits with the item's inline content and so becomes part of its first
        // line.
        flow.pending.push_back(element);
        return;
    }
    // The marker's line ends 0.3 em before the item's text starts, and the
    // marker is set at its end (its closing blank and that gap stand between
    // the number and the text, as a browser sets them). The list's margin
    // may be narrower than the marker (a margin in pixels beside large
    // text): a line only that wide would break the marker into a column of
    // single characters or lay it over the item's text, so the line starts
    // at the page's left edge, and is a few pixels wide at least.
    EKFlowState marker;
    marker.page = flow.page;
    marker.y = flow.y + GetMarkerOffset(flow, elements, index);
    marker.x0 = flow.pageX0;
    // With the item's text at 40 and a font size of 20, the line ends at 40 - 6 = 34. With the
    // text at 5 it would end at -1, so for a page edge of 0 the minimum of 5 applies.
    marker.x1 = std::max(flow.x0 - kMarkerGap * GetFontSize(style), marker.x0 + kMarkerInset);
    marker.TakePageGeometry(flow);
    marker.pending.push_back(element);
    // The marker has a flow of its own, so placing it does not advance the item's flow, and the
    // first line can stand beside it.
    FlushLines(*m_slot, marker, false, nullptr);
}

// Fills widths in the order left, top, right, bottom, which BeginBlock relies on. The array must
// hold four values and is zeroed first, so the early return leaves no side unset.
void CEKLayoutProcessor::BorderWidths(const EKStyle* style, double widths[4]) const
{
    for (int i = 0; i < 4; ++i)
        widths[i] = 0;
    if (!style || !style->border)
        return;
    const EKBorderSide* side[4] = {&style->border->left, &style->border->top, &style->border->right,
                                   &style->border->bottom};
    for (int i = 0; i < 4; ++i) {
        int32_t kind = kEKBorderLineNone;
        double width = 0;
        DecodeBorderSide(*side[i], &kind, &width);
        // DecodeBorderSide reports a width even for a side that draws no line, so the kind is
        // tested too. A value that is not finite would spread through the padding into every later
        // position of the flow.
        if (kind != kEKBorderLineNone && width > 0 && std::isfinite(width))
            widths[i] = width;
    }
}

// Cuts a box that may span several pages into one record per page and border appearance, plus one
// for the background. Nothing is recorded while measuring, so a trial layout leaves no boxes
// behind.
void CEKLayoutProcessor::RecordDecorations(const EKPageSpan& span, const EKStyle* style, int32_t layer,
                                           bool insideEdges)
{
    if (span.firstPage < 1 || span.lastPage < 1 || !style || m_measure || !m_currentFlow)
        return;
    const EKFlowState& flow = *m_currentFlow;
    EKDecorationStore& store = CurrentStore();
    EKBorderMap& borders = layer == kEKLayerOver ? store.bordersOver : store.bordersUnder;
    EKBackgroundMap& backgrounds = layer == kEKLayerOver ? store.backgroundsOver : store.backgroundsUnder;

    // The sides of each appearance: left, top, right, bottom.
    std::map<EKBorderAppearance, uint8_t, EKBorderAppearanceOrder> sides;
    if (style->border) {
        const EKBorderSide* side[4] = {&style->border->left, &style->border->top, &style->border->right,
                                       &style->border->bottom};
        for (int i = 0; i < 4; ++i) {
            if (side[i]->style < 3)
                continue;
            const EKBorderAppearance appearance{side[i]->widthKind, side[i]->width, side[i]->style, side[i]->color};
            // Sides that look alike share one entry, with bit 1 for left, 2 for top, 4 for right
            // and 8 for bottom. Four equal sides become a single record with 15 per page instead
            // of four records.
            sides[appearance] |= uint8_t(1u << i);
        }
    }
    // An unset or default background colour gives no box, so what lies behind shows through.
    const bool background = style->background && style->background->color.kind != kEKColorUnset &&
                            style->background->color.kind != kEKColorDefaultBackground;
    for (int32_t page = span.firstPage; page <= span.lastPage; ++page) {
        const bool first = page == span.firstPage;
        const bool last = page == span.lastPage;
        // On pages between the first and the last the box covers the content area from top to
        // bottom.
        const double y0 = first ? span.y0 : flow.marginTop;
        const double y1 = last ? span.y1 : flow.marginTop + flow.contentHeight;
        for (const auto& entry : sides) {
            uint8_t bits = entry.second;
            // The top line belongs to the first page and the bottom line to the last. A full
            // border (15) over three pages is recorded as 7, 5 and 13; a border with only a top
            // line is skipped after the first page.
            if (!first)
                bits &= uint8_t(~2u);
            if (!last)
                bits &= uint8_t(~8u);
            if (!bits)
                continue;
            EKBorderBox box;
            box.x0 = span.x0;
            box.x1 = span.x1;
            box.y0 = y0;
            box.y1 = y1;
            if (insideEdges) {
                // The stroke is centred on the line it follows: half the
                // width in from each drawn side keeps it inside the box.
                EKBorderSide side;
                side.widthKind = entry.first.widthKind;
                side.width = entry.first.widthLength;
                side.style = entry.first.borderStyle;
                double width = 0;
                DecodeBorderSide(side, nullptr, &width);
                const double half = width > 0 && std::isfinite(width) ? width / 2 : 0;
                box.x0 += bits & 1 ? half : 0;
                box.y0 += bits & 2 ? half : 0;
                box.x1 -= bits & 4 ? half : 0;
                box.y1 -= bits & 8 ? half : 0;
            }
            box.left = bits & 1 ? 1 : 0;
            box.top = bits & 2 ? 1 : 0;
            box.right = bits & 4 ? 1 : 0;
            box.bottom = bits & 8 ? 1 : 0;
            // Counted before it is stored. Once the limit is reached the whole call ends, and the
            // records already made stay.
            if (!CountDecoration(store))
                return;
            borders[entry.first][page].push_back(box);
        }
        if (background) {
            if (!CountDecoration(store))
                return;
            // The background covers the box's full edges, even where the border lines were moved
            // inwards.
            backgrounds[page].push_back({span.x0, y0, span.x1, y1, style->background->color});
        }
    }
}

// Caps the records of one store, so that a box spanning a huge number of pages cannot use up
// memory without bound. The warning is given once per store, while the refusal applies to each
// further record.
bool CEKLayoutProcessor::CountDecoration(EKDecorationStore& store) const
{
    if (store.recordCount < kEKMaxDecorationRecords) {
        ++store.recordCount;
        return true;
    }
    if (!store.limitReported) {
        store.limitReported = true;
        const std::string message = "chapter " + IntegerText(m_currentChapter) + " has more than " +
                                    IntegerText(kEKMaxDecorationRecords) +
                                    " border and background boxes; the rest are not drawn";
        EosReportDiagnostic(kEosDiagWarning, "epub", message.c_str());
    }
    return false;
}

// Either output may be null when the caller needs just the other. The width is worked out
// independently of the line kind, so a side without a line can still report one.
void CEKLayoutProcessor::DecodeBorderSide(const EKBorderSide& side, int32_t* lineKind, double* width) const
{
    int32_t kind = kEKBorderLineNone;
    switch (side.style) {
    case 3: kind = kEKBorderLineDotted; break;
    case 4: kind = kEKBorderLineDashed; break;
    case 6: kind = kEKBorderLineDouble; break;
    // These styles have no line kind of their own here and are drawn as solid.
    case 5:
    case 7:
    case 8:
    case 9:
    case 10: kind = kEKBorderLineSolid; break;
    default: break;
    }
    double w = 0;
    switch (side.widthKind) {
    case kEKBorderWidthThin: w = 1.0; break;
    case kEKBorderWidthMedium: w = 1.5; break;
    case kEKBorderWidthThick: w = 2.0; break;
    case kEKBorderWidthExplicit:
        // A side carries no style of its own, so em and ex are measured with the default font
        // size, whatever the element's font is.
        if (side.width.unit == kEKUnitEm || side.width.unit == kEKUnitEx)
            w = side.width.value * GetFontSize(nullptr);
        else if (side.width.unit == kEKUnitPercent)
            w = side.width.value / 100.0;
        else
            w = ToPixels(side.width);
        // A border wider than the page covers it whole: it is drawn and laid
        // out as one of the page's size, so that a hostile width costs no
        // more than that.
        w = std::min(ClampLengthValue(w), LargestPageSide());
        break;
    default: break;
    }
    if (lineKind)
        *lineKind = kind;
    if (width)
        *width = w;
}
