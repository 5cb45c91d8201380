/*
 * Turns placed text runs into lines, decides which lines or pieces share a row or repeat each
 * other, and assembles a block's text with its rectangles. Lines and pieces use the same box
 * measures, on the cross axis for rows and on the reading axis for duplicates.
 * GetTextCodeRangeRect locates characters inside a run, and a line uses it to find wide gaps and
 * to answer ranges in device space. BuildText walks a block's pieces in stored order and compares
 * each with the one before it, so that order decides the result.
 */
#include "drux/core/kit/XEKTextLine.h"

#include "drux/core/kit/XEKTextSearch.h"
#include "drux/text/XPLTextCode.h"
#include "foundation/Geometry2D.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace {

// Every rotation other than 0 and 180 counts as vertical.
bool TextLineIsHorizontal(int32_t rotation)
{
    return rotation == 0 || rotation == 180;
}

// The extent of a box on one axis: x for horizontal text's reading axis and
// vertical text's cross axis, y otherwise.
struct TextLineSpan {
    double Low;
    double High;
};

TextLineSpan TextLineSpanOf(const __DK_BOX& box, bool onX)
{
    return onX ? TextLineSpan{box.x0, box.x1} : TextLineSpan{box.y0, box.y1};
}

// The two tests of rows and duplicates share one measure: the smaller
// extent m, the overlap and the distance of the far (high) edges.
struct TextLineOverlap {
    double Smaller;
    double Overlap;
    double HighDistance;
};

TextLineOverlap TextLineMeasure(TextLineSpan a, TextLineSpan b)
{
    const double e1 = a.High - a.Low;
    const double e2 = b.High - b.Low;
    // The overlap is both extents minus the length the two spans cover together: 0 to 10 and 4 to
    // 16 give 10 + 12 - 16 = 6. Spans that lie apart give the gap as a negative value: 0 to 10 and
    // 15 to 20 give -5.
    return {std::min(e1, e2), e1 + e2 + std::min(a.Low, b.Low) - std::max(a.High, b.High),
            std::fabs(a.High - b.High)};
}

// Same row: on the cross axis of the first box's orientation.
bool TextLineSameRow(const __DK_BOX& a, int32_t rotationA, const __DK_BOX& b, int32_t rotationB)
{
    const bool horizontal = TextLineIsHorizontal(rotationA);
    if (horizontal != TextLineIsHorizontal(rotationB))
        return false;
    const TextLineOverlap o = TextLineMeasure(TextLineSpanOf(a, !horizontal), TextLineSpanOf(b, !horizontal));
    // One passing test is enough. Two heights of 10 shifted by 4 overlap by 6, more than 5, and
    // share a row; shifted by 6 they overlap by 4 with far edges 6 apart, and do not. Both
    // comparisons are strict, so a box with no extent on this axis matches nothing.
    return o.HighDistance < 0.5 * o.Smaller || o.Overlap > 0.5 * o.Smaller;
}

// Duplicate placement: on the reading axis of the first box's orientation.
bool TextLineSamePlace(const __DK_BOX& a, int32_t rotationA, const __DK_BOX& b)
{
    const bool horizontal = TextLineIsHorizontal(rotationA);
    const TextLineOverlap o = TextLineMeasure(TextLineSpanOf(a, horizontal), TextLineSpanOf(b, horizontal));
    // Two widths of 20 shifted by 2 count as the same place; a shift of 12 fails both tests, with
    // far edges 12 apart against 7 and an overlap of 8 against 13.
    return o.HighDistance < 0.35 * o.Smaller || o.Overlap > 0.65 * o.Smaller;
}

bool TextLineSameText(const CUnicodeString& a, const CUnicodeString& b)
{
    if (a.GetLength() != b.GetLength())
        return false;
    return std::equal(a.GetBuffer(), a.GetBuffer() + a.GetLength(), b.GetBuffer());
}

// Where a character range starts on the reading axis when it begins at
// the run's first character: the box's edge the text starts from.
double TextLineStartEdge(const __DK_BOX& box, int32_t rotation)
{
    switch (rotation) {
    case 90:
        return box.y0;
    case 180:
        return box.x1;
    case 270:
        return box.y1;
    default:
        return box.x0;
    }
}

