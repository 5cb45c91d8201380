/*
 * Lays out chapters and answers lookups on the result. LayoutChapter creates or resumes the flow
 * of a chapter, and LayoutElements walks the content elements through it, gathering inline
 * elements and flushing them as lines around blocks, rules, tables and floats. The flow stays in
 * m_flows until the chapter is finished, so a layout can pause at a page and go on later. The
 * lookups convert between positions, pages and fractions from the chapter's record. Init has to
 * succeed first: without it there are no chapter records and no slot to lay lines out with.
 */
#include "epub/layout/EKLayoutProcessor.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <string>

#include "epub/book/E2DBookCallBack.h"
#include "epub/css/EKStyle.h"
#include "epub/layout/EKLayoutSlot.h"
#include "epub/layout/EKVeskManager.h"
#include "epub/xhtml/EKChapterContent.h"
#include "epub/xhtml/EKElementIds.h"
#include "foundation/EosDiagnostic.h"
#include "foundation/NumberText.h"

namespace {

// Weights of the content kinds that carry no text.
constexpr int64_t kObjectWeight = 100;
constexpr int64_t kTablePartWeight = 3;
constexpr int64_t kMarkerWeight = 10;

// Used when the context has no settings, so that GetLayoutParam can hand out a reference in either
// case.
const __EKLAYOUTPARAM kDefaultLayoutParam{};

// True when a border side has a style from 3 to 10, or the background colour is of kind 1, 2 or 4.
// One such side is enough.
bool Decorated(const EKStyle* style)
{
    if (!style)
        return false;
    if (style->border) {
        for (const EKBorderSide* side : {&style->border->left, &style->border->top, &style->border->right,
                                         &style->border->bottom})
            if (side->style >= 3 && side->style <= 10)
                return true;
    }
    if (style->background) {
        const int32_t kind = style->background->color.kind;
        if (kind == 1 || kind == 2 || kind == 4)
            return true;
    }
    return false;
}

}  // namespace

bool CEKLayoutProcessor::IsDecorated(const EKStyle* style)
{
    return Decorated(style);
}

CEKLayoutProcessor::CEKLayoutProcessor(const EKLayoutContext& context) : m_context(context)
{
    // Digits belong to the set too, so a letter right after one counts as a word start for the
    // capitalize transform: 3d becomes 3D.
    for (const wchar_t* p = L" \t\n\r\f0123456789~!@#$%^&*()_|`-=\\{}[]:\";'<>?,./"; *p; ++p)
        m_wordSeparators.insert(int32_t(*p));
}

CEKLayoutProcessor::~CEKLayoutProcessor()
{
    // m_currentFlow points into m_flows and m_slot came from the manager, so both pointers are
    // dropped together with what they refer to, the manager last.
    m_flows.clear();
    m_currentFlow = nullptr;
    m_slot = nullptr;
    m_manager.reset();
}

bool CEKLayoutProcessor::Init(int32_t chapterCount)
{
    // Chapters are numbered from 1 and chapter n has its record at index n - 1. A repeated call
    // keeps the manager and slot already there and the records that still fit the new count.
    if (!m_context.package || !m_context.callback || chapterCount < 1)
        return false;
    m_chapters.resize(static_cast<size_t>(chapterCount));
    if (!m_manager)
        m_manager.reset(new (std::nothrow) CEKVeskManager(this));
    if (!m_manager)
        return false;
    if (!m_slot)
        m_slot = m_manager->AcquireSlot();
    return m_slot != nullptr;
}

const __EKLAYOUTPARAM& CEKLayoutProcessor::GetLayoutParam() const
{
    return m_context.settings ? *m_context.settings : kDefaultLayoutParam;
}

const EKChapterLayout* CEKLayoutProcessor::GetChapterLayout(int32_t chapter) const
{
    if (chapter < 1 || static_cast<size_t>(chapter) > m_chapters.size())
        return nullptr;
    return &m_chapters[static_cast<size_t>(chapter) - 1];
}

// ---- Lengths ---------------------------------------------------------------------------

double CEKLayoutProcessor::PointsToPixels(double points) const
{
    // Plain conversion without the scale setting: 12 points at a resolution of 96 are 16 pixels.
    // ToPixels is the one that applies the scale.
    return points / 72.0 * GetLayoutParam().resolution;
}

