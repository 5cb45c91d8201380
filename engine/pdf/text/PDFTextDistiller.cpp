/*
 * Collects the characters a page shows into lines and answers page text, selection, search and hit
 * tests from them. AddChars fills one open line between BeginRun and EndRun; EndRun stores it
 * twice, in the order shown (m_arrival) and in reading order (m_ordered). Finish then merges
 * neighbouring fragments in both lists, so it belongs after the last EndRun and before the
 * queries. GetPageText, Search and selection between two points read m_arrival; the rectangle
 * queries read m_ordered. Selections and search results share m_selection, so a new one ends the
 * life of the last. Images and links are asked of the page.
 */
#include "pdf/text/PDFTextDistiller.h"

#include "pdf/annotations/DLAnnotationKinds.h"
#include "pdf/content/SLGraphicsList.h"
#include "pdf/content/SLImage.h"
#include "pdf/content/SLState.h"
#include "pdf/document/DLAction.h"
#include "pdf/document/DLPage.h"
#include "pdf/content/SLText.h"
#include "pdf/text/PDFType3Font.h"
#include "pdf/text/SLFont.h"

#include <algorithm>
#include <cmath>
#include <iterator>

namespace {

bool DistDirIs(double direction, double value)
{
    return std::fabs(direction - value) < 0.0001;
}

bool DistHorizontal(double direction)
{
    return DistDirIs(direction, kSLLineLeftToRight) || DistDirIs(direction, kSLLineRightToLeft);
}

// The lines' characters as wide text (code points, one wchar_t each).
void DistAppendCodes(const SLTextLine& line, int32_t first, int32_t last, std::wstring* text)
{
    // Out-of-range ends are cut to the line, and a last below first adds nothing. Codes of 0 are
    // left out, so the text can be shorter than the index range.
    for (int32_t i = std::max(first, 0); i <= last && i < line.Count(); ++i)
        if (line.codes[static_cast<size_t>(i)] != 0)
            text->push_back(static_cast<wchar_t>(line.codes[static_cast<size_t>(i)]));
}

// Joins UTF-16 surrogate pairs; other values pass unchanged.
std::vector<int32_t> DistCodePoints(const int32_t* values, int32_t count)
{
    std::vector<int32_t> out;
    for (int32_t i = 0; values && i < count; ++i) {
        const int32_t v = values[i];
        // A pair needs both halves: 0xD83D followed by 0xDE00 gives 0x10000 + (0x3D << 10) + 0x200
        // = 0x1F600 and takes two inputs. A half without its partner, also one at the very end, is
        // passed on as it is.
        if (v >= 0xD800 && v <= 0xDBFF && i + 1 < count && values[i + 1] >= 0xDC00 && values[i + 1] <= 0xDFFF) {
            out.push_back(0x10000 + ((v - 0xD800) << 10) + (values[i + 1] - 0xDC00));
            ++i;
            continue;
        }
        out.push_back(v);
    }
    return out;
}

// ---- Line merging (Finish) ----

void DistAppendSpace(SLTextLine& q, double bound)
{
    q.codes.push_back(0x20);
    q.bounds.push_back(bound);
}

// Moves the end of the last character and of those before it that end at the same place, such as
// ones without an advance, so that they stay together. The old value is copied first because the
// loop overwrites the entry it was read from.
void DistSetTrailingBounds(SLTextLine& q, double value)
{
    if (q.bounds.empty())
        return;
    const double last = q.bounds.back();
    for (auto it = q.bounds.rbegin(); it != q.bounds.rend() && std::fabs(*it - last) <= 0.0001; ++it)
        *it = value;
}

// Appends n to q when both are fragments of one visual line; the arrival
// order also joins right-to-left fragments and those that overlap. A gap
// wider than a fifth of the line's own font size (of its height, between
// characters of far apart scripts) becomes a space: the size of whatever
// text the page showed last says nothing about this line's spacing.
bool DistTryMerge(SLTextLine& q, const SLTextLine& n, bool arrival)
{
    const double codeDistance = std::fabs(static_cast<double>(q.codes.back()) - n.codes.front());
    if (DistHorizontal(q.direction)) {
        const double hmin = std::min(q.ymax - q.ymin, n.ymax - n.ymin);
        const double hmax = std::max(q.ymax - q.ymin, n.ymax - n.ymin);
        const bool rtl = DistDirIs(q.direction, kSLLineRightToLeft);
        double gap;
        bool join;
        // The ordered pass measures the gap to the right and compares bottoms; the arrival pass
        // measures it in the writing direction, compares centres and accepts an overlap along the
        // line of any length. Both refuse a gap of a full height or more, and heights that differ
        // by a quarter or more.
        if (!arrival) {
            gap = n.xmin - q.xmax;
            join = std::fabs(n.ymin - q.ymin) < 0.25 * hmin && n.ymax > q.ymin && hmax < 1.25 * hmin &&
                   ((gap >= 0 && gap < hmin) || (gap < 0 && q.xmin - n.xmax < 0.25 * hmin));
        } else {
            gap = rtl ? q.xmin - n.xmax : n.xmin - q.xmax;
            const bool overlap = (n.ymax >= q.ymin && n.ymax <= q.ymax) || (n.ymin >= q.ymin && n.ymin <= q.ymax);
            const double centres = std::fabs((q.ymin + q.ymax) / 2 - (n.ymin + n.ymax) / 2);
            join = overlap && centres < 0.25 * hmin && hmax < 1.25 * hmin && (gap < 0 || gap < hmin);
        }
        if (!join)
            return false;
        // With a size of 10 the limit is 2.2: a line ending at 100 followed by a fragment at 103
        // gets a space that ends at 103, while a fragment at 102 gets none. Neighbours more than
        // 0x4000 apart in code value use the smaller height instead of the size.
        const double base = codeDistance <= 0x4000 ? q.size : hmin;
        const double bound = arrival && rtl ? n.xmax : n.xmin;
        if (gap > 0.22 * base)
            DistAppendSpace(q, bound);
        else if (gap < 0 && !arrival)
            q.bounds.back() = n.xmin;
        else if (gap < 0)
            DistSetTrailingBounds(q, bound);
        // Codes and bounds grow together, since the index searches rely on one bound for each
        // code. A horizontal line keeps its own ymin and ymax, so later fragments are measured
        // against the first fragment's band.
        q.codes.insert(q.codes.end(), n.codes.begin(), n.codes.end());
        q.bounds.insert(q.bounds.end(), n.bounds.begin(), n.bounds.end());
        if (arrival)
            q.xmin = std::min(q.xmin, n.xmin);
        q.xmax = std::max(q.xmax, n.xmax);
        return true;
    }
    const double wmin = std::min(q.xmax - q.xmin, n.xmax - n.xmin);
    const double wmax = std::max(q.xmax - q.xmin, n.xmax - n.xmin);
    const bool up = DistDirIs(q.direction, kSLLineDownUp);
    const double gap = up ? n.ymin - q.ymax : q.ymin - n.ymax;
    bool aligned;
    if (!arrival) {
        aligned = std::fabs(n.xmin - q.xmin) < 0.25 * wmin && n.xmax > q.xmin;
    } else {
        const bool overlap = (n.xmax >= q.xmin && n.xmax <= q.xmax) || (n.xmin >= q.xmin && n.xmin <= q.xmax);
        aligned = overlap && std::fabs((q.xmin + q.xmax) / 2 - (n.xmin + n.xmax) / 2) < 0.25 * wmin;
    }
    // Vertical fragments may overlap by less than three quarters of the smaller width, or lie
    // apart by less than one such width.
    if (!aligned || !(wmax < 1.25 * wmin) || !((gap >= 0 && gap < wmin) || (gap > -0.75 * wmin && gap < 0)))
        return false;
    const double base = codeDistance <= 0x4000 ? q.size : wmin;
    const double bound = up ? n.ymin : n.ymax;
    if (gap > 0.22 * base)
        DistAppendSpace(q, bound);
    else if (gap < 0)
        DistSetTrailingBounds(q, bound);
    q.codes.insert(q.codes.end(), n.codes.begin(), n.codes.end());
    q.bounds.insert(q.bounds.end(), n.bounds.begin(), n.bounds.end());
    q.ymax = std::max(q.ymax, n.ymax);
    q.ymin = std::min(q.ymin, n.ymin);
    return true;
}

void DistMergeLines(std::list<SLTextLine>& lines, bool arrival)
{
    auto q = lines.begin();
    while (q != lines.end()) {
        auto n = std::next(q);
        if (n == lines.end())
            break;
        bool merged = false;
        // Only the ordered pass compares sizes, refusing a difference of more than half the
        // smaller one: 10 and 15 may join, 10 and 16 may not.
        if (std::fabs(q->direction - n->direction) < 0.0001 &&
            (arrival || std::fabs(q->size - n->size) <= 0.5 * std::min(q->size, n->size)))
            merged = DistTryMerge(*q, *n, arrival);
        // After a merge q stays where it is and meets its next neighbour, so a whole row of
        // fragments folds into one line. Erasing from a std::list leaves q valid.
        if (merged)
            lines.erase(n);
        else
            q = n;
    }
}

// Reading order: whether line l goes before line p.
bool DistBefore(const SLTextLine& l, const SLTextLine& p)
{
    // Only l's direction picks the rule. y grows upwards: l at 100 to 110 goes before p at 90 to
    // 102 because its centre, 105, is above 102. Lines at about the same height go left to right,
    // and only when l ends before p starts.
    if (DistHorizontal(l.direction)) {
        const double cy = (l.ymin + l.ymax) / 2;
        const double y20 = l.ymin + 0.2 * (l.ymax - l.ymin);
        return cy > p.ymax || (y20 > p.ymin && l.xmax < p.xmin);
    }
    const double cx = (l.xmin + l.xmax) / 2;
    if (DistDirIs(l.direction, kSLLineDownUp)) {
        const double x20 = l.xmin + 0.2 * (l.xmax - l.xmin);
        return cx > p.xmax || (x20 > p.xmin && l.ymax < p.ymin);
    }
    // Columns written downwards (Chinese and Japanese set vertically) are
    // read from the right: the column to the right goes first, and within
    // a column the higher line.
    const double x20 = l.xmin + 0.2 * (l.xmax - l.xmin);
    return cx > p.xmax || (x20 > p.xmin && l.ymin > p.ymax);
}

// ---- Line tests of the selections ----

// The first character whose boundary lies beyond v along the line.
int32_t DistFirstBeyond(const SLTextLine& l, double v)
{
    // bounds[i] is the edge where character i ends in the writing direction. With ends 10, 20, 30
    // on a left-to-right line, v = 5 gives 0 and v = 10 gives 1, since a point on an edge belongs
    // to the next character; past the last end the answer is -1.
    for (int32_t i = 0; i < l.Count(); ++i) {
        const double b = l.bounds[static_cast<size_t>(i)];
        if (DistDirIs(l.direction, kSLLineDownUp) ? v < b
            : DistDirIs(l.direction, kSLLineUpDown) ? b < v
            : DistDirIs(l.direction, kSLLineRightToLeft) ? b < v
                                                          : v < b)
            return i;
    }
    return -1;
}

int32_t DistIndexAt(const SLTextLine& l, double x, double y)
{
    if (!(l.xmin < x && x < l.xmax && l.ymin < y && y < l.ymax))
        return -1;
    return DistFirstBeyond(l, l.IsVertical() ? y : x);
}

int32_t DistIndexAlong(const SLTextLine& l, double v)
{
    // Unlike DistIndexAt this ignores the distance across the line, which lets a point above or
    // beside the line still pick the character level with it.
    if (l.IsVertical() ? !(l.ymin < v && v < l.ymax) : !(l.xmin < v && v < l.xmax))
        return -1;
    return DistFirstBeyond(l, v);
}

// The four line tests against a point P = (x, y); measured sets whether
// distances of a right-to-left line use the left-to-right formulas.
struct DistProbe {
    const SLTextLine& l;
    double x, y;

