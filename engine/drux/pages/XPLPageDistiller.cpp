/*
 * Answers questions about points on one page: which text lies near a point or between two points,
 * which image is under a point, and which action sits there to be reported or run. Text queries go
 * through DistillerWalkCodes, which numbers the text codes as it meets them. FindNearestCode picks
 * a code for a point, and a flow selection then walks again and compares those numbers, so both
 * walks need the same settings and one unbroken hold of the page lock. A selection fills m_runs
 * with pieces, from which BuildText makes the output. Image and action queries enumerate graphic
 * units instead and stop at the first hit. Where both locks are needed, the page lock is taken
 * first and the distiller's own lock second.
 */
#include "drux/pages/XPLPageDistiller.h"

#include "drux/core/XPLFileData.h"
#include "drux/interactive/XPLActions.h"
#include "drux/pages/XPLAnnotation.h"
#include "drux/pages/XPLContent.h"
#include "drux/pages/XPLGraphicRef.h"
#include "drux/pages/XPLGraphicUnitEnumerator.h"
#include "drux/pages/XPLPage.h"
#include "drux/pages/images/XPLImage.h"
#include "drux/text/XPLText.h"
#include "drux/text/XPLTextCodeIterator.h"
#include "foundation/Geometry2D.h"
#include "render/DecoderStream.h"
#include "render/ImageDecoder.h"
#include "render/RenderBitmap.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>

