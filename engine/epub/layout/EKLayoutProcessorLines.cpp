// The inline side of the chapter layout: runs of pending inline content laid
// out through the layout slot, lines placed down the pages with the page and
// position maps, ruby collection, and the sizing of images and SVG drawings.
#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cwchar>
#include <memory>
#include <new>

#include "epub/book/E2DBookCallBack.h"
#include "epub/book/EKLinkTarget.h"
#include "epub/css/EKStyle.h"
#include "epub/layout/EKContentProvider.h"
#include "epub/layout/EKLayoutProcessor.h"
#include "epub/layout/EKLayoutSlot.h"
#include "epub/layout/EKPageItem.h"
#include "epub/layout/EKProviderItem.h"
#include "epub/package/EpubPackage.h"
#include "epub/xhtml/EKChapterContent.h"
#include "epub/xhtml/EKElementIds.h"
#include "epub/xhtml/EKSVGGroup.h"
#include "reflow/BlockLayout.h"

namespace {

// Flags of the HTML block processor: Han-Latin spacing, compressed
// punctuation and compressed line starts.
constexpr int32_t kBlockFlags = kVeskFlagHanLatinSpace | kVeskFlagCompressPunctuation | kVeskFlagCompressLineStart;

// Turns a double into a non-negative pixel count: fractions are cut off (12.9 gives 12) and values
// too large for 32 bits stop at the maximum.
int32_t ToInt(double value)
{
    // The negated test also sends NaN to 0; a plain "value <= 0" would let it through to the cast.
    if (!(value > 0))
        return 0;
    return value >= 2147483647.0 ? 2147483647 : static_cast<int32_t>(value);
}

// How often a run is laid out again for its first line's own style.
constexpr int kFirstLinePasses = 3;

// The stream index of the second line's first item, or the largest index
// when the run is one line.
int64_t SecondLineStart(IHTMLBlockLayoutEnumerator& enumerator)
{
    // The enumerator is wound back on entry and before each return, so the caller can walk the
    // items from the start afterwards.
    enumerator.Reset();
    bool first = true;
    int64_t firstLine = 0;
    while (enumerator.Next()) {
        BlockItem placed;
        enumerator.GetCurrent(&placed);
        BlockLine line;
        enumerator.GetLineOfCurrent(&line);
        if (first) {
            // A line is told apart by its stream position: the first item whose line has another
            // position than the first item's line opens the second line.
            firstLine = line.position;
            first = false;
        } else if (line.position != firstLine) {
            enumerator.Reset();
            return placed.position;
        }
    }
    enumerator.Reset();
    return INT64_MAX;
}

// a * b / c in 64 bits, 0 for a divisor of 0, clamped to 32 bits.
int32_t Scaled(int32_t a, int32_t b, int32_t c)
{
    if (c == 0)
        return 0;
    // One factor is widened before the multiplication, so the product can't overflow 32 bits. For
    // example 300 * 200 / 400 gives 150, and the division drops any fraction.
    const int64_t value = static_cast<int64_t>(a) * b / c;
    return static_cast<int32_t>(std::clamp<int64_t>(value, INT32_MIN, INT32_MAX));
}

}  // namespace

// Lays out flow.pending in the slot's processor and returns the number of lines, or 0 when nothing
// could be laid out. The result stays in the processor, where FlushLines reads it through the
// enumerator; the pending list is left for the caller to clear.
int32_t CEKLayoutProcessor::LayoutRun(EKLayoutSlot& slot, EKFlowState& flow, double* height)
{
    if (height)
        *height = 0;
    const double width = flow.x1 - flow.x0;
    if (!slot.provider || !slot.processor || width <= 1 || flow.pending.empty())
        return 0;
    // The intrusion is worked out before the layout because the provider is handed the same float
    // area below.
    if (flow.floatArea)
        ComputeFloatIntrusion(flow);
    IHTMLBlockProcessor* processor = slot.processor;
    // The rectangle starts at the origin and has no lower limit, so all results are relative to
    // the column's left edge and the run's top. FlushLines does the page breaks and adds the
    // offsets later.
    processor->SetRect({0, 0, width, DBL_MAX});
    processor->SetFlags(kBlockFlags);
    // Languages 1 to 4 are passed on; any other setting turns hyphenation off.
    const int32_t language = GetLayoutParam().hyphenationLanguage;
    processor->SetHyphenationLanguage(language >= 1 && language <= 4 ? language : kHyphenationNone);

    const auto layout = [&](int64_t firstLineEnd) -> IHTMLBlockLayoutEnumerator* {
        // A layout that ends in neither accepted status, or without an enumerator, is tried once
        // more with the provider told that this isn't the first attempt.
        for (const bool firstAttempt : {true, false}) {
            slot.provider->SetContent(&flow.pending, firstAttempt, flow.floatArea.get(), 0, 0, width,
                                      flow.contentHeight);
            slot.provider->SetFirstLineEnd(firstLineEnd);
            const int32_t status = processor->Layout();
            IHTMLBlockLayoutEnumerator* laid = processor->GetLayoutEnumerator();
            if ((status == kVeskLayoutDone || status == kVeskLayoutFull) && laid)
                return laid;
        }
        return nullptr;
    };
    // The first layout uses an end of 0, which is also the starting value of firstLineEnd, so the
    // loop below compares against what was really laid out.
    IHTMLBlockLayoutEnumerator* enumerator = layout(0);
    // Text on a block's first line in a first-line style of its own: laid
    // out again with that style up to where the first line ends, until the
    // line ends where the style does (its letters may fit otherwise).
    const bool firstLineStyled = std::any_of(flow.pending.begin(), flow.pending.end(), [](const EKContentElement* e) {
        return e && e->firstLineStyle;
    });
    int64_t firstLineEnd = 0;
    // Say the second line starts at item 40: the run is laid out again with 40. If it now starts
    // at 38, it is laid out with 38, and a third look that finds 38 again stops. A one-line run
    // settles on INT64_MAX in the same way. The pass limit ends a run whose line end keeps moving
    // back and forth, and a failed layout ends the loop too.
    for (int pass = 0; enumerator && firstLineStyled && pass < kFirstLinePasses; ++pass) {
        const int64_t end = SecondLineStart(*enumerator);
        if (end == firstLineEnd)
            break;
        firstLineEnd = end;
        enumerator = layout(firstLineEnd);
    }
    if (!enumerator)
        return 0;
    // The rectangle's top is 0, so the bottom of the layout is also its height.
    if (height)
        *height = enumerator->GetBottom();
    return enumerator->GetLineCount();
}