double CEKLayoutProcessor::MillimetresToPixels(double millimetres) const
{
    return millimetres / 25.4 * GetLayoutParam().resolution;
}

double CEKLayoutProcessor::LargestPageSide() const
{
    const __EKLAYOUTPARAM& param = GetLayoutParam();
    // The box corners may come in either order, hence the absolute differences.
    const __DK_BOX& box = param.orientation == 1 ? param.landscapeBox : param.portraitBox;
    const double side = std::max(std::fabs(box.x1 - box.x0), std::fabs(box.y1 - box.y0));
    return ClampLengthValue(MillimetresToPixels(side));
}

double CEKLayoutProcessor::PixelsToMillimetres(double pixels) const
{
    const uint32_t resolution = GetLayoutParam().resolution;
    // A resolution of 0 gives 0 instead of a division by zero.
    return resolution ? pixels * 25.4 / resolution : 0.0;
}

double CEKLayoutProcessor::ToPixels(const EKLength& length) const
{
    const __EKLAYOUTPARAM& param = GetLayoutParam();
    const double s = param.scale;
    const double r = param.resolution;
    const double v = length.value;
    double pixels = 0.0;
    // Physical units take both scale and resolution, pixels the scale alone: 12pt at resolution 96
    // and scale 1.5 is 24 pixels, 12px is 18. Em, ex and percent need a reference that is not
    // known here and come out as 0, so callers resolve them beforehand.
    switch (length.unit) {
    case kEKUnitNumber:
    case kEKUnitPx: pixels = v * s; break;
    case kEKUnitPt: pixels = v / 72.0 * s * r; break;
    case kEKUnitIn: pixels = v * s * r; break;
    case kEKUnitCm: pixels = v / 2.54 * s * r; break;
    case kEKUnitMm: pixels = v / 25.4 * s * r; break;
    case kEKUnitPc: pixels = v * 12.0 / 72.0 * s * r; break;
    // A multiple of the base font size: a factor of 1.5 with a base of 12 points, scale 1 and
    // resolution 96 gives 24 pixels.
    case kEKUnitDefaultSizeFactor: pixels = v * (s * param.baseFontSize / 72.0 * r); break;
    default: break;
    }
    return ClampLengthValue(pixels);
}

bool CEKLayoutProcessor::GetRelativeFactor(const EKLength& length, double* factor)
{
    // Ex is treated like em. When the unit is not relative, *factor is left as it was.
    if (length.unit == kEKUnitEm || length.unit == kEKUnitEx) {
        *factor = length.value;
        return true;
    }
    if (length.unit == kEKUnitPercent) {
        *factor = length.value / 100.0;
        return true;
    }
    return false;
}

double CEKLayoutProcessor::GetFontSize(const EKStyle* style) const
{
    const __EKLAYOUTPARAM& param = GetLayoutParam();
    // Relative sizes refer to this base, not to the size of an enclosing element: with a 16 pixel
    // base, 1.5em and 150% are both 24 pixels at any depth.
    const double base = param.baseFontSize * param.scale / 72.0 * param.resolution;
    double size = base;
    if (style && style->font) {
        const EKLength& length = style->font->fontSize;
        double resolved = 0;
        if (length.unit == kEKUnitEm || length.unit == kEKUnitEx)
            resolved = ClampLengthValue(base * length.value);
        else if (length.unit == kEKUnitPercent)
            resolved = ClampLengthValue(base * length.value / 100.0);
        else
            resolved = ToPixels(length);
        // A size of practically nothing, which is also what ToPixels returns for a unit it does
        // not know, leaves the base size in force.
        if (resolved >= kEKLayoutTolerance)
            size = resolved;
    }
    // The cap applies to the base size as well; a maximum of 0 means no cap.
    if (param.maxFontSize > kEKLayoutTolerance)
        size = std::min(size, param.maxFontSize * param.scale / 72.0 * param.resolution);
    return size;
}

