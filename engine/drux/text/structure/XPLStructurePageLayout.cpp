// The structure root's reflowed pages: a page filled from a position,
// forward or backward, through a window of paragraphs the flow layout
// engine lays out; the page drawn; and the geometry of the page laid out
// last (lines, element boxes, range rectangles, hits and links).
#include "drux/core/XPLDocument.h"
#include "drux/pages/XPLPageHolder.h"
#include "drux/reflow/XPLDispPiece.h"
#include "drux/reflow/XPLFlowLayoutEngine.h"
#include "drux/text/XPLStyleTable.h"
#include "drux/text/flow/XPLQuoteAnnot.h"
#include "drux/text/structure/XPLParagraph.h"
#include "drux/text/structure/XPLStructureParser.h"
#include "drux/text/structure/XPLStructureRoot.h"
#include "foundation/Geometry2D.h"
#include "render/CPKOutputSystem.h"
#include "render/OutputSystemFactory.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <memory>

namespace {

// Flow-axis comparisons allow this much.
constexpr double kPageTolerance = 1e-4;
// The fill loop lays a page out at most this many times.
constexpr int kPageMaxLayouts = 4096;
// Stands in both fields of a position that lies past the last element, and also bounds the loops
// over paragraph indexes.
constexpr uint32_t kPageNoPosition = 0xFFFFFFFFu;

// Each public call has its own group. A plain 1 from the rendering cores becomes the Core code of
// the call, while 5 (bad argument) and other codes pass through unchanged.
enum : int {
    kRootRenderScale = 21450245,
    kRootRenderNoDevice = 21450249,
    kRootRenderOutput = 21450250,
    kRootRenderCore = 21450256,
    kRootRenderThrown = 21450260,
    kRootRangeScale = 21450651,
    kRootRangeNoDevice = 21450655,
    kRootRangeOutput = 21450656,
    kRootRangeCore = 21450662,
    kRootRangeThrown = 21450666,
    kRootLineAtPointNoEngine = 21450829,
    kRootLineAtPointBox = 21450843,
    kRootLineBoxNoEngine = 21450878,
    kRootLineBoxPosition = 21450893,
    kRootLineElementsNoEngine = 21450991,
    kRootLineElementsPosition = 21451009,
    kRootLineElementsRects = 21451019,
    kRootRangeRectsNoEngine = 21451075,
    kRootRangeRectsNoLines = 21451076,
    kRootRangeRectsBeforeStart = 21451095,
    kRootRangeRectsNoLastLine = 21451107,
    kRootRangeRectsLine = 21451115,
    kRootRangeRectsNone = 21451185,
    kRootHitNoEngine = 21451208,
    kRootHitNothing = 21451209,
    kRootHitFirst = 21451216,
    kRootHitSecond = 21451217,
    kRootHitFirstPosition = 21451220,
    kRootHitSecondPosition = 21451221,
};

bool IsAbove(double a, double b)
{
    // Positions grow down the page, so "above" is the smaller value. Two values within the
    // tolerance are neither above nor below each other: 10.00005 is not below 10.
    return b - a > kPageTolerance;
}

bool IsBelow(double a, double b)
{
    return a - b > kPageTolerance;
}

double PositiveCeil(double value)
{
    // Zero, negative values and NaN all give 0, so the result can be turned into an element count.
    return value > 0 ? std::ceil(value) : 0;
}

void StartDrawing(ICPKOutputSystem* output, uint64_t flags, const __DK_RENDERGAMMA& gamma)
{
    // Both renderers call this after BeginDevice and before the first drawing.
    output->SetRenderFlags(static_cast<uint32_t>(flags));
    // A gamma outside 0.1 to 10, or NaN, is replaced by 1.0.
    output->SetGamma(gamma.Gamma >= 0.1 && gamma.Gamma <= 10 ? gamma.Gamma : 1.0);
}

// The output system of a drawing request, or the code of its failure.
int MakeOutput(int32_t type, const __DK_BITMAPBUFFER_DEV* device, int failed, std::unique_ptr<ICPKOutputSystem>& out)
{
    // The pointer is handed to out before the code is checked, so an output that came with a
    // failure is still freed. Code 1 becomes the caller's own code; any other failure, or a
    // missing output, becomes 7.
    ICPKOutputSystem* output = nullptr;
    const int rc = CreateOutputSystem(type, device, &output);
    out.reset(output);
    if (rc == 1)
        return failed;
    if (rc != 0 || output == nullptr)
        return 7;
    return 0;
}

}  // namespace

// ---- Frame, window and pieces -----------------------------------------------------------------

int CXPLStructureRoot::MakeFlowFrame(const __DK_BOX& paint, double startOffset, FlowFrame& frame) const
{
    // Turns the paint box into one axis along which lines follow each other, Top always being the
    // smaller value, so the page filling need not know the writing mode.
    const int32_t mode = StyleTable != nullptr ? StyleTable->GetWritingMode() : 0;
    if (mode == 0) {
        frame.Top = paint.y0;
        frame.Bottom = paint.y1;
        frame.Origin = paint.x0;
        frame.Start = startOffset;
    } else if (mode == 1) {
        // Lines run from right to left here, so the axis is x turned round. A paint box from x 10
        // to 110 gives Top -10 and Bottom 90. A start offset of 110, the right edge, gives Start
        // -10, the top; an offset of 10 gives 90, the bottom.
        frame.Top = -paint.x0;
        frame.Bottom = paint.x1 - 2 * paint.x0;
        frame.Origin = paint.y0;
        frame.Start = paint.x1 - startOffset - paint.x0;
    } else {
        return 1;
    }
    // An empty or reversed box is refused, because RenderPageCore divides by Bottom - Top.
    return frame.Bottom - frame.Top <= kPageTolerance ? 5 : 0;
}

CXPLFlowLayoutEngine* CXPLStructureRoot::PrepareEngine(const __DK_BOX& paint, int32_t resolution, double scale)
{
    CXPLFlowLayoutEngine* engine = GetLayoutEngine();
    if (engine == nullptr)
        return nullptr;
    // The old page goes before the engine's size changes; otherwise the geometry calls could pair
    // old lines with new measures. From here on a render that fails leaves no current page.
    ForgetCurrentPage();
    engine->Width = std::fabs(paint.x1 - paint.x0);
    engine->Height = std::fabs(paint.y1 - paint.y0);
    engine->Resolution = resolution;
    engine->Scale = scale;
    return engine;
}

void CXPLStructureRoot::ForgetCurrentPage()
{
    // The engine's lines, the pieces, the page's line range and the link areas describe one layout
    // and are dropped together. With a line count of 0, GetLineAtPoint and HitTestRange report
    // that there is nothing to find.
    if (Engine != nullptr)
        Engine->ClearLayout();
    m_pieces.clear();
    m_layoutParagraphs.clear();
    m_pageFirstLine = 0;
    m_pageLineCount = 0;
    ClearLinkAreas();
}

bool CXPLStructureRoot::ParagraphElements(CXPLPageHolder* holder, uint32_t index, uint32_t& elements)
{
    // false means that there is no such paragraph, and the walks below take it as the end of the
    // structure. An empty paragraph gives true with 0 elements, so the two must not be confused.
    elements = 0;
    if (Parser == nullptr || Parser->Prepare(index, holder) != 0)
        return false;
    IXPLParagraph* paragraph = GetParagraph(holder, index);
    if (paragraph == nullptr)
        return false;
    elements = paragraph->GetCharCount();
    return true;
}