double TextLineEndEdge(const __DK_BOX& box, int32_t rotation)
{
    switch (rotation) {
    case 90:
        return box.y1;
    case 180:
        return box.x0;
    case 270:
        return box.y0;
    default:
        return box.x1;
    }
}

}  // namespace

// Positions hold where each character ends on the reading axis, so a range starts at the end of
// the character before it plus the character space. With ends at 10, 20 and 30 and a space of 1,
// character 1 of unrotated text spans 11 to 20. A run with fewer positions than characters, or a
// rotation that is not a quarter turn, answers the whole box.
__DK_BOX GetTextCodeRangeRect(const XPL_TEXTCODE* run, int32_t rotation, int32_t first, int32_t last,
                              bool expanded)
{
    if (run == nullptr)
        return {0, 0, 0, 0};
    const __DK_BOX box = run->Bounds;
    const uint32_t textLength = run->Text.GetLength();
    if (run->Positions == nullptr || textLength == 0 || run->PositionCount < textLength)
        return box;
    if (rotation != 0 && rotation != 90 && rotation != 180 && rotation != 270)
        return box;

    const int64_t n = expanded ? int64_t(run->GetExpandedLength()) : int64_t(textLength);
    // An index outside the run falls back to its own end of the run, so -1 for both selects all of
    // it; reversed ends are put in order afterwards.
    int64_t from = first;
    int64_t to = last;
    if (from < 0 || from > n - 1)
        from = 0;
    if (to < 0 || to > n - 1)
        to = n - 1;
    int64_t lo = std::min(from, to);
    int64_t hi = std::max(from, to);

    // Every index into the positions is checked: a range the positions do
    // not reach answers the box.
    auto position = [run](int64_t index, double* out) {
        if (index < 0 || index >= int64_t(run->PositionCount))
            return false;
        *out = run->Positions[index];
        return true;
    };
    const double sign = rotation == 180 ? -1.0 : 1.0;
    const double charSpace = sign * run->CharSpace;
    const double startEdge = TextLineStartEdge(box, rotation);
    double start = 0;
    double end = 0;
    bool startFixed = false;
    bool endFixed = false;
    // Two characters with a marked gap before the second make three expanded indices. Range 2 to 2
    // finds k = 1 equal to lo - 1, so the start is fixed behind the gap, and hi drops to 1, whose
    // position is the end. Range 1 to 1 is the gap itself: it starts after character 0 and its end
    // is fixed where the gap stops. The loop's break relies on entries in rising order of
    // position.
    if (expanded && run->Kernings != nullptr) {
        // Expanded indices back to indices of the run's text: each marked
        // gap before the range shifts both ends; a gap next to an end fixes
        // that end at the gap's far side.
        for (const XPL_TEXTCODE::KerningEntry& entry : *run->Kernings) {
            if (!entry.Mark)
                continue;
            const int64_t k = entry.Position;
            const double gap = sign * entry.Distance;
            if (k < lo - 1) {
                --lo;
            } else if (k == lo - 1) {
                // The range begins with character k, which starts where the
                // gap before it ends.
                double before = 0;
                if (k == 0)
                    start = startEdge;
                else if (position(k - 1, &before))
                    start = before + charSpace + gap;
                else
                    return box;
                startFixed = true;
            }
            if (k < hi) {
                --hi;
            } else if (k == hi) {
                // The range ends with the gap itself.
                double before = 0;
                if (hi == 0)
                    end = startEdge;
                else if (position(hi - 1, &before))
                    end = before + charSpace + gap;
                else
                    return box;
                endFixed = true;
            } else {
                break;
            }
        }
    }
    if (!startFixed && lo >= 1) {
        if (!position(lo - 1, &start))
            return box;
        start += charSpace;
    }
    if (!endFixed && !position(hi, &end))
        return box;

    switch (rotation) {
    case 0:
        return {lo == 0 ? box.x0 : start, box.y0, end, box.y1};
    case 90:
        return {box.x0, lo == 0 ? box.y0 : start, box.x1, end};
    case 180:
        return {end, box.y0, lo == 0 ? box.x1 : start, box.y1};
    default:  // 270
        return {box.x0, end, box.x1, lo == 0 ? box.y1 : start};
    }
}

