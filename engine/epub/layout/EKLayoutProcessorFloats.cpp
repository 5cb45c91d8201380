// Floats of the chapter layout: a block, an image or an inline container
// that floats left or right is laid out at once in a flow of its own at
// that side of the chapter's flow; the flow's float area then remembers
// where the float ends and how far it reaches in, so that the following
// lines are laid out beside it until the flow has passed its bottom.
#include <algorithm>
#include <new>

#include "epub/css/EKStyle.h"
#include "epub/layout/EKLayoutProcessor.h"
#include "epub/layout/EKLayoutSlot.h"
#include "epub/xhtml/EKChapterContent.h"
#include "reflow/BlockLayout.h"

namespace {

// Codes of the float property.
enum : int32_t {
    kFloatsLeft = 7,
    kFloatsRight = 8,
};

// The space a float leaves on its inner side is at least this wide.
constexpr double kFloatGap = 10.0;

int32_t FloatOf(const EKStyle* style)
{
    return style && style->box ? style->box->floatMode : 0;
}

bool Floats(const EKStyle* style)
{
    const int32_t mode = FloatOf(style);
    return mode == kFloatsLeft || mode == kFloatsRight;
}

bool IsBoxStart(uint32_t kind)
{
    return kind == kEKContentBlockStart || kind == kEKContentListStart || kind == kEKContentItemStart ||
           kind == kEKContentTableStart;
}

bool IsBoxEnd(uint32_t kind)
{
    return kind == kEKContentBlockEnd || kind == kEKContentListEnd || kind == kEKContentItemEnd ||
           kind == kEKContentTableEnd;
}

// Moves the flow below the float area: to its page and bottom when the
// flow is on an earlier page, to the lower of the two on the same page.
void MoveBelow(EKFlowState& flow, const EKFloatArea& area)
{
    if (flow.page < area.page) {
        flow.page = area.page;
        flow.y = area.bottom;
    } else if (flow.page == area.page) {
        flow.y = std::max(flow.y, area.bottom);
    }
}

}  // namespace

std::unique_ptr<EKFlowState> CEKLayoutProcessor::BeginFloat(EKFlowState& flow, bool right)
{
    if (EKFloatArea* area = flow.floatArea.get()) {
        if (area->right != right) {
            MoveBelow(flow, *area);
            if (m_slot)
                FlushLines(*m_slot, flow, false, nullptr);
        }
    }
    auto floatFlow = std::unique_ptr<EKFlowState>(new (std::nothrow) EKFlowState);
    if (!floatFlow)
        return nullptr;
    floatFlow->TakePageGeometry(flow);
    floatFlow->page = flow.page;
    floatFlow->y = flow.y;
    floatFlow->x0 = flow.x0;
    floatFlow->x1 = flow.x1;
    floatFlow->firstContent.reset(new (std::nothrow) EKFlowMark);
    if (const EKFloatArea* area = flow.floatArea.get()) {
        if (area->right) {
            floatFlow->x0 = std::min(floatFlow->x0, area->edge);
            floatFlow->x1 = std::min(floatFlow->x1, area->edge);
        } else {
            floatFlow->x0 = std::max(floatFlow->x0, area->edge);
            floatFlow->x1 = std::max(floatFlow->x1, area->edge);
        }
    }
    return floatFlow;
}

void CEKLayoutProcessor::EndFloat(EKFlowState& flow, const EKFlowState& floatFlow, bool right, const EKStyle* style,
                                  double g)
{
    if (!flow.floatArea) {
        flow.floatArea.reset(new (std::nothrow) EKFloatArea);
        if (!flow.floatArea)
            return;
    }
    EKFloatArea& area = *flow.floatArea;
    // A float beside one of its own side still in effect stands past that
    // one's edge (its flow began there), and the text keeps clear of both:
    // it goes on beside them from the new float's edge down to the lower
    // bottom of the two.
    const bool besideAnother = area.page > 0 && area.right == right;
    const double start = besideAnother ? area.edge : right ? flow.x1 : flow.x0;
    area.right = right;
    if (floatFlow.page > area.page) {
        area.page = floatFlow.page;
        area.bottom = floatFlow.y;
    } else if (floatFlow.page == area.page) {
        // A float of the other side takes the area over once the flow has
        // moved below the old float: the new float's bottom is the one
        // that counts.
        area.bottom = besideAnother ? std::max(area.bottom, floatFlow.y) : floatFlow.y;
    }
    area.edge = right ? start - g : start + g;
    area.remainingWidth = right ? area.edge - flow.x0 : flow.x1 - area.edge;
    area.intrusionWidth = area.intrusionHeight = 0;

    if (area.remainingWidth < GetFontSize(style)) {
        // Nothing can stand beside the float: the text goes on below it.
        MoveBelow(flow, area);
        flow.floatArea.reset();
        return;
    }
    const EKFlowMark* mark = floatFlow.firstContent.get();
    if (mark && mark->set && mark->page > flow.page) {
        // The float's content had to begin on a later page; the text
        // beside it follows it there.
        flow.page = mark->page;
        flow.y = mark->y;
        CarryY(flow);
    }
}