void CXPLStructureRoot::EstimateWindow(CXPLPageHolder* holder, __DK_FLOWPOSITION start, double fraction,
                                       uint32_t& first, uint32_t& last)
{
    // Guesses which paragraphs fill the page, using PageElements, the element count of the page
    // laid out before. fraction is the share of the page that lies before the start: 0 at the top,
    // 1 at the bottom. Without an earlier page the window is the start paragraph alone, and the
    // fill loop of RenderPageCore widens it.
    first = last = start.nParaIndex;
    uint32_t n = 0;
    if (PageElements == 0 || !ParagraphElements(holder, start.nParaIndex, n) || n == 0)
        return;
    const double pageElements = PageElements;
    // An element index past the paragraph's end counts as its last element.
    const int64_t m = std::min<int64_t>(start.nElemIndex, int64_t(n) - 1);
    if (fraction > 0) {
        // The elements of the start paragraph before the start already fill part of the space
        // above. With 1000 elements per page, a start at the bottom and 100 elements before it,
        // 900 are still needed.
        int64_t budget = int64_t(std::ceil(pageElements * fraction)) - m;
        for (int64_t i = int64_t(start.nParaIndex) - 1; budget >= 1 && i >= 0; --i) {
            uint32_t elements = 0;
            if (!ParagraphElements(holder, uint32_t(i), elements))
                break;
            first = uint32_t(i);
            // The paragraph that exceeds the budget is kept in the window, and only then does the
            // walk stop.
            if (int64_t(elements) > budget)
                break;
            budget -= elements;
        }
    }
    if (fraction < 1) {
        // What the rest of the start paragraph doesn't supply. With 1000 elements per page and the
        // start at the top, element 100 of a paragraph of 300, the budget is 801. If 500 and 400
        // elements follow, the first leaves 301 and the second covers it, so last is two past the
        // start.
        int64_t budget = m + int64_t(std::ceil((1 - fraction) * pageElements)) - int64_t(n) + 1;
        // The index is 64 bits wide so that it can't wrap when the start index is near the 32-bit
        // limit.
        for (uint64_t i = uint64_t(start.nParaIndex) + 1; budget >= 1; ++i) {
            uint32_t elements = 0;
            if (!ParagraphElements(holder, uint32_t(i), elements)) {
                // Clamped when the pieces are collected.
                if (i == uint64_t(start.nParaIndex) + 1)
                    last = start.nParaIndex + 1;
                break;
            }
            last = uint32_t(i);
            if (int64_t(elements) >= budget)
                break;
            budget -= elements;
        }
    }
}

uint32_t CXPLStructureRoot::CollectPieces(CXPLPageHolder* holder, uint32_t first, uint32_t last,
                                          __DK_FLOWPOSITION start, int32_t& before)
{
    // The pieces are appended to the members, so these must be empty first.
    ForgetCurrentPage();
    return CollectPiecesInto(holder, first, last, start, m_pieces, &m_layoutParagraphs, before);
}

uint32_t CXPLStructureRoot::CollectPiecesInto(CXPLPageHolder* holder, uint32_t first, uint32_t last,
                                              __DK_FLOWPOSITION start, std::vector<CXPLDispPiece*>& pieces,
                                              std::vector<IXPLParagraph*>* paragraphs, int32_t& before)
{
    // before becomes the number of elements between the beginning of the first paragraph and the
    // start position, which is what LayoutPieces needs to know where the start lies in the pieces.
    before = 0;
    PieceElements = 0;
    if (last < first || Parser == nullptr || Parser->Prepare(first, holder) != 0)
        return 0;
    // The result is not needed: if the structure ends before last, the count read next cuts the
    // window down.
    Parser->Prepare(last, holder);
    const uint32_t count = Parser->GetCount();
    if (count == 0)
        return 0;
    last = std::min(last, count - 1);
    // Built once to learn the window's size, which the cache's budget then
    // holds, and collected in a second pass: no trim of the second pass
    // unloads a paragraph of the window.
    uint64_t total = 0;
    for (uint32_t i = first; i <= last; ++i) {
        if (IXPLParagraph* paragraph = GetParagraph(holder, i))
            total += paragraph->GetCharCount();
    }
    PieceElements = static_cast<uint32_t>(std::min<uint64_t>(total, UINT32_MAX));
    int64_t elementsBefore = 0;
    uint64_t collected = 0;
    for (uint32_t i = first; i <= last; ++i) {
        IXPLParagraph* paragraph = GetParagraph(holder, i);
        if (paragraph == nullptr || paragraph->GetDispPieces() == nullptr)
            continue;
        // The trim of this pass may have forgotten the pieces gathered so
        // far; they stay valid (their paragraphs hold them), so they are
        // listed again.
        if (paragraphs != nullptr)
            paragraphs->push_back(paragraph);
        const std::vector<CXPLDispPiece*>& own = *paragraph->GetDispPieces();
        // Pieces are appended in paragraph order without gaps, so an element's number in the
        // layout is the sum of the counts before it. The position lookups rely on that.
        pieces.insert(pieces.end(), own.begin(), own.end());
        const uint32_t elements = paragraph->GetCharCount();
        collected += elements;
        // With a first paragraph of 50 elements and the start at element 20 of the second, before
        // is 70. An element index past the start paragraph's end adds no more than that
        // paragraph's length.
        if (i < start.nParaIndex)
            elementsBefore += elements;
        else if (i == start.nParaIndex)
            elementsBefore += std::min(elements, start.nElemIndex);
    }
    before = static_cast<int32_t>(std::min<int64_t>(elementsBefore, INT32_MAX));
    PieceElements = static_cast<uint32_t>(std::min<uint64_t>(collected, UINT32_MAX));
    return PieceElements;
}

bool CXPLStructureRoot::EndsWithPageBreak(CXPLPageHolder* holder, uint32_t index)
{
    // A paragraph that doesn't exist ends with no page break.
    if (Parser == nullptr || Parser->Prepare(index, holder) != 0)
        return false;
    IXPLParagraph* paragraph = GetParagraph(holder, index);
    return paragraph != nullptr && paragraph->EndsWithPageBreak();
}

void CXPLStructureRoot::FlattenPieces()
{
    // Each piece adds to the list what it is made of, and null pieces drop out. Both renderers do
    // this after LayoutPieces, because the layout takes the pieces as collected while
    // BuildLinkAreas counts through the flat list.
    std::vector<CXPLDispPiece*> flat;
    flat.reserve(m_pieces.size());
    for (CXPLDispPiece* piece : m_pieces) {
        if (piece != nullptr)
            piece->AppendTo(flat);
    }
    m_pieces.swap(flat);
}

__DK_FLOWPOSITION CXPLStructureRoot::ElemOffsetToPosition(CXPLPageHolder* holder, uint32_t paragraph, int64_t offset)
{
    // Walks forward and takes off each paragraph's length. With lengths 50, 0 and 80, offset 50
    // becomes element 0 of the third paragraph: the end of a paragraph is given as the start of
    // the next one that isn't empty. The walk may build paragraphs.
    for (uint64_t i = paragraph; i < kPageNoPosition; ++i) {
        uint32_t elements = 0;
        if (!ParagraphElements(holder, uint32_t(i), elements))
            break;
        if (offset < int64_t(elements))
            return {uint32_t(i), uint32_t(offset)};
        offset -= elements;
    }
    // The offset lies past the last element. Callers test the paragraph index for this value.
    return {kPageNoPosition, kPageNoPosition};
}