namespace {

// Slack per coordinate for rounding left by matrix mapping. It only decides whether two
// coordinates count as equal; how near a point must be to a code is derived from the size of that
// code's box.
constexpr double kDistillerTolerance = 0.0001;

// One text code of the page's walk with its page box.
struct DistillerCode {
    // Null when the walked unit is not a CXPLGraphicRef, so a visitor has to test it before use.
    CXPLGraphicRef* Reference = nullptr;
    __DK_MATRIX Matrix{1, 0, 0, 1, 0, 0};
    CXPLText* Text = nullptr;
    XPL_TEXTCODE* Code = nullptr;
    // Position in the walk, counted from 0. It can be compared between two walks only if both ran
    // with the same enterComposites and seenOnly over unchanged content.
    int64_t Ordinal = 0;
    __DK_BOX Box{0, 0, 0, 0};
};

// Calls `visit` with every text code of the content in drawing order until
// it answers false: of the texts whose text a reader may take, or with
// `seenOnly` of all a reader may see.
template <typename Visit>
void DistillerWalkCodes(CXPLPage* page, bool enterComposites, Visit visit, bool seenOnly = false)
{
    CXPLContent* content = page->GetContent();
    // The page-level gate and the iterator's filter on the next line change together. With
    // seenOnly, text that may be viewed but not read is still visited, which suits hit tests but
    // must not be used to hand out characters. A refused page looks the same to the caller as an
    // empty one.
    if (content == nullptr || !(seenOnly ? page->MayBeSeen() : page->MayReadContent(kXPLReadText)))
        return;
    CXPLTextCodeIterator codes(content, enterComposites, seenOnly ? kXPLUnitsViewable : kXPLUnitsTextReadable);
    DistillerCode current;
    while (codes.Next() != 0) {
        CXPLBaseUnit* reference = nullptr;
        codes.GetCurrent(&reference, &current.Matrix, &current.Text, &current.Code);
        current.Reference = dynamic_cast<CXPLGraphicRef*>(reference);
        if (current.Text != nullptr && current.Code != nullptr) {
            current.Box = TransformDKBox(current.Matrix, current.Code->Bounds);
            if (!visit(current))
                return;
        }
        // Counted even when the step had no text or code and was not visited, so the number
        // depends on the walk alone and not on what a visitor does.
        ++current.Ordinal;
    }
}

bool DistillerSameBox(const __DK_BOX& a, const __DK_BOX& b)
{
    // Compares edge by edge, so 10.00005 and 10 count as the same edge while 10.001 and 10 do not.
    return std::fabs(a.x0 - b.x0) <= kDistillerTolerance && std::fabs(a.y0 - b.y0) <= kDistillerTolerance &&
           std::fabs(a.x1 - b.x1) <= kDistillerTolerance && std::fabs(a.y1 - b.y1) <= kDistillerTolerance;
}

// The code's expanded text from first to last (both within it).
CUnicodeString DistillerRangeText(const XPL_TEXTCODE& code, int32_t first, int32_t last)
{
    CUnicodeString text;
    code.GetExpandedText(text);
    if (text.IsEmpty() || first > last)
        return CUnicodeString();
    // Clamps to the expanded text: for a length of 5, the range 2 to 9 becomes 2 to 4 and yields
    // three characters. The second test below catches ranges wholly outside, such as 7 to 9, which
    // becomes 7 to 4 and yields an empty string.
    first = std::max(first, 0);
    last = std::min<int32_t>(last, int32_t(text.GetLength()) - 1);
    if (first > last)
        return CUnicodeString();
    return text.Mid(uint32_t(first), uint32_t(last - first + 1));
}

int32_t DistillerLastIndex(const XPL_TEXTCODE& code)
{
    // Counts expanded characters, the same measure DistillerRangeText cuts by. An empty code gives
    // -1, which that function turns into an empty text.
    return int32_t(code.GetExpandedLength()) - 1;
}

// A run of the selection: the code's characters first to last with the
// page box of that range.
XEK_TEXTPIECE* DistillerRun(const DistillerCode& code, int32_t first, int32_t last)
{
    // The caller takes ownership. Both selection methods put the run into m_runs->Pieces and
    // delete it when the next selection begins.
    auto* run = new XEK_TEXTPIECE();
    run->Rotation = code.Text->ReadDirection;
    // The bounds are computed for the character range in the text's own space and only then mapped
    // by the walk's matrix, so the box covers just the selected part of the code.
    run->Box = TransformDKBox(code.Matrix, code.Text->GetCodeBounds(code.Code, first, last, true));
    run->Text = DistillerRangeText(*code.Code, first, last);
    return run;
}

// The point in the unit space of a reference; false when its matrix cannot
// be inverted.
bool DistillerUnitPoint(const CXPLGraphicRef& reference, double x, double y, __DK_POS* point)
{
    __DK_MATRIX inverse;
    // A matrix that flattens the unit, for example one with a zero scale, has no inverse. The
    // output point is left untouched then and the callers pass over the unit.
    if (InvertDKMatrix(*reference.GetCTM(), inverse) == 0)
        return false;
    *point = __DK_POS{x, y};
    TransformDKPos(inverse, *point);
    return true;
}

// The first action of the unit whose region holds the point (unit space),
// whose event is accepted and that has a first operation.
template <typename Accept>
CXPLAction* DistillerActionAt(CXPLGraphicUnit& unit, const __DK_POS& point, Accept accept)
{
    if (unit.Actions == nullptr || unit.Actions->Actions == nullptr)
        return nullptr;
    for (CXPLAction* action : *unit.Actions->Actions) {
        // Callers dereference Operations->front() on the returned action without a test of their
        // own, so these checks are what makes that valid.
        if (action == nullptr || action->Operations == nullptr || action->Operations->empty() ||
            action->Operations->front() == nullptr)
            continue;
        if (!accept(int32_t(action->Event)) || action->HitTest(point.x, point.y) == 0)
            continue;
        return action;
    }
    return nullptr;
}

// Straight alpha-red-green-blue words of a decoded picture.
std::unique_ptr<uint32_t[]> DistillerStraightPixels(const CRenderBitmap& bitmap)
{
    const int32_t width = bitmap.Width();
    const int32_t height = bitmap.Height();
    // The sizes are widened before multiplying, since 50000 by 50000 would already overflow a
    // 32-bit int. The result is packed with exactly width words per row, whatever the spacing of
    // the bitmap's rows.
    std::unique_ptr<uint32_t[]> pixels(new uint32_t[size_t(width) * size_t(height)]);
    auto straight = [](uint32_t premultiplied) {
        const uint32_t alpha = premultiplied >> 24;
        // Fully transparent pixels carry no recoverable colour, and the division below would be by
        // zero.
        if (alpha == 0)
            return uint32_t(0);
        // Undoes the multiplication by alpha, rounding to nearest: with alpha 128 a channel of 64
        // gives (64 * 255 + 64) / 128 = 128. The cap matters when a channel exceeds its alpha: 120
        // at alpha 100 would give 306, which would spill into the neighbouring channel.
        auto channel = [alpha](uint32_t value) { return std::min<uint32_t>(255, (value * 255 + alpha / 2) / alpha); };
        return (alpha << 24) | (channel((premultiplied >> 16) & 0xFF) << 16) |
               (channel((premultiplied >> 8) & 0xFF) << 8) | channel(premultiplied & 0xFF);
    };
    for (int32_t y = 0; y < height; ++y) {
        uint32_t* out = pixels.get() + size_t(y) * size_t(width);
        // Indexed bitmaps hold one byte per pixel, so the palette entry is looked up first and
        // then converted like a 32-bit pixel.
        if (bitmap.GetFormat() == CRenderBitmap::kIndex8) {
            const uint8_t* row = bitmap.Row8(y);
            for (int32_t x = 0; x < width; ++x)
                out[x] = straight(bitmap.Palette()[row[x]]);
        } else {
            const uint32_t* row = bitmap.Row32(y);
            for (int32_t x = 0; x < width; ++x)
                out[x] = straight(row[x]);
        }
    }
    return pixels;
}

}  // namespace