// Takes page coordinates in pixels and stores them in millimetres under a key made of the element
// index and the offset within that element. The page is the one the flow is on now, so a call has
// to come after any page change.
void CEKLayoutProcessor::RecordPosition(EKFlowState& flow, int32_t elementIndex, int32_t subIndex, double x, double y)
{
    // Chapter numbers count from 1, hence the minus one below; a number outside the list records
    // nothing.
    if (m_currentChapter < 1 || static_cast<size_t>(m_currentChapter) > m_chapters.size())
        return;
    EKChapterLayout& record = m_chapters[static_cast<size_t>(m_currentChapter) - 1];
    EKLineLocation location;
    location.chapter = m_currentChapter;
    location.page = flow.page;
    location.x = PixelsToMillimetres(x);
    location.y = PixelsToMillimetres(y);
    record.positions.emplace(PositionKey(elementIndex, subIndex), location);
}

namespace {

// Decoration bits of a run.
enum : int32_t {
    kRunBackground = 1,
    kRunBorder = 2,
    kRunTextDecoration = 4,
};

// Text decoration bits of a style's text record.
enum : int32_t {
    kDecorationUnderline = 1,
    kDecorationOverline = 4,
    kDecorationLineThrough = 8,
    kDecorationNone = 16,
};

constexpr int32_t kBorderWidthThin = 2;
constexpr int32_t kBorderStyleSolid = 5;

// Tells which decorations a run in this style needs, so that FlushLines can skip the recording
// when the result is 0.
int32_t RunDecorationBits(const EKStyle* style)
{
    if (!style)
        return 0;
    int32_t bits = 0;
    // A background counts when its colour is an RGB one; other kinds of colour set no bit.
    if (style->background && style->background->color.kind == kEKColorRGB)
        bits |= kRunBackground;
    if (style->border) {
        // One side with a drawn style is enough to set the border bit for the run.
        for (const EKBorderSide* side : {&style->border->left, &style->border->top, &style->border->right,
                                         &style->border->bottom})
            if (side->style >= 2)
                bits |= kRunBorder;
    }
    if (style->text) {
        // The none bit overrules the line bits: underline with none, 1 + 16, sets nothing.
        const int32_t decoration = style->text->textDecoration;
        if ((decoration & (kDecorationUnderline | kDecorationOverline | kDecorationLineThrough)) &&
            !(decoration & kDecorationNone))
            bits |= kRunTextDecoration;
    }
    return bits;
}

}  // namespace

// Finds the content element that a provider item came from, first by its index in the chapter's
// list and then by a search of the pending elements. Returns null when neither has it, and callers
// must allow for that.
const EKContentElement* CEKLayoutProcessor::ElementOfItem(const EKFlowState& flow, const EKProviderItem& item) const
{
    // The content of the current flow goes before that of the flow passed in.
    const EKChapterContent* content = m_currentFlow ? m_currentFlow->content : flow.content;
    if (content && item.elementIndex >= 0 && static_cast<size_t>(item.elementIndex) < content->elements.size()) {
        const EKContentElement* element = content->elements[static_cast<size_t>(item.elementIndex)].get();
        // The place in the list is trusted only if the element there carries the same index
        // itself; otherwise the pending list is searched.
        if (element && element->index == static_cast<uint32_t>(item.elementIndex))
            return element;
    }
    for (const EKContentElement* element : flow.pending)
        if (element && element->index == static_cast<uint32_t>(item.elementIndex))
            return element;
    return nullptr;
}