// ---- XEK_TEXTLINE -------------------------------------------------------------

XEK_TEXTLINE::XEK_TEXTLINE(const XPL_TEXTCODE* run, const __DK_MATRIX* matrix, int32_t rotation)
    : Run(run), Rotation(rotation)
{
    if (matrix != nullptr)
        Matrix = *matrix;
    if (run == nullptr)
        return;
    run->GetExpandedText(Text);
    Box = run->Bounds;
    if (rotation != 0 || Text.GetLength() < 2)
        return;
    // Characters set far apart without a blank between them read as two
    // words. The index counts characters of the growing text and goes to
    // the run's geometry as it is.
    const double threshold = 0.35 * std::fabs(Box.x1 - Box.x0);
    // In a box 100 wide a gap must exceed 35. When the run has no usable positions both rectangles
    // are the whole box, so the gap is minus its width and nothing is inserted.
    for (uint32_t i = 0; i + 1 < Text.GetLength() && i + 1 < uint32_t(INT32_MAX); ++i) {
        if (Text[i] == L' ' || Text[i + 1] == L' ')
            continue;
        const int32_t at = int32_t(i);
        const double gap = GetTextCodeRangeRect(run, 0, at + 1, at + 1, true).x0 -
                           GetTextCodeRangeRect(run, 0, at, at, true).x1;
        if (gap > threshold)
            Text.Insert(i + 1, L' ');
    }
}

uint32_t XEK_TEXTLINE::GetCharCount() const
{
    const uint32_t length = Text.GetLength();
    return Joined != 0 && length > 0 ? length - 1 : length;
}

__DK_BOX XEK_TEXTLINE::GetDeviceRect() const
{
    return TransformDKBox(Matrix, Box);
}

__DK_BOX XEK_TEXTLINE::GetRangeDeviceRect(int32_t first, int32_t last) const
{
    return TransformDKBox(Matrix, GetTextCodeRangeRect(Run, Rotation, first, last, true));
}

bool XEK_TEXTLINE::AppendWordGap(const XEK_TEXTLINE& next)
{
    if (Rotation != 0 || next.Rotation != 0)
        return false;
    if (Joined != 0)
        return true;
    const double gap = next.Box.x0 - Box.x1;
    if (gap < 0)
        return false;
    const uint32_t characters = Text.GetLength() + next.Text.GetLength();
    if (characters == 0)
        return false;
    // The box grows by at most one average character width and never past the start of the next
    // line. With four characters in 0 to 40 and four in 70 to 110 the average is 10, the gap of 30
    // exceeds 3.5, and the box then ends at 50.
    const double average = ((Box.x1 - Box.x0) + (next.Box.x1 - next.Box.x0)) / characters;
    if (!(gap > 0.35 * average))
        return false;
    Text += L' ';
    Box.x1 = std::max(Box.x1, std::min(next.Box.x0, Box.x1 + average));
    Joined = 1;
    return true;
}