// The page and its lock are borrowed: the destructor releases neither, so both have to outlive the
// distiller. Only m_lock, the runs and the pixels belong to this object.
CXPLPageDistiller::CXPLPageDistiller(CXPLPage* page, EosRWLockHandle pageLock)
    : Page(page), PageLock(pageLock), m_runs(std::make_unique<XEK_TEXTBLOCK>())
{
    EosRWLockCreate(&m_lock);
}

CXPLPageDistiller::~CXPLPageDistiller()
{
    m_runs.reset();
    m_pixels.reset();
    EosRWLockDestroy(&m_lock);
}

void* CXPLPageDistiller::QueryInterface(int32_t identifier)
{
    // Each cast names the interface before the pointer becomes void*, because with several bases
    // the address of each can differ. Identifiers not handled here are passed on to the page, and
    // the answer is null without one.
    if (identifier == kXEKIIDPageDistiller)
        return static_cast<IXEKPageDistiller*>(this);
    if (identifier == kXEKIIDPage)
        return static_cast<IXEKPage*>(Page);
    return Page != nullptr ? Page->QueryInterface(identifier) : nullptr;
}

// ---- The nearest code ------------------------------------------------------------------------

CXPLPageDistiller::CodeHit CXPLPageDistiller::FindNearestCode(double x, double y, double x2, double y2, bool end,
                                                               bool enterComposites)
{
    // The start point looks forward to the end point; the end point looks
    // back.
    const bool forwardH = std::fabs(x - x2) <= kDistillerTolerance ? y < y2 : x < x2;
    // When the points differ by no more than the tolerance on one axis, the other axis decides for
    // both. A drag from (10, 50) to (200, 50) is forward both ways because 10 < 200; the call for
    // its end point swaps the arguments and gets backward both ways.
    const bool forwardV = std::fabs(y - y2) <= kDistillerTolerance ? x < x2 : y < y2;
    constexpr double kFar = std::numeric_limits<double>::infinity();
    struct Candidate {
        DistillerCode Code;
        double Distance = kFar;
        bool Set = false;
    };
    Candidate answer;
    // Lower is better: 0 the point is inside the box, 1 just above or below it, 2 just beside it
    // on the line, 3 diagonally close, 4 nothing near yet. A better category replaces a worse one,
    // and within a category the first code walked stays.
    int32_t category = 4;
    Candidate line;
    // The nearest codes that did not become the answer, kept by relation to the point: beside it,
    // above or below it, and diagonal in the looking direction. They are used only when no code
    // was near enough.
    Candidate column;
    Candidate ahead;
    auto remember = [](Candidate& candidate, const DistillerCode& code, double d) {
        // Strictly less, so of two codes at equal distance the one walked first stays. The
        // infinite starting distance lets the first finite one in.
        if (d < candidate.Distance) {
            candidate.Code = code;
            candidate.Distance = d;
            candidate.Set = true;
        }
    };
    DistillerWalkCodes(Page, enterComposites, [&](const DistillerCode& code) {
        const __DK_BOX& box = code.Box;
        // Containment ends the walk at once, so where boxes overlap the first code walked wins.
        // The test uses the untouched page box and comes before the check for empty codes, so an
        // empty code can still be hit this way.
        if (box.x0 <= x && x <= box.x1 && box.y0 <= y && y <= box.y1) {
            answer.Code = code;
            answer.Set = true;
            category = 0;
            return false;
        }
        const uint32_t characters = code.Code->Text.GetLength();
        // The width limit below divides by this count. With zero characters it would become
        // infinite and an empty code at almost any distance on the line would pass as near.
        if (characters == 0)
            return true;
        // The box moved into the text's reading frame.
        const double w = box.x1 - box.x0;
        const double h = box.y1 - box.y0;
        double l = box.x0;
        double t = box.y0;
        double r = box.x1;
        double b = box.y1;
        switch (code.Text->ReadDirection) {
        case 270:
            l = x + (box.y1 - y);
            t = y + (box.x0 - x);
            r = l + h;
            b = t + w;
            break;
        case 180:
            l = box.x1;
            t = box.y1;
            r = box.x1 + w;
            b = box.y1 + h;
            break;
        case 90:
            l = x + (box.y0 - y);
            t = y + (box.x1 - x);
            r = l + h;
            b = t + w;
            break;
        default:
            break;
        }
        if (t <= y && y <= b) {
            // Measured to the edge the search meets first, so a code already passed is charged its
            // full width as well. The limit is the average character width: a box from 100 to 160
            // with 6 characters allows less than 10, so a forward search from x = 95 is near at
            // distance 5.
            const double d = forwardH ? std::fabs(l - x) : std::fabs(r - x);
            if (category >= 3 && d < (r - l) / characters) {
                answer.Code = code;
                answer.Set = true;
                category = 2;
            } else {
                remember(line, code, d);
            }
        } else if (l <= x && x <= r) {
            // Near means less than half the height: for a box from 100 to 112 the limit is 6, so a
            // forward search from y = 95 takes it at distance 5.
            const double d = forwardV ? std::fabs(t - y) : std::fabs(b - y);
            if (category >= 2 && d < (b - t) / 2) {
                answer.Code = code;
                answer.Set = true;
                category = 1;
            } else {
                // Also reached by close codes that came after a better or equal category was set.
                // That does no harm, as these candidates are ignored once there is an answer.
                remember(column, code, d);
            }
        } else if ((x > r) != forwardH && (y > b) != forwardV) {
            // The gaps on the two axes are added, and the limit is one full height: 5 across and 4
            // down make 9, which is near for a box 12 high. Codes lying behind the looking
            // direction on either axis are not considered at all.
            const double d = std::fabs(forwardH ? l - x : x - r) + std::fabs(forwardV ? t - y : y - b);
            if (category == 4 && d < b - t) {
                answer.Code = code;
                answer.Set = true;
                category = 3;
            } else {
                remember(ahead, code, d);
            }
        }
        return true;
    });

    CodeHit hit;
    auto take = [&hit](const DistillerCode& code) {
        hit.Reference = code.Reference;
        hit.Matrix = code.Matrix;
        hit.Text = code.Text;
        hit.Code = code.Code;
        hit.Ordinal = code.Ordinal;
    };
    auto indexAt = [&hit, end](double px, double py) {
        return hit.Text->GetCodeIndexAtPoint(&hit.Matrix, hit.Code, end, true, px, py);
    };
    auto horizontal = [](const CXPLText* text) { return text->ReadDirection == 0 || text->ReadDirection == 180; };
    if (answer.Set) {
        take(answer.Code);
        hit.Category = category;
        // Set only for a near hit. The fallbacks further down fill in a code but leave this alone,
        // so a caller may get a Code without Found and has to choose which of the two it needs.
        hit.Found = true;
        const __DK_BOX& box = answer.Code.Box;
        // An index is looked up only where the point falls within the code along its reading
        // direction; the other coordinate is then moved to the middle of the box so the lookup
        // lands on the glyphs. Otherwise CharIndex is not assigned, and callers read a negative
        // index as the code's first or last character, depending on the end they are resolving.
        if (category == 0)
            hit.CharIndex = indexAt(x, y);
        else if (category == 1 && horizontal(hit.Text))
            hit.CharIndex = indexAt(x, (box.y0 + box.y1) / 2);
        else if (category == 2 && !horizontal(hit.Text))
            hit.CharIndex = indexAt((box.x0 + box.x1) / 2, y);
        return hit;
    }
    // A code above or below is preferred to one on the same line, and that to a diagonal one,
    // whatever their distances; distance only ranked the codes within each group.
    if (column.Set) {
        take(column.Code);
        if (horizontal(hit.Text))
            hit.CharIndex = indexAt(x, (column.Code.Box.y0 + column.Code.Box.y1) / 2);
    } else if (line.Set) {
        take(line.Code);
        if (!horizontal(hit.Text))
            hit.CharIndex = indexAt((line.Code.Box.x0 + line.Code.Box.x1) / 2, y);
    } else if (ahead.Set) {
        take(ahead.Code);
    }
    return hit;
}