// Lays out the pending content and empties the list on every path. With measureHeight the flow
// just grows by the run's height, without page breaks. Otherwise the lines go down the pages, and
// unless m_measure is set the maps, decorations and page items are filled too. rightEdge is only
// ever raised, so the caller must give it a starting value.
void CEKLayoutProcessor::FlushLines(EKLayoutSlot& slot, EKFlowState& flow, bool measureHeight, double* rightEdge)
{
    if (flow.pending.empty())
        return;
    double height = 0;
    const int32_t lines = LayoutRun(slot, flow, &height);
    // LayoutRun sets the height to 0 on failure, so a run that couldn't be laid out leaves y as it
    // was.
    if (measureHeight) {
        flow.y += height;
        flow.pending.clear();
        return;
    }
    CarryY(flow);
    flow.lineTop = flow.lineBottom = 0;
    flow.lineStarted = false;
    IHTMLBlockLayoutEnumerator* enumerator = slot.processor ? slot.processor->GetLayoutEnumerator() : nullptr;
    if (lines == 0 || !enumerator) {
        flow.pending.clear();
        return;
    }

    // Without a valid chapter the record stays null: the page and position maps are skipped, but
    // items still reach the callback.
    EKChapterLayout* record = nullptr;
    if (m_currentChapter >= 1 && static_cast<size_t>(m_currentChapter) <= m_chapters.size())
        record = &m_chapters[static_cast<size_t>(m_currentChapter) - 1];
    CE2DBookCallBack* sink = m_context.callback;
    const double referenceWidth = flow.x1 - flow.x0;
    const EKProviderItem* previousItem = nullptr;
    EKPageItem* previousPiece = nullptr;
    int32_t lastPageStart = 0;
    bool runStarted = false;
    double runLineTop = 0, runLineBottom = 0;
    __DK_BOX runBox{0, 0, 0, 0};
    const EKStyle* runStyle = nullptr;
    int32_t runBits = 0;
    int32_t runPage = 0;
    const EKContentElement* element = nullptr;

    enumerator->Reset();
    while (enumerator->Next()) {
        // Measuring places lines: of a text item it needs the kind alone,
        // of an object its box too.
        const auto isObject = [](int32_t kind) { return kind == 3 || kind == kElementImage; };
        BlockItem placed;
        placed.kind = m_measure ? enumerator->GetKindOfCurrent() : 0;
        if (!m_measure || isObject(placed.kind))
            enumerator->GetCurrent(&placed);
        const bool object = isObject(placed.kind);
        BlockLine line;
        enumerator->GetLineOfCurrent(&line);
        // While measuring there is no item lookup; the loop then leaves through the measuring
        // branch before an item is needed.
        const EKProviderItem* item = m_measure ? nullptr : slot.provider->GetItem(placed.position);
        const bool newItem = item != previousItem;
        if (newItem)
            previousPiece = nullptr;
        previousItem = item;

        // Text takes the extent of its whole line, while an image or other object takes its own
        // box, which may differ from the line's.
        const double top = object ? placed.box.Y0 : line.top;
        const double bottom = object ? placed.box.Y1 : line.bottom;
        if (rightEdge)
            *rightEdge = std::max(*rightEdge, flow.x0 + (object ? placed.box.X1 : line.right));
        // Despite their names, lineTop and lineBottom span all lines placed from this run on the
        // current page: the top of the first item and the lowest bottom so far. Their difference
        // is the height used on the page.
        if (!flow.lineStarted) {
            flow.lineTop = top;
            flow.lineBottom = bottom;
            flow.lineStarted = true;
        } else {
            flow.lineBottom = std::max(flow.lineBottom, bottom);
        }
        bool pageBreak = false;
        // With a content height of 800 and y at 700, a run whose first line starts at 0 still fits
        // when its bottom reaches 90. A line from 100 to 120 would reach 820, so it opens the next
        // page.
        if (flow.y + flow.lineBottom - flow.lineTop >= flow.contentHeight + kEKLayoutTolerance) {
            // On the chapter's last page the rest of the run is dropped.
            if (!flow.NextPage())
                break;
            pageBreak = true;
            // The new page is announced to the callback before the first item is added to it.
            if (!m_measure && sink)
                sink->EnsurePages(flow.page, m_currentChapter);
            // The item that didn't fit becomes the first on the new page: its top is the new zero
            // point and y starts again at 0.
            flow.lineTop = top;
            flow.lineBottom = bottom;
            flow.y = 0;
            flow.pendingMargin = 0;
        }
        if (m_measure) {
            // Placed content ends margin collapsing, as in a full layout.
            flow.pendingMargin = 0;
            continue;
        }
        if (!item)
            continue;

        // Onto the page.
        const double dy = flow.marginTop + flow.y - flow.lineTop;
        const double dx = flow.x0;
        // Only this local copy is moved onto the page. The offset puts lineTop at marginTop + y:
        // with a margin of 50, y 0 and lineTop 100, an item at 100 lands at 50. top, bottom and
        // line stay in layout coordinates, which the comparisons below rely on.
        placed.x += dx;
        placed.y += dy;
        placed.box.X0 += dx;
        placed.box.X1 += dx;
        placed.box.Y0 += dy;
        placed.box.Y1 += dy;

        // Both sides are in layout coordinates, so a page change doesn't disturb the comparison;
        // that is why pageBreak is tested separately.
        const bool sameLine = std::fabs(top - runLineTop) <= kEKLayoutTolerance && std::fabs(bottom - runLineBottom) <= kEKLayoutTolerance;
        if (!pageBreak && !newItem && runStarted && sameLine) {
            // The decoration box grows to the right but keeps the band that its items share: tops
            // of 10 and 12 give 12, and the smaller bottom wins.
            runBox.x1 = placed.box.X1;
            runBox.y0 = std::max(runBox.y0, placed.box.Y0);
            runBox.y1 = std::min(runBox.y1, placed.box.Y1);
        } else {
            // The place of the first content is noted once; later runs leave it alone.
            if (flow.firstContent && !flow.firstContent->set) {
                flow.firstContent->set = true;
                flow.firstContent->page = flow.page;
                flow.firstContent->y = flow.y;
            }
            flow.pendingMargin = 0;
            // The finished run is recorded here, before its box and page are overwritten. runStyle
            // and runBits still belong to it, because they change further down when a new item
            // begins; moving that block up would decorate the old run in the new style.
            if (runStarted && runBits != 0)
                RecordInlineDecorations(runStyle, runBits, runBox, runPage, referenceWidth);
            runStarted = true;
            runLineTop = top;
            runLineBottom = bottom;
            runBox = {placed.box.X0, placed.box.Y0, placed.box.X1, placed.box.Y1};
            runPage = flow.page;
        }
        if (newItem) {
            element = ElementOfItem(flow, *item);
            runStyle = element ? element->style : nullptr;
            runBits = RunDecorationBits(runStyle);
            if (record) {
                double x, y;
                if (object) {
                    x = placed.box.X0;
                    y = placed.box.Y0;
                } else {
                    // For text the recorded point is one line height above the character's origin,
                    // while an object gives the top left corner of its box.
                    x = placed.x;
                    y = placed.y - (line.bottom - line.top);
                }
                RecordPosition(flow, item->elementIndex, 0, x, y);
            }
        }
        if (flow.page != lastPageStart) {
            lastPageStart = flow.page;
            // A text piece belongs to one page, so the first character on a new page can't be
            // appended to the last piece.
            previousPiece = nullptr;
            // The first run to reach a page sets where it starts; later runs on the same page
            // don't change the entry.
            if (record && !record->pages.count(flow.page)) {
                // A page may start in the middle of an item: with the item's first stream index at
                // 100 and this character at 130, the page starts at offset 30 of the element.
                const int64_t offset = placed.position - item->firstStream;
                const int32_t sub = offset > 0 ? static_cast<int32_t>(std::min<int64_t>(offset, INT32_MAX)) : 0;
                record->pages[flow.page] = __EKFLOWPOSITION{item->elementIndex, sub};
                // Offset 0 needs no entry here, since the item's start was recorded when the item
                // began.
                if (sub >= 1) {
                    const double x = object ? placed.box.X0 : placed.x;
                    const double y = object ? placed.box.Y0 : placed.y - (line.bottom - line.top);
                    RecordPosition(flow, item->elementIndex, sub, x, y);
                }
            }
        }

        // Without a callback the maps above are still filled, but no page items are made.
        if (!sink)
            continue;
        // An item whose element wasn't found is treated as text.
        const uint32_t kind = element ? element->kind : kEKContentText;
        if (kind == kEKContentImage) {
            if (EKPageItem* piece = MakePiece(placed, *item, nullptr)) {
                // A piece that the callback refuses still belongs to this loop and has to be
                // released here.
                if (!sink->AddPageItem(flow.page, m_currentChapter, piece))
                    ReleasePageItem(piece);
            }
        } else if (kind == kEKContentSVG) {
            // The target is given as x, y, width and height in pixels, unlike the pieces from
            // MakePiece, which are in millimetres.
            const double target[4] = {placed.box.X0, placed.box.Y0, placed.box.X1 - placed.box.X0,
                                      placed.box.Y1 - placed.box.Y0};
            sink->AddFittedItem(flow.page, m_currentChapter, element->data, target);
            previousPiece = nullptr;
        } else {
            EKPageItem* piece = MakePiece(placed, *item, previousPiece);
            // MakePiece returns the previous piece when it appended the character to it. That
            // piece is already on the page and must not be added twice.
            if (piece && piece != previousPiece) {
                if (sink->AddPageItem(flow.page, m_currentChapter, piece)) {
                    previousPiece = piece;
                } else {
                    ReleasePageItem(piece);
                    // The refused piece is gone, so the next character must not be appended to it.
                    previousPiece = nullptr;
                }
            }
        }
    }
    enumerator->Rewind();
    // The loop records a run when the next one starts, so the last run is still open here.
    if (runStarted && runBits != 0 && !m_measure)
        RecordInlineDecorations(runStyle, runBits, runBox, runPage, referenceWidth);
    // y moves on by the height used on the current page alone; what went on earlier pages was
    // dropped when y was set back to 0.
    flow.y += flow.lineBottom - flow.lineTop;
    flow.lineTop = flow.lineBottom = 0;
    flow.lineStarted = false;
    flow.pending.clear();
}