void XEK_TEXTLINE::JoinLineEnd(const XEK_TEXTLINE* previous, const XEK_TEXTLINE* next)
{
    const uint32_t length = Text.GetLength();
    if (length == 0)
        return;
    const wchar_t last = Text[length - 1];
    const wchar_t first = next != nullptr ? next->Text[0] : 0;
    if (last == L' ')
        return;
    if (last == L'-') {
        // A word broken over two lines: the hyphen goes when letters or
        // digits stand on both sides.
        wchar_t before = 0;
        // A hyphen alone on its line looks to the end of the previous line for the character
        // before it. "exam-" followed by "ple" becomes "exam" with no blank; a hyphen that stays
        // gets no blank either.
        if (length >= 2) {
            before = Text[length - 2];
        } else {
            if (previous == nullptr || previous->Text.IsEmpty())
                return;
            before = previous->Text[previous->Text.GetLength() - 1];
        }
        if (before != 0 && IsAsciiAlnum(before) && IsAsciiAlnum(first))
            Text.Delete(length - 1, 1);
        return;
    }
    if (!(IsAsciiAlnum(last) || IsWidePunctuation(uint32_t(last))) || !IsAsciiAlnum(first))
        return;
    if (Joined == 0) {
        // The end of the line's last character, or the box's end edge when
        // the run has no positions to tell it.
        double x = TextLineEndEdge(Box, Rotation);
        // Text can be longer than the run's positions, as it holds expanded characters and
        // inserted blanks, so the index is limited to the last position.
        if (Run != nullptr && Run->Positions != nullptr && Run->PositionCount > 0)
            x = Run->Positions[std::min<uint32_t>(length - 1, Run->PositionCount - 1)];
        Text += L' ';
        switch (Rotation) {
        case 0:
            Box.x1 = std::max(Box.x1, x);
            break;
        case 90:
            Box.y1 = std::max(Box.y1, x);
            break;
        case 180:
            Box.x0 = std::max(Box.x0, x);
            break;
        case 270:
            Box.y0 = std::max(Box.y0, x);
            break;
        default:
            break;
        }
    }
    Joined = 1;
}

bool XEK_TEXTLINE::IsSameLine(const XEK_TEXTLINE& other) const
{
    return TextLineSameRow(Box, Rotation, other.Box, other.Rotation);
}

bool XEK_TEXTLINE::IsDuplicateOf(const XEK_TEXTLINE& other, bool sameRowGiven) const
{
    if (!TextLineSameText(Text, other.Text))
        return false;
    // The place test alone would also match equal words standing one above the other, so the row
    // is tested unless the caller vouches for it.
    if (!sameRowGiven && !IsSameLine(other))
        return false;
    return TextLineSamePlace(Box, Rotation, other.Box);
}

// ---- XEK_TEXTPIECE ------------------------------------------------------------

bool XEK_TEXTPIECE::IsSameLine(const XEK_TEXTPIECE& a, const XEK_TEXTPIECE& b, bool& near, bool& spaced)
{
    near = false;
    const bool horizontal = TextLineIsHorizontal(a.Rotation);
    // This return leaves spaced as it came in, so callers set it beforehand, as those here do.
    if (horizontal != TextLineIsHorizontal(b.Rotation))
        return false;
    if (!TextLineSameRow(a.Box, a.Rotation, b.Box, b.Rotation)) {
        spaced = false;
        return false;
    }
    double gap;
    // The gap runs from the end of a to the start of b in reading direction. It is negative when
    // the two overlap or b stands before a, and then they count as near and not spaced.
    switch (a.Rotation) {
    case 0:
        gap = b.Box.x0 - a.Box.x1;
        break;
    case 180:
        gap = a.Box.x0 - b.Box.x1;
        break;
    case 90:
        gap = b.Box.y0 - a.Box.y1;
        break;
    default:
        gap = a.Box.y0 - b.Box.y1;
        break;
    }
    const TextLineSpan crossA = TextLineSpanOf(a.Box, !horizontal);
    const TextLineSpan crossB = TextLineSpanOf(b.Box, !horizontal);
    near = gap < 2 * std::max(crossA.High - crossA.Low, crossB.High - crossB.Low);
    const TextLineSpan readA = TextLineSpanOf(a.Box, horizontal);
    const TextLineSpan readB = TextLineSpanOf(b.Box, horizontal);
    const uint32_t characters = a.Text.GetLength() + b.Text.GetLength();
    spaced = false;
    if (characters > 0) {
        const double average =
            (std::fabs(readA.High - readA.Low) + std::fabs(readB.High - readB.Low)) / characters;
        // Widths of 40 and 20 over six characters average 10, so a gap above 3.5 reads as a space.
        spaced = gap > 0.35 * average;
    }
    return true;
}

bool XEK_TEXTPIECE::IsDuplicateOf(const XEK_TEXTPIECE& piece, const XEK_TEXTPIECE& other, bool sameRowGiven)
{
    if (!TextLineSameText(piece.Text, other.Text))
        return false;
    if (!sameRowGiven) {
        bool near = false;
        bool spaced = false;
        if (!IsSameLine(piece, other, near, spaced))
            return false;
    }
    return TextLineSamePlace(piece.Box, piece.Rotation, other.Box);
}