// ---- Queries --------------------------------------------------------------------------------

int CXPLPageDistiller::IsNearText(double x1, double y1, double x2, double y2)
{
    // The answer is 1 for near and 2 for not near, never 0, so it must not be tested as a boolean.
    // A code found only as a distant fallback counts as not near.
    CEosAutoRWLock guard(PageLock, CEosAutoRWLock::kRead);
    return FindNearestCode(x1, y1, x2, y2, false, true).Found ? 1 : 2;
}

int32_t CXPLPageDistiller::GetTextAngleAt(double x1, double y1, double x2, double y2)
{
    CEosAutoRWLock guard(PageLock, CEosAutoRWLock::kRead);
    // The answer 0 stands both for unrotated text and for no text nearby; IsNearText tells the two
    // apart.
    const CodeHit hit = FindNearestCode(x1, y1, x2, y2, false, true);
    return hit.Found && hit.Text != nullptr ? hit.Text->ReadDirection : 0;
}

int CXPLPageDistiller::IsPointOnText(double x, double y)
{
    CEosAutoRWLock guard(PageLock, CEosAutoRWLock::kRead);
    int found = 0;
    // Walks with seenOnly, so text whose characters may not be read still counts. The reference's
    // own hit test decides, not the box of the single code.
    DistillerWalkCodes(
        Page, true,
        [&](const DistillerCode& code) {
            if (code.Reference != nullptr && code.Reference->HitTestWithMatrix(code.Matrix, x, y)) {
                found = 1;
                return false;
            }
            return true;
        },
        true);
    return found;
}