double CEKLayoutProcessor::ResolveLength(const EKLength& length, const EKStyle* style, double reference) const
{
    // Em and ex follow the font size of the style, percent follows the reference: 50% of a
    // reference of 400 is 200. A unit not listed keeps its bare value, whereas ToPixels would make
    // it 0.
    switch (length.unit) {
    case kEKUnitNumber:
    case kEKUnitPx:
    case kEKUnitPt:
    case kEKUnitIn:
    case kEKUnitCm:
    case kEKUnitMm:
    case kEKUnitPc:
    case kEKUnitDefaultSizeFactor: return ToPixels(length);
    case kEKUnitEm:
    case kEKUnitEx: return ClampLengthValue(length.value * GetFontSize(style));
    case kEKUnitPercent: return ClampLengthValue(length.value * reference / 100.0);
    default: return ClampLengthValue(length.value);
    }
}

double CEKLayoutProcessor::GetLineHeight(const EKStyle* style) const
{
    // A result of 0 tells the caller that the style gives no usable line height.
    if (!style || !style->font)
        return 0;
    const EKLength& length = style->font->lineHeight;
    double factor = 0;
    double pixels = 0;
    // A bare number multiplies the font size here, so it must not reach ToPixels, which would read
    // it as pixels: 1.5 with a 16 pixel font is 24.
    if (length.unit == kEKUnitNumber)
        pixels = ClampLengthValue(length.value * GetFontSize(style));
    else if (GetRelativeFactor(length, &factor))
        pixels = ClampLengthValue(factor * GetFontSize(style));
    else
        pixels = ToPixels(length);
    return pixels > 0 && std::isfinite(pixels) ? pixels : 0;
}

// ---- Chapter records -----------------------------------------------------------------

void CEKLayoutProcessor::ComputeWeights(EKChapterLayout& record, const EKChapterContent& content) const
{
    // Each entry is the running sum up to and including its element. A text of 40 characters, an
    // image and a table part give 40, 140 and 143, and the last entry is the weight of the whole
    // chapter.
    record.weights.assign(content.elements.size(), 0);
    int64_t sum = 0;
    for (size_t i = 0; i < content.elements.size(); ++i) {
        const EKContentElement* element = content.elements[i].get();
        if (element) {
            switch (element->kind) {
            case kEKContentText:
            case kEKContentItemStart:
                if (const EKTextRun* run = element->Run())
                    sum += run->text.GetLength();
                break;
            case kEKContentImage:
            case kEKContentSVG: sum += kObjectWeight; break;
            case kEKContentTablePartStart:
            case kEKContentTablePartEnd: sum += kTablePartWeight; break;
            default:
                if (element->kind >= kEKContentEmpty)
                    sum += kMarkerWeight;
                break;
            }
        }
        // An empty slot keeps the running sum, so that the weights stay
        // ordered for the percent search.
        record.weights[i] = sum;
    }
}