bool CXPLStructureRoot::IsAtStructureEnd(CXPLPageHolder* holder, __DK_FLOWPOSITION position)
{
    // At the end means that no element follows the position; empty paragraphs after it don't
    // count. A paragraph that cannot be had counts as the end as well.
    uint32_t elements = 0;
    if (!ParagraphElements(holder, position.nParaIndex, elements))
        return true;
    if (position.nElemIndex < elements)
        return false;
    for (uint64_t i = uint64_t(position.nParaIndex) + 1; i < kPageNoPosition; ++i) {
        if (!ParagraphElements(holder, uint32_t(i), elements))
            return true;
        if (elements > 0)
            return false;
    }
    return true;
}

int64_t CXPLStructureRoot::CountElementsTo(CXPLPageHolder* holder, uint32_t from, __DK_FLOWPOSITION position)
{
    // The reverse of ElemOffsetToPosition, counted from the beginning of paragraph from. If a
    // paragraph on the way can't be read, the count stops there and leaves out the position's own
    // element index.
    int64_t count = 0;
    for (uint32_t i = from; i < position.nParaIndex; ++i) {
        uint32_t elements = 0;
        if (!ParagraphElements(holder, i, elements))
            return count;
        count += elements;
    }
    return count + position.nElemIndex;
}

int CXPLStructureRoot::LayoutElementPosition(int64_t element, __DK_FLOWPOSITION& position)
{
    // Element numbers of the layout start at m_layoutParagraph, so the walk starts there and not
    // at paragraph 0. The result is 1 when the element lies past the structure's end.
    std::unique_ptr<CXPLPageHolder> holder = MakePageHolder();
    position = ElemOffsetToPosition(holder.get(), m_layoutParagraph, element + m_layoutElement);
    return position.nParaIndex == kPageNoPosition ? 1 : 0;
}

__DK_BOX CXPLStructureRoot::PageBoxToDevice(const __DK_BOX& box) const
{
    // Origin and shift are in layout units, so they are added before the device matrix is applied.
    const __DK_BOX moved{box.x0 + m_pageOrigin, box.y0 + m_pageShift, box.x1 + m_pageOrigin, box.y1 + m_pageShift};
    return Engine != nullptr ? TransformDKBox(Engine->DeviceMatrix, moved) : moved;
}

__DK_POS CXPLStructureRoot::DevicePointToLayout(double x, double y) const
{
    // Undoes PageBoxToDevice in the opposite order: the inverse matrix first, then origin and
    // shift. A change to one of the two needs the same change in the other.
    __DK_POS point{x, y};
    if (Engine != nullptr)
        TransformDKPos(Engine->InverseMatrix, point);
    point.x -= m_pageOrigin;
    point.y -= m_pageShift;
    return point;
}

// ---- RenderPage ------------------------------------------------------------------------------

int CXPLStructureRoot::RenderPage(const __DK_FLOWRENDEROPTION* option, __DK_FLOWRENDERRESULT* result)
{
    if (option == nullptr || result == nullptr)
        return 5;
    // Written this way round so that NaN is refused as well as 0 and negative scales.
    if (!(option->dScale > 0))
        return kRootRenderScale;
    std::unique_ptr<ICPKOutputSystem> output;
    if (!option->bLayoutOnly) {
        if (option->pDevice == nullptr)
            return kRootRenderNoDevice;
        // The output is made before the lock is taken and before anything is forgotten, so a
        // request with an unusable device leaves the current page as it was.
        if (int rc = MakeOutput(option->nOutputType, option->pDevice, kRootRenderOutput, output); rc != 0)
            return rc;
    }
    CEosAutoRWLock guard(Lock, CEosAutoRWLock::kWrite);
    try {
        const int rc = RenderPageCore(*option, output.get(), *result);
        return rc == 1 ? kRootRenderCore : rc;
    } catch (const std::exception&) {
        // The layout may have stopped halfway; dropping it keeps the geometry calls from answering
        // out of a partial page.
        ForgetCurrentPage();
        return kRootRenderThrown;
    }
}