// ---- Selections -----------------------------------------------------------------------------

bool CXPLPageDistiller::MayReadText()
{
    return Page->MayReadContent(kXPLReadText);
}

int CXPLPageDistiller::SelectText(int32_t type, const wchar_t** text, uint32_t* textLength,
                                  const __DK_BOX** rectangles, uint32_t* rectangleCount, bool textNewlines,
                                  bool rectanglePerRow, double x1, double y1, double x2, double y2,
                                  bool enterComposites)
{
    if (!MayReadText())
        return kXPLDistillerTextRefused;
    CEosAutoRWLock pageGuard(PageLock, CEosAutoRWLock::kRead);
    // A write lock, because the selection rebuilds m_runs, which all callers of this distiller
    // share.
    CEosAutoRWLock ownGuard(m_lock, CEosAutoRWLock::kWrite);
    if (m_runs == nullptr)
        return kXPLDistillerNoRunList;
    const CodeHit start = FindNearestCode(x1, y1, x2, y2, false, enterComposites);
    int rc;
    // Type 1 forces a flow selection and type 2 a rectangle. Any other type flows when the start
    // point is near text and falls back to the rectangle when it is not. A forced flow may begin
    // at a distant fallback code, so the test below is on Code and not on Found.
    if (type == 1 || (start.Found && type != 2)) {
        if (start.Code == nullptr)
            return kXPLDistillerNoStart;
        // The points are swapped so that the end looks back toward the start, and the end flag
        // asks for the index as the last character of a range.
        const CodeHit end = FindNearestCode(x2, y2, x1, y1, true, enterComposites);
        if (end.Code == nullptr)
            return kXPLDistillerNoEnd;
        rc = SelectFlow(start, end, enterComposites);
    } else {
        rc = SelectRect(enterComposites, x1, y1, x2, y2);
    }
    if (rc != 0)
        return rc;
    m_runs->BuildText(rectangles, rectangleCount, text, textLength, true, textNewlines, rectanglePerRow);
    return 0;
}

int CXPLPageDistiller::SelectFlow(const CodeHit& startHit, const CodeHit& endHit, bool enterComposites)
{
    // The pieces are raw owned pointers, so they are deleted before the list is cleared. An
    // earlier failure in SelectText returns before this and leaves the previous runs in place.
    for (XEK_TEXTPIECE* run : m_runs->Pieces)
        delete run;
    m_runs->Pieces.clear();
    // The walk order decides which point comes first.
    int64_t firstOrdinal = startHit.Ordinal;
    int64_t lastOrdinal = endHit.Ordinal;
    int32_t firstIndex = startHit.CharIndex;
    int32_t lastIndex = endHit.CharIndex;
    // Indexes travel with their codes: a start at code 7, character 3 and an end at code 4,
    // character 1 become 4/1 to 7/3. Within one code only two known indexes are swapped, so 5 and
    // 2 become 2 to 5, while a negative one keeps its meaning of code start or code end.
    if (lastOrdinal < firstOrdinal) {
        std::swap(firstOrdinal, lastOrdinal);
        std::swap(firstIndex, lastIndex);
    } else if (firstOrdinal == lastOrdinal && firstIndex >= 0 && lastIndex >= 0 && lastIndex < firstIndex) {
        std::swap(firstIndex, lastIndex);
    }
    DistillerWalkCodes(Page, enterComposites, [&](const DistillerCode& code) {
        if (code.Ordinal < firstOrdinal)
            return true;
        if (code.Ordinal > lastOrdinal)
            return false;
        const int32_t lastChar = DistillerLastIndex(*code.Code);
        // A selection inside a single code needs both limits at once, so this case has to come
        // before the two that apply only one.
        if (code.Ordinal == firstOrdinal && code.Ordinal == lastOrdinal) {
            m_runs->Pieces.push_back(
                DistillerRun(code, firstIndex < 0 ? 0 : firstIndex, lastIndex < 0 ? lastChar : lastIndex));
        } else if (code.Ordinal == firstOrdinal) {
            m_runs->Pieces.push_back(DistillerRun(code, firstIndex < 0 ? 0 : firstIndex, lastChar));
        } else if (code.Ordinal == lastOrdinal) {
            m_runs->Pieces.push_back(DistillerRun(code, 0, lastIndex < 0 ? lastChar : lastIndex));
        } else {
            // Codes between the two ends are taken whole, with the box the walk already computed.
            auto* run = new XEK_TEXTPIECE();
            run->Box = code.Box;
            run->Rotation = code.Text->ReadDirection;
            code.Code->GetExpandedText(run->Text);
            m_runs->Pieces.push_back(run);
        }
        return true;
    });
    return 0;
}