// Makes the page item for one placed image or character, in millimetres. A character that
// continues the previous text piece is appended to it and that same piece is returned. A new piece
// belongs to the caller; null means another kind of item or failed memory.
EKPageItem* CEKLayoutProcessor::MakePiece(const BlockItem& placed, const EKProviderItem& item, EKPageItem* previous)
{
    const auto mm = [this](double pixels) { return PixelsToMillimetres(pixels); };
    EpubPackage* package = m_context.package;
    if (placed.kind == kElementImage) {
        auto image = std::unique_ptr<EKImageItem>(new (std::nothrow) EKImageItem);
        auto piece = std::unique_ptr<EKPageItem>(new (std::nothrow) EKPageItem);
        if (!image || !piece)
            return nullptr;
        image->id = package ? package->NewID() : 0;
        image->x = mm(placed.box.X0);
        image->y = mm(placed.box.Y0);
        image->width = mm(std::fabs(placed.box.X1 - placed.box.X0));
        image->height = mm(std::fabs(placed.box.Y1 - placed.box.Y0));
        image->imageKey = item.image ? item.image->imageId : 0;
        piece->kind = kEKPageItemImage;
        // The item is handed over as a bare pointer once nothing more can fail, so the smart
        // pointers clean up on each earlier return.
        piece->data = image.release();
        piece->linkTarget = item.linkTarget;
        piece->linkText = item.linkText;
        return piece.release();
    }
    if (placed.kind != kElementText)
        return nullptr;

    const auto store = [&](EKTextItem& run, int32_t at) {
        // Each character has two origin values and four box values, so character 3 starts at index
        // 6 and index 12.
        double* origin = run.origins.get() + 2 * at;
        origin[0] = mm(placed.x);
        origin[1] = mm(placed.y);
        double* box = run.boxes.get() + 4 * at;
        box[0] = mm(placed.box.X0);
        box[1] = mm(placed.box.Y0);
        box[2] = mm(placed.box.X1);
        box[3] = mm(placed.box.Y1);
    };

    bool previousDiffers = false;
    if (previous && previous->kind == kEKPageItemText && previous->data) {
        EKTextItem& run = *static_cast<EKTextItem*>(previous->data);
        if (run.count < run.capacity && run.text && run.origins && run.boxes) {
            // run.text points into the item's text, so text[count] is the character expected next:
            // after "ab" of "abc" it is c. A match is appended in place without new memory.
            if (static_cast<int32_t>(run.text[run.count]) == placed.character) {
                store(run, run.count);
                ++run.count;
                return previous;
            }
            // The layout placed a character that the source text doesn't have at this point, such
            // as a hyphen at a line end. The flag keeps it from being matched against the source
            // again, so a hyphen gets a piece of its own.
            previousDiffers = true;
        }
    }

    auto run = std::unique_ptr<EKTextItem>(new (std::nothrow) EKTextItem);
    auto piece = std::unique_ptr<EKPageItem>(new (std::nothrow) EKPageItem);
    if (!run || !piece)
        return nullptr;
    run->id = package ? package->NewID() : 0;
    const int64_t offset = placed.position - item.firstStream;
    const int64_t length = item.text ? static_cast<int64_t>(std::wcslen(item.text)) : 0;
    const int64_t left = length - offset;
    if (!previousDiffers && item.text && offset >= 0 && left >= 1 && item.count >= 1 &&
        static_cast<int32_t>(item.text[offset]) == placed.character) {
        // The arrays are made large enough for the rest of the item, so later characters fit
        // without growing them. With ten characters, a count of 10 and offset 4, there is room for
        // 6.
        const int32_t capacity = static_cast<int32_t>(std::min<int64_t>(item.count, left));
        run->origins.reset(new (std::nothrow) double[2 * static_cast<size_t>(capacity)]);
        run->boxes.reset(new (std::nothrow) double[4 * static_cast<size_t>(capacity)]);
        if (!run->origins || !run->boxes)
            return nullptr;
        // The text isn't copied: the run points into the item's string, which must live as long as
        // the run does.
        run->text = item.text + offset;
        run->capacity = capacity;
        run->count = 1;
        store(*run, 0);
    } else if (placed.character == L'-') {
        // The run keeps a pointer, so the hyphen needs static storage. With a capacity of 1 the
        // piece is full at once, and the next character starts a new piece from the source text.
        static const wchar_t kHyphen[] = L"-";
        run->origins.reset(new (std::nothrow) double[2]);
        run->boxes.reset(new (std::nothrow) double[4]);
        if (!run->origins || !run->boxes)
            return nullptr;
        run->text = kHyphen;
        run->capacity = 1;
        run->count = 1;
        store(*run, 0);
    }
    run->charset = static_cast<uint32_t>(item.charset);
    run->fontId = item.fontId;
    run->color = item.color;
    const uint32_t resolution = GetLayoutParam().resolution;
    // Converts pixels to points: 20 pixels at a resolution of 160 give 9. A resolution of 0 gives
    // size 0 instead of a division by zero.
    run->fontSize = resolution ? static_cast<float>(item.fontSize * 72.0 / resolution) : 0.0f;
    piece->kind = kEKPageItemText;
    piece->data = run.release();
    piece->linkTarget = item.linkTarget;
    piece->linkText = item.linkText;
    return piece.release();
}