int CXPLStructureRoot::RenderPageCore(const __DK_FLOWRENDEROPTION& option, ICPKOutputSystem* output,
                                      __DK_FLOWRENDERRESULT& result)
{
    ClearLinkAreas();
    // The result starts from its defaults, so no value of an earlier call survives an early
    // return.
    result = __DK_FLOWRENDERRESULT();
    // A structure without content is a success: the empty page is both the first and the last.
    if (Parser == nullptr || Parser->IsEmpty()) {
        result.bDocBegin = true;
        result.bDocEnd = true;
        return 0;
    }
    if (output == nullptr && !option.bLayoutOnly)
        return 5;
    if (option.dScale <= kPageTolerance || option.nDPI < 1)
        return 5;
    FlowFrame frame;
    if (int rc = MakeFlowFrame(option.rcPaint, option.dStartOffset, frame); rc != 0)
        return rc;
    const double top = frame.Top;
    const double bottom = frame.Bottom;
    CXPLFlowLayoutEngine* engine = PrepareEngine(option.rcPaint, option.nDPI, option.dScale);
    if (engine == nullptr)
        return 1;
    std::unique_ptr<CXPLPageHolder> owned = MakePageHolder();
    CXPLPageHolder* holder = owned.get();
    const __DK_FLOWPOSITION start = option.posStart;
    // A start paragraph past the end is no failure either. The caller gets 0 rows, its own
    // position back and bDocEnd, so paging forward comes to a stop.
    if (Parser->Prepare(start.nParaIndex, holder) != 0 || Parser->GetParagraph(start.nParaIndex) == nullptr) {
        result.nRowCount = 0;
        result.posStart = result.posEnd = start;
        result.bDocBegin = false;
        result.bDocEnd = true;
        return 0;
    }
    uint32_t first = 0;
    uint32_t last = 0;
    // The last argument but two is the start's place on the page as a share of its height: 0 at
    // the top, 1 at the bottom.
    EstimateWindow(holder, start, (frame.Start - top) / (bottom - top), first, last);

    // The fill loop. Once the structure's beginning stands at the top, the
    // layout counts from element 0 placed at the top.
    double shift = 0;
    // startY is where the layout places the start element; shift moves finished lines without
    // laying them out again. Every coordinate taken from the engine below needs shift added.
    double startY = frame.Start;
    bool fromBeginning = false;
    bool aligned = false;
    int32_t before = 0;
    // Each pass collects the window, lays it out and measures its upper end T and lower end B
    // against the page. It either stops or widens the window for the next pass.
    for (int layouts = 0; layouts < kPageMaxLayouts; ++layouts) {
        CollectPieces(holder, first, last, start, before);
        if (fromBeginning)
            before = 0;
        // A window of empty paragraphs has nothing to lay out. T and B then both stay at the top,
        // and the window grows by a paragraph per pass until something shows or the structure
        // ends.
        if (!m_pieces.empty()) {
            if (engine->LayoutPieces(holder, &m_pieces, before, false, startY) != 0)
                return 1;
            FlattenPieces();
        }
        const std::vector<XPL_FLOWLINE>& lines = engine->Lines;
        const std::vector<XPL_FLOWBAND>& rows = engine->Bands;
        double T = top;
        double B = top;
        if (!lines.empty()) {
            T = lines.front().Top + shift;
            // The bottom is taken from the last row when there are rows, since a row can hold more
            // than one line.
            B = (rows.empty() ? lines.back().Bottom : rows.back().Bottom) + shift;
        }
        const bool roomTop = T - top > kPageTolerance;
        const bool roomBottom = B - bottom < -kPageTolerance;
        int64_t extra = 0;
        if ((roomTop || roomBottom) && T < B) {
            const double visible = std::min(bottom, B) - std::max(T, top);
            // Estimates the missing elements from the density so far. On a page from 0 to 800,
            // 2000 glyphs laid out from 100 to 500 leave 400 uncovered, which at the same density
            // is 2000 more. If the lines lie wholly outside the page, extra stays 0.
            if (visible >= 0)
                extra = int64_t(PositiveCeil(((bottom - top) - visible) / (B - T) * double(engine->Glyphs.size())));
        }
        bool forward = false;
        if (roomTop) {
            if (first == 0) {
                result.bDocBegin = true;
                // The first line moves to the top; a later layout counts
                // from element 0 placed there.
                B += top - T;
                if (B - bottom >= -kPageTolerance) {
                    shift += top - T;
                    break;
                }
                startY = top;
                shift = 0;
                fromBeginning = true;
                forward = true;
            } else {
                // Grows the window upwards until the estimate is used up; the paragraph that
                // exceeds it is included.
                int64_t left = extra;
                for (int64_t i = int64_t(first) - 1; i >= 0; --i) {
                    uint32_t elements = 0;
                    if (!ParagraphElements(holder, uint32_t(i), elements))
                        break;
                    first = uint32_t(i);
                    if (int64_t(elements) > left)
                        break;
                    left -= elements;
                }
                // With the bottom already covered, the wider window is laid out at once. Otherwise
                // it grows downwards in the same pass, which saves a layout.
                if (!roomBottom)
                    continue;
                forward = true;
            }
        } else {
            // Alignment is done once and only when the lines reach the top, so that the page
            // begins with a whole row. Later passes keep the shift found here.
            if (!aligned && shift == 0 && option.nAlignMode != 0) {
                aligned = true;
                const double previousShift = shift;
                // Paging backwards: the start stands at the bottom, and the page has to end just
                // before it.
                if (option.nAlignMode == 1 && frame.Start - bottom >= -kPageTolerance) {
                    if (rows.empty()) {
                        ForgetCurrentPage();
                        result = __DK_FLOWRENDERRESULT();
                        result.bDocBegin = true;
                        result.bDocEnd = true;
                        return 0;
                    }
                    int32_t band = 0;
                    // The row holding the last element before the start. With no element before
                    // it, element 0 is used.
                    engine->FindLineOfChar(std::max(before - 1, 0), &band);
                    band = std::clamp<int32_t>(band, 0, int32_t(rows.size()) - 1);
                    const XPL_FLOWBAND& row = rows[size_t(band)];
                    // The row normally gets its bottom onto the start: a row from 780 to 804 with
                    // the start at 800 gives a shift of -4. A row that reaches up to the top of
                    // the page or beyond is put with its top on the page's top instead, so that
                    // its beginning shows.
                    if (row.Top - top >= kPageTolerance)
                        shift = frame.Start - row.Bottom;
                    else
                        shift = top - row.Top;
                }
                for (const XPL_FLOWBAND& row : rows) {
                    // Paging forwards: the first row that reaches into the page is moved down
                    // until all of it shows. With the top at 0, a row from -6 to 14 gives a shift
                    // of 6.
                    if (option.nAlignMode == 2 && IsBelow(row.Bottom + shift, top)) {
                        shift = top - row.Top;
                        break;
                    }
                    // Paging backwards: a row cut by the top edge is left to the page before, and
                    // the first whole row moves up to the top. If that row stood at 12, everything
                    // moves up by 12 and the spare room ends up at the bottom.
                    if (option.nAlignMode == 1 && !IsAbove(row.Top + shift, top)) {
                        if (IsAbove(row.Top + shift, bottom))
                            shift = top - row.Top;
                        break;
                    }
                }
                // T and B were measured before the alignment, so B follows the change of shift;
                // the next test depends on it.
                B += shift - previousShift;
            }
            // The lines reach the top and the bottom: the page is full.
            if (B - bottom >= -kPageTolerance)
                break;
            forward = true;
        }
        if (forward) {
            int64_t left = extra;
            bool atEnd = false;
            // The window grows past the paragraphs laid out; only when none
            // follows them does the page end with them (the window that
            // grew to the structure's end is laid out once more).
            const uint32_t laidOut = last;
            for (uint64_t i = uint64_t(laidOut) + 1; i < kPageNoPosition; ++i) {
                uint32_t elements = 0;
                if (!ParagraphElements(holder, uint32_t(i), elements)) {
                    if (i == uint64_t(laidOut) + 1)
                        atEnd = true;
                    else
                        last = Parser->GetCount() > 0 ? Parser->GetCount() - 1 : 0;
                    break;
                }
                last = uint32_t(i);
                // Even with an estimate of 0 one more paragraph is taken, so each pass that goes
                // on makes progress.
                if (int64_t(elements) >= left)
                    break;
                left -= elements;
            }
            if (atEnd) {
                result.bDocEnd = true;
                break;
            }
        }
    }
    // Kept for the geometry calls, which turn the engine's coordinates into those of the page and
    // its element numbers into positions.
    m_pageShift = shift;
    m_pageOrigin = frame.Origin;
    m_layoutParagraph = first;
    m_layoutElement = 0;

    // The result: the rows from the first that reaches into the page to
    // the last that ends on it.
    const std::vector<XPL_FLOWLINE>& lines = engine->Lines;
    const std::vector<XPL_FLOWBAND>& rows = engine->Bands;
    // Nothing could be laid out. The page's line count is still 0 from ForgetCurrentPage, and the
    // result keeps the flags set above.
    if (lines.empty())
        return 0;
    int64_t b = 0;
    int64_t counted = 0;
    // b counts the lines of rows that end above the page, counted those of all rows up to the last
    // that ends on it. With rows of 1, 2 and 1 lines, the first above the top and the others on
    // the page, b is 1 and counted is 4, so the page has 3 lines.
    for (const XPL_FLOWBAND& row : rows) {
        const double rowBottom = row.Bottom + shift;
        if (rowBottom - bottom > kPageTolerance)
            break;
        if (rowBottom - top <= kPageTolerance)
            b += row.LineCount;
        counted += row.LineCount;
    }
    const int64_t lineTotal = int64_t(lines.size());
    b = std::min(b, lineTotal - 1);
    int64_t l = std::min(counted, lineTotal) - 1;
    // If no row ends on the page, as with one taller than the page, the page still takes line b.
    // Its end then lies after that line, and paging forward moves on.
    int64_t rowCount = 1;
    int64_t lastLine = b;
    if (l >= 0 && l + 1 - b > 0) {
        rowCount = l + 1 - b;
        lastLine = l;
    }
    // Copied: the position lookups below build paragraphs, and a cache trim
    // that reaches the window forgets the layout.
    const int64_t firstElement = lines[size_t(b)].First;
    const int64_t endElement = int64_t(lines[size_t(lastLine)].First) + lines[size_t(lastLine)].Count;

    // Drawing, before the paragraphs past the page are asked about.
    if (!option.bLayoutOnly && output != nullptr) {
        int64_t firstDrawn = b;
        int64_t lastDrawn = lastLine;
        // A band of 0 or more also lets a row that crosses the bottom edge be drawn, provided it
        // begins above the last band of the page. With the bottom at 800 and a band of 30, a row
        // from 760 to 815 is drawn and one from 780 to 815 is not. This changes only the drawing,
        // not the counted lines or the end position.
        if (option.dDrawBand >= 0) {
            const double band = option.dDrawBand;
            int64_t index = 0;
            bool firstFound = false;
            lastDrawn = -1;
            for (const XPL_FLOWBAND& row : rows) {
                const double rowTop = row.Top + shift;
                const double rowBottom = row.Bottom + shift;
                if (!firstFound && IsBelow(rowBottom, top) && IsAbove(rowBottom, top + band)) {
                    firstDrawn = index;
                    firstFound = true;
                }
                if (IsBelow(rowBottom, bottom) && IsBelow(rowTop, bottom - band))
                    break;
                index += row.LineCount;
                lastDrawn = index - 1;
            }
            lastDrawn = std::min(lastDrawn, lineTotal - 1);
        }
        // -1 means that the band left no row to draw; the device is then not opened at all.
        if (lastDrawn >= 0) {
            if (output->BeginDevice(option.nOutputType, option.pDevice, 0, nullptr, nullptr) != 1)
                return 1;
            StartDrawing(output, option.nRenderFlags, option.stGamma);
            engine->Render(holder, output, int32_t(firstDrawn), int32_t(lastDrawn), 0, frame.Origin, shift);
            output->EndDevice();
        }
    }

    result.nRowCount = static_cast<uint32_t>(rowCount);
    result.posStart = ElemOffsetToPosition(holder, first, firstElement);
    // The end is exclusive: it names the first element after the page, so it can serve as the
    // start of the next one.
    result.posEnd = ElemOffsetToPosition(holder, first, endElement);
    // Gives EstimateWindow the size of a page for the next call.
    PageElements = static_cast<uint32_t>(std::max<int64_t>(endElement - firstElement, 0));
    // The page is the first when it starts at element 0 and all the paragraphs before it are
    // empty. This replaces the flag the fill loop may have set.
    bool begin = result.posStart.nElemIndex == 0 && result.posStart.nParaIndex != kPageNoPosition;
    for (uint32_t i = result.posStart.nParaIndex; begin && i > 0; --i) {
        uint32_t elements = 0;
        if (ParagraphElements(holder, i - 1, elements) && elements > 0)
            begin = false;
    }
    result.bDocBegin = begin;
    // Asked after the drawing, because it may build paragraphs beyond the page.
    result.bDocEnd = result.posEnd.nParaIndex == kPageNoPosition || IsAtStructureEnd(holder, result.posEnd);
    m_pageFirstLine = static_cast<int32_t>(b);
    m_pageLineCount = static_cast<int32_t>(rowCount);
    return 0;
}