int CXPLPageDistiller::SelectRect(bool enterComposites, double x1, double y1, double x2, double y2)
{
    for (XEK_TEXTPIECE* run : m_runs->Pieces)
        delete run;
    m_runs->Pieces.clear();
    // The corners are sorted, so the rectangle may be dragged in any direction.
    const __DK_BOX area{std::min(x1, x2), std::min(y1, y2), std::max(x1, x2), std::max(y1, y2)};
    DistillerWalkCodes(Page, enterComposites, [&](const DistillerCode& code) {
        const __DK_BOX& box = code.Box;
        if (box.x0 > area.x1 || box.x1 < area.x0 || box.y0 > area.y1 || box.y1 < area.y0)
            return true;
        const __DK_BOX inside = IntersectDKBox(box, area);
        const int32_t angle = code.Text->ReadDirection;
        // The whole code is taken if it lies within the area, and also if the area lies within the
        // code. With a box from (10, 20) to (60, 30), an area from (25, 22) to (30, 26) therefore
        // selects all of its text, not just the characters under it.
        if (DistillerSameBox(inside, box) || DistillerSameBox(inside, area)) {
            auto* run = new XEK_TEXTPIECE();
            run->Box = box;
            run->Rotation = angle;
            code.Code->GetExpandedText(run->Text);
            m_runs->Pieces.push_back(run);
            return true;
        }
        auto indexAt = [&code](double px, double py, bool endMode) {
            return code.Text->GetCodeIndexAtPoint(&code.Matrix, code.Code, endMode, true, px, py);
        };
        int32_t first = -1;
        int32_t last = -1;
        switch (angle) {
        case 0:
        case 180: {
            const double yc = (box.y0 + box.y1) / 2;
            // The first character is sought at the edge where reading begins, which is the right
            // one for 180 degrees. With a box from (10, 20) to (60, 30) and an area from (30, 0)
            // to (100, 100), unrotated text is probed at (30, 25) for the first character and (60,
            // 25) for the last.
            first = indexAt(angle == 0 ? inside.x0 : inside.x1, yc, false);
            last = indexAt(angle == 0 ? inside.x1 : inside.x0, yc, true);
            break;
        }
        case 90:
        case 270: {
            const double xc = (box.x0 + box.x1) / 2;
            // Text at 90 degrees is read toward growing y and text at 270 toward falling y, so the
            // two edges change places.
            first = indexAt(xc, angle == 90 ? inside.y0 : inside.y1, false);
            last = indexAt(xc, angle == 90 ? inside.y1 : inside.y0, true);
            break;
        }
        default: {
            // At other angles no character range is worked out: the run carries the overlapping
            // box and the angle but no text.
            auto* run = new XEK_TEXTPIECE();
            run->Box = inside;
            run->Rotation = angle;
            m_runs->Pieces.push_back(run);
            return true;
        }
        }
        if (first < 0)
            first = 0;
        if (last < 0)
            last = DistillerLastIndex(*code.Code);
        m_runs->Pieces.push_back(DistillerRun(code, first, last));
        return true;
    });
    return 0;
}