    // With after set the point must lie past the line's end in its writing direction, otherwise
    // before its start; in both cases it must also be within the line's thickness.
    bool Along(bool after) const
    {
        const double d = l.direction;
        if (DistDirIs(d, kSLLineDownUp))
            return (after ? y > l.ymax : y < l.ymin) && l.xmin < x && x < l.xmax;
        if (DistDirIs(d, kSLLineUpDown))
            return (after ? y < l.ymin : y > l.ymax) && l.xmin < x && x < l.xmax;
        if (DistDirIs(d, kSLLineRightToLeft))
            return (after ? x < l.xmin : x > l.xmax) && l.ymin < y && y < l.ymax;
        return (after ? x > l.xmax : x < l.xmin) && l.ymin < y && y < l.ymax;
    }
    bool Across(bool side) const
    {
        const double d = l.direction;
        if (DistDirIs(d, kSLLineDownUp))
            return (side ? x > l.xmax : x < l.xmin) && l.ymin < y && y < l.ymax;
        if (DistDirIs(d, kSLLineUpDown))
            return (side ? x > l.xmin : x < l.xmax) && l.ymin < y && y < l.ymax;
        if (DistDirIs(d, kSLLineRightToLeft))
            return (side ? y > l.ymax : y < l.ymin) && l.xmin < x && x < l.xmax;
        return (side ? y < l.ymin : y > l.ymax) && l.xmin < x && x < l.xmax;
    }
    double AlongDistance(bool after, bool rtlAsLtr) const
    {
        const double d = l.direction;
        if (DistDirIs(d, kSLLineDownUp))
            return std::fabs((after ? l.ymax : l.ymin) - y);
        if (DistDirIs(d, kSLLineUpDown))
            return std::fabs((after ? l.ymin : l.ymax) - y);
        if (DistDirIs(d, kSLLineRightToLeft) && !rtlAsLtr)
            return std::fabs((after ? l.xmin : l.xmax) - x);
        return std::fabs((after ? l.xmax : l.xmin) - x);
    }
    double AcrossDistance(bool side, bool rtlAsLtr) const
    {
        const double d = l.direction;
        if (DistDirIs(d, kSLLineDownUp))
            return std::fabs((side ? l.xmax : l.xmin) - x);
        if (DistDirIs(d, kSLLineUpDown))
            return std::fabs((side ? l.xmin : l.xmax) - x);
        if (DistDirIs(d, kSLLineRightToLeft) && !rtlAsLtr)
            return std::fabs((side ? l.ymax : l.ymin) - y);
        return std::fabs((side ? l.ymin : l.ymax) - y);
    }
    double AlongExtent() const { return l.IsVertical() ? l.ymax - l.ymin : l.xmax - l.xmin; }
    double AcrossExtent() const { return l.IsVertical() ? l.xmax - l.xmin : l.ymax - l.ymin; }
    // Beyond the corner of (after, side) in both coordinates; the distance
    // to the corner in *distance.
    bool Corner(bool after, bool side, double* distance) const
    {
        // The corner is taken on the page, not in the writing direction: after is right and side
        // is below for any line. The distance is the sum of both offsets, so a point 3 right and 4
        // below measures 7, and it is written even when the answer is false.
        const double cx = after ? l.xmax : l.xmin;
        const double cy = side ? l.ymin : l.ymax;
        const bool beyondX = after ? x > l.xmax : x < l.xmin;
        const bool beyondY = side ? y < l.ymin : y > l.ymax;
        *distance = std::fabs(cx - x) + std::fabs(cy - y);
        return beyondX && beyondY;
    }
    // Along the line within one average character, across within half its
    // height, or beyond the drag's corner by less than its height.
    bool Near(bool after, bool side, bool rtlAsLtr) const
    {
        if (Along(after) && AlongDistance(after, rtlAsLtr) < AlongExtent() / l.Count())
            return true;
        if (Across(side) && AcrossDistance(side, rtlAsLtr) < 0.5 * AcrossExtent())
            return true;
        double corner = 0;
        return Corner(after, side, &corner) && corner < AcrossExtent();
    }
};

// Says on which side of a line the first point of a drag is expected: dragging left expects it
// past the line's end, dragging up expects it below. SelectBetween inverts both flags for the
// second point. From (50, 700) to (200, 650) both are false, so the first point is sought before
// or above a line.
struct DistDragFlags {
    bool after = false;
    bool side = false;