bool CEKLayoutProcessor::ComputeFloatIntrusion(EKFlowState& flow)
{
    EKFloatArea* area = flow.floatArea.get();
    if (!area)
        return false;
    const double f = GetFontSize(nullptr);
    area->intrusionWidth = area->right ? flow.x1 - area->edge : area->edge - flow.x0;
    area->intrusionHeight = 0;
    if (area->intrusionWidth < 2 * f || area->page < flow.page) {
        MoveBelow(flow, *area);
        flow.floatArea.reset();
        return false;
    }
    if (area->page == flow.page && flow.y > area->bottom) {
        flow.floatArea.reset();
        return false;
    }
    const double height = area->bottom - flow.y + double(area->page - flow.page) * flow.contentHeight;
    area->intrusionHeight = height < 1 ? 0 : height;
    return true;
}

size_t CEKLayoutProcessor::LayoutFloatBlock(EKBlockBox* parent, size_t index, EKFlowState& flow,
                                            const std::vector<std::unique_ptr<EKContentElement>>& elements)
{
    const EKContentElement* element = index < elements.size() ? elements[index].get() : nullptr;
    if (!element || !Floats(element->style) || !m_slot)
        return index;
    const EKStyle* style = element->style;
    const bool right = FloatOf(style) == kFloatsRight;

    double x0, x1, left, rightPadding;
    if (parent) {
        x0 = parent->x0;
        x1 = parent->x1;
        left = parent->paddingLeft;
        rightPadding = parent->paddingRight;
    } else {
        x0 = flow.pageX0;
        x1 = flow.pageX1;
        left = flow.marginLeft;
        rightPadding = flow.marginRight;
    }
    if (x1 > x0 + left + kEKLayoutTolerance)
        x0 += left;
    if (x1 - rightPadding > x0 + kEKLayoutTolerance)
        x1 -= rightPadding;
    const double W = x1 - x0;

    bool automatic = true;
    double v = W;
    if (style->box && style->box->width.IsSet()) {
        automatic = false;
        v = ResolveLength(style->box->width, style, W);
        if (v < 1 || W < v + kEKLayoutTolerance)
            return index;
    }
    const double flowWidth = flow.x1 - flow.x0;
    double marginLeft = 0, marginRight = 0;
    if (style->margin) {
        marginLeft = ResolveLength(style->margin->left, style, flowWidth);
        marginRight = ResolveLength(style->margin->right, style, flowWidth);
    }

    std::unique_ptr<EKFlowState> floatFlow = BeginFloat(flow, right);
    if (!floatFlow)
        return index;
    size_t last = elements.size() - 1;
    int32_t depth = 0;
    double widest = 0;
    for (size_t i = index; i < elements.size(); ++i) {
        const EKContentElement* e = elements[i].get();
        if (!e)
            continue;
        if (IsBoxStart(e->kind)) {
            ++depth;
        } else if (IsBoxEnd(e->kind)) {
            if (--depth <= 0) {
                last = i;
                break;
            }
        } else if (e->kind == kEKContentImage) {
            if (automatic && e->style && e->style->box && e->style->box->width.IsSet())
                widest = std::max(widest, ResolveLength(e->style->box->width, e->style, W));
        } else {
            automatic = false;
        }
    }

    const double inner = right ? marginLeft : marginRight;
    const double width = automatic ? widest : v;
    if (automatic && W <= widest)
        return index;
    double g = width + inner;
    if (inner <= kFloatGap)
        g = width + kFloatGap;

    // Beside a float of its own side still in effect, the block's box is
    // laid out in the space past that float's edge.
    EKBlockBox beside;
    EKBlockBox* enclosing = parent;
    if (const EKFloatArea* area = flow.floatArea.get(); area && area->right == right) {
        beside = parent ? *parent : EKBlockBox{};
        beside.x0 = x0;
        beside.x1 = x1;
        beside.paddingLeft = beside.paddingRight = 0;
        if (right)
            beside.x1 = std::max(x0, std::min(x1, area->edge));
        else
            beside.x0 = std::min(x1, std::max(x0, area->edge));
        enclosing = &beside;
    }
    size_t i = index;
    LayoutElements(enclosing, elements, *floatFlow, i, false, last + 1);
    if (floatFlow->pagesExhausted)
        flow.pagesExhausted = true;
    EndFloat(flow, *floatFlow, right, style, g);
    return last;
}