// Records the decorations of one run on one page. Lines through or along the text are stored
// directly, while background and border go through RecordDecorations, so a run may produce both.
void CEKLayoutProcessor::RecordInlineDecorations(const EKStyle* style, int32_t bits, const __DK_BOX& run, int32_t page,
                                                 double referenceWidth)
{
    if (!style || m_measure || page < 1)
        return;
    if ((bits & kRunTextDecoration) && style->text) {
        const int32_t decoration = style->text->textDecoration;
        EKBorderAppearance appearance;
        appearance.widthKind = kBorderWidthThin;
        appearance.widthLength = EKLength{};
        // The line takes the colour of the text when the style sets one.
        appearance.borderStyle = kBorderStyleSolid;
        appearance.color = style->font && style->font->color.IsSet() ? style->font->color
                                                                     : EKColor{kEKColorUnset, 255, 0, 0, 0};
        EKBorderBox box;
        box.x0 = run.x0;
        box.y0 = run.y0;
        box.x1 = run.x1;
        box.y1 = run.y1;
        box.bottom = decoration & kDecorationUnderline ? 1 : 0;
        box.top = decoration & kDecorationOverline ? 1 : 0;
        box.middle = decoration & kDecorationLineThrough ? 1 : 0;
        EKDecorationStore& store = CurrentStore();
        // CountDecoration can refuse, and then nothing is stored. Boxes are grouped by appearance
        // and then by page, so lines that look the same share one list.
        if (CountDecoration(store))
            store.bordersUnder[appearance][page].push_back(box);
    }
    if (bits & (kRunBackground | kRunBorder)) {
        __DK_BOX box = run;
        if (style->margin) {
            // Positive margins count as 0 here, so they never shrink the box.
            const auto negative = [&](const EKLength& length) {
                const double value = ResolveLength(length, style, referenceWidth);
                return value < 0 ? value : 0.0;
            };
            // A negative margin widens the box on its side: with -5 above and below, a run from
            // 100 to 120 becomes 95 to 125.
            box.y0 += negative(style->margin->top);
            box.y1 -= negative(style->margin->bottom);
            box.x0 += negative(style->margin->left);
            box.x1 -= negative(style->margin->right);
        }
        // First and last page are the same, because FlushLines starts a new box at each page
        // break.
        RecordDecorations({box.x0, box.x1, page, page, box.y0, box.y1}, style, kEKLayerUnder);
    }
}