int CXPLPageDistiller::GetTextRange(__XEK_TEXTPOSITION* start, __XEK_TEXTPOSITION* end, bool enterComposites,
                                    double x1, double y1, double x2, double y2)
{
    if (!MayReadText())
        return kXPLDistillerTextRefused;
    CEosAutoRWLock pageGuard(PageLock, CEosAutoRWLock::kRead);
    CEosAutoRWLock ownGuard(m_lock, CEosAutoRWLock::kWrite);
    // A position is reported as unit ID, code index and character index, so the code must belong
    // to a referenced text unit and be found in that text. A hit that lacks this is an error here
    // although SelectText could still use it.
    auto valid = [](const CodeHit& hit) {
        return hit.Reference != nullptr && hit.Reference->GetUnit() != nullptr &&
               hit.Reference->GetUnit()->GetUnitKind() == kXPLUnitText && hit.Text->IndexOfTextCode(hit.Code) >= 0;
    };
    const CodeHit first = FindNearestCode(x1, y1, x2, y2, false, enterComposites);
    if (first.Code == nullptr)
        return kXPLDistillerRangeNoStart;
    if (!valid(first))
        return kXPLDistillerRangeBadStart;
    const CodeHit last = FindNearestCode(x2, y2, x1, y1, true, enterComposites);
    if (last.Code == nullptr)
        return kXPLDistillerRangeNoEnd;
    if (!valid(last))
        return kXPLDistillerRangeBadEnd;
    // Both ends have been resolved by now, so a failure leaves both outputs unwritten. Either
    // pointer may be null. The positions follow the order of the given points and are not swapped
    // into reading order as SelectFlow does.
    if (start != nullptr) {
        start->UnitID = first.Reference->ID;
        start->CodeIndex = first.Text->IndexOfTextCode(first.Code);
        start->CharIndex = first.CharIndex < 0 ? 0 : first.CharIndex;
    }
    if (end != nullptr) {
        end->UnitID = last.Reference->ID;
        end->CodeIndex = last.Text->IndexOfTextCode(last.Code);
        end->CharIndex = last.CharIndex < 0 ? DistillerLastIndex(*last.Code) : last.CharIndex;
    }
    return 0;
}

// ---- Images and actions -----------------------------------------------------------------------

int CXPLPageDistiller::IsPointOnImage(double x, double y)
{
    CEosAutoRWLock guard(PageLock, CEosAutoRWLock::kRead);
    CXPLContent* content = Page->GetContent();
    if (content == nullptr || !Page->MayBeSeen())
        return 0;
    std::unique_ptr<CXPLGraphicUnitEnumerator> walk(content->CreateUnitEnumeratorOfKind(kXPLUnitImage));
    if (walk != nullptr)
        walk->SetReadFilter(kXPLUnitsViewable);
    while (walk != nullptr && walk->MoveNext()) {
        auto* reference = static_cast<CXPLGraphicRef*>(walk->Current());
        if (reference->HitTest(x, y))
            return 1;
    }
    return 0;
}

int CXPLPageDistiller::GetImageAt(__XEK_IMAGEATINFO* info, double x, double y)
{
    if (info == nullptr)
        return 5;
    // A write lock although the page is only looked up, since m_pixels is replaced below and this
    // method does not take m_lock.
    CEosAutoRWLock guard(PageLock, CEosAutoRWLock::kWrite);
    CXPLContent* content = Page->GetContent();
    std::unique_ptr<CXPLGraphicUnitEnumerator> walk(
        content != nullptr ? content->CreateUnitEnumeratorOfKind(kXPLUnitImage) : nullptr);
    if (walk == nullptr)
        return kXPLDistillerNoImageWalk;
    if (!Page->MayBeSeen())
        return kXPLDistillerNoImage;
    // Only a picture drawing shows is handed out.
    walk->SetReadFilter(kXPLUnitsViewable);
    CXPLGraphicRef* hit = nullptr;
    while (walk->MoveNext()) {
        auto* reference = static_cast<CXPLGraphicRef*>(walk->Current());
        if (reference->HitTest(x, y)) {
            hit = reference;
            break;
        }
    }
    auto* image = hit != nullptr ? dynamic_cast<CXPLImage*>(hit->GetUnit()) : nullptr;
    if (image == nullptr)
        return kXPLDistillerNoImage;
    *info = __XEK_IMAGEATINFO();
    // The description is filled before decoding, so after a decoding error the caller has the
    // size, boundary and matrix but no pixels.
    info->Width = image->Width;
    info->Height = image->Height;
    info->Boundary = *hit->GetRefBoundary();
    info->CTM = *hit->GetCTM();
    info->FileData = image->Data.Data != nullptr && image->Data.Data->GetKind() == kXPLImageDataFile ? 1 : 0;
    XPLFileData data;
    int rc = image->GetImageData(&data);
    // The general failure code 1 is replaced by a specific one; other codes pass through
    // unchanged.
    if (rc != 0)
        return rc == 1 ? kXPLDistillerImageDecode : rc;
    CMemoryDecoderStream stream(data.Data, size_t(data.Length));
    CRenderBitmap bitmap;
    if (!DecodeImageStream(stream, bitmap, kDecodePixels, ImageSampling()) || !bitmap.HasPixels())
        return kXPLDistillerImageDecode;
    m_pixels = DistillerStraightPixels(bitmap);
    info->PixelWidth = bitmap.Width();
    info->PixelHeight = bitmap.Height();
    // Borrowed from m_pixels: the pointer holds until the next successful GetImageAt on this
    // distiller or its destruction. A failed call leaves the earlier pixels alone.
    info->Pixels = m_pixels.get();
    return 0;
}