bool CEKLayoutProcessor::LayoutInlineFloat(EKBlockBox* parent, EKFlowState& flow,
                                           const std::vector<std::unique_ptr<EKContentElement>>& elements,
                                           size_t& index)
{
    if (index >= elements.size() || !m_slot)
        return false;
    EKContentElement* element = elements[index].get();
    if (!element || (element->kind != kEKContentImage && element->kind != kEKContentFloatStart))
        return false;
    if (!Floats(element->style))
        return false;
    size_t end = index;
    if (element->kind == kEKContentFloatStart) {
        if (flow.floatEndMissing)
            return false;
        int32_t depth = 0;
        bool found = false;
        for (; end < elements.size(); ++end) {
            const EKContentElement* e = elements[end].get();
            if (e && e->kind == kEKContentFloatStart) {
                ++depth;
            } else if (e && e->kind == kEKContentFloatEnd && --depth <= 0) {
                found = true;
                break;
            }
        }
        if (!found) {
            flow.floatEndMissing = true;
            return false;
        }
    }
    const EKStyle* style = element->style;
    const bool right = FloatOf(style) == kFloatsRight;
    std::unique_ptr<EKFlowState> floatFlow = BeginFloat(flow, right);
    if (!floatFlow)
        return false;

    EKBlockBox* box = nullptr;
    if (element->kind == kEKContentImage) {
        floatFlow->pending.push_back(element);
    } else {
        const double x0 = floatFlow->x0, x1 = floatFlow->x1;
        box = BeginBlock(parent, *floatFlow, *element, true);
        if (!box)
            return false;
        box->x0 = std::clamp(box->x0, x0, x1);
        box->x1 = std::clamp(box->x1, x0, x1);
        floatFlow->x0 = std::clamp(floatFlow->x0, x0, x1);
        floatFlow->x1 = std::clamp(floatFlow->x1, x0, x1);
        box->hasOwnDecoration = IsDecorated(style);
        box->decorated = box->hasOwnDecoration || (parent && (parent->decorated || parent->hasOwnDecoration));
        floatFlow->boxes.emplace_back(box);
        for (size_t i = index + 1; i < end; ++i)
            if (EKContentElement* e = elements[i].get())
                floatFlow->pending.push_back(e);
    }
    if (box && right && !floatFlow->pending.empty()) {
        // A container floated right stands at the right edge: its lines are
        // measured first, and the box moves right by the room they leave.
        double width = 0;
        if (LayoutRun(*m_slot, *floatFlow, nullptr) > 0) {
            if (IHTMLBlockLayoutEnumerator* enumerator = m_slot->processor->GetLayoutEnumerator()) {
                enumerator->Reset();
                while (enumerator->Next()) {
                    BlockItem placed;
                    enumerator->GetCurrent(&placed);
                    BlockLine line;
                    enumerator->GetLineOfCurrent(&line);
                    const bool object = placed.kind == 3 || placed.kind == kElementImage;
                    width = std::max(width, object ? placed.box.X1 : line.right);
                }
                enumerator->Rewind();
            }
        }
        const double shift = std::max(0.0, floatFlow->x1 - floatFlow->x0 - width);
        box->x0 += shift;
        floatFlow->x0 += shift;
    }
    double rightEdge = floatFlow->x0;
    FlushLines(*m_slot, *floatFlow, false, &rightEdge);

    const double flowWidth = flow.x1 - flow.x0;
    double c;
    if (element->kind == kEKContentImage) {
        const EKTextRun* run = element->Run();
        int32_t width = 0, height = 0;
        ClampImageSize(run ? run->image.get() : nullptr, style, &width, &height,
                       static_cast<int32_t>(std::clamp(flowWidth, 0.0, 2147483647.0)),
                       static_cast<int32_t>(std::clamp(flow.contentHeight, 0.0, 2147483647.0)));
        c = width;
    } else if (right) {
        c = flow.x1 - box->x0;
    } else {
        c = rightEdge - flow.x0;
    }
    double marginLeft = 0, marginRight = 0;
    if (style && style->margin) {
        marginLeft = ResolveLength(style->margin->left, style, flowWidth);
        marginRight = ResolveLength(style->margin->right, style, flowWidth);
    }
    const double g = std::max(c + marginLeft + marginRight, c + kFloatGap);

    if (box) {
        if (!right)
            box->x1 = rightEdge;
        EndBlock(*box, *floatFlow, nullptr, true);
        if (box->decorated)
            RecordDecorations({box->x0, box->x1, box->startPage, box->endPage, box->startY, box->endY}, box->style,
                              kEKLayerUnder, true);
    }
    if (floatFlow->pagesExhausted)
        flow.pagesExhausted = true;
    EndFloat(flow, *floatFlow, right, style, g);
    index = end;
    return true;
}