// ---- RenderPageFrom ----------------------------------------------------------------------------

int CXPLStructureRoot::RenderPageFrom(const __DK_FLOWANCHOROPTION* option, __DK_FLOWRENDERRESULT* result)
{
    if (option == nullptr || result == nullptr)
        return 5;
    // Puts a paging request into the terms of RenderPage, which does the checks of device and
    // scale, takes the lock and fills the result.
    __DK_FLOWRENDEROPTION request;
    request.nOutputType = option->nOutputType;
    request.pDevice = option->pDevice;
    request.nDPI = option->nDPI;
    request.rcPaint = option->rcPaint;
    request.dScale = option->dScale;
    request.nRenderFlags = option->nRenderFlags;
    request.stGamma = option->stGamma;
    request.bLayoutOnly = option->bLayoutOnly;
    const int32_t mode = StyleTable != nullptr ? StyleTable->GetWritingMode() : 0;
    double a = 0;
    double b = 0;
    // a is the edge where the page's flow ends and b the edge where it begins: bottom and top for
    // horizontal lines, left and right for vertical ones.
    if (mode == 0) {
        a = option->rcPaint.y1;
        b = option->rcPaint.y0;
    } else if (mode == 1) {
        a = option->rcPaint.x0;
        b = option->rcPaint.x1;
    } else {
        return 5;
    }
    // 2 fills a page downwards from anchor B, 1 a page that ends at anchor A, and 0 a page
    // downwards from anchor A. The alignment mode goes with the edge: 2 with the beginning, 1 with
    // the end.
    switch (option->nDirection) {
    case 2:
        request.posStart = option->posAnchorB;
        request.nAlignMode = 2;
        request.dStartOffset = b;
        break;
    case 1:
        request.posStart = option->posAnchorA;
        request.nAlignMode = 1;
        request.dStartOffset = a;
        break;
    case 0:
        request.posStart = option->posAnchorA;
        request.nAlignMode = 2;
        request.dStartOffset = b;
        break;
    default:
        return 5;
    }
    request.dDrawBand = b + (a - b) * option->dBandFraction;
    return RenderPage(&request, result);
}

// ---- RenderRange -------------------------------------------------------------------------------

int CXPLStructureRoot::RenderRange(const __DK_FLOWRANGEOPTION* option, int32_t* lineCount)
{
    if (option == nullptr || lineCount == nullptr)
        return 5;
    if (!(option->dScale > 0))
        return kRootRangeScale;
    std::unique_ptr<ICPKOutputSystem> output;
    if (!option->bLayoutOnly) {
        // Checked before the lock is taken, as in RenderPage, so a refused request keeps the
        // current page.
        if (option->pDevice == nullptr)
            return kRootRangeNoDevice;
        if (int rc = MakeOutput(option->nOutputType, option->pDevice, kRootRangeOutput, output); rc != 0)
            return rc;
    }
    try {
        const int rc = RenderRangeCore(*option, output.get(), *lineCount);
        return rc == 1 ? kRootRangeCore : rc;
    } catch (const std::exception&) {
        // RenderRangeCore takes the lock itself, and unwinding has released it by now, so it is
        // taken again to drop the page.
        CEosAutoRWLock guard(Lock, CEosAutoRWLock::kWrite);
        ForgetCurrentPage();
        return kRootRangeThrown;
    }
}

