// Lines and blocks of page text built from the runs (text codes) of a page's
// text units, with the geometric tests that page text extraction, search,
// selection and the page distiller apply between them:
//
// - GetTextCodeRangeRect: the rectangle a range of a run's characters covers;
// - XEK_TEXTLINE: one run made into a line of text with its box and matrix,
//   and the joins between lines (a word gap on one row, a hyphen or a space
//   at a line end) and the tests same row and duplicate;
// - XEK_TEXTBLOCK with its XEK_TEXTPIECEs: pieces already placed on the
//   device, joined into one text with a rectangle per piece or per row;
// - ordering predicates for the callers' sorts.
//
// Axes: rotation 0 and 180 is horizontal text (reading axis x, cross axis
// y); every other rotation counts as vertical (reading axis y, cross axis
// x). Every comparison is a plain comparison of doubles without tolerance.
//
// Runs come from books: every index into a run's end positions is checked
// against the positions the run holds, and a run whose positions do not
// cover its text answers its box.
#pragma once

#include "foundation/DKTypes.h"
#include "foundation/UnicodeString.h"

#include <cstdint>
#include <vector>

struct XPL_TEXTCODE;

// The rectangle, in the run's page space, of the characters first to last
// of the run (either order). An index below 0 or past the end stands for
// the first (first) or the last (last) character, so (-1, -1) is the whole
// run. With expanded set the indices count characters of the run's
// expanded text (a blank before each character a marked gap names). A null
// run gives (0, 0, 0, 0); a run without positions, with an empty text or
// whose positions do not cover its text gives its box, and so does any
// rotation other than 0, 90, 180 and 270.
__DK_BOX GetTextCodeRangeRect(const XPL_TEXTCODE* run, int32_t rotation, int32_t first, int32_t last,
                              bool expanded);

// One run made into a line of text. The run is not owned and must outlive
// the line.
struct XEK_TEXTLINE {
    // Keeps the run, its rotation and the matrix (identity when null); the
    // text is the run's expanded text, with a space inserted (rotation 0
    // only) wherever two neighbouring characters stand further apart than
    // 0.35 of the run's width.
    XEK_TEXTLINE(const XPL_TEXTCODE* run, const __DK_MATRIX* matrix, int32_t rotation);

    // The text's length, less the joining space when one was appended.
    uint32_t GetCharCount() const;
    // The box through the matrix.
    __DK_BOX GetDeviceRect() const;
    // GetTextCodeRangeRect over the expanded text, through the matrix.
    __DK_BOX GetRangeDeviceRect(int32_t first, int32_t last) const;

    // Joins the next line of the same row (both rotation 0) with a space
    // when the gap between their boxes exceeds 0.35 of their average
    // character width: true when joined (also when joined already).
    bool AppendWordGap(const XEK_TEXTLINE& next);
    // Settles the end of this line before a new row: a hyphen between
    // letters or digits is removed; after a letter, digit or punctuation a
    // space is appended when the next line starts with a letter or digit.
    void JoinLineEnd(const XEK_TEXTLINE* previous, const XEK_TEXTLINE* next);
    // True when the two lines lie on one row: the same orientation, and on
    // this line's cross axis their far edges are closer than half the
    // smaller extent or they overlap by more than half of it.
    bool IsSameLine(const XEK_TEXTLINE& other) const;
    // True when the other line repeats this one: the same text, on the same
    // row (taken as given when sameRowGiven), and on the reading axis far
    // edges closer than 0.35 of the smaller extent or an overlap above 0.65
    // of it.
    bool IsDuplicateOf(const XEK_TEXTLINE& other, bool sameRowGiven) const;

    const XPL_TEXTCODE* Run = nullptr;  // not owned
    __DK_MATRIX Matrix = {1, 0, 0, 1, 0, 0};
    int32_t Rotation = 0;
    __DK_BOX Box = {0, 0, 0, 0};  // untransformed; joins may widen it
    CUnicodeString Text;
    uint8_t Joined = 0;  // a joining space was appended at the end
};

// One piece of a block, already in device space.
struct XEK_TEXTPIECE {
    __DK_BOX Box = {0, 0, 0, 0};
    int32_t Rotation = 0;
    CUnicodeString Text;

    // The row test of two consecutive pieces: false for mixed orientations
    // or different rows. On one row, near tells that the gap on the reading
    // axis is below twice the larger cross-axis extent, and spaced that it
    // exceeds 0.35 of the average character width.
    static bool IsSameLine(const XEK_TEXTPIECE& previous, const XEK_TEXTPIECE& next, bool& near, bool& spaced);
    // The duplicate test of lines, on pieces.
    static bool IsDuplicateOf(const XEK_TEXTPIECE& piece, const XEK_TEXTPIECE& other, bool sameRowGiven);
};

// Pieces joined into one text with their rectangles.
struct XEK_TEXTBLOCK {
    XEK_TEXTBLOCK() = default;
    XEK_TEXTBLOCK(const XEK_TEXTBLOCK&) = delete;
    XEK_TEXTBLOCK& operator=(const XEK_TEXTBLOCK&) = delete;
    ~XEK_TEXTBLOCK();

    // Joins the pieces in list order into the block's text, skipping a
    // piece that duplicates its predecessor on the same row: between pieces
    // of one row a space when they stand apart (with insertSpaces); between
    // rows a newline (with newlineBetweenRows), else with insertSpaces a
    // space after a letter or digit. The rectangles are the pieces' boxes,
    // or with onePerRow the unions of the near pieces of each row. The
    // rectangles and text handed out stay valid until the next BuildText or
    // the block's destruction; without pieces every output is null or 0.
    void BuildText(const __DK_BOX** rectangles, uint32_t* rectangleCount, const wchar_t** text,
                   uint32_t* textLength, bool insertSpaces, bool newlineBetweenRows, bool onePerRow);

    std::vector<XEK_TEXTPIECE*> Pieces;  // owned
    __DK_BOX* Rectangles = nullptr;      // owned, made by BuildText
    CUnicodeString Text;
};

// Ordering predicates for the callers' sorts (true when a goes first).
bool CompareLinesByLeft(const XEK_TEXTLINE* a, const XEK_TEXTLINE* b);
bool CompareLinesByTop(const XEK_TEXTLINE* a, const XEK_TEXTLINE* b);
// Rows of a page's text extraction, more characters first; a row is any
// record with a CharCount.
template <class Row>
bool CompareRowsByCharCount(const Row* a, const Row* b)
{
    return b->CharCount < a->CharCount;
}
