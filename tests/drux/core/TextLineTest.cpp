// Lines and blocks of page text made from runs built in the test: the
// rectangle of a character range, spaces found in wide gaps, the joins at
// word gaps and line ends, the row and duplicate tests, and the block's
// joined text with its rectangles.

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "drux/core/kit/XEKTextLine.h"
#include "drux/text/XPLTextCode.h"

namespace {

// Text runs, lines and pieces are built by hand with round coordinates, and the rectangles and
// joined text that come back are compared with values worked out on paper. Runs from MakeLineRun
// go either straight into the range rectangle function or into lines, which then join with a
// neighbour, compare with one another or get sorted. Pieces from BlockPiece go into a block, and
// BuildTextBlock copies out what the block produced. Lines are made from plain run pointers, so
// the tests keep the owning pointers in scope for as long as the lines are used.
struct LineGap {
    int32_t position;
    bool marked;
    double width;
};

// A run with its text, box, end positions (count given separately, so that
// a run whose positions fall short of its text can be made), char space and
// gap entries.
std::unique_ptr<XPL_TEXTCODE> MakeLineRun(const wchar_t* text, __DK_BOX box, std::vector<double> positions,
                                      double charSpace = 0, std::vector<LineGap> gaps = {})
{
    // Positions and Kernings are only assigned when their lists are non-empty, so a case with an
    // empty list tests a run in its freshly constructed state rather than one with a zero-length
    // array.
    auto run = std::make_unique<XPL_TEXTCODE>();
    run->Text = text;
    run->Bounds = box;
    run->CharSpace = charSpace;
    if (!positions.empty()) {
        run->Positions = new double[positions.size()];
        std::copy(positions.begin(), positions.end(), run->Positions);
        // The count comes from the list and not from the text, so text "abcd" with {10, 20} gives
        // a run of four characters and a PositionCount of 2.
        run->PositionCount = uint32_t(positions.size());
    }
    if (!gaps.empty()) {
        run->Kernings = new std::vector<XPL_TEXTCODE::KerningEntry>();
        for (const LineGap& g : gaps) {
            XPL_TEXTCODE::KerningEntry entry;
            entry.Position = g.position;
            entry.Mark = g.marked;
            entry.Distance = g.width;
            run->Kernings->push_back(entry);
        }
    }
    return run;
}

// The length is passed along with the buffer, so a trailing space added by a join shows up in the
// comparison.
std::wstring LineText(const CUnicodeString& s)
{
    return std::wstring(s.GetBuffer(), s.GetLength());
}

// Each edge has its own non-fatal check, so one wrong edge does not hide the other three. The
// caller's SCOPED_TRACE names the case that failed.
void ExpectLineBox(const __DK_BOX& expected, const __DK_BOX& actual)
{
    EXPECT_DOUBLE_EQ(expected.x0, actual.x0);
    EXPECT_DOUBLE_EQ(expected.y0, actual.y0);
    EXPECT_DOUBLE_EQ(expected.x1, actual.x1);
    EXPECT_DOUBLE_EQ(expected.y1, actual.y1);
}

// Positions are absolute end coordinates on the reading axis. A character starts at the previous
// position, and the first one starts at the box's start edge, so characters 1 to 2 of {10, 20, 30,
// 40} run from 10 to 30.
TEST(TextLines, RangeRectanglesOfRuns)
{
    // "abcd": four 10-unit characters in each direction.
    auto across = MakeLineRun(L"abcd", {0, 0, 40, 10}, {10, 20, 30, 40});
    auto down = MakeLineRun(L"abcd", {0, 0, 10, 40}, {10, 20, 30, 40});
    // At rotation 180 the text starts at x1 and the positions fall: a runs from 40 to 30, and
    // characters 1 to 2 from 30 down to 10. The expected box still has its smaller x first.
    auto back = MakeLineRun(L"abcd", {0, 0, 40, 10}, {30, 20, 10, 0});
    auto up = MakeLineRun(L"abcd", {0, 0, 10, 40}, {30, 20, 10, 0});
    // The char space of 1 is added to the previous end before a character starts, so character 2
    // begins at 21 + 1 = 22 and ends at its own position, 32.
    auto spaced = MakeLineRun(L"abcd", {0, 0, 46, 10}, {10, 21, 32, 43}, 1);
    // "ab cd": a marked gap of 5 before c (c from 25 to 35).
    auto gapped = MakeLineRun(L"abcd", {0, 0, 45, 10}, {10, 20, 35, 45}, 0, {{1, false, 3}, {2, true, 5}});
    // " ab": a marked gap before the first character.
    auto leading = MakeLineRun(L"ab", {10, 0, 34, 10}, {24, 34}, 0, {{0, true, 4}});
    // There is a position here but no character it could belong to, so the test on the text has to
    // come before positions are used.
    auto empty = MakeLineRun(L"", {5, 5, 6, 6}, {5});
    auto bare = MakeLineRun(L"abcd", {1, 2, 3, 4}, {});
    // Two positions for four characters make the run's whole box the answer, even for character 0,
    // whose own position is present.
    auto shortPositions = MakeLineRun(L"abcd", {1, 2, 3, 4}, {10, 20});
    // A gap entry before the first character from a damaged book.
    auto damaged = MakeLineRun(L"abcd", {1, 2, 3, 4}, {10, 20, 30, 40}, 0, {{-3, true, 1}});

    const struct {
        const char* what;
        const XPL_TEXTCODE* run;
        int32_t rotation;
        // Both indices are inclusive and may come in either order. A pair of -1 asks for the whole
        // run, and a pair past the end (9, 9 for four characters) also gives the whole box.
        int32_t first;
        int32_t last;
        // When true, the indices count the text with a space for each marked gap. In "ab cd",
        // index 2 is the gap from 20 to 20 + 5 = 25 and index 3 is c from 25 to 35. When false,
        // index 2 is c itself and its rectangle starts at 20, gap included. The unmarked entry at
        // position 1 takes no index.
        bool expanded;
        __DK_BOX box;
    } cases[] = {
        {"-1, -1 is the whole run", across.get(), 0, -1, -1, false, {0, 0, 40, 10}},
        {"a middle range", across.get(), 0, 1, 2, false, {10, 0, 30, 10}},
        {"either order", across.get(), 0, 2, 1, false, {10, 0, 30, 10}},
        {"indices past the end", across.get(), 0, 9, 9, false, {0, 0, 40, 10}},
        {"rotation 90", down.get(), 90, 1, 2, false, {0, 10, 10, 30}},
        {"rotation 180", back.get(), 180, 1, 2, false, {10, 0, 30, 10}},
        {"rotation 180 whole", back.get(), 180, -1, -1, false, {0, 0, 40, 10}},
        {"rotation 270", up.get(), 270, 1, 2, false, {0, 10, 10, 30}},
        {"rotation 45 is the box", across.get(), 45, 1, 2, false, {0, 0, 40, 10}},
        {"char space after the previous end", spaced.get(), 0, 2, 2, false, {22, 0, 32, 10}},
        {"the gap itself", gapped.get(), 0, 2, 2, true, {20, 0, 25, 10}},
        {"the character after the gap starts where the gap ends", gapped.get(), 0, 3, 3, true, {25, 0, 35, 10}},
        {"past the gap", gapped.get(), 0, 4, 4, true, {35, 0, 45, 10}},
        {"whole expanded", gapped.get(), 0, -1, -1, true, {0, 0, 45, 10}},
        {"the text's own index", gapped.get(), 0, 2, 2, false, {20, 0, 35, 10}},
        {"a gap at 0 ends at the box's start edge", leading.get(), 0, 0, 0, true, {10, 0, 10, 10}},
        {"after a leading gap", leading.get(), 0, 1, 1, true, {10, 0, 24, 10}},
        {"an empty text is the box", empty.get(), 0, 0, 0, false, {5, 5, 6, 6}},
        {"no positions is the box", bare.get(), 0, 1, 2, false, {1, 2, 3, 4}},
        {"positions short of the text", shortPositions.get(), 0, 0, 0, false, {1, 2, 3, 4}},
        {"an index before the positions", damaged.get(), 0, 0, 0, true, {1, 2, 3, 4}},
        {"a null run", nullptr, 0, 0, 0, false, {0, 0, 0, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The null run goes through the same call as the others and must give an all-zero box.
        ExpectLineBox(c.box, GetTextCodeRangeRect(c.run, c.rotation, c.first, c.last, c.expanded));
    }
}

// The search for wide gaps depends on the rotation given to the line: the same wide run yields "a
// b" at 0 and "ab" at 90.
TEST(TextLines, ConstructionSpacesWideGapsInHorizontalRunsOnly)
{
    // A char space of 20 between a and b, over a 30-unit run: wider than 0.35
    // of the run.
    auto wide = MakeLineRun(L"ab", {0, 0, 30, 10}, {5, 30}, 20);
    // The gap of 5 is about 0.17 of the 30-unit run, so no space is found, while the gap of 20 is
    // about 0.67 of it.
    auto narrow = MakeLineRun(L"ab", {0, 0, 30, 10}, {5, 30}, 5);
    // Scale 2 and offset 1 turn the box {0, 0, 30, 10} into {1, 1, 61, 21}, since 30 * 2 + 1 = 61
    // and 10 * 2 + 1 = 21.
    const __DK_MATRIX scale = {2, 0, 0, 2, 1, 1};
    const struct {
        const XPL_TEXTCODE* run;
        int32_t rotation;
        const wchar_t* text;
    } cases[] = {
        {wide.get(), 0, L"a b"},
        {wide.get(), 90, L"ab"},
        {narrow.get(), 0, L"ab"},
    };
    for (const auto& c : cases) {
        XEK_TEXTLINE line(c.run, &scale, c.rotation);
        EXPECT_EQ(std::wstring(c.text), LineText(line.Text));
        // A space found during construction counts as a character, so "a b" has a count of 3.
        // Spaces added later by a join do not count, as the join tests below show.
        EXPECT_EQ(wcslen(c.text), line.GetCharCount());
        ExpectLineBox({1, 1, 61, 21}, line.GetDeviceRect());
    }
    XEK_TEXTLINE plain(narrow.get(), nullptr, 0);
    ExpectLineBox({0, 0, 30, 10}, plain.GetDeviceRect());
    // Character 1 is b. It starts at a's end plus the char space, 5 + 5 = 10, and ends at 30. With
    // a null matrix the coordinates come back unchanged.
    ExpectLineBox({10, 0, 30, 10}, plain.GetRangeDeviceRect(1, 1));

    // The marked gaps of the run are in the line's text.
    auto gapped = MakeLineRun(L"abcd", {0, 0, 45, 10}, {10, 20, 35, 45}, 0, {{2, true, 5}});
    // Rotation 90 is used on purpose: no gap search happens there, so the space in "ab cd" can
    // only come from the marked entry.
    XEK_TEXTLINE expanded(gapped.get(), nullptr, 90);
    EXPECT_EQ(L"ab cd", LineText(expanded.Text));
}

// The end of a line is judged by its last character and the first character of the next line. A
// hyphen between letters is removed, and a word end before a new word gets a space. In the joined
// cases the box's end edge moves to the last position.
TEST(TextLines, LineEndsJoinWordsAcrossRows)
{
    const __DK_BOX box = {0, 0, 40, 10};
    const struct {
        const char* what;
        const wchar_t* text;
        std::vector<double> positions;
        // The rotation picks the edge that moves. "12" at 90 ends at 38, so y1 goes from 10 to 38
        // and x1 stays at 40.
        int32_t rotation;
        const wchar_t* previous;  // null for none
        const wchar_t* next;      // null for none
        const wchar_t* result;
        // This is true only where a space was added. Removing a hyphen changes the text but leaves
        // Joined at 0.
        bool joined;
        __DK_BOX box;
    } cases[] = {
        {"a hyphen between letters goes", L"co-", {10, 20, 40}, 0, nullptr, L"operate", L"co", false, box},
        {"a lone hyphen looks at the previous line", L"-", {40}, 0, L"ab", L"cd", L"", false, box},
        {"a lone hyphen without a previous line stays", L"-", {40}, 0, nullptr, L"cd", L"-", false, box},
        {"a hyphen before a dash stays", L"a-", {20, 40}, 0, nullptr, L"-x", L"a-", false, box},
        {"a full stop before a capital gets a space", L"end.", {10, 20, 30, 44}, 0, nullptr, L"Next",
         L"end. ", true, {0, 0, 44, 10}},
        {"a digit before a digit", L"12", {20, 38}, 90, nullptr, L"3", L"12 ", true, {0, 0, 40, 38}},
        {"an opening parenthesis next is left alone", L"word", {10, 20, 30, 40}, 0, nullptr, L"(aside",
         L"word", false, box},
        {"no next line", L"word", {10, 20, 30, 40}, 0, nullptr, nullptr, L"word", false, box},
        {"a trailing space", L"word ", {10, 20, 30, 40, 40}, 0, nullptr, L"x", L"word ", false, box},
        {"punctuation beyond ASCII", L"end\x201D", {10, 20, 30, 40}, 0, nullptr, L"Next", L"end\x201D ", true,
         box},
        {"a letter beyond ASCII is neither", L"caf\xE9", {10, 20, 30, 40}, 0, nullptr, L"Next", L"caf\xE9", false,
         box},
        {"no positions: the box's end edge", L"end.", {}, 0, nullptr, L"Next", L"end. ", true, box},
        {"no positions, rotation 180", L"end.", {}, 180, nullptr, L"Next", L"end. ", true, box},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto run = MakeLineRun(c.text, box, c.positions);
        // Runs are built for absent neighbours too, with empty text, to keep the loop simple.
        // JoinLineEnd receives a null pointer in those cases and never sees the empty line.
        auto previousRun = MakeLineRun(c.previous != nullptr ? c.previous : L"", box, {});
        auto nextRun = MakeLineRun(c.next != nullptr ? c.next : L"", box, {});
        XEK_TEXTLINE line(run.get(), nullptr, c.rotation);
        XEK_TEXTLINE previous(previousRun.get(), nullptr, 0);
        XEK_TEXTLINE next(nextRun.get(), nullptr, 0);
        line.JoinLineEnd(c.previous != nullptr ? &previous : nullptr, c.next != nullptr ? &next : nullptr);
        EXPECT_EQ(std::wstring(c.result), LineText(line.Text));
        EXPECT_EQ(c.joined ? 1 : 0, line.Joined);
        ExpectLineBox(c.box, line.Box);
    }

    // A line grown by a found space has more characters than positions: the
    // end is the run's last position.
    auto wide = MakeLineRun(L"ab", {0, 0, 30, 10}, {5, 33}, 20);
    auto nextRun = MakeLineRun(L"c", {40, 0, 50, 10}, {50});
    XEK_TEXTLINE grown(wide.get(), nullptr, 0);
    XEK_TEXTLINE next(nextRun.get(), nullptr, 0);
    // The checks below mean something only if construction found the space, so a failure here
    // stops the test.
    ASSERT_EQ(L"a b", LineText(grown.Text));
    grown.JoinLineEnd(nullptr, &next);
    EXPECT_EQ(L"a b ", LineText(grown.Text));
    // The text has three characters but the run has two positions. Looking up the end by text
    // length would miss, so the last position, 33, is used and x1 moves there from 30.
    EXPECT_DOUBLE_EQ(33, grown.Box.x1);
    // The text is now four characters long, but the joined space is not part of the count, which
    // stays at 3.
    EXPECT_EQ(3u, grown.GetCharCount());
}

// The refusals are tried first because a successful join changes the text and the box of the line
// that the later calls reuse.
TEST(TextLines, WordGapsJoinOnceAndOnlyWhenWide)
{
    // Two 4-character runs 40 units wide: an average character width of 10.
    auto left = MakeLineRun(L"abcd", {0, 0, 40, 10}, {10, 20, 30, 40});
    auto near = MakeLineRun(L"efgh", {43, 0, 83, 10}, {53, 63, 73, 83});
    auto far = MakeLineRun(L"efgh", {60, 0, 100, 10}, {70, 80, 90, 100});
    auto behind = MakeLineRun(L"efgh", {30, 0, 70, 10}, {40, 50, 60, 70});

    XEK_TEXTLINE a(left.get(), nullptr, 0);
    XEK_TEXTLINE closeBy(near.get(), nullptr, 0);
    EXPECT_FALSE(a.AppendWordGap(closeBy));  // 3 is 0.3 of the average
    EXPECT_EQ(L"abcd", LineText(a.Text));
    // This line starts at 30, before the first one ends at 40, so the gap is -10 and nothing is
    // joined.
    XEK_TEXTLINE overlapping(behind.get(), nullptr, 0);
    EXPECT_FALSE(a.AppendWordGap(overlapping));

    XEK_TEXTLINE apart(far.get(), nullptr, 0);
    // The gap is 60 - 40 = 20, two average widths, so a space is added and the end edge moves to
    // 40 + 10 = 50.
    EXPECT_TRUE(a.AppendWordGap(apart));
    EXPECT_EQ(L"abcd ", LineText(a.Text));
    EXPECT_DOUBLE_EQ(50, a.Box.x1);  // one average width, short of the next line
    EXPECT_EQ(4u, a.GetCharCount());
    // From 50 to 60 there is still a full average width, yet the text must not gain a second
    // space. The call returns true because the lines are joined already.
    EXPECT_TRUE(a.AppendWordGap(apart));
    EXPECT_EQ(L"abcd ", LineText(a.Text));

    // The same run and the same neighbour at rotation 90 get no space, so the refusal comes from
    // the rotation and not from the distance.
    XEK_TEXTLINE turned(left.get(), nullptr, 90);
    EXPECT_FALSE(turned.AppendWordGap(apart));
}

TEST(TextLines, RowsAndDuplicates)
{
    // The vector owns the runs so that they outlive the lines built on them. When it grows, only
    // the owning pointers move, and the run addresses held elsewhere stay valid.
    auto line = [](const wchar_t* text, __DK_BOX box, int32_t rotation, std::vector<std::unique_ptr<XPL_TEXTCODE>>& keep) {
        keep.push_back(MakeLineRun(text, box, {}));
        return XEK_TEXTLINE(keep.back().get(), nullptr, rotation);
    };
    std::vector<std::unique_ptr<XPL_TEXTCODE>> runs;
    const XEK_TEXTLINE base = line(L"same", {0, 0, 100, 10}, 0, runs);
    const struct {
        const char* what;
        XEK_TEXTLINE other;
        bool sameLine;
        // With true as the second argument, IsDuplicateOf takes the row as already matched and
        // looks at text and reading axis only. That is why the next row counts as a duplicate here
        // but not in the column below.
        bool duplicateGivenRow;
        // With false the row test is made as well, so in each case this equals sameLine and
        // duplicateGivenRow together.
        bool duplicate;
    } cases[] = {
        {"70 % overlap on the reading axis", line(L"same", {30, 0, 130, 10}, 0, runs), true, true, true},
        {"60 % overlap, far edges 40 apart", line(L"same", {40, 0, 140, 10}, 0, runs), true, false, false},
        {"another text", line(L"diff", {0, 0, 100, 10}, 0, runs), true, false, false},
        {"the next row", line(L"same", {0, 12, 100, 22}, 0, runs), false, true, false},
        {"a row half overlapping", line(L"same", {0, 4, 100, 14}, 0, runs), true, true, true},
        {"a vertical line", line(L"same", {0, 0, 100, 10}, 90, runs), false, true, false},
        {"rotation 180 is horizontal", line(L"same", {0, 1, 100, 11}, 180, runs), true, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.sameLine, base.IsSameLine(c.other));
        EXPECT_EQ(c.duplicateGivenRow, base.IsDuplicateOf(c.other, true));
        EXPECT_EQ(c.duplicate, base.IsDuplicateOf(c.other, false));
    }
}

// The piece is returned as a raw pointer because the block's Pieces list takes raw pointers. The
// flag test further down wraps its pieces in unique_ptr instead.
XEK_TEXTPIECE* BlockPiece(__DK_BOX box, const wchar_t* text, int32_t rotation = 0)
{
    auto* piece = new XEK_TEXTPIECE();
    piece->Box = box;
    piece->Text = text;
    piece->Rotation = rotation;
    return piece;
}

struct BuiltTextBlock {
    std::wstring text;
    std::vector<__DK_BOX> boxes;
};

// The block hands out pointers to its results, which are copied here at once. A test can then
// build the same block again with other flags and still compare the earlier result.
BuiltTextBlock BuildTextBlock(XEK_TEXTBLOCK& block, bool spaces, bool newlines, bool onePerRow)
{
    const __DK_BOX* rectangles = nullptr;
    // The starting value 99 shows whether the count is written: a null rectangle list must come
    // with a count of 0.
    uint32_t count = 99;
    const wchar_t* text = nullptr;
    uint32_t length = 99;
    block.BuildText(&rectangles, &count, &text, &length, spaces, newlines, onePerRow);
    BuiltTextBlock out;
    if (text != nullptr)
        out.text.assign(text, length);
    if (rectangles != nullptr)
        out.boxes.assign(rectangles, rectangles + count);
    else
        EXPECT_EQ(0u, count);
    return out;
}

TEST(TextBlocks, PiecesJoinIntoTextWithRectangles)
{
    XEK_TEXTBLOCK block;
    // A block without pieces must cope with all three flags on and return no text and no
    // rectangles.
    BuiltTextBlock empty = BuildTextBlock(block, true, true, true);
    EXPECT_EQ(L"", empty.text);
    EXPECT_TRUE(empty.boxes.empty());

    // Three pieces of one row, 5 apart (below twice the row height; above
    // 0.35 of the 10-unit characters), and a second row.
    block.Pieces = {BlockPiece({0, 0, 20, 10}, L"ab"), BlockPiece({25, 0, 45, 10}, L"cd"), BlockPiece({50, 0, 70, 10}, L"ef"),
                    BlockPiece({0, 20, 20, 30}, L"gh")};
    // A row change puts in the newline instead of a space. With one rectangle per row, the first
    // three pieces merge into 0 to 70.
    BuiltTextBlock rows = BuildTextBlock(block, true, true, true);
    EXPECT_EQ(L"ab cd ef\ngh", rows.text);
    ASSERT_EQ(2u, rows.boxes.size());
    ExpectLineBox({0, 0, 70, 10}, rows.boxes[0]);
    ExpectLineBox({0, 20, 20, 30}, rows.boxes[1]);

    // With the flags off, the pieces are joined without separators and each keeps its own
    // rectangle. The second build on the same block must also start afresh, or the text of the
    // first would still be there.
    BuiltTextBlock plain = BuildTextBlock(block, false, false, false);
    EXPECT_EQ(L"abcdefgh", plain.text);
    EXPECT_EQ(4u, plain.boxes.size());

    // With spaces on but newlines off, the row change between ef and gh becomes a space.
    BuiltTextBlock spaced = BuildTextBlock(block, true, false, false);
    EXPECT_EQ(L"ab cd ef gh", spaced.text);
}

TEST(TextBlocks, DuplicatesAndRowEnds)
{
    XEK_TEXTBLOCK block;
    // The second piece repeats the first at the same place; the fourth
    // starts a row after a full stop; the fifth stands far from the fourth
    // on its row.
    block.Pieces = {BlockPiece({0, 0, 20, 10}, L"ab"), BlockPiece({1, 0, 21, 10}, L"ab"), BlockPiece({22, 0, 42, 10}, L"c."),
                    BlockPiece({0, 20, 20, 30}, L"de"), BlockPiece({100, 20, 120, 30}, L"fg")};
    // The repeated ab is dropped from both text and rectangles, leaving four. The gap before "c."
    // is too small for a space, the row change after the full stop adds none, and the 80 units
    // between de and fg do.
    BuiltTextBlock perPiece = BuildTextBlock(block, true, false, false);
    EXPECT_EQ(L"abc.de fg", perPiece.text);
    EXPECT_EQ(4u, perPiece.boxes.size());

    BuiltTextBlock perRow = BuildTextBlock(block, false, false, true);
    EXPECT_EQ(L"abc.defg", perRow.text);
    // Sharing a row is not enough to merge: fg starts 80 units after de, more than twice the row
    // height of 10, so it keeps its own rectangle.
    ASSERT_EQ(3u, perRow.boxes.size());
    ExpectLineBox({0, 0, 42, 10}, perRow.boxes[0]);
    ExpectLineBox({0, 20, 20, 30}, perRow.boxes[1]);
    ExpectLineBox({100, 20, 120, 30}, perRow.boxes[2]);

    // Vertical pieces read down the y axis.
    XEK_TEXTBLOCK column;
    column.Pieces = {BlockPiece({0, 0, 10, 20}, L"ab", 90), BlockPiece({0, 25, 10, 45}, L"cd", 90),
                     BlockPiece({0, 50, 10, 70}, L"ef", 0)};
    // The distance between the first two pieces is measured on y, 25 - 20 = 5, so they merge into
    // 0 to 45. The third piece continues the column but has rotation 0, so it starts a new row.
    BuiltTextBlock down = BuildTextBlock(column, true, true, true);
    EXPECT_EQ(L"ab cd\nef", down.text);
    ASSERT_EQ(2u, down.boxes.size());
    ExpectLineBox({0, 0, 10, 45}, down.boxes[0]);
}

TEST(TextBlocks, PieceRowTestFlags)
{
    // Both flags start as true so that a call which clears them can be told from one which leaves
    // them alone.
    bool near = true;
    bool spaced = true;
    std::unique_ptr<XEK_TEXTPIECE> a(BlockPiece({0, 0, 20, 10}, L"ab"));
    std::unique_ptr<XEK_TEXTPIECE> b(BlockPiece({40, 0, 60, 10}, L"cd"));
    std::unique_ptr<XEK_TEXTPIECE> c(BlockPiece({0, 30, 20, 40}, L"ef"));
    std::unique_ptr<XEK_TEXTPIECE> turned(BlockPiece({0, 0, 10, 20}, L"gh", 270));
    EXPECT_TRUE(XEK_TEXTPIECE::IsSameLine(*a, *b, near, spaced));
    // The gap is 40 - 20 = 20 and twice the height is also 20; the comparison is strict, so
    // equality already counts as far.
    EXPECT_FALSE(near);  // 20 is not below twice the height
    EXPECT_TRUE(spaced);
    EXPECT_FALSE(XEK_TEXTPIECE::IsSameLine(*a, *c, near, spaced));
    EXPECT_FALSE(near);
    EXPECT_FALSE(spaced);
    // The previous call cleared the flag, so it is set again before testing that mixed
    // orientations do not write to it.
    spaced = true;
    EXPECT_FALSE(XEK_TEXTPIECE::IsSameLine(*a, *turned, near, spaced));
    EXPECT_TRUE(spaced);  // mixed orientations leave it untouched
    EXPECT_FALSE(XEK_TEXTPIECE::IsDuplicateOf(*a, *b, false));
    EXPECT_TRUE(XEK_TEXTPIECE::IsDuplicateOf(*a, *a, false));
}

TEST(TextLines, OrderingPredicates)
{
    std::vector<std::unique_ptr<XPL_TEXTCODE>> runs;
    runs.push_back(MakeLineRun(L"a", {30, 5, 40, 15}, {}));
    runs.push_back(MakeLineRun(L"b", {10, 25, 20, 35}, {}));
    runs.push_back(MakeLineRun(L"c", {20, 0, 30, 10}, {}));
    std::vector<std::unique_ptr<XEK_TEXTLINE>> lines;
    // Sorting moves these borrowed pointers only, while the lines stay where they are under the
    // owning vector.
    std::vector<XEK_TEXTLINE*> order;
    for (auto& run : runs) {
        lines.push_back(std::make_unique<XEK_TEXTLINE>(run.get(), nullptr, 0));
        order.push_back(lines.back().get());
    }
    // The list is captured by reference, so the same lambda reads the new order after each sort.
    auto texts = [&order] {
        std::wstring out;
        for (XEK_TEXTLINE* line : order)
            out += LineText(line->Text);
        return out;
    };
    // The left edges are 10 for b, 20 for c and 30 for a. The top edges used next are 0 for c, 5
    // for a and 25 for b, so the two predicates give different orders.
    std::sort(order.begin(), order.end(), CompareLinesByLeft);
    EXPECT_EQ(L"bca", texts());
    std::sort(order.begin(), order.end(), CompareLinesByTop);
    EXPECT_EQ(L"cab", texts());

    // The row predicate is a template that needs nothing but a CharCount member, so a minimal
    // local type is enough to test it.
    struct Row {
        uint32_t CharCount;
    };
    Row rows[] = {{3}, {9}, {1}};
    std::vector<const Row*> sorted = {&rows[0], &rows[1], &rows[2]};
    // This one sorts downwards, with the largest count first, unlike the two position predicates
    // above.
    std::sort(sorted.begin(), sorted.end(), CompareRowsByCharCount<Row>);
    EXPECT_EQ(9u, sorted[0]->CharCount);
    EXPECT_EQ(1u, sorted[2]->CharCount);
}

}  // namespace