int CXPLStructureRoot::RenderRangeCore(const __DK_FLOWRANGEOPTION& option, ICPKOutputSystem* output,
                                       int32_t& lineCount)
{
    if (output == nullptr && !option.bLayoutOnly)
        return 5;
    if (option.dScale <= kPageTolerance || option.nDPI < 1)
        return 5;
    FlowFrame frame;
    if (int rc = MakeFlowFrame(option.rcPaint, 0, frame); rc != 0)
        return rc;
    // Set before the first step that can end early, so an empty range reports 0 lines.
    lineCount = 0;
    CEosAutoRWLock guard(Lock, CEosAutoRWLock::kWrite);
    CXPLFlowLayoutEngine* engine = PrepareEngine(option.rcPaint, option.nDPI, option.dScale);
    if (engine == nullptr || Parser == nullptr)
        return 1;
    std::unique_ptr<CXPLPageHolder> owned = MakePageHolder();
    CXPLPageHolder* holder = owned.get();
    const __DK_FLOWPOSITION start = option.posStart;
    const __DK_FLOWPOSITION end = option.posEnd;
    int32_t before = 0;
    // Whole paragraphs are collected, from the start's to the end's, even when the positions lie
    // inside them.
    CollectPieces(holder, start.nParaIndex, end.nParaIndex, start, before);
    if (m_pieces.empty())
        return 0;
    // s and e are the range's ends counted from the start paragraph's beginning. From paragraph 2,
    // element 10 to paragraph 4, element 5, with lengths 40 and 60, s is 10 and e is 105.
    int64_t s = CountElementsTo(holder, start.nParaIndex, start);
    int64_t e = CountElementsTo(holder, start.nParaIndex, end);
    int64_t startElement = start.nElemIndex;
    // A table's paragraph: the pieces before the table that end before the
    // start are left out.
    IXPLParagraph* startParagraph = Parser->GetParagraph(start.nParaIndex);
    auto* stored = dynamic_cast<CXPLParagraph*>(startParagraph);
    const bool startTable = stored != nullptr && stored->HasTable();
    if (startTable && startParagraph->GetDispPieces() != nullptr) {
        int64_t offset = 0;
        for (CXPLDispPiece* piece : *startParagraph->GetDispPieces()) {
            if (piece == nullptr || piece->GetType() == kXPLDispTable)
                break;
            const int64_t count = piece->GetCharCount();
            auto found = std::find(m_pieces.begin(), m_pieces.end(), piece);
            // A piece that is taken out shortens the list, so s, e and startElement go down by its
            // length to keep pointing at the same elements. offset stays put in that case, as the
            // next piece has moved up into the gap. With the start at 20, removing a piece of 8
            // makes it 12.
            if (offset + count <= startElement && found != m_pieces.end()) {
                m_pieces.erase(found);
                s -= count;
                e -= count;
                startElement -= count;
            } else {
                offset += count;
            }
        }
    }
    if (engine->LayoutPieces(holder, &m_pieces, int32_t(std::clamp<int64_t>(startElement, 0, INT32_MAX)), false,
                             frame.Top) != 0)
        return 1;
    FlattenPieces();
    const std::vector<XPL_FLOWLINE>& lines = engine->Lines;
    int64_t firstLine = 0;
    int64_t lastLine = int64_t(lines.size()) - 1;
    double h = 0;
    if (startTable) {
        // Skips the lines of a table's paragraph that end at or before the start; a line that
        // merely contains the start is kept.
        while (firstLine <= lastLine && lines[size_t(firstLine)].First + lines[size_t(firstLine)].Count <= s) {
            startElement -= lines[size_t(firstLine)].Count;
            ++firstLine;
        }
        if (firstLine <= lastLine)
            h = lines[size_t(firstLine)].Top;
    }
    IXPLParagraph* endParagraph = Parser->GetParagraph(end.nParaIndex);
    auto* endStored = dynamic_cast<CXPLParagraph*>(endParagraph);
    if (endStored != nullptr && endStored->HasTable()) {
        // Drops lines from the back as long as they reach past the end, so a table's line is shown
        // only when it lies wholly within the range.
        while (lastLine >= firstLine && lines[size_t(lastLine)].First + lines[size_t(lastLine)].Count > e)
            --lastLine;
    }
    const int64_t count = lastLine - firstLine + 1;
    // No line is left between the two cuts, which is a success with 0 lines.
    if (count <= 0)
        return 0;
    lineCount = static_cast<int32_t>(count);
    m_pageShift = frame.Top - h;
    m_pageOrigin = frame.Origin;
    m_pageFirstLine = static_cast<int32_t>(firstLine);
    m_pageLineCount = static_cast<int32_t>(count);
    PageElements = static_cast<uint32_t>(std::max<int64_t>(
        int64_t(lines[size_t(lastLine)].First) + lines[size_t(lastLine)].Count - lines[size_t(firstLine)].First, 0));
    // The layout's elements count from the start paragraph's beginning.
    m_layoutParagraph = start.nParaIndex;
    m_layoutElement = 0;
    if (!option.bLayoutOnly) {
        if (output->BeginDevice(option.nOutputType, option.pDevice, 0, nullptr, nullptr) != 1)
            return 1;
        StartDrawing(output, option.nRenderFlags, option.stGamma);
        engine->Render(holder, output, int32_t(firstLine), int32_t(lastLine), 0, m_pageOrigin, m_pageShift);
        output->EndDevice();
    }
    return 0;
}

// ---- Lines of the current page -------------------------------------------------------------------

int CXPLStructureRoot::GetLineAtPoint(double x, double y, int32_t* line)
{
    if (line == nullptr)
        return 5;
    CEosAutoRWLock guard(Lock, CEosAutoRWLock::kRead);
    if (Engine == nullptr)
        return kRootLineAtPointNoEngine;
    // Only y decides on the line. x merely has to be positive, and NaN is refused for both.
    if (!(x > 0) || !(y > 0))
        return 5;
    if (m_pageLineCount == 0)
        return 1;
    double previousBottom = 0;
    // Lines are numbered from the page's first, not from the layout's. Below the last line the
    // loop runs out and the answer is the line count, one past the last number.
    for (int32_t i = 0; i < m_pageLineCount; ++i) {
        const int64_t index = int64_t(m_pageFirstLine) + i;
        if (index < 0 || size_t(index) >= Engine->Lines.size())
            return kRootLineAtPointBox;
        const XPL_FLOWLINE& record = Engine->Lines[size_t(index)];
        const __DK_BOX box = PageBoxToDevice({record.Left, record.Top, record.Right, record.Bottom});
        // The device matrix may turn the box over, so the upper and lower edges are sorted out
        // again.
        const double top = std::min(box.y0, box.y1);
        const double bottomEdge = std::max(box.y0, box.y1);
        // Everything above the first line belongs to it too.
        if (i == 0) {
            if (bottomEdge >= y) {
                *line = 0;
                return 0;
            }
        } else {
            // The gap between two lines is split in the middle. If one ends at 20 and the next
            // begins at 30, y up to 25 belongs to the upper line and anything more to the lower
            // one.
            if (y <= top - (top - previousBottom) / 2) {
                *line = i - 1;
                return 0;
            }
            if (bottomEdge >= y) {
                *line = i;
                return 0;
            }
        }
        previousBottom = bottomEdge;
    }
    *line = m_pageLineCount;
    return 0;
}

int CXPLStructureRoot::GetLineBox(int32_t line, __DK_BOX* box, __DK_FLOWPOSITION* start)
{
    CEosAutoRWLock guard(Lock, CEosAutoRWLock::kRead);
    if (Engine == nullptr)
        return kRootLineBoxNoEngine;
    const int64_t index = int64_t(m_pageFirstLine) + line;
    // The limit is the layout, not the page: a number past the page's last line still works while
    // the engine has such a line.
    if (line < 0 || index >= int64_t(Engine->Lines.size()))
        return 5;
    const XPL_FLOWLINE& record = Engine->Lines[size_t(index)];
    if (box != nullptr)
        *box = PageBoxToDevice({record.Left, record.Top, record.Right, record.Bottom});
    if (start != nullptr) {
        // Looked up in a local so that *start is untouched on failure; the box has been filled in
        // by then.
        __DK_FLOWPOSITION position;
        if (LayoutElementPosition(record.First, position) != 0)
            return kRootLineBoxPosition;
        *start = position;
    }
    return 0;
}