// Returns the number of the last page that is complete, or 0 when the layout cannot start. A
// chapter already laid out answers from its record. When a flow is resumed, content and
// firstPageBase are ignored and the flow goes on with what it was created with; the stop page and
// stop element are taken anew on each call.
int32_t CEKLayoutProcessor::LayoutChapter(const EKChapterContent* content, int32_t chapter, int32_t firstPageBase,
                                          int32_t stopPage, int32_t stopElement)
{
    if (chapter < 1 || static_cast<size_t>(chapter) > m_chapters.size())
        return 0;
    EKChapterLayout& record = m_chapters[static_cast<size_t>(chapter) - 1];
    if (record.laidOut)
        return record.pageCount;

    auto found = m_flows.find(chapter);
    EKFlowState* flow = found != m_flows.end() ? found->second.get() : nullptr;
    if (!flow) {
        // Weights without a flow belong to an earlier layout whose flow was released. The chapter
        // starts again only after ResetChapterLayout has cleared its records.
        if (!content || !record.weights.empty())
            return 0;
        auto created = std::unique_ptr<EKFlowState>(new (std::nothrow) EKFlowState);
        if (!created)
            return 0;
        const __EKLAYOUTPARAM& param = GetLayoutParam();
        const bool landscape = param.orientation == 1;
        const __DK_BOX& box = landscape ? param.landscapeBox : param.portraitBox;
        const __EKMARGIN& margins = landscape ? param.landscapeMargins : param.portraitMargins;
        created->pageX0 = MillimetresToPixels(box.x0);
        created->pageY0 = MillimetresToPixels(box.y0);
        created->pageX1 = MillimetresToPixels(box.x1);
        created->pageY1 = MillimetresToPixels(box.y1);
        created->marginTop = MillimetresToPixels(margins.top);
        created->marginBottom = MillimetresToPixels(margins.bottom);
        created->marginLeft = MillimetresToPixels(margins.left);
        created->marginRight = MillimetresToPixels(margins.right);
        created->content = content;
        // The first page follows the base, but an empty chapter stays on the base page and so adds
        // none: with a base of 7, a chapter with content starts on page 8 and an empty one ends on
        // 7.
        created->page = content->elements.empty() && firstPageBase > 0 ? firstPageBase : firstPageBase + 1;
        created->firstPage = created->page;
        created->x0 = created->marginLeft;
        created->x1 = created->PageWidth() - created->marginRight;
        created->y = 0;
        created->pendingMargin = created->PageHeight() * kEKChapterStartMargin;
        created->contentHeight = created->PageHeight() - created->marginTop - created->marginBottom;
        // Weights depend on the content alone and are complete before the first line is laid out,
        // so the fraction lookups work while the chapter is still paused.
        ComputeWeights(record, *content);
        flow = created.get();
        m_flows[chapter] = std::move(created);
    }
    // Set before any element is laid out, because CurrentStore and EnsurePagesForOpenBox go by the
    // current chapter.
    m_currentFlow = flow;
    m_currentChapter = chapter;
    flow->stopPage = stopPage;
    flow->stopElement = stopElement;
    const int32_t startPage = flow->page;

    size_t index = flow->nextElement;
    if (flow->content)
        LayoutElements(nullptr, flow->content->elements, *flow, index, false);
    // The first element not yet laid out, where the next call resumes.
    flow->nextElement = index;

    const bool finished = !flow->content || index >= flow->content->elements.size();
    // Running out of pages also moves the index to the end, so such a chapter counts as finished
    // and is not tried again.
    if (finished && flow->pagesExhausted && !m_measure) {
        const std::string message = "chapter " + IntegerText(chapter) + " reached the limit of " +
                                    IntegerText(kEKMaxChapterPages) + " pages; the rest of it is not laid out";
        EosReportDiagnostic(kEosDiagWarning, "epub", message.c_str());
    }
    if (!m_measure && flow->page >= startPage)
        RecordPageBackgrounds(*flow, startPage, finished);

    // Paused: the flow already stands on a page that is not complete, so the one before it is
    // reported. With a stop page of 5 the flow halts on page 6 and 5 is returned. The flow is kept
    // for the next call.
    if (!finished)
        return flow->page - 1;

    // This has to precede ReleaseFlow, which empties the fallback store.
    if (!m_measure && m_context.callback &&
        m_context.callback->GetDecorationMode() == kEKDecorationsHandedOver) {
        m_context.callback->HandOverDecorations(&m_fallbackStore.bordersUnder, &m_fallbackStore.backgroundsUnder,
                                                chapter, kEKHandOverUnder);
        m_context.callback->HandOverDecorations(&m_fallbackStore.bordersOver, &m_fallbackStore.backgroundsOver,
                                                chapter, kEKHandOverOver);
    }
    // A page number, not a count within the chapter: one that starts on page 8 and fills three
    // pages records 10.
    int32_t pages = flow->page;
    // A last page on which nothing was placed is not counted. Measured from
    // the chapter's first page, so that a continuation that starts on that
    // empty page counts as a whole layout does.
    if (flow->y == 0 && pages > flow->firstPage)
        --pages;
    record.pageCount = pages;
    // The flow is destroyed here, so nothing below may read it.
    ReleaseFlow(chapter);
    record.laidOut = true;
    return pages;
}

void CEKLayoutProcessor::ResetChapterLayout(int32_t chapter, bool clearRecords)
{
    if (chapter < 1 || static_cast<size_t>(chapter) > m_chapters.size())
        return;
    ReleaseFlow(chapter);
    EKChapterLayout& record = m_chapters[static_cast<size_t>(chapter) - 1];
    // Without clearRecords the lookups keep answering from the old pages, positions and weights,
    // though the chapter is marked as not laid out.
    if (clearRecords && !record.weights.empty()) {
        record.pages.clear();
        record.positions.clear();
        record.weights.clear();
    }
    record.laidOut = false;
    record.pageCount = 0;
}