// Moves a ruby group, nested ones included, from the content list to the pending run. Returns the
// index of the last element taken, so a loop that then adds one goes on right behind the group.
size_t CEKLayoutProcessor::CollectRuby(size_t start, EKFlowState& flow)
{
    if (!flow.content)
        return start;
    const auto& elements = flow.content->elements;
    int32_t depth = 0;
    size_t i = start;
    for (; i < elements.size(); ++i) {
        EKContentElement* element = elements[i].get();
        if (!element)
            continue;
        switch (element->kind) {
        case kEKContentRubyStart:
            ++depth;
            flow.pending.push_back(element);
            break;
        case kEKContentRubyEnd:
            flow.pending.push_back(element);
            // The group ends when the outermost start has been closed; an inner end just lowers
            // the depth.
            if (--depth <= 0)
                return i;
            break;
        case kEKContentText:
        case kEKContentRubyPartStart:
        case kEKContentRubyPartEnd:
            flow.pending.push_back(element);
            break;
        // Other kinds of element inside a ruby group are passed over and don't reach the pending
        // run.
        default:
            break;
        }
    }
    // The list ended before the group was closed: everything to the end has been taken, so the
    // last index is returned. If start was already past the end, it comes back unchanged.
    return i > start ? i - 1 : start;
}

// Gives an item either a link target inside the book or the text of an address, never both; a
// target resource goes first. While measuring, the item isn't touched.
void CEKLayoutProcessor::MakeLinkRecord(const EKHyperlink* link, EKProviderItem* item)
{
    if (m_measure || !item)
        return;
    // Both fields are cleared first, so each early return below leaves an item without a link.
    item->linkTarget = nullptr;
    item->linkText = nullptr;
    if (!link)
        return;
    if (link->targetResource) {
        auto target = std::unique_ptr<EKLinkTarget>(new (std::nothrow) EKLinkTarget);
        if (!target)
            return;
        const int32_t chapter = link->targetResource->spinePosition;
        target->chapter = chapter > 0 ? static_cast<uint32_t>(chapter) : 0;
        // The anchor points into the link's own string and isn't copied, so the link must outlive
        // the target.
        target->anchor = link->fragment.IsEmpty() ? nullptr : link->fragment.GetBuffer();
        EKLinkTarget* kept = target.get();
        // Without a callback nobody could keep the target, so the smart pointer frees it and the
        // item stays without a link.
        if (!m_context.callback)
            return;
        // The callback takes over the target here; the item merely borrows the pointer, which was
        // saved before the release.
        m_context.callback->KeepForChapter(link, target.release(), m_currentChapter);
        item->linkTarget = kept;
    } else if (!link->href.IsEmpty()) {
        item->linkText = link->href.GetBuffer();
    }
}

// Works out an image's size before any limit is applied. fromImage is false when the style gives
// both sides and true otherwise, which tells ClampImageSize whether to keep the proportions.
void CEKLayoutProcessor::ComputeImageSize(const EKImageRef* image, const EKStyle* style, int32_t* width,
                                          int32_t* height, bool* fromImage, int32_t availableWidth,
                                          int32_t availableHeight)
{
    int32_t w = 0, h = 0;
    if (style && style->box) {
        if (style->box->width.IsSet())
            w = ToInt(ResolveLength(style->box->width, style, availableWidth));
        if (style->box->height.IsSet())
            h = ToInt(ResolveLength(style->box->height, style, availableHeight));
    }
    *fromImage = false;
    if (w > 0 && h > 0) {
        *width = w;
        *height = h;
        return;
    }
    *fromImage = true;
    *width = w;
    *height = h;
    int32_t naturalWidth = 0, naturalHeight = 0;
    // Without a natural size the result keeps what the style gave, so one or both sides may be 0;
    // ClampImageSize turns that into 1 by 1.
    if (!image || !m_context.callback || !m_context.callback->GetImageSize(image->imageId, &naturalWidth, &naturalHeight))
        return;
    // The scale applies to the natural size alone; lengths from the style are used as resolved.
    const double scale = GetLayoutParam().scale;
    naturalWidth = ToInt(naturalWidth * scale);
    naturalHeight = ToInt(naturalHeight * scale);
    if (w <= 0 && h <= 0) {
        w = naturalWidth;
        h = naturalHeight;
    } else if (w <= 0) {
        // The missing side follows the natural proportions: an image of 400 by 300 with a height
        // of 150 becomes 200 wide. A natural height of 0 gives 0.
        w = Scaled(naturalWidth, h, naturalHeight);
    } else {
        h = Scaled(naturalHeight, w, naturalWidth);
    }
    *width = w;
    *height = h;
}