int CXPLStructureRoot::GetLineElements(int32_t line, __DK_BOX* box, __DK_FLOWPOSITION* start, int32_t* count,
                                       XEK_FLOWELEMRECT** elements)
{
    // Cleared before any check, so after a failure the caller never finds an old array or count.
    if (count != nullptr)
        *count = 0;
    if (elements != nullptr)
        *elements = nullptr;
    CEosAutoRWLock guard(Lock, CEosAutoRWLock::kRead);
    if (Engine == nullptr)
        return kRootLineElementsNoEngine;
    const int64_t index = int64_t(m_pageFirstLine) + line;
    if (line < 0 || index >= int64_t(Engine->Lines.size()))
        return 5;
    const XPL_FLOWLINE& record = Engine->Lines[size_t(index)];
    if (box != nullptr)
        *box = PageBoxToDevice({record.Left, record.Top, record.Right, record.Bottom});
    __DK_FLOWPOSITION position;
    if (LayoutElementPosition(record.First, position) != 0)
        return kRootLineElementsPosition;
    if (start != nullptr)
        *start = position;
    if (count != nullptr)
        *count = record.Count;
    // An empty line, or a caller that wants no elements, is a success without an array.
    if (record.Count <= 0 || elements == nullptr)
        return 0;
    // The array is made with new[] and passes to the caller on success; on failure it is deleted
    // here.
    auto* records = new XEK_FLOWELEMRECT[size_t(record.Count) + 1];
    int32_t room = record.Count;
    if (Engine->GetRangeRects(static_cast<int32_t>(index), true, records, &room, 0, 0) != 0) {
        delete[] records;
        return kRootLineElementsRects;
    }
    for (int32_t i = 0; i < record.Count; ++i) {
        XEK_FLOWELEMRECT& element = records[i];
        // Records of kind 1 carry an origin besides their box, and it needs the same origin, shift
        // and matrix as the box to stay in place against it.
        if (element.Kind == 1) {
            __DK_POS origin{element.X + m_pageOrigin, element.Y + m_pageShift};
            TransformDKPos(Engine->DeviceMatrix, origin);
            element.X = origin.x;
            element.Y = origin.y;
        }
        element.Box = PageBoxToDevice(element.Box);
    }
    *elements = records;
    return 0;
}

// ---- Range rectangles ------------------------------------------------------------------------

int CXPLStructureRoot::GetRangeRects(const __DK_FLOWPOSITION* start, const __DK_FLOWPOSITION* end, __DK_BOX** rects,
                                     int32_t* count)
{
    // Kind 0 takes the elements of every kind.
    return GetRangeRectsOfKind(start, end, 0, rects, count);
}

int CXPLStructureRoot::GetRangeRectsOfKind(const __DK_FLOWPOSITION* start, const __DK_FLOWPOSITION* end, int32_t kind,
                                           __DK_BOX** rects, int32_t* count)
{
    if (rects != nullptr)
        *rects = nullptr;
    if (count != nullptr)
        *count = 0;
    if (start == nullptr || end == nullptr || rects == nullptr || count == nullptr)
        return 5;
    CEosAutoRWLock guard(Lock, CEosAutoRWLock::kRead);
    if (Engine == nullptr)
        return kRootRangeRectsNoEngine;
    const std::vector<XPL_FLOWLINE>& lines = Engine->Lines;
    if (lines.empty())
        return kRootRangeRectsNoLines;
    // Orders positions by paragraph and then by element. A position past the end, with
    // kPageNoPosition in both fields, comes after all others.
    auto before = [](const __DK_FLOWPOSITION& a, const __DK_FLOWPOSITION& b) {
        return a.nParaIndex < b.nParaIndex || (a.nParaIndex == b.nParaIndex && a.nElemIndex < b.nElemIndex);
    };
    // An empty range is refused along with a reversed one.
    if (!before(*start, *end))
        return 5;
    // The lines' start positions, from the page's first line on.
    std::unique_ptr<CXPLPageHolder> holder = MakePageHolder();
    // starts[i] belongs to line firstIndex + i. It covers all lines from the page's first to the
    // layout's last, so a range may reach past the page into lines that are laid out.
    std::vector<__DK_FLOWPOSITION> starts;
    const int64_t firstIndex = std::max(m_pageFirstLine, 0);
    for (size_t i = size_t(firstIndex); i < lines.size(); ++i)
        starts.push_back(ElemOffsetToPosition(holder.get(), m_layoutParagraph,
                                              int64_t(lines[i].First) + m_layoutElement));
    if (starts.empty())
        return kRootRangeRectsNoLines;
    int64_t firstLine = -1;
    // The range begins on the line before the first one that starts after it. With lines starting
    // at elements 0, 40 and 80 and a range from 50, that is the line at 40. A range that begins
    // before the page starts on its first line.
    for (size_t i = 0; i < starts.size(); ++i) {
        if (before(*start, starts[i])) {
            firstLine = i == 0 ? 0 : int64_t(i) - 1;
            break;
        }
    }
    // No line starts after the range's beginning, so it lies on the last line or beyond. Beyond is
    // recognised only by a later paragraph.
    if (firstLine < 0) {
        if (starts.back().nParaIndex < start->nParaIndex && starts.back().nParaIndex != kPageNoPosition)
            return kRootRangeRectsBeforeStart;
        firstLine = int64_t(starts.size()) - 1;
    }
    int64_t lastLine = int64_t(starts.size()) - 1;
    for (size_t i = 0; i < starts.size(); ++i) {
        // The end is exclusive, so a line that starts exactly at it is no longer touched: with
        // lines at 0, 40 and 80 and the end at 80, the last line is the one at 40. If even the
        // first line starts there or later, the range ends before the page.
        if (!before(starts[i], *end)) {
            if (i == 0)
                return kRootRangeRectsNoLastLine;
            lastLine = int64_t(i) - 1;
            break;
        }
    }
    std::vector<__DK_BOX> boxes;
    bool previousTaken = false;
    for (int64_t line = firstLine; line <= lastLine; ++line) {
        const size_t index = size_t(firstIndex + line);
        const XPL_FLOWLINE& record = lines[index];
        // One slot more than the line has elements, for the end glyph that total counts in when
        // the line has one.
        std::vector<XEK_FLOWELEMRECT> elements(size_t(std::max(record.Count, 0)) + 1);
        int32_t room = static_cast<int32_t>(elements.size());
        if (record.Count > 0 && Engine->GetRangeRects(static_cast<int32_t>(index), false, elements.data(), &room,
                                                      0, 0) != 0)
            return kRootRangeRectsLine;
        const int32_t total = record.Count > 0 ? room + (record.EndGlyph.CharCode != 0 ? 1 : 0) : 0;
        const __DK_FLOWPOSITION lineStart = starts[size_t(line)];
        int32_t from = 0;
        int32_t to = total;
        // The first and last lines are cut to the range. For a line starting at element 40, a
        // range from 50 begins at its element 10, and an end at 80 stops before its element 40.
        // The difference of the indexes means something only within one paragraph, hence the
        // check.
        if (line == firstLine && lineStart.nParaIndex == start->nParaIndex && start->nElemIndex > lineStart.nElemIndex)
            from = static_cast<int32_t>(std::min<int64_t>(start->nElemIndex - lineStart.nElemIndex, total));
        if (line == lastLine && lineStart.nParaIndex == end->nParaIndex)
            to = static_cast<int32_t>(std::min<int64_t>(int64_t(end->nElemIndex) - lineStart.nElemIndex, total));
        for (int32_t i = from; i < to; ++i) {
            const XEK_FLOWELEMRECT& element = elements[size_t(i)];
            // An element of another kind interrupts the run, so the boxes on either side of it are
            // not joined across it.
            if (kind != 0 && element.Kind != kind) {
                previousTaken = false;
                continue;
            }
            const __DK_BOX box = element.Box;
            if (previousTaken && !boxes.empty()) {
                __DK_BOX& last = boxes.back();
                // Neighbours are joined when they stand on about the same row: their bottoms
                // differ by less than half the smaller height, or they overlap by more than half
                // of it. For 10 to 30 and 8 to 18, the bottoms differ by 12, but the overlap is 8
                // and half the smaller height 5, so a small raised character joins its row.
                const double h = box.y1 - box.y0;
                const double o = last.y1 - last.y0;
                const double m = std::min(h, o);
                const double overlap = h + o - (std::max(box.y1, last.y1) - std::min(box.y0, last.y0));
                if (std::fabs(box.y1 - last.y1) < m / 2 || overlap > m / 2) {
                    last = UnionDKBox(last, box);
                    continue;
                }
            }
            boxes.push_back(box);
            previousTaken = true;
        }
    }
    if (boxes.empty())
        return kRootRangeRectsNone;
    // The boxes are joined in layout coordinates and converted only now, so the row test doesn't
    // depend on the device matrix. The array is made with new[] and passes to the caller.
    auto* out = new __DK_BOX[boxes.size()];
    for (size_t i = 0; i < boxes.size(); ++i)
        out[i] = PageBoxToDevice(boxes[i]);
    *rects = out;
    *count = static_cast<int32_t>(boxes.size());
    return 0;
}