void CEKLayoutProcessor::ReleaseFlow(int32_t chapter)
{
    auto found = m_flows.find(chapter);
    if (found != m_flows.end()) {
        // Clears the pointer before the flow it refers to is erased. With the current chapter at
        // 0, CurrentStore falls back to the processor's own store.
        if (found->second.get() == m_currentFlow) {
            m_currentFlow = nullptr;
            m_currentChapter = 0;
        }
        m_flows.erase(found);
    }
    // The fallback store is one for the whole processor and is emptied even when the chapter had
    // no flow.
    ClearDecorations(m_fallbackStore);
}

bool CEKLayoutProcessor::IsChapterLaidOut(int32_t chapter) const
{
    const EKChapterLayout* record = GetChapterLayout(chapter);
    // A chapter number out of range counts as laid out, since nothing remains to be done for it.
    return !record || record->laidOut;
}

bool CEKLayoutProcessor::HasFlow(int32_t chapter) const
{
    return m_flows.count(chapter) != 0;
}

EKDecorationStore& CEKLayoutProcessor::CurrentStore()
{
    EKDecorationStore* store = nullptr;
    if (m_context.callback && m_currentChapter > 0)
        store = m_context.callback->GetDecorationStore(m_currentChapter);
    // The reference is either to the callback's store for the current chapter or to the fallback,
    // so ask again after the current chapter changes.
    return store ? *store : m_fallbackStore;
}

// ---- Lookups --------------------------------------------------------------------------

namespace {

// The entry of key, else the last one before it, else the first.
template <typename Map>
typename Map::const_iterator Nearest(const Map& map, typename Map::key_type key)
{
    // With keys 10, 20 and 30, a key of 25 finds 20 and a key of 5 finds 10. The map must not be
    // empty, or the result is its end and cannot be read.
    auto it = map.upper_bound(key);
    if (it == map.begin())
        return it;
    return std::prev(it);
}

}  // namespace

bool CEKLayoutProcessor::GetPageOfPosition(int32_t chapter, const __EKFLOWPOSITION& position, int32_t* page) const
{
    const EKChapterLayout* record = GetChapterLayout(chapter);
    if (!record || record->positions.empty() || !page)
        return false;
    // Indices below 0 come only from outside (a stored position): they name
    // the start of their element or chapter, and never reach the key's
    // arithmetic, which they would overflow.
    const int64_t key = PositionKey(std::max(position.lMainIndex, 0), std::max(position.lSubIndex, 0));
    *page = Nearest(record->positions, key)->second.page;
    return true;
}

bool CEKLayoutProcessor::GetPageOfContentFrom(int32_t chapter, const __EKFLOWPOSITION& position, int32_t* page) const
{
    const EKChapterLayout* record = GetChapterLayout(chapter);
    if (!record || !page)
        return false;
    const int64_t key = PositionKey(std::max(position.lMainIndex, 0), std::max(position.lSubIndex, 0));
    // Looks forward where GetPageOfPosition looks back. With records at key 10 on page 3 and key
    // 40 on page 4, key 20 gives page 4 here and page 3 there. Past the last record there is no
    // answer.
    const auto it = record->positions.lower_bound(key);
    if (it == record->positions.end())
        return false;
    *page = it->second.page;
    return true;
}

bool CEKLayoutProcessor::GetPositionOfPage(int32_t chapter, int32_t page, __EKFLOWPOSITION* position) const
{
    const EKChapterLayout* record = GetChapterLayout(chapter);
    if (!record || record->pages.empty() || !position)
        return false;
    *position = Nearest(record->pages, page)->second;
    return true;
}

bool CEKLayoutProcessor::GetPercentOfPosition(int32_t chapter, const __EKFLOWPOSITION& position,
                                              double* fraction) const
{
    const EKChapterLayout* record = GetChapterLayout(chapter);
    if (!record || !fraction)
        return false;
    *fraction = 0;
    // A negative index, or a chapter without weight, is at the start; an index beyond the last
    // element is at the end. The result is a fraction from 0 to 1, and lSubIndex has no part in
    // it.
    if (position.lMainIndex < 0 || record->weights.empty() || record->weights.back() < 1)
        return true;
    if (static_cast<size_t>(position.lMainIndex) >= record->weights.size()) {
        *fraction = 1;
        return true;
    }
    const double value = double(record->weights[static_cast<size_t>(position.lMainIndex)]) /
                         double(record->weights.back());
    *fraction = std::clamp(value, 0.0, 1.0);
    return true;
}