    DistDragFlags(double x1, double y1, double x2, double y2)
    {
        after = std::fabs(x1 - x2) <= 0.0001 ? y1 <= y2 : x1 > x2;
        side = std::fabs(y1 - y2) <= 0.0001 ? x1 > x2 : y1 <= y2;
    }
    // A vertical line turns the flags for itself and the lines after it.
    void Turn(const SLTextLine& l)
    {
        // Both old values are copied because each new flag is computed from the other one.
        const bool a = after, s = side;
        if (DistDirIs(l.direction, kSLLineDownUp)) {
            after = s;
            side = !a;
        } else if (DistDirIs(l.direction, kSLLineUpDown)) {
            after = !s;
            side = a;
        }
    }
};

// The start boundary of character index in the writing direction.
double DistStartOf(const SLTextLine& l, int32_t index)
{
    // Character 0 has no earlier bound, so it starts at the edge of the box where writing begins:
    // bottom, top, right or left by direction.
    if (index > 0)
        return l.bounds[static_cast<size_t>(index - 1)];
    if (DistDirIs(l.direction, kSLLineDownUp))
        return l.ymin;
    if (DistDirIs(l.direction, kSLLineUpDown))
        return l.ymax;
    if (DistDirIs(l.direction, kSLLineRightToLeft))
        return l.xmax;
    return l.xmin;
}

// ASCII only, so an accented letter next to a match counts as a word boundary.
bool DistAlnum(int32_t c)
{
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// Only A to Z are folded; other letters compare exactly even when case is ignored.
int32_t DistFold(int32_t c)
{
    return c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c;
}

}  // namespace

// ---- Lines ----

void SLTextLine::Init(double lineSize)
{
    *this = SLTextLine();
    size = lineSize;
}

bool SLTextLine::IsVertical() const
{
    return DistDirIs(direction, kSLLineDownUp) || DistDirIs(direction, kSLLineUpDown);
}

// Appends one character with its end edge and lets its advance decide the line's direction. Code
// and bound are pushed before the branches, so emptiness has to be noted first. The box edges
// compared here must already be set, which AddChars does for the first character.
void SLTextLine::AddChar(int32_t code, double x, double y, double dx, double dy, int32_t rotation)
{
    const bool empty = codes.empty();
    codes.push_back(code);
    bounds.push_back(0);
    double& bound = bounds.back();
    if (dy > 0.001) {
        // The advance points up but the character sits below the line, so the line is really
        // written downwards. A first character at 100 with an advance of 10 got the end 110; a
        // second at 88 corrects that to 100 and itself ends at 88. The branch for a negative dy
        // mirrors this.
        if (!empty && ymin > y) {
            if (codes.size() == 2 && DistDirIs(direction, kSLLineDownUp))
                bounds[0] = ymin;
            bound = y;
            ymin = y;
            direction = kSLLineUpDown;
        } else {
            bound = y + dy;
            ymax = y + dy;
            direction = kSLLineDownUp;
        }
    } else if (dy < -0.001) {
        if (!empty && ymax < y) {
            if (codes.size() == 2 && DistDirIs(direction, kSLLineUpDown))
                bounds[0] = ymax;
            bound = y;
            ymax = y;
            direction = kSLLineDownUp;
        } else {
            // Without a rotation of 90 the bottom is put 0.15 of the size under y, not at the end
            // of the advance: size 20 at 300 ends at 297.
            const double e = rotation == 90 ? y + dy : y - 0.15 * size;
            bound = e;
            ymin = e;
            direction = kSLLineUpDown;
        }
    } else if (dx < -0.001) {
        rtl = 1;
        bound = x;
        xmin = x;
        direction = kSLLineRightToLeft;
    } else {
        rtl = 0;
        bound = x + dx;
        xmax = x + dx;
    }
}

void CPDFSelectedText::GetRect(double* outX0, double* outY0, double* outX1, double* outY1) const
{
    *outX0 = x0;
    *outY0 = y0;
    *outX1 = x1;
    *outY1 = y1;
}

const CPDFSelectedText* CPDFSelTextArray::GetAt(int32_t index) const
{
    if (index < 0 || index >= GetCount())
        return nullptr;
    return &m_items[static_cast<size_t>(index)];
}

// ---- The distiller ----

CPDFTextDistiller::CPDFTextDistiller(CDLPage* page) : m_page(page) {}

CPDFTextDistiller::~CPDFTextDistiller()
{
    Reset();
}

void* CPDFTextDistiller::QueryInterface(int32_t identifier)
{
    return identifier == kDPKInterfaceObject || identifier == kDPKInterfacePageDistiller ? this : nullptr;
}

void CPDFTextDistiller::Reset()
{
    // Clearing m_ordered makes the iterator m_lastInserted invalid, hence the flag below; a
    // selection handed out before is deleted here as well.
    m_current.reset();
    m_selection.reset();
    m_ordered.clear();
    m_arrival.clear();
    m_hasLastInserted = false;
}

void CPDFTextDistiller::Finish()
{
    // The lists hold separate copies of the lines, so each is merged by its own rules.
    // m_lastInserted may name a line that merging erased, so the insertion hint is dropped
    // afterwards.
    DistMergeLines(m_ordered, false);
    DistMergeLines(m_arrival, true);
    m_hasLastInserted = false;
}

void CPDFTextDistiller::OpenLine()
{
    m_current = std::make_unique<SLTextLine>();
    m_current->Init(m_refSize);
}

void CPDFTextDistiller::BeginRun(const CSLState* state, const CSLText* text)
{
    // A run begun inside another only raises the depth: the open line, its size and the text
    // object stay those of the outer run, and the matching EndRun lowers the depth again.
    if (m_current) {
        ++m_depth;
        return;
    }
    double size = 0;
    if (text) {
        size = text->GetRenderedFontSize(state);
        // A Type 3 font's glyph space is its own: its size counts through
        // the font matrix's vertical scale (1 for the usual 0.001 matrix).
        const CSLFont* font = text->GetFont();
        if (font && font->GetKind() == kSLFontType3) {
            const double* m = static_cast<const CPDFType3Font*>(font)->GetFontMatrix();
            // The length of the matrix's vertical vector is used, so a flipped or rotated matrix
            // counts by its scale alone: size 12 with a vertical scale of 0.01 becomes 12 * 1000 *
            // 0.01 = 120.
            size *= 1000 * std::hypot(m[2], m[3]);
        }
    }
    m_rotation = state ? state->m_rotation : 0;
    // Kept because AddChars may have to begin a run by itself and then takes the size from this
    // text, so the object has to live that long.
    m_textObject = text;
    BeginRunSized(size);
}

void CPDFTextDistiller::BeginRunSized(double size)
{
    if (m_current) {
        ++m_depth;
        return;
    }
    m_refSize = size;
    OpenLine();
}

bool CPDFTextDistiller::IsDuplicate(int32_t value, double x) const
{
    // Text painted twice with a small offset (a bold look made by hand):
    // the character is dropped when one of the last ten lines holds the
    // same character at nearly the same place: its origin lies in the first
    // quarter of that character's cell, or that cell starts in the first
    // quarter of the new character's. A left-to-right line knows where each
    // cell starts; on other lines the cells are taken as even steps. A cell
    // counts at least the line's average width, so that narrow glyphs
    // painted again are found as well as wide ones.
    const SLTextLine& c = *m_current;
    // Lines that do not overlap use up the ten as well. Only closed lines are searched, so a
    // doubled letter inside the open line is not taken for a repeat.
    int32_t examined = 0;
    for (auto r = m_arrival.rbegin(); r != m_arrival.rend() && examined < 10; ++r, ++examined) {
        if (!(r->xmax >= c.xmin && r->xmin <= c.xmax && r->ymin <= c.ymax && r->ymax >= c.ymin) || r->Count() == 0)
            continue;
        // The new character is counted in, which also avoids a division by zero on a line that is
        // still empty.
        const double h = (c.xmax - c.xmin) / (c.Count() + 1);
        const double g = (r->xmax - r->xmin) / r->Count();
        // The top of one line must lie in the upper quarter of the other: for a line from 100 to
        // 120 a top at 116 passes (16 >= 3 * 4), one at 114 does not (14 < 3 * 6).
        const bool sameBand = (r->ymin <= c.ymax && c.ymax <= r->ymax && c.ymax - r->ymin >= 3 * (r->ymax - c.ymax)) ||
                              (c.ymin <= r->ymax && r->ymax <= c.ymax && r->ymax - c.ymin >= 3 * (c.ymax - r->ymax));
        if (!sameBand)
            continue;
        for (int32_t k = 0; k < r->Count(); ++k) {
            if (r->codes[static_cast<size_t>(k)] != value)
                continue;
            const double e = x;
            double f = r->xmin + k * g, cell = g;
            if (DistDirIs(r->direction, kSLLineLeftToRight)) {
                f = k > 0 ? r->bounds[static_cast<size_t>(k - 1)] : r->xmin;
                cell = std::max(r->bounds[static_cast<size_t>(k)] - f, g);
            }
            // The same quarter rule along the line: with a cell starting at 100 and 8 wide, an
            // origin at 102 matches (6 >= 6) and one at 102.5 does not (5.5 < 7.5).
            if ((f <= e && e <= f + cell && f + cell - e >= 3 * (e - f)) ||
                (e <= f && f <= e + h && e + h - f >= 3 * (f - e)))
                return true;
        }
    }
    return false;
}

void CPDFTextDistiller::AddChars(const CSLState* state, const int32_t* unicode, int32_t count, double x, double y,
                                 double dx, double dy)
{
    if (!m_current)
        BeginRun(state, m_textObject);
    if (state)
        m_rotation = state->m_rotation;
    // A character that jumps ahead of the line's end by more than a tenth
    // of the line's height (width, for vertical lines) starts a new line.
    {
        const SLTextLine& l = *m_current;
        if (l.Count() > 0) {
            const double last = l.bounds.back();
            const double w = l.xmax - l.xmin;
            const double h = l.ymax - l.ymin;
            bool jump;
            // An upward line whose next character starts at or below its bottom is measured from
            // the bottom, so that AddChar can still turn it into a downward line. The downward
            // case mirrors this.
            if (DistDirIs(l.direction, kSLLineDownUp))
                jump = l.ymin >= y && last == l.ymax ? l.ymin - (y + dy) > 0.1 * w : y - last - std::fabs(dy) > 0.1 * w;
            else if (DistDirIs(l.direction, kSLLineUpDown))
                jump = l.ymax <= y && last == l.ymin ? (y + dy) - l.ymax > 0.1 * w : last - (std::fabs(dy) + y) > 0.1 * w;
            else
                jump = x - last > 0.1 * h;
            if (jump) {
                // Inside a nested run EndRun only lowers the depth and the line stays open, so the
                // depth is put back and nothing is split. Otherwise the line is stored and a new
                // one is opened in its place.
                EndRun();
                if (m_current)
                    ++m_depth;
                else
                    OpenLine();
            }
        }
    }
    // The interpreter hands the advance in the pass's device space already.
    const std::vector<int32_t> values = DistCodePoints(unicode, count);
    if (values.empty())
        return;
    // One code can stand for several characters, as a ligature does, and they share the advance
    // evenly: three characters with dx = 9 at x = 50 go to 50, 53 and 56. The divisor counts a
    // joined pair once, so it can be less than count.
    const double fx = dx / static_cast<double>(values.size());
    const double fy = dy / static_cast<double>(values.size());
    // Taken only now, since the jump test may have replaced m_current.
    SLTextLine& l = *m_current;
    for (size_t i = 0; i < values.size(); ++i) {
        const double xi = x + fx * static_cast<double>(i);
        const double yi = y + fy * static_cast<double>(i);
        const double s = l.size;
        // The first character sets the box from the size: at y = 100 and size 10 a left-to-right
        // line spans 96.5 to 109.5, and for an upward advance the same proportions are turned
        // sideways. The box must exist before IsDuplicate reads it, and it is set afresh as long
        // as every character so far was dropped.
        if (l.Count() == 0) {
            if (fy > 0.001) {
                l.xmin = xi - 0.95 * s;
                l.xmax = xi + 0.35 * s;
                l.ymin = yi;
                l.ymax = yi + 0.95 * s;
            } else {
                l.xmin = xi;
                l.xmax = xi + 0.95 * s;
                if (fy < -0.001) {
                    l.ymin = yi;
                    l.ymax = yi + 0.95 * s;
                } else if (fx < -0.001) {
                    l.ymin = yi - 0.95 * s;
                    l.ymax = yi;
                } else {
                    l.ymin = yi - 0.35 * s;
                    l.ymax = yi + 0.95 * s;
                }
            }
        }
        if (IsDuplicate(values[i], xi))
            continue;
        l.AddChar(values[i], xi, yi, fx, fy, m_rotation);
    }
}

void CPDFTextDistiller::EndRun()
{
    if (m_depth >= 1) {
        --m_depth;
        return;
    }
    if (!m_current)
        return;
    // An empty line is discarded, not stored: merging, the selections and the probes read a line's
    // last bound or divide by its count.
    if (m_current->Count() == 0) {
        m_current.reset();
        return;
    }
    SLTextLine copy = *m_current;
    // Only the line in reading order keeps rtl, and SelectInRect reads it from there.
    copy.rtl = 0;
    m_arrival.push_back(std::move(copy));
    InsertOrdered(std::move(*m_current));
    m_current.reset();
}

void CPDFTextDistiller::InsertOrdered(SLTextLine line)
{
    // Content mostly shows its text in reading order: the place after the
    // line inserted last is tried before a scan from the top.
    auto cursor = m_hasLastInserted ? std::next(m_lastInserted) : m_ordered.end();
    // The hint holds if the line does not belong before the last inserted one and either nothing
    // follows that one or the line belongs before what follows. For the very first line both tests
    // pass at once.
    const bool fits = (!m_hasLastInserted || !DistBefore(line, *m_lastInserted)) &&
                      (cursor == m_ordered.end() || DistBefore(line, *cursor));
    auto place = m_hasLastInserted ? std::next(m_lastInserted) : m_ordered.begin();
    if (!fits) {
        place = m_ordered.begin();
        while (place != m_ordered.end() && !DistBefore(line, *place))
            ++place;
    }
    // List iterators survive later insertions, so this one can be kept until Finish or Reset.
    m_lastInserted = m_ordered.insert(place, std::move(line));
    m_hasLastInserted = true;
}

// ---- Page text ----

void CPDFTextDistiller::GetPageText(bool addLineBreaks, std::wstring* text) const
{
    text->clear();
    if (m_arrival.empty())
        return;
    // The first line decides for the whole page: if it is vertical, no breaks are written at all.
    const bool horizontal = DistHorizontal(m_arrival.front().direction);
    const SLTextLine* previous = nullptr;
    for (const SLTextLine& n : m_arrival) {
        if (previous && horizontal && addLineBreaks) {
            const SLTextLine& p = *previous;
            // A break needs a real change of height: a line from 96.5 to 109.5 followed by one
            // from 92 to 105 has centres 4.5 apart, more than a quarter of 13, so it breaks.
            // Fragments at the same height follow each other without a separator.
            const bool apart = n.ymax < p.ymin || n.ymin > p.ymax;
            const bool partly = (n.ymax >= p.ymin && n.ymax <= p.ymax) || (n.ymin >= p.ymin && n.ymin <= p.ymax);
            const double smaller = std::min(p.ymax - p.ymin, n.ymax - n.ymin);
            if (apart || (partly && std::fabs((p.ymin + p.ymax) / 2 - (n.ymin + n.ymax) / 2) > 0.25 * smaller))
                text->push_back(L'\n');
        }
        DistAppendCodes(n, 0, n.Count() - 1, text);
        previous = &n;
    }
}

void CPDFTextDistiller::GetTextInRect(std::wstring* text, double left, double bottom, double right, double top) const
{
    text->clear();
    double end = 0, previousTop = 0;
    bool wroteBreak = false;
    for (const SLTextLine& l : m_ordered) {
        // The line's centre decides, with the bottom edge excluded, so two rectangles stacked
        // without a gap do not both take one line.
        const double cy = (l.ymin + l.ymax) / 2;
        // Lines above the rectangle come first in reading order.
        if (cy > top || cy <= bottom || l.xmin >= right || l.xmax <= left)
            continue;
        const int32_t count = l.Count();
        const auto start = [&](int32_t i) { return i > 0 ? l.bounds[static_cast<size_t>(i - 1)] : l.xmin; };
        const auto middle = [&](int32_t i) { return (start(i) + l.bounds[static_cast<size_t>(i)]) / 2; };
        int32_t first = 0;
        // Characters count by their middle, so one cut by the rectangle's edge is in or out as a
        // whole. When no middle reaches left, first equals count and the line adds no text.
        while (first < count && middle(first) < left)
            ++first;
        const double m = start(first < count ? first : count - 1);
        int32_t last = count - 1;
        while (last > first && middle(last) > right)
            --last;
        double nextEnd;
        if (count - 1 <= first)
            nextEnd = l.xmin;
        else if (middle(last) <= right)
            nextEnd = l.bounds[static_cast<size_t>(last)];
        else
            nextEnd = l.bounds[static_cast<size_t>(std::min(first + 1, count - 1))];
        if (!text->empty()) {
            // Text that begins left of the previous end, or a line wholly above the previous one,
            // starts a new row; anything else is taken as a further column and set off by four
            // spaces.
            if (m < end || l.ymin > previousTop) {
                text->push_back(L'\n');
                wroteBreak = true;
            } else {
                text->append(L"    ");
            }
        }
        DistAppendCodes(l, first, last, text);
        previousTop = l.ymax;
        end = nextEnd;
    }
    if (wroteBreak)
        text->push_back(L'\n');
}

int32_t CPDFTextDistiller::IsPointInText(int32_t x, int32_t y)
{
    for (const SLTextLine& l : m_arrival)
        if (l.xmin < x && x < l.xmax && l.ymin < y && y < l.ymax)
            return 1;
    return 0;
}

// ---- Selection ----

int32_t CPDFTextDistiller::IsNearText(int32_t x1, int32_t y1, int32_t x2, int32_t y2)
{
    DistDragFlags flags(x1, y1, x2, y2);
    for (const SLTextLine& l : m_arrival) {
        flags.Turn(l);
        if (DistIndexAt(l, x1, y1) >= 0)
            return 1;
        if (DistProbe{l, static_cast<double>(x1), static_cast<double>(y1)}.Near(flags.after, flags.side, true))
            return 1;
    }
    return 0;
}

double CPDFTextDistiller::GetSelectionDirection(int32_t x1, int32_t y1, int32_t x2, int32_t y2)
{
    // This makes a real selection, so the result of an earlier SelectText or Search is deleted.
    const CPDFSelTextArray* runs = SelectText(1, x1, y1, x2, y2);
    return runs && runs->GetCount() > 0 ? runs->GetAt(0)->direction : 0;
}

const CPDFSelTextArray* CPDFTextDistiller::SelectText(int32_t mode, double x1, double y1, double x2, double y2)
{
    // Any mode but 1 selects by rectangle. The result stays owned by the distiller and lasts until
    // the next selection, search or Reset.
    if (mode == 1)
        SelectBetween(x1, y1, x2, y2);
    else
        SelectInRect(x1, y1, x2, y2);
    return m_selection.get();
}

// Finds a line and a character for each of the two points, then lets BuildSelection fill the
// range. A direct hit comes first, then a near line on the side the drag suggests. An index of -1
// means that the line is known but no character in it; BuildSelection reads it as an end of the
// line.
void CPDFTextDistiller::SelectBetween(double x1, double y1, double x2, double y2)
{
    const LineIter none = m_arrival.end();
    LineIter start = none;
    int32_t startIndex = -1;
    for (LineIter l = m_arrival.begin(); l != none && start == none; ++l)
        if ((startIndex = DistIndexAt(*l, x1, y1)) >= 0)
            start = l;
    const DistDragFlags drag(x1, y1, x2, y2);
    if (start == none) {
        startIndex = -1;
        // A working copy, because Turn changes the flags as the lines go by and the search for the
        // end starts again from the original.
        DistDragFlags flags = drag;
        for (LineIter l = m_arrival.begin(); l != none; ++l) {
            flags.Turn(*l);
            const DistProbe p{*l, x1, y1};
            if (p.Along(flags.after) && p.AlongDistance(flags.after, false) < p.AlongExtent() / l->Count()) {
                start = l;
                break;
            }
            if (p.Across(flags.side) && p.AcrossDistance(flags.side, false) < 0.5 * p.AcrossExtent()) {
                start = l;
                startIndex = DistIndexAlong(*l, l->IsVertical() ? y1 : x1);
                break;
            }
            double corner = 0;
            if (p.Corner(flags.after, flags.side, &corner) && corner < p.AcrossExtent()) {
                start = l;
                break;
            }
        }
    }
    // With no line near, an upward drag starts at the last line shown and a downward one at the
    // first; at equal heights a drag to the left counts as upward.
    if (start == none && !m_arrival.empty())
        start = drag.side ? std::prev(m_arrival.end()) : m_arrival.begin();

    LineIter end = none;
    int32_t endIndex = -1;
    for (LineIter l = m_arrival.begin(); l != none && end == none; ++l)
        if ((endIndex = DistIndexAt(*l, x2, y2)) >= 0)
            end = l;
    if (end == none) {
        endIndex = -1;
        DistDragFlags flags = drag;
        // The end point is expected on the opposite sides of its line from the start point.
        flags.after = !flags.after;
        flags.side = !flags.side;
        double bestCorner = 100000, bestAcross = 100000;
        LineIter candidate = none;
        for (LineIter l = m_arrival.begin(); l != none; ++l) {
            flags.Turn(*l);
            const DistProbe p{*l, x2, y2};
            if (p.Along(flags.after) && p.AlongDistance(flags.after, false) < p.AlongExtent() / l->Count()) {
                end = l;
                break;
            }
            if (p.Across(flags.side)) {
                const double across = p.AcrossDistance(flags.side, false);
                if (across < 0.5 * p.AcrossExtent()) {
                    end = l;
                    endIndex = DistIndexAlong(*l, l->IsVertical() ? y2 : x2);
                    break;
                }
                // Lines too far away to stop the search remain candidates, the nearest one winning
                // whether it was met across or by its corner; distances of 100000 or more do not
                // count. A candidate leaves endIndex at -1.
                if (across < bestCorner && across < bestAcross) {
                    candidate = l;
                    bestAcross = across;
                }
            }
            double corner = 0;
            if (p.Corner(flags.after, flags.side, &corner) && corner < bestCorner && corner < bestAcross) {
                candidate = l;
                bestCorner = corner;
            }
        }
        if (end == none)
            end = candidate;
    }
    BuildSelection(start, startIndex, end, endIndex);
}

void CPDFTextDistiller::BuildSelection(LineIter startLine, int32_t startIndex, LineIter endLine, int32_t endIndex)
{
    // Replaced even when no start line was found, so callers then see an empty array and not the
    // former selection.
    m_selection = std::make_unique<CPDFSelTextArray>();
    const LineIter none = m_arrival.end();
    if (startLine == none)
        return;
    // Without an end the selection runs to the last line.
    if (endLine == none) {
        endLine = std::prev(m_arrival.end());
        endIndex = -1;
    }
    LineIter first = startLine, last = endLine;
    int32_t firstIndex, lastIndex;
    if (startLine != endLine || endIndex == -1 || endIndex >= startIndex) {
        bool endFirst = false;
        // List iterators have no order of their own, so a walk from the top shows whether the end
        // line is met first.
        if (startLine != endLine)
            for (LineIter l = m_arrival.begin(); l != none; ++l) {
                if (l == startLine)
                    break;
                if (l == endLine) {
                    endFirst = true;
                    break;
                }
            }
        if (endFirst) {
            // Dragged backwards: the end point's line comes first. A start
            // point beyond its line's end (index -1) takes the line to its
            // end.
            first = endLine;
            last = startLine;
            firstIndex = std::max(endIndex, 0);
            lastIndex = startIndex >= 0 ? startIndex : startLine->Count() - 1;
        } else {
            firstIndex = std::max(startIndex, 0);
            lastIndex = endIndex >= 0 ? endIndex : endLine->Count() - 1;
        }
    } else {
        // One line, dragged backwards.
        firstIndex = endIndex;
        lastIndex = std::max(startIndex, 0);
    }
    // s is where the first character starts and e where the last one ends, both in their line's
    // writing direction: with ends 10, 20, 30 and firstIndex 1, s is 10. lastIndex is clamped
    // because it is used directly on bounds.
    const double s = DistStartOf(*first, firstIndex);
    const double e = last->bounds[static_cast<size_t>(std::clamp(lastIndex, 0, last->Count() - 1))];
    // first comes at or before last, so the walk reaches last; lines between the two keep their
    // whole box.
    for (LineIter l = first;; ++l) {
        CPDFSelectedText run;
        run.direction = l->direction;
        const bool isFirst = l == first, isLast = l == last;
        const int32_t from = isFirst ? firstIndex : 0;
        const int32_t to = isLast ? lastIndex : l->Count() - 1;
        DistAppendCodes(*l, from, to, &run.text);
        const bool up = DistDirIs(l->direction, kSLLineDownUp);
        const bool down = DistDirIs(l->direction, kSLLineUpDown);
        const bool rtl = DistDirIs(l->direction, kSLLineRightToLeft);
        run.x0 = l->xmin;
        run.y0 = l->ymin;
        run.x1 = l->xmax;
        run.y1 = l->ymax;
        // Within one line the pair runs in the writing direction, so for a downward line y0 is
        // above y1. A selection over several lines trims only the edge at which it enters the
        // first line or leaves the last.
        if (isFirst && isLast) {
            if (up || down) {
                run.y0 = s;
                run.y1 = e;
            } else {
                run.x0 = s;
                run.x1 = e;
            }
        } else if (isFirst) {
            if (up)
                run.y0 = s;
            else if (down)
                run.y1 = s;
            else if (rtl)
                run.x1 = s;
            else
                run.x0 = s;
        } else if (isLast) {
            if (up)
                run.y1 = e;
            else if (down)
                run.y0 = e;
            else if (rtl)
                run.x0 = e;
            else
                run.x1 = e;
        }
        m_selection->Append(std::move(run));
        if (isLast || std::next(l) == none)
            break;
    }
}

void CPDFTextDistiller::SelectInRect(double x1, double y1, double x2, double y2)
{
    m_selection = std::make_unique<CPDFSelTextArray>();
    const double left = std::min(x1, x2), right = std::max(x1, x2);
    const double top = std::max(y1, y2), bottom = std::min(y1, y2);
    for (const SLTextLine& l : m_ordered) {
        if (l.xmax < left || l.xmin > right || l.ymin > top || l.ymax < bottom)
            continue;
        const bool up = DistDirIs(l.direction, kSLLineDownUp);
        const bool down = DistDirIs(l.direction, kSLLineUpDown);
        const bool rtl = DistDirIs(l.direction, kSLLineRightToLeft);
        const int32_t count = l.Count();
        // The rectangle's top-left corner gives the first character, its
        // bottom-right corner the last; a corner outside the line takes the
        // place along the line when it lies just past the line's side.
        int32_t first = DistIndexAt(l, left, top);
        if (first < 0) {
            if (up)
                first = left < l.xmin && l.ymin < top && top < l.ymax ? DistIndexAlong(l, top) : count - 1;
            else if (down)
                first = left < l.xmax && l.ymin < top && top < l.ymax ? DistIndexAlong(l, top) : 0;
            else if (rtl)
                first = top < l.ymin && l.xmin < left && left < l.xmax ? DistIndexAlong(l, left) : 0;
            else
                first = top > l.ymax && l.xmin < left && left < l.xmax ? DistIndexAlong(l, left) : 0;
        }
        int32_t last = DistIndexAt(l, right, bottom);
        if (last < 0) {
            if (up)
                last = right > l.xmax && l.ymin < bottom && bottom < l.ymax ? DistIndexAlong(l, bottom) : 0;
            else if (down)
                last = right > l.xmin && l.ymin < bottom && bottom < l.ymax ? DistIndexAlong(l, bottom) : count - 1;
            else if (rtl)
                last = bottom > l.ymax && l.xmin < right && right < l.xmax ? DistIndexAlong(l, right) : count - 1;
            else
                last = bottom < l.ymin && l.xmin < right && right < l.xmax ? DistIndexAlong(l, right) : count - 1;
        }
        // A corner that finds no character stops the walk.
        if (first < 0 || last < 0)
            break;
        // The top-left corner can hit a later character than the bottom-right one, for instance on
        // upward lines, so the pair is put in order.
        if (last < first)
            std::swap(first, last);
        CPDFSelectedText run;
        run.direction = l.direction;
        DistAppendCodes(l, first, last, &run.text);
        if (up || down) {
            run.x0 = l.xmin;
            run.y0 = DistStartOf(l, first);
            run.x1 = l.xmax;
            run.y1 = l.bounds[static_cast<size_t>(last)];
        } else {
            if (l.rtl) {
                run.x0 = first > 0 ? l.bounds[static_cast<size_t>(first - 1)] : std::min(l.xmin, l.bounds[0]);
                run.x1 = last < count - 1 ? l.bounds[static_cast<size_t>(last + 1)] : l.xmax;
            } else {
                run.x0 = first > 0 ? l.bounds[static_cast<size_t>(first - 1)] : l.xmin;
                run.x1 = l.bounds[static_cast<size_t>(last)];
            }
            run.y0 = l.ymin;
            run.y1 = l.ymax;
        }
        m_selection->Append(std::move(run));
    }
}

// ---- Search ----

const CPDFSelTextArray* CPDFTextDistiller::Search(const std::wstring& query, int32_t length, uint8_t matchCase,
                                                  uint8_t wholeWord, uint8_t splitWords, int32_t startLine,
                                                  int32_t startChar, int32_t context)
{
    // A length beyond the query is cut to it; for 0 the former selection stays in place and null
    // is returned.
    const int32_t used = std::clamp(length, 0, static_cast<int32_t>(query.size()));
    if (used == 0)
        return nullptr;
    std::vector<int32_t> wide(query.begin(), query.begin() + used);
    // Line codes are whole code points, so surrogate pairs in the query are joined before
    // comparing.
    const std::vector<int32_t> codes = DistCodePoints(wide.data(), used);
    m_selection = std::make_unique<CPDFSelTextArray>();
    context = std::max(context, 0);
    std::vector<std::vector<int32_t>> words;
    if (splitWords) {
        std::vector<int32_t> word;
        for (int32_t c : codes) {
            // Repeated spaces give no empty words. A query that splits into fewer than two words
            // is searched as it stands, spaces included.
            if (c != 0x20) {
                word.push_back(c);
            } else if (!word.empty()) {
                words.push_back(word);
                word.clear();
            }
        }
        if (!word.empty())
            words.push_back(word);
    }
    if (words.size() >= 2) {
        // The earliest match of any word; on a tie the first word.
        int32_t bestLine = 0xFFFF, bestChar = 0xFFFF;
        for (const std::vector<int32_t>& word : words) {
            auto found = std::make_unique<CPDFSelTextArray>();
            if (!FindMatch(word, matchCase != 0, wholeWord != 0, startLine, startChar, context, found.get()))
                continue;
            const CPDFSelectedText* head = found->GetAt(0);
            if (head->nextLine < bestLine || (head->nextLine == bestLine && head->nextChar < bestChar)) {
                bestLine = head->nextLine;
                bestChar = head->nextChar;
                m_selection = std::move(found);
            }
        }
    } else {
        FindMatch(codes, matchCase != 0, wholeWord != 0, startLine, startChar, context, m_selection.get());
    }
    return m_selection.get();
}

bool CPDFTextDistiller::FindMatch(const std::vector<int32_t>& query, bool matchCase, bool wholeWord, int32_t startLine,
                                  int32_t startChar, int32_t context, CPDFSelTextArray* out) const
{
    const int32_t h = static_cast<int32_t>(query.size());
    if (h == 0)
        return false;
    // Whole-word search applies only to queries made up of ASCII letters and digits; e-mail is
    // matched anywhere because of its hyphen.
    const bool wordMode = wholeWord && std::all_of(query.begin(), query.end(), DistAlnum);
    const auto same = [matchCase](int32_t a, int32_t b) {
        return matchCase ? a == b : DistFold(a) == DistFold(b);
    };
    struct Segment {
        const SLTextLine* line;
        int32_t lineIndex;
        int32_t from;
        int32_t to;     // the last character of the match in the line
        bool runOn;     // the match goes on in the next line
    };
    int32_t i = 0;
    for (LineIter it = m_arrival.begin(); it != m_arrival.end(); ++it, ++i) {
        const SLTextLine& l = *it;
        const int32_t count = l.Count();
        if (i < startLine || count == 0)
            continue;
        for (int32_t j = i == startLine ? std::max(startChar, 0) : 0; j < count; ++j) {
            if (wordMode && j > 0 && DistAlnum(l.codes[static_cast<size_t>(j - 1)]))
                continue;
            std::vector<Segment> segments;
            int32_t q = 0, p = j;
            while (q < h && p < count && same(query[static_cast<size_t>(q)], l.codes[static_cast<size_t>(p)]))
                ++q, ++p;
            bool found = false;
            if (q == h) {
                found = !(wordMode && p < count && DistAlnum(l.codes[static_cast<size_t>(p)]));
                segments.push_back({&l, i, j, p - 1, false});
            } else if (p == count) {
                // The line ends inside the query: the match may go on at the
                // start of the following lines.
                segments.push_back({&l, i, j, count - 1, true});
                int32_t lineIndex = i + 1;
                for (LineIter next = std::next(it); next != m_arrival.end(); ++next, ++lineIndex) {
                    const SLTextLine& n = *next;
                    int32_t r = 0;
                    while (q < h && r < n.Count() &&
                           same(query[static_cast<size_t>(q)], n.codes[static_cast<size_t>(r)]))
                        ++q, ++r;
                    if (q == h) {
                        // A match that ends a line has nothing after it.
                        found = !(wordMode && r < n.Count() && DistAlnum(n.codes[static_cast<size_t>(r)]));
                        segments.push_back({&n, lineIndex, 0, r - 1, false});
                        break;
                    }
                    // A mismatch before this line's end rules the starting place out; j moves on
                    // and the segments are dropped.
                    if (r < n.Count())
                        break;
                    segments.push_back({&n, lineIndex, 0, n.Count() - 1, true});
                }
            }
            if (!found)
                continue;
            std::wstring contextText;
            int32_t matchStart = 0;
            for (size_t s = 0; s < segments.size(); ++s) {
                const Segment& seg = segments[s];
                const SLTextLine& sl = *seg.line;
                const int32_t n = sl.Count();
                // With context 5, a match at 3 and a query of 4, characters 0 to 11 are taken,
                // matchStart is 3 and matchEnd 7. Near a line's start fewer characters precede the
                // match, hence the minimum below.
                DistAppendCodes(sl, std::max(seg.from - context, 0), std::min(seg.from + h + context - 1, n - 1),
                                &contextText);
                if (s == 0)
                    matchStart = std::min(context, seg.from);
            }
            for (const Segment& seg : segments) {
                const SLTextLine& sl = *seg.line;
                CPDFSelectedText run;
                run.direction = sl.direction;
                const double start = seg.from > 0 ? sl.bounds[static_cast<size_t>(seg.from - 1)]
                                     : sl.IsVertical() ? (DistDirIs(sl.direction, kSLLineDownUp) ? sl.ymin : sl.ymax)
                                                       : sl.xmin;
                double stop = sl.bounds[static_cast<size_t>(seg.to)];
                if (seg.runOn)
                    stop = DistDirIs(sl.direction, kSLLineDownUp) ? sl.ymax
                           : DistDirIs(sl.direction, kSLLineUpDown) ? sl.ymin
                                                                    : sl.xmax;
                // In each direction y0 is the upper edge and y1 the lower, while on horizontal
                // lines the selections put ymin in y0.
                if (DistDirIs(sl.direction, kSLLineDownUp)) {
                    run.x0 = sl.xmin, run.y0 = stop, run.x1 = sl.xmax, run.y1 = start;
                } else if (DistDirIs(sl.direction, kSLLineUpDown)) {
                    run.x0 = sl.xmin, run.y0 = start, run.x1 = sl.xmax, run.y1 = stop;
                } else {
                    run.x0 = start, run.y0 = sl.ymax, run.x1 = stop, run.y1 = sl.ymin;
                }
                // The next search starts one character after the segment's
                // first, so that overlapping matches are found.
                if (seg.from == sl.Count() - 1) {
                    run.nextLine = seg.lineIndex + 1;
                    run.nextChar = 0;
                } else {
                    run.nextLine = seg.lineIndex;
                    run.nextChar = seg.from + 1;
                }
                // Each run carries the same offsets, although the text they index goes into the
                // last run alone.
                run.matchStart = matchStart;
                run.matchEnd = matchStart + h;
                out->Append(std::move(run));
            }
            // The context belongs to the last run.
            const_cast<CPDFSelectedText*>(out->GetAt(out->GetCount() - 1))->text = std::move(contextText);
            return true;
        }
    }
    return false;
}

// ---- Images and links (answered by the page) ----

int32_t CPDFTextDistiller::IsImageAt(int32_t x, int32_t y)
{
    const CSLGraphicsList* list = m_page && m_page->IsContentLoaded() ? m_page->GetGraphicsList() : nullptr;
    const double point[2] = {static_cast<double>(x), static_cast<double>(y)};
    return list && list->FindObjectAt(kSLGraphicsImage, point) ? 1 : 0;
}

int32_t CPDFTextDistiller::GetImageAt(int32_t x, int32_t y, DPKImageCopy* record)
{
    const CSLGraphicsList* list = m_page && m_page->IsContentLoaded() ? m_page->GetGraphicsList() : nullptr;
    const double point[2] = {static_cast<double>(x), static_cast<double>(y)};
    ISLGraphics* found = list ? list->FindObjectAt(kSLGraphicsImage, point) : nullptr;
    if (!found || !record)
        return 0;
    // The caller gets a copy: the image's own bitmap keeps serving draws.
    const SLBitmap* bitmap = static_cast<CSLImage*>(found)->GetExportBitmap();
    if (!bitmap)
        return 0;
    record->width = bitmap->Width();
    record->height = bitmap->Height();
    record->bitsPerPixel = bitmap->Bits();
    record->pixels = bitmap->pixels;
    return 1;
}

CDLAnnotation* CPDFTextDistiller::FindAnnotationAt(int32_t x, int32_t y, DPKBox* box) const
{
    if (!m_page)
        return nullptr;
    double ux = 0, uy = 0;
    // Points come in the distiller's text space while annotations are tested in user space; when
    // the conversion fails nothing is found. The first hit in the page's list wins.
    if (!m_page->TextSpaceToUser(x, y, &ux, &uy))
        return nullptr;
    for (CDLAnnotation* annotation : m_page->GetAnnotations())
        if (annotation->HitTestPoint(ux, uy, box, annotation->GetSubtype(), 3))
            return annotation;
    return nullptr;
}

int32_t CPDFTextDistiller::GetLinkAt(int32_t x, int32_t y, DPKLinkRecord* record)
{
    DPKBox box;
    CDLAnnotation* annotation = FindAnnotationAt(x, y, &box);
    // Any annotation found counts, not only links; for the others actionType is 0.
    if (!annotation || !record)
        return 0;
    record->rect[0] = box.left;
    record->rect[1] = box.bottom;
    record->rect[2] = box.right;
    record->rect[3] = box.top;
    record->kind = 1;
    record->flags = 3;
    record->actionType = annotation->GetSubtype() == kDLAnnotLink
                             ? static_cast<CDLLinkAnnotation*>(annotation)->GetActionType()
                             : 0;
    return 1;
}

int32_t CPDFTextDistiller::GetLinkDestinationAt(int32_t x, int32_t y, int32_t, void* destination)
{
    CDLAnnotation* annotation = FindAnnotationAt(x, y, nullptr);
    // The subtype test is what makes the cast below valid; unlike in GetLinkAt, other annotations
    // answer 0.
    if (!annotation || annotation->GetSubtype() != kDLAnnotLink)
        return 0;
    CDLAction* action = static_cast<CDLLinkAnnotation*>(annotation)->GetAction();
    if (!action)
        return 0;
    return action->GetTarget(destination) ? 1 : 0;
}