// ---- XEK_TEXTBLOCK ------------------------------------------------------------

XEK_TEXTBLOCK::~XEK_TEXTBLOCK()
{
    // The block owns its pieces: a piece must not be deleted elsewhere or listed in a second
    // block.
    delete[] Rectangles;
    Text.Empty();
    for (XEK_TEXTPIECE* piece : Pieces)
        delete piece;
}

// The rectangles handed out are the block's own array, valid until the next BuildText or the
// block's end. Results are cleared before the check for pieces, so an empty block answers null and
// 0.
void XEK_TEXTBLOCK::BuildText(const __DK_BOX** rectangles, uint32_t* rectangleCount, const wchar_t** text,
                              uint32_t* textLength, bool insertSpaces, bool newlineBetweenRows, bool onePerRow)
{
    delete[] Rectangles;
    Rectangles = nullptr;
    Text.Empty();
    if (rectangles != nullptr)
        *rectangles = nullptr;
    if (rectangleCount != nullptr)
        *rectangleCount = 0;
    if (text != nullptr)
        *text = nullptr;
    if (textLength != nullptr)
        *textLength = 0;
    if (Pieces.empty())
        return;

    std::vector<__DK_BOX> boxes;
    const XEK_TEXTPIECE* head = Pieces.front();
    Text = head->Text;
    __DK_BOX row = head->Box;
    if (!onePerRow)
        boxes.push_back(head->Box);
    for (size_t i = 1; i < Pieces.size(); ++i) {
        const XEK_TEXTPIECE& piece = *Pieces[i];
        const XEK_TEXTPIECE& previous = *Pieces[i - 1];
        bool near = true;
        bool spaced = false;
        const bool same = XEK_TEXTPIECE::IsSameLine(previous, piece, near, spaced);
        if (same) {
            // A duplicate adds neither text nor a box. The next piece is still compared with it,
            // so a chain of repeats collapses to its first piece.
            if (XEK_TEXTPIECE::IsDuplicateOf(previous, piece, true))
                continue;
            if (spaced && insertSpaces)
                Text += L' ';
        } else if (newlineBetweenRows) {
            Text += L'\n';
        } else if (insertSpaces && !Text.IsEmpty() && IsAsciiAlnum(Text[Text.GetLength() - 1])) {
            // Without newlines a row change gets a blank only after a letter or digit, so text
            // ending in a hyphen or a blank is continued directly.
            Text += L' ';
        }
        Text += piece.Text;
        if (!onePerRow) {
            boxes.push_back(piece.Box);
        } else if (near) {
            row = {std::min(row.x0, piece.Box.x0), std::min(row.y0, piece.Box.y0), std::max(row.x1, piece.Box.x1),
                   std::max(row.y1, piece.Box.y1)};
        } else {
            // near is false both for a new row and for a wide gap within one, so a row with
            // distant pieces gives several rectangles.
            boxes.push_back(row);
            row = piece.Box;
        }
    }
    if (onePerRow)
        boxes.push_back(row);

    if (!boxes.empty()) {
        Rectangles = new __DK_BOX[boxes.size()];
        std::copy(boxes.begin(), boxes.end(), Rectangles);
        if (rectangles != nullptr)
            *rectangles = Rectangles;
        if (rectangleCount != nullptr)
            *rectangleCount = uint32_t(boxes.size());
    }
    if (text != nullptr)
        *text = Text.GetBuffer();
    if (textLength != nullptr)
        *textLength = Text.GetLength();
}

// The comparison is strict, as a sort's ordering needs: lines with equal edges are equivalent, and
// a sort that is not stable may leave them in either order.
bool CompareLinesByLeft(const XEK_TEXTLINE* a, const XEK_TEXTLINE* b)
{
    return a->Box.x0 < b->Box.x0;
}

bool CompareLinesByTop(const XEK_TEXTLINE* a, const XEK_TEXTLINE* b)
{
    return a->Box.y0 < b->Box.y0;
}