bool CEKLayoutProcessor::GetPositionOfPercent(int32_t chapter, __EKFLOWPOSITION* position, double fraction) const
{
    const EKChapterLayout* record = GetChapterLayout(chapter);
    if (!record || !position)
        return false;
    *position = __EKFLOWPOSITION{};
    // Not above 0 (NaN included) is the start.
    if (!(fraction > 0) || record->weights.empty() || record->weights.back() < 1)
        return true;
    const int64_t total = record->weights.back();
    const int64_t target = fraction >= 1 ? total : static_cast<int64_t>(double(total) * fraction);
    // Finds the first element whose running sum reaches the target, and the sub-index is the
    // distance into it. With weights 40, 140 and 143, a fraction of 0.5 gives target 71, so
    // element 1 and sub-index 71 - 40 = 31. Slots that repeat the sum before them are passed over.
    const auto it = std::lower_bound(record->weights.begin(), record->weights.end(), target);
    const size_t main = std::min(static_cast<size_t>(it - record->weights.begin()), record->weights.size() - 1);
    position->lMainIndex = static_cast<int32_t>(main);
    position->lSubIndex = static_cast<int32_t>(main == 0 ? target : target - record->weights[main - 1]);
    return true;
}

// ---- The flow loop ----------------------------------------------------------------------

void EKFlowState::CarryOntoPages(double& position, int32_t& onPage, double limit)
{
    const double step = contentHeight;
    // Both tests are written negated so that a NaN also leaves the position alone.
    if (!(step >= 1) || !(position > limit))
        return;
    const double room = std::max(0.0, double(LastPage()) - double(onPage));
    // With a content height of 800, a limit of 900 and a position of 2600, 1700 / 800 rounds up to
    // 3 steps: the position becomes 200 and the page grows by 3.
    double steps = std::ceil((position - limit) / step);
    // Also catches a quotient that is infinite, before it could reach the conversion to an
    // integer. The maximum keeps a page that is already past the last one from moving back.
    if (!(steps <= room)) {
        onPage = std::max(onPage, LastPage());
        position = limit;
        pagesExhausted = true;
        return;
    }
    position -= steps * step;
    // The quotient may be one off through rounding.
    if (position > limit) {
        // The correcting step needs a page of its own, and none is left when the steps already use
        // up the room.
        if (steps >= room) {
            onPage = std::max(onPage, LastPage());
            position = limit;
            pagesExhausted = true;
            return;
        }
        position -= step;
        // One step fewer was enough, so it is given back. At least one remains, because the
        // position was below the limit to begin with.
        ++steps;
    } else if (steps > 1 && position + step <= limit) {
        position += step;
        --steps;
    }
    onPage += static_cast<int32_t>(steps);
}

void CEKLayoutProcessor::CarryY(EKFlowState& flow)
{
    const int32_t before = flow.page;
    if (flow.contentHeight >= 1)
        flow.CarryOntoPages(flow.y, flow.page, flow.marginTop + flow.contentHeight + kEKLayoutTolerance);
    // A margin still pending from the page before is not carried over the page break.
    if (flow.page != before)
        flow.pendingMargin = 0;
    EnsurePagesForOpenBox(flow);
}

void CEKLayoutProcessor::EnsurePagesForOpenBox(EKFlowState& flow)
{
    // Pages are requested just while a box is open and inline elements wait, and not for a
    // measuring pass, which must leave no pages behind.
    if (flow.page >= 1 && !m_measure && !flow.boxes.empty() && !flow.pending.empty() && m_context.callback)
        m_context.callback->EnsurePages(flow.page, m_currentChapter);
}