int CXPLPageDistiller::GetActionAt(__XEK_ACTIONATINFO* info, double x, double y)
{
    CEosAutoRWLock guard(PageLock, CEosAutoRWLock::kRead);
    CXPLContent* content = Page->GetContent();
    std::unique_ptr<CXPLGraphicUnitEnumerator> walk(content != nullptr ? content->CreateUnitEnumeratorOfKind(0)
                                                                        : nullptr);
    while (walk != nullptr && walk->MoveNext()) {
        auto* reference = static_cast<CXPLGraphicRef*>(walk->Current());
        CXPLGraphicUnit* unit = reference->GetUnit();
        if (unit == nullptr || (unit->Annotation == nullptr && unit->Actions == nullptr))
            continue;
        if (!reference->HitTest(x, y))
            continue;
        // An annotation wins over the unit's own actions and is reported as kind 0 with code 3,
        // without looking at any event.
        if (unit->Annotation != nullptr) {
            if (info != nullptr) {
                *info = __XEK_ACTIONATINFO();
                info->Boundary = *reference->GetRefBoundary();
                info->Kind = 0;
                info->Code = 3;
            }
            return 1;
        }
        __DK_POS point{x, y};
        if (!DistillerUnitPoint(*reference, x, y, &point))
            continue;
        // Only events 1 to 6 are reported. A unit that is hit but has no matching action region
        // does not end the search, so a later unit under the point can still answer.
        CXPLAction* action = DistillerActionAt(*unit, point, [](int32_t event) { return event >= 1 && event <= 6; });
        if (action == nullptr)
            continue;
        if (info != nullptr) {
            *info = __XEK_ACTIONATINFO();
            info->Boundary = *reference->GetRefBoundary();
            info->Kind = 1;
            info->Code = int32_t(action->Event);
            info->OperationType = action->Operations->front()->GetType();
        }
        return 1;
    }
    return 0;
}

int CXPLPageDistiller::RunActionAt(int32_t eventKind, void* runner, double x, double y)
{
    // A void pointer carries no type to check, so the caller must pass exactly an IXEKActionRunner
    // pointer, not one to another base of the same object.
    auto* handler = static_cast<IXEKActionRunner*>(runner);
    if (handler == nullptr)
        return 5;
    CXPLActionOp* operation = nullptr;
    {
        // The action is found under the page's read lock and run after it
        // is released: what the reader does with it may change the page.
        CEosAutoRWLock guard(PageLock, CEosAutoRWLock::kRead);
        CXPLContent* content = Page->GetContent();
        std::unique_ptr<CXPLGraphicUnitEnumerator> walk(
            content != nullptr ? content->CreateUnitEnumeratorOfKind(0) : nullptr);
        // Without content or an enumerator the answer is 1, which differs from
        // kXPLDistillerNoAction, the answer when the units were searched and none matched.
        if (walk == nullptr)
            return 1;
        while (operation == nullptr && walk->MoveNext()) {
            auto* reference = static_cast<CXPLGraphicRef*>(walk->Current());
            CXPLGraphicUnit* unit = reference->GetUnit();
            // Unlike GetActionAt, annotations play no part here: a unit with only an annotation is
            // passed over, and the event must equal eventKind exactly.
            if (unit == nullptr || unit->Actions == nullptr || !reference->HitTest(x, y))
                continue;
            __DK_POS point{x, y};
            if (!DistillerUnitPoint(*reference, x, y, &point))
                continue;
            CXPLAction* action =
                DistillerActionAt(*unit, point, [eventKind](int32_t event) { return event == eventKind; });
            if (action != nullptr)
                operation = action->Operations->front();
        }
    }
    if (operation == nullptr)
        return kXPLDistillerNoAction;
    const int rc = handler->RunOperation(operation);
    // A runner's plain 1 becomes kXPLDistillerActionFailed, so it cannot be mistaken for the 1
    // returned above when there is nothing to walk.
    return rc == 1 ? kXPLDistillerActionFailed : rc;
}