// ---- Hits and links --------------------------------------------------------------------------

int CXPLStructureRoot::HitTestRange(const __DK_POS* a, const __DK_POS* b, __DK_FLOWPOSITION* positionA,
                                    __DK_FLOWPOSITION* positionB)
{
    if (a == nullptr || b == nullptr || positionA == nullptr || positionB == nullptr)
        return 5;
    CEosAutoRWLock guard(Lock, CEosAutoRWLock::kRead);
    if (Engine == nullptr)
        return kRootHitNoEngine;
    if (Engine->Lines.empty() || m_pageLineCount == 0)
        return kRootHitNothing;
    // The hit test works on the engine's coordinates, so the points lose the page's shift and
    // origin first. The two are looked up separately and not put in order.
    const __DK_POS pointA = DevicePointToLayout(a->x, a->y);
    const __DK_POS pointB = DevicePointToLayout(b->x, b->y);
    int32_t first = 0;
    int32_t second = 0;
    if (Engine->HitTest(pointA, m_pageFirstLine, m_pageLineCount, &first, 0, 0) != 0)
        return kRootHitFirst;
    if (Engine->HitTest(pointB, m_pageFirstLine, m_pageLineCount, &second, 0, 0) != 0)
        return kRootHitSecond;
    // The end is exclusive.
    ++second;
    if (LayoutElementPosition(first, *positionA) != 0)
        return kRootHitFirstPosition;
    if (LayoutElementPosition(second, *positionB) != 0) {
        // Past the last element: just after it.
        if (LayoutElementPosition(second - 1, *positionB) != 0)
            return kRootHitSecondPosition;
        // Example: if the last element is number 9 of its paragraph, the end becomes 10 in the
        // same paragraph.
        ++positionB->nElemIndex;
    }
    return 0;
}

void CXPLStructureRoot::ClearLinkAreas()
{
    // The areas are made again at the next GetLinkAt. They hold device boxes of one layout, so
    // they must go whenever the page does.
    m_linkAreas.clear();
    m_linkAreasBuilt = false;
}

void CXPLStructureRoot::BuildLinkAreas()
{
    m_linkAreas.clear();
    // Set even when there is no engine, so an empty result is not worked out again at each call.
    m_linkAreasBuilt = true;
    if (Engine == nullptr)
        return;
    const std::vector<XPL_FLOWGLYPH>& glyphs = Engine->Glyphs;
    // Runs in step with the engine's glyphs: a piece of n characters owns the next n glyphs. This
    // holds only while m_pieces is the flat list in layout order.
    size_t element = 0;
    for (CXPLDispPiece* piece : m_pieces) {
        if (piece == nullptr)
            continue;
        const size_t count = static_cast<size_t>(std::max(piece->GetCharCount(), 0));
        const std::vector<const XPLDispReference*>* links = piece->GetReferences();
        if (links != nullptr && !links->empty() && element < glyphs.size()) {
            LinkArea area;
            // One box per glyph rather than one for the piece, because a link's text can run over
            // several lines. The second bound stops at the glyphs the layout really has.
            for (size_t i = element; i < element + count && i < glyphs.size(); ++i)
                area.Boxes.push_back(PageBoxToDevice({glyphs[i].Left, glyphs[i].Top, glyphs[i].Right, glyphs[i].Bottom}));
            area.Links.assign(links->begin(), links->end());
            m_linkAreas.push_back(std::move(area));
        }
        // Pieces without links move the count on as well, or the areas after them would be
        // displaced.
        element += count;
    }
}

int CXPLStructureRoot::GetLinkAt(double x, double y, const XPLDispReference* const** links, int32_t* count)
{
    if (links != nullptr)
        *links = nullptr;
    if (count != nullptr)
        *count = 0;
    if (links == nullptr || count == nullptr)
        return 5;
    {
        // Building changes members and needs the write lock. The block gives it up before the read
        // lock is taken for the search.
        CEosAutoRWLock guard(Lock, CEosAutoRWLock::kWrite);
        if (!m_linkAreasBuilt)
            BuildLinkAreas();
    }
    CEosAutoRWLock guard(Lock, CEosAutoRWLock::kRead);
    for (const LinkArea& area : m_linkAreas) {
        for (const __DK_BOX& box : area.Boxes) {
            // Edges count as inside, and the first area that matches wins. The caller gets a
            // pointer into the area's own list, which lasts only until the link areas are cleared
            // or built again.
            if (x >= box.x0 && x <= box.x1 && y >= box.y0 && y <= box.y1) {
                *links = area.Links.data();
                *count = static_cast<int32_t>(area.Links.size());
                return 0;
            }
        }
    }
    return 1;
}

const wchar_t* CXPLStructureRoot::GetLinkTarget(const XPLDispReference* link)
{
    // The tag tells what the reference really is, so the cast below may only follow this check.
    // References of other kinds have no target text and give null.
    if (link == nullptr || link->Tag != XPL_QUOTEREF::kXPLQuoteRefKind)
        return nullptr;
    const auto* quote = static_cast<const XPL_QUOTEREF*>(link);
    if (quote->Annotation == nullptr)
        return nullptr;
    // The annotation makes its text under its own mutex.
    CEosAutoRWLock guard(Lock, CEosAutoRWLock::kRead);
    return quote->Annotation->GetQuoteText(Document);
}