void CEKLayoutProcessor::RestoreXRange(EKFlowState& flow) const
{
    double x0, x1, left, right;
    if (const EKBlockBox* box = flow.Innermost()) {
        x0 = box->x0;
        x1 = box->x1;
        left = box->paddingLeft;
        right = box->paddingRight;
    } else {
        x0 = flow.pageX0;
        x1 = flow.pageX1;
        left = flow.marginLeft;
        right = flow.marginRight;
    }
    // An inset that would leave no width is skipped, and the right side is tested after the left
    // was taken. A box from 100 to 130 with 20 on both sides gives 120 to 130; with 40 on both
    // sides it stays 100 to 130.
    if (x1 > x0 + left + kEKLayoutTolerance)
        x0 += left;
    if (x1 - right > x0 + kEKLayoutTolerance)
        x1 -= right;
    flow.x0 = x0;
    flow.x1 = x1;
}

// Lays out the elements from index up to end and leaves index at the first one not handled. The
// chapter flow can stop early and place floats; other flows run through without a stop page.
void CEKLayoutProcessor::LayoutElements(EKBlockBox* parent,
                                        const std::vector<std::unique_ptr<EKContentElement>>& elements,
                                        EKFlowState& flow, size_t& index, bool measureHeight, size_t end)
{
    const size_t limit = std::min(end, elements.size());
    const bool chapterFlow = IsChapterFlow(flow);
    if (chapterFlow)
        flow.contentHeight = flow.PageHeight() - flow.marginTop - flow.marginBottom;
    // The index stays untouched here, so a chapter with elements but no room for them does not
    // count as finished.
    if (flow.contentHeight < 1 || elements.empty() || flow.x1 - flow.x0 < 1 || !m_slot)
        return;
    flow.pending.clear();
    flow.lineTop = flow.lineBottom = 0;
    flow.lineStarted = false;

    // With a stop element set, there is no stop page until that element is reached.
    int32_t stopPage = chapterFlow && flow.stopElement <= 0 ? flow.stopPage : 0;
    const auto beyondStop = [&] { return stopPage > 0 && flow.page > stopPage; };
    const auto enclosing = [&]() -> EKBlockBox* { return flow.boxes.empty() ? parent : flow.Innermost(); };
    const EKStyle* lastInline = nullptr;

    // A break inside the switch leaves just the switch, so stop carries the wish to end the loop.
    // Consumed tells whether the current element is done: an unopened block must be met again by
    // the next call, a closed one must not.
    bool stop = false;
    bool consumed = false;
    for (; index < limit; ++index) {
        if (flow.pagesExhausted) {
            // The chapter has made all the pages it may: it ends here.
            flow.pending.clear();
            index = limit;
            break;
        }
        // Sets the stop page once, a page beyond the one where the stop element is met: met on
        // page 4, the stop page is 5 and the loop ends at a block boundary reached on page 6 or
        // later.
        if (chapterFlow && stopPage <= 0 && flow.stopElement >= 1 &&
            index >= static_cast<size_t>(flow.stopElement))
            stopPage = flow.page + 1;
        EKContentElement* element = elements[index].get();
        if (!element)
            continue;
        if (flow.tableCell && element->kind == kEKContentTableStart) {
            // A table in a cell is laid out after the table that holds it:
            // its elements are no part of the cell's flow.
            int32_t depth = 0;
            // Depth counts tables inside the skipped table, so the loop leaves at the matching
            // end, not the first one.
            for (; index < limit; ++index) {
                const EKContentElement* e = elements[index].get();
                if (e && e->kind == kEKContentTableStart)
                    ++depth;
                else if (e && e->kind == kEKContentTableEnd && --depth <= 0)
                    break;
            }
            // A table without an end would leave index at limit, and the increment of the outer
            // loop would then take it past.
            if (index >= limit)
                index = limit - 1;
            continue;
        }
        switch (element->kind) {
        case kEKContentImage:
            // An image is tried as a float first and joins the line just when it is not one.
            if (chapterFlow && !measureHeight && LayoutInlineFloat(enclosing(), flow, elements, index))
                break;
            flow.pending.push_back(element);
            lastInline = element->style;
            break;
        case kEKContentText:
        case kEKContentSVG:
            flow.pending.push_back(element);
            lastInline = element->style;
            break;
        case kEKContentFloatStart:
            // While measuring, or outside the chapter flow, the start marker is passed over and
            // the elements after it are laid out as ordinary content.
            if (chapterFlow && !measureHeight)
                LayoutInlineFloat(enclosing(), flow, elements, index);
            break;
        case kEKContentEmpty:
            if (element->code == kEKElemHr) {
                // The text before the rule has to be placed first, as it decides where the rule
                // goes. If that text passed the stop page, the rule is left for the next call.
                FlushLines(*m_slot, flow, measureHeight, nullptr);
                if (beyondStop()) {
                    stop = true;
                    break;
                }
                LayoutRule(enclosing(), flow, *element, measureHeight);
            } else if (JoinsBrokenParagraphs() && JoinBrokenParagraph(elements, index, element->style)) {
                break;
            } else {
                flow.pending.push_back(element);
            }
            break;
        case kEKContentBody:
            ApplyBodyMargins(*element);
            SetBodyBackgrounds(flow, *element);
            break;
        case kEKContentBlockStart:
        case kEKContentListStart:
        case kEKContentItemStart:
        case kEKContentTableStart: {
            FlushLines(*m_slot, flow, measureHeight, nullptr);
            EKBlockBox* outer = enclosing();
            // A decorated box is carried on past the stop page until it closes, because its
            // borders and background are recorded at its end.
            if (beyondStop() && !(outer && outer->decorated)) {
                stop = true;
                break;
            }
            if (chapterFlow && !measureHeight) {
                const size_t last = LayoutFloatBlock(outer, index, flow, elements);
                // A changed index is the last element of a float block already laid out; an
                // unchanged one means the block is an ordinary one.
                if (last != index) {
                    index = last;
                    break;
                }
            }
            EKBlockBox* box = BeginBlock(outer, flow, *element, !chapterFlow);
            if (!box)
                break;
            box->hasOwnDecoration = Decorated(element->style);
            // The flag is inherited, so a plain paragraph inside a bordered block also holds off
            // the stop.
            box->decorated = box->hasOwnDecoration || (outer && (outer->decorated || outer->hasOwnDecoration));
            // The flow takes ownership of the box that BeginBlock returned.
            flow.boxes.emplace_back(box);
            if (element->kind == kEKContentItemStart && !measureHeight)
                PlaceListMarker(outer, box, flow, elements, index);
            if (element->kind == kEKContentTableStart && !measureHeight)
                index = LayoutTable(flow, elements, index);
            break;
        }
        case kEKContentBlockEnd:
            // A joined paragraph skips both the flush and EndBlock, so the pending text and the
            // open box carry on.
            if (JoinsBrokenParagraphs() && JoinBrokenParagraph(elements, index, element->style))
                break;
            [[fallthrough]];
        case kEKContentItemEnd:
        case kEKContentListEnd:
        case kEKContentTableEnd: {
            // The last lines belong inside the box, so they are placed before EndBlock settles
            // where it ends.
            FlushLines(*m_slot, flow, measureHeight, nullptr);
            if (!flow.boxes.empty()) {
                EKBlockBox& box = *flow.boxes.back();
                EndBlock(box, flow, lastInline, !chapterFlow);
                if (box.decorated) {
                    RecordDecorations({box.x0, box.x1, box.startPage, box.endPage, box.startY, box.endY},
                                      box.style, kEKLayerOver, true);
                }
                // Destroys the box, so its decorations are recorded before. RestoreXRange follows,
                // as it reads the box that is now innermost.
                flow.boxes.pop_back();
                RestoreXRange(flow);
            }
            EKBlockBox* outer = enclosing();
            // The end element is consumed.
            if (beyondStop() && !(outer && outer->decorated))
                stop = consumed = true;
            break;
        }
        case kEKContentRubyStart:
            index = CollectRuby(index, flow);
            break;
        default:
            break;
        }
        if (stop) {
            if (consumed)
                ++index;
            break;
        }
    }

    // CarryY goes before the flush, because pages are requested for an open box just while inline
    // elements are pending.
    CarryY(flow);
    FlushLines(*m_slot, flow, measureHeight, nullptr);
    // Content after this call must clear the float. With y at 300 and the float ending at 420 on
    // the same page, the flow goes on at 420; a flow already on a later page keeps its place.
    if (EKFloatArea* area = flow.floatArea.get()) {
        if (flow.page < area->page) {
            flow.page = area->page;
            flow.y = area->bottom;
        } else if (flow.page == area->page) {
            flow.y = std::max(flow.y, area->bottom);
        }
        flow.floatArea.reset();
    }
}