// Registers the image with the callback and gives its size within the available space; neither
// side is ever below 1.
void CEKLayoutProcessor::ClampImageSize(const EKImageRef* image, const EKStyle* style, int32_t* width,
                                        int32_t* height, int32_t availableWidth, int32_t availableHeight)
{
    // Registration comes before the size is known, so an image that ends up as 1 by 1 is
    // registered as well.
    if (image && m_context.callback && !image->path.IsEmpty())
        m_context.callback->RegisterImage(m_currentChapter, image->path.GetBuffer(), image->imageId);
    bool fromImage = false;
    int32_t w = 0, h = 0;
    ComputeImageSize(image, style, &w, &h, &fromImage, availableWidth, availableHeight);
    const int32_t a = availableWidth, b = availableHeight;
    if (w < 1 || h < 1 || a < 1 || b < 1) {
        *width = *height = 1;
        return;
    }
    if (w > a || h > b) {
        if (fromImage) {
            // Picks the side that needs the stronger reduction by comparing a / w with b / h as
            // 64-bit products. For 800 by 600 in 400 by 200 the height is tighter, so the result
            // is 266 by 200.
            if (b >= h || (a < w && static_cast<int64_t>(a) * h < static_cast<int64_t>(w) * b)) {
                // A very flat image can reach a height of 0 here, such as 2000 by 3 at width 100;
                // the last lines raise it to 1.
                h = Scaled(h, a, w);
                w = a;
            } else {
                w = Scaled(w, b, h);
                h = b;
            }
        } else {
            // The style set both sides, so each is cut on its own and the proportions may change.
            w = std::min(w, a);
            h = std::min(h, b);
        }
    }
    *width = std::max(w, 1);
    *height = std::max(h, 1);
}

// Sizes an SVG drawing much as ClampImageSize sizes an image, with the view box in place of the
// natural size. A missing drawing gives 1 by 1.
void CEKLayoutProcessor::FitObjectBox(const EKSVGGroup* svg, int32_t* width, int32_t* height, int32_t availableWidth,
                                      int32_t availableHeight, const EKStyle* style)
{
    *width = *height = 1;
    if (!svg)
        return;
    const int32_t a = availableWidth, b = availableHeight;
    int32_t w = svg->width.IsSet() ? ToInt(ResolveLength(svg->width, style, a)) : 0;
    int32_t h = svg->height.IsSet() ? ToInt(ResolveLength(svg->height, style, b)) : 0;
    // A drawing without a view takes the whole available area as its view box.
    const __DK_BOX view = svg->view ? svg->view->viewBox : __DK_BOX{0, 0, double(a), double(b)};
    const int32_t viewWidth = ToInt(std::fabs(view.x1 - view.x0));
    const int32_t viewHeight = ToInt(std::fabs(view.y1 - view.y0));
    // This has to be read before the missing sides are filled in, since afterwards both may be
    // positive.
    const bool fromView = w <= 0 || h <= 0;
    if (w <= 0 && h <= 0) {
        w = viewWidth;
        h = viewHeight;
    } else if (w <= 0) {
        w = Scaled(viewWidth, h, viewHeight);
    } else if (h <= 0) {
        h = Scaled(viewHeight, w, viewWidth);
    }
    if (w < 1 || h < 1 || a < 1 || b < 1) {
        w = h = 1;
    } else if (w > a || h > b) {
        if (fromView) {
            if (b >= h || (a < w && static_cast<int64_t>(a) * h < static_cast<int64_t>(w) * b)) {
                h = std::max(Scaled(h, a, w), 1);
                w = a;
            } else {
                w = std::max(Scaled(w, b, h), 1);
                h = b;
            }
        } else {
            w = std::min(w, a);
            h = std::min(h, b);
        }
    }
    *width = w;
    *height = h;
    for (const auto& image : svg->images) {
        int32_t imageWidth = 0, imageHeight = 0;
        // The sizes are thrown away; the call is made because it registers the drawing's images
        // with the callback.
        ClampImageSize(image.get(), nullptr, &imageWidth, &imageHeight, w, h);
    }
}

// Finds the scale and offsets that map a view box onto a target, where a point v lands at scale *
// v + offset. Each output may be null.
void CEKLayoutProcessor::FitImage(const __DK_BOX& viewBox, int32_t alignX, int32_t alignY, bool slice,
                                  bool hasAspect, const __DK_BOX& target, double* scale, double* offsetX,
                                  double* offsetY)
{
    const double vw = viewBox.x1 - viewBox.x0;
    const double vh = viewBox.y1 - viewBox.y0;
    const double tw = target.x1 - target.x0;
    const double th = target.y1 - target.y0;
    double s = 1;
    if (vw > 0 && vh > 0 && th > 0) {
        // Without slice the smaller ratio wins and the whole box stays visible; with slice the
        // larger wins and the target is covered. A 100 by 100 box in a 200 by 100 target gets
        // scale 1 or 2.
        const bool widthRules = slice && hasAspect ? tw / th > vw / vh : tw / th < vw / vh;
        s = widthRules ? tw / vw : th / vh;
    }
    if (scale)
        *scale = s;
    // Without an aspect setting the offsets aren't written, so the caller's values stay.
    if (!hasAspect)
        return;
    const auto offset = [s](int32_t align, double t0, double t1, double v0, double v1) {
        if (align == kEKAlignMax)
            return t1 - s * v1;
        if (align == kEKAlignMin)
            return t0 - s * v0;
        // Any other alignment centres the box: 100 units at scale 1 in a target from 0 to 200 get
        // the offset 50.
        return (t0 + t1 - s * (v0 + v1)) / 2;
    };
    if (offsetX)
        *offsetX = offset(alignX, target.x0, target.x1, viewBox.x0, viewBox.x1);
    if (offsetY)
        *offsetY = offset(alignY, target.y0, target.y1, viewBox.y0, viewBox.y1);
}

namespace {

// Covers closing punctuation in its ASCII, full-width, vertical and CJK forms, with the closing
// curly quotes; a paragraph that opens with one is taken as the continuation of the one before.
bool IsClosingMark(wchar_t ch)
{
    switch (ch) {
    case 0x21: case 0x29: case 0x2C: case 0x2E: case 0x3A: case 0x3B: case 0x3F: case 0x5D:
    case 0xFF01: case 0xFF09: case 0xFF0C: case 0xFF0E: case 0xFF1A: case 0xFF1B: case 0xFF1F: case 0xFF3D:
    case 0xFE42: case 0xFE44:
    case 0x3001: case 0x3002: case 0x3009: case 0x300B: case 0x300D: case 0x300F: case 0x3011: case 0x3015:
    case 0x2019: case 0x201D:
        return true;
    default:
        return false;
    }
}

// Narrower than IsClosingMark in one way, as commas, colons and closing brackets don't end a
// sentence, and wider in another, as the straight quote and the ellipsis do.
bool IsSentenceEnd(wchar_t ch)
{
    switch (ch) {
    case 0x21: case 0x22: case 0x2E: case 0x3F:
    case 0x201D: case 0x2026: case 0x3002: case 0x300D: case 0xFE42: case 0xFE44: case 0xFF01: case 0xFF0E:
    case 0xFF1F:
        return true;
    default:
        return false;
    }
}

bool IsTextElement(const EKContentElement* element)
{
    return element && element->kind == kEKContentText;
}

}  // namespace

// Decides whether the breaks at index should be skipped because they split running text or repeat
// one another. On true, index is moved to just before the element to handle next, for a loop that
// then adds one; on false it is unchanged.
bool CEKLayoutProcessor::JoinBrokenParagraph(const std::vector<std::unique_ptr<EKContentElement>>& elements,
                                             size_t& index, const EKStyle* style) const
{
    const size_t i = index;
    if (i < 2 || i >= elements.size() || !elements[i] || !IsTextElement(elements[i - 1].get()))
        return false;
    // The breaks from i on: each is its first element and its size.
    std::vector<std::pair<size_t, size_t>> breaks;
    size_t j = i;
    while (j + 1 < elements.size()) {
        const EKContentElement* element = elements[j].get();
        if (!element)
            break;
        if (element->kind == kEKContentBlockEnd && element->code == kEKElemP) {
            const EKContentElement* next = elements[j + 1].get();
            // A paragraph end counts as a break when a paragraph start in the given style follows
            // directly and something comes after it. The pair is two elements long.
            if (j + 2 >= elements.size() || !next || next->kind != kEKContentBlockStart || next->code != kEKElemP ||
                next->style != style)
                break;
            breaks.emplace_back(j, 2);
            j += 2;
        } else if (element->kind == kEKContentEmpty && element->code == kEKElemBr) {
            breaks.emplace_back(j, 1);
            j += 1;
        } else {
            break;
        }
    }
    if (breaks.size() >= 2) {
        // The loop goes on at the last break, which is laid out as usual.
        index = breaks.back().first - 1;
        return true;
    }
    if (breaks.size() != 1)
        return false;
    const EKContentElement* before = elements[i - 1].get();
    const size_t after = breaks[0].first + breaks[0].second;
    const EKContentElement* next = after < elements.size() ? elements[after].get() : nullptr;
    // A single break is dropped only between two texts that share the very same style object.
    if (!IsTextElement(next) || before->style != next->style)
        return false;
    const EKTextRun* first = before->Run();
    const EKTextRun* second = next->Run();
    if (!first || !second || first->text.IsEmpty() || second->text.IsEmpty())
        return false;
    const wchar_t last = first->text.GetBuffer()[first->text.GetLength() - 1];
    const wchar_t opening = second->text.GetBuffer()[0];
    // The break stays when the first text ends a sentence and the second doesn't open with a
    // closing mark. So "the" and "cat" are joined, "end." and "Then" are not, and a full stop
    // followed by a closing bracket is.
    if (!IsClosingMark(opening) && IsSentenceEnd(last))
        return false;
    // For a paragraph pair at 5 and 6 with text at 7, index becomes 6 and the loop goes on with
    // the text.
    index = after - 1;
    return true;
}
