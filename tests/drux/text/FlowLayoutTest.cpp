// The flow layout engine over the layout library's fake font engine:
// pagination, layout for drawing with its anchor, folded break glyphs and
// bands, tables among the text, the drawing of text, images and tables, the
// element rectangles, lines and hits, and the font engine's lock around
// every measure and glyph.
#include "../../reflow/ReflowTestSupport.h"
#include "FlowLayoutTestSupport.h"
#include "reflow/VeskResourceFolder.h"
#include "render/fake/RecordingOutputSystem.h"

#include <cmath>
#include <string>
#include <vector>

namespace {

using flowtest::DrawnText;
using flowtest::FlowBook;
using flowtest::TextPieces;

// Each word is "word", one digit and a space, six characters in all, so Words(200) is a text of
// 1200 characters that ends in a space.
std::wstring Words(int count)
{
    std::wstring text;
    for (int i = 0; i < count; ++i)
        text += L"word" + std::to_wstring(i % 10) + L" ";
    return text;
}

TEST(FlowLayout, PaginationReportsTheCharactersThatFitAndWhetherThePageIsFull)
{
    FlowBook book;
    TextPieces pieces({Words(200)});
    const int32_t total = pieces.List[0]->GetCharCount();
    CXPLFlowLayoutEngine& engine = *book.Engine;
    // Starting at -1 makes the check for a positive count fail if the call leaves the output
    // untouched.
    int32_t laid = -1;
    bool full = false;
    // The height of 60 replaces FlowBook's 400, so that 1200 characters at width 200 cannot fit on
    // one page.
    engine.Height = 60;
    ASSERT_EQ(0, engine.LayoutPage(book.Holder.get(), &pieces.List, 0, &laid, &full));
    EXPECT_TRUE(full);
    EXPECT_GT(laid, 0);
    EXPECT_LT(laid, total);
    // LayoutPage hands back its count and flag but keeps no glyphs or lines; filling those is the
    // work of LayoutPieces.
    EXPECT_TRUE(engine.Glyphs.empty());
    EXPECT_TRUE(engine.Lines.empty());
    // The next page starts where this one ended; together the pages hold
    // everything.
    int32_t covered = laid;
    // `laid` counts the characters of one page and is no position in the text, so it is added to
    // `covered`, which is the next start. The bound of 100 pages ends the loop even if `full`
    // stays true, and a page that lays nothing stops the test.
    for (int page = 0; page < 100 && full; ++page) {
        ASSERT_EQ(0, engine.LayoutPage(book.Holder.get(), &pieces.List, covered, &laid, &full));
        ASSERT_GT(laid, 0);
        covered += laid;
    }
    EXPECT_FALSE(full);
    // The sum matches only if the pages neither skip nor repeat a character.
    EXPECT_EQ(total, covered);

    engine.Height = 100000;
    ASSERT_EQ(0, engine.LayoutPage(book.Holder.get(), &pieces.List, 0, &laid, &full));
    EXPECT_FALSE(full);
    EXPECT_EQ(total, laid);
    // A start at or past the end lays nothing and is not full.
    for (int32_t start : {total, total + 5}) {
        // Both outputs start with the opposite of the expected values, which shows that the call
        // writes them even when there is nothing to lay out.
        laid = -1;
        full = true;
        EXPECT_EQ(0, engine.LayoutPage(book.Holder.get(), &pieces.List, start, &laid, &full));
        EXPECT_EQ(0, laid);
        EXPECT_FALSE(full);
        EXPECT_EQ(0, engine.LayoutPieces(book.Holder.get(), &pieces.List, start, false, 0));
        EXPECT_TRUE(engine.Glyphs.empty());
    }
    // Without a measure made, the count of unlocked ones would be zero for no reason, so this
    // check gives the next one its meaning.
    EXPECT_GT(book.Fonts->Calls, 0);
    EXPECT_EQ(0, book.Fonts->Unlocked);
}

TEST(FlowLayout, BadGeometryIsRefusedAndLeavesTheLayoutEmpty)
{
    FlowBook book;
    TextPieces pieces({Words(10)});
    CXPLFlowLayoutEngine& engine = *book.Engine;
    // A good layout comes first, so the empty vectors checked below show that a refused call also
    // drops the earlier result.
    ASSERT_EQ(0, engine.LayoutPieces(book.Holder.get(), &pieces.List, 0, false, 0));
    ASSERT_FALSE(engine.Glyphs.empty());
    struct Case {
        double Width;
        double Scale;
        int32_t Start;
    };
    // Each case spoils one value and keeps the other two valid: width 0 and -5, scale 0 and -1,
    // start -1.
    for (const Case& c : {Case{0, 1, 0}, Case{-5, 1, 0}, Case{200, 0, 0}, Case{200, -1, 0}, Case{200, 1, -1}}) {
        SCOPED_TRACE(testing::Message() << c.Width << " " << c.Scale << " " << c.Start);
        engine.Width = c.Width;
        engine.Scale = c.Scale;
        int32_t laid = 0;
        bool full = false;
        // Code 5 is the refusal here for both calls; Render answers a null output with the same
        // code.
        EXPECT_EQ(5, engine.LayoutPage(book.Holder.get(), &pieces.List, c.Start, &laid, &full));
        EXPECT_EQ(5, engine.LayoutPieces(book.Holder.get(), &pieces.List, c.Start, false, 0));
        EXPECT_TRUE(engine.Glyphs.empty());
        EXPECT_TRUE(engine.Lines.empty());
        EXPECT_TRUE(engine.Bands.empty());
    }
}

TEST(FlowLayout, EveryCharacterHasItsGlyphAndTheAnchorLineStandsAtAnchorY)
{
    FlowBook book;
    TextPieces pieces({Words(40), L"tail"});
    const int32_t total = XPLCountDispChars(pieces.List);
    CXPLFlowLayoutEngine& engine = *book.Engine;
    ASSERT_EQ(0, engine.LayoutPieces(book.Holder.get(), &pieces.List, 0, false, 0));
    ASSERT_EQ(static_cast<size_t>(total), engine.Glyphs.size());
    // The anchor below is taken from the third line, lines[2], so at least three must exist.
    ASSERT_GT(engine.Lines.size(), 2u);
    EXPECT_EQ(0, engine.AnchorLine);
    EXPECT_DOUBLE_EQ(0, engine.Lines[0].Top);
    // `next` is where the previous line ended. Each line has to begin there, so the lines cover
    // the characters in order without a gap or an overlap.
    int32_t next = 0;
    for (const XPL_FLOWLINE& line : engine.Lines) {
        EXPECT_EQ(next, line.First);
        next = line.First + line.Count;
    }
    EXPECT_EQ(total, next);
    EXPECT_EQ(L'w', engine.Glyphs[0].CharCode);
    // The last glyph is the "l" of "tail", so the glyphs run on across the border between the two
    // pieces.
    EXPECT_EQ(L'l', engine.Glyphs.back().CharCode);

    // The anchor in the third line: that line's top moves to 100, and
    // everything moves with it.
    const std::vector<XPL_FLOWGLYPH> glyphs = engine.Glyphs;
    // These are copies, since the second LayoutPieces call replaces the engine's own vectors and
    // both layouts are compared afterwards.
    const std::vector<XPL_FLOWLINE> lines = engine.Lines;
    const std::vector<XPL_FLOWBAND> bands = engine.Bands;
    // One past the line's first character, so the engine must find the line that contains the
    // anchor and not just one that starts with it.
    const int32_t anchor = lines[2].First + 1;
    ASSERT_EQ(0, engine.LayoutPieces(book.Holder.get(), &pieces.List, anchor, false, 100));
    EXPECT_EQ(2, engine.AnchorLine);
    // If the third line stood at 40 before, the shift is 60 and a glyph at Y 10 must now be at 70.
    const double shift = 100 - lines[2].Top;
    EXPECT_DOUBLE_EQ(100, engine.Lines[2].Top);
    ASSERT_EQ(glyphs.size(), engine.Glyphs.size());
    for (size_t i = 0; i < glyphs.size(); ++i) {
        EXPECT_DOUBLE_EQ(glyphs[i].Y + shift, engine.Glyphs[i].Y);
        EXPECT_DOUBLE_EQ(glyphs[i].Bottom + shift, engine.Glyphs[i].Bottom);
        // The anchor moves the layout in Y alone; X stays as it was.
        EXPECT_DOUBLE_EQ(glyphs[i].X, engine.Glyphs[i].X);
    }
    ASSERT_EQ(bands.size(), engine.Bands.size());
    for (size_t i = 0; i < bands.size(); ++i)
        EXPECT_DOUBLE_EQ(bands[i].Top + shift, engine.Bands[i].Top);
    EXPECT_EQ(0, book.Fonts->Unlocked);
}

// English patterns of one rule: a word breaks between "a" and "b".
class FlowHyphenation : public testing::Test {
protected:
    // The pattern file is written before the folder is set, so it is in place when anything reads
    // patterns from there.
    void SetUp() override
    {
        ASSERT_TRUE(files.Valid());
        ASSERT_TRUE(files.Write(L"Resource/Hyphen/en.pattern", L"a1b\n"));
        VeskSetResourceFolder(files.Folder());
    }
    // The folder setting is not part of the fixture and would outlast it, while `files` ends with
    // the fixture. TearDown runs before the members are destroyed, so the setting is withdrawn
    // first.
    void TearDown() override { VeskSetResourceFolder(L""); }

    reflowtest::ScratchResourceFolder files;
};

TEST_F(FlowHyphenation, AHyphenatedBreakFoldsIntoTheLineEndGlyph)
{
    FlowBook book(structuredbook::Structure("<Paragraph/>"), kHyphenationEnglish);
    // Characters of 10 points are 20/3 wide: "aa aa cccca" and the hyphen
    // fill a line of 80.
    TextPieces pieces({L"aa aa ccccabccc aa aa ddddabddd aa aa eeeeabeee"});
    const int32_t total = XPLCountDispChars(pieces.List);
    CXPLFlowLayoutEngine& engine = *book.Engine;
    // A line of 80 holds 80 / (20/3) = 12 characters. "aa aa cccca" has 11 and the hyphen is the
    // twelfth, so the break between "a" and "b" just fits.
    engine.Width = 80;
    ASSERT_EQ(0, engine.LayoutPieces(book.Holder.get(), &pieces.List, 0, false, 0));
    // The hyphens are not among the glyphs: their count stays that of the text, and each hyphen is
    // kept in its line's EndGlyph.
    ASSERT_EQ(static_cast<size_t>(total), engine.Glyphs.size());
    size_t hyphenated = 0;
    int32_t next = 0;
    for (const XPL_FLOWLINE& line : engine.Lines) {
        EXPECT_EQ(next, line.First);
        next = line.First + line.Count;
        // A CharCode of 0 marks a line that ends without a folded hyphen.
        if (line.EndGlyph.CharCode == 0)
            continue;
        ++hyphenated;
        EXPECT_EQ(L'-', line.EndGlyph.CharCode);
        // The hyphen stands after the line's last character.
        EXPECT_GE(line.EndGlyph.X, engine.Glyphs[static_cast<size_t>(next - 1)].X);
    }
    EXPECT_EQ(total, next);
    // At least one hyphenated line is needed, or the checks of the loop above and of the element
    // loop below would be skipped unnoticed.
    ASSERT_GT(hyphenated, 0u);

    // Drawing puts the hyphen right after its line's last character.
    CRecordingOutputSystem output;
    ASSERT_EQ(0, engine.Render(book.Holder.get(), &output, 0, 1000, 0, 0, 0));
    const std::wstring drawn = DrawnText(book.Engine->Drawn);
    // The expected text is put together from the layout itself: each line's visible glyphs in
    // order, then its end glyph if that is visible. Invisible glyphs are left out because they are
    // not drawn.
    std::wstring expected;
    for (const XPL_FLOWLINE& line : engine.Lines) {
        for (int32_t i = 0; i < line.Count; ++i) {
            const XPL_FLOWGLYPH& glyph = engine.Glyphs[static_cast<size_t>(line.First + i)];
            if (glyph.Visible != 0)
                expected += static_cast<wchar_t>(glyph.CharCode);
        }
        if (line.EndGlyph.CharCode != 0 && line.EndGlyph.Visible != 0)
            expected += static_cast<wchar_t>(line.EndGlyph.CharCode);
    }
    EXPECT_EQ(expected, drawn);
    EXPECT_NE(std::wstring::npos, drawn.find(L'-'));

    // Its element follows the line's unless it is left out or has no room.
    for (size_t i = 0; i < engine.Lines.size(); ++i) {
        const XPL_FLOWLINE& line = engine.Lines[i];
        if (line.EndGlyph.CharCode == 0)
            continue;
        // One slot more than the line has characters, to give the hyphen's element room.
        std::vector<XPL_FLOWELEMENT> elements(static_cast<size_t>(line.Count) + 1);
        // `count` goes in as the room in the array and comes back as the number of the line's
        // characters. The hyphen's element is written at that index without being counted.
        int32_t count = line.Count + 1;
        ASSERT_EQ(0, engine.GetRangeRects(static_cast<int32_t>(i), false, elements.data(), &count, 0, 0));
        EXPECT_EQ(line.Count, count);
        EXPECT_EQ(L'-', elements[static_cast<size_t>(count)].Code);
        // The code is cleared first; otherwise the hyphen left by the first call would still be
        // there. With room for just line.Count elements, the slot must remain 0.
        elements.back().Code = 0;
        count = line.Count;
        ASSERT_EQ(0, engine.GetRangeRects(static_cast<int32_t>(i), false, elements.data(), &count, 0, 0));
        EXPECT_EQ(0, elements.back().Code);
        break;
    }
    EXPECT_EQ(0, book.Fonts->Unlocked);
    EXPECT_EQ(0, book.Engine->Unlocked);
}

TEST(FlowLayout, BandsGroupTheLinesAFirstLineDeclaresAttached)
{
    // Sets the extent and the attached count, which the cases below vary, and leaves the record's
    // other fields at their defaults.
    auto line = [](double top, double bottom, int32_t attached) {
        XPL_FLOWLINE record;
        record.Top = top;
        record.Bottom = bottom;
        record.Attached = attached;
        return record;
    };
    // The second line lies within the first's extent: one band of two
    // lines, then one of one.
    std::vector<XPL_FLOWBAND> bands = XPLBuildFlowBands({line(0, 30, 1), line(5, 20, 0), line(30, 40, 0)});
    // The first line, 0 to 30, declares one attached line, and 5 to 20 lies inside it, so both
    // share a band from 0 to 30. The line from 30 to 40 is not declared by anyone and gets its
    // own.
    ASSERT_EQ(2u, bands.size());
    EXPECT_EQ(2, bands[0].LineCount);
    EXPECT_DOUBLE_EQ(0, bands[0].Top);
    EXPECT_DOUBLE_EQ(30, bands[0].Bottom);
    EXPECT_EQ(1, bands[1].LineCount);
    EXPECT_EQ(0, bands[0].Flag);
    // A line that reaches below starts the next band, its top already
    // merged into the band it leaves.
    bands = XPLBuildFlowBands({line(10, 30, 2), line(2, 40, 0), line(40, 50, 0)});
    // The first line declares two attached lines, but the next reaches down to 40, below 30, and
    // ends the band after one line. The band's top still becomes the smaller of 10 and 2. The line
    // that reached below declares none, so the third stands alone too.
    ASSERT_EQ(3u, bands.size());
    EXPECT_EQ(1, bands[0].LineCount);
    EXPECT_DOUBLE_EQ(2, bands[0].Top);
    EXPECT_TRUE(XPLBuildFlowBands({}).empty());
}

TEST(FlowLayout, LinesAndHitsOnTheLayout)
{
    FlowBook book;
    TextPieces pieces({Words(30)});
    CXPLFlowLayoutEngine& engine = *book.Engine;
    ASSERT_EQ(0, engine.LayoutPieces(book.Holder.get(), &pieces.List, 0, false, 0));
    ASSERT_GT(engine.Lines.size(), 2u);
    const XPL_FLOWLINE& second = engine.Lines[1];
    int32_t band = -1;
    // The line is the return value and the band comes through the pointer. In this text the second
    // line is also the second band, so both are 1.
    EXPECT_EQ(1, engine.FindLineOfChar(second.First, &band));
    EXPECT_EQ(1, band);
    // A character past the end gives the last line, but the band comes back as the number of
    // bands, one past the last valid index.
    EXPECT_EQ(static_cast<int32_t>(engine.Lines.size()) - 1, engine.FindLineOfChar(100000, &band));
    EXPECT_EQ(static_cast<int32_t>(engine.Bands.size()), band);

    const int32_t lines = static_cast<int32_t>(engine.Lines.size());
    int32_t hit = -1;
    // Left of a line's first character: that character; right of its last:
    // the last.
    const double middle = (second.Top + second.Bottom) / 2;
    ASSERT_EQ(0, engine.HitTest({-50, middle}, 0, lines, &hit, 0, 0));
    EXPECT_EQ(second.First, hit);
    ASSERT_EQ(0, engine.HitTest({5000, middle}, 0, lines, &hit, 0, 0));
    EXPECT_EQ(second.First + second.Count - 1, hit);
    // Outside every line the nearest one is chosen; the offset is taken
    // off the point first.
    const XPL_FLOWLINE& first = engine.Lines[0];
    // With the first line's top at 0 the point's y is 25; taking off the offset of 30 gives -5,
    // which is above every line, so the first line is the nearest.
    ASSERT_EQ(0, engine.HitTest({first.Left + 1, first.Top - 5 + 30}, 0, lines, &hit, 0, 30));
    EXPECT_EQ(first.First, hit);
    // A range that begins past the last line has nothing to hit and returns 1.
    EXPECT_EQ(1, engine.HitTest({0, 0}, lines + 1, 3, &hit, 0, 0));

    std::vector<XPL_FLOWELEMENT> elements(static_cast<size_t>(second.Count) + 1);
    int32_t count = second.Count + 1;
    ASSERT_EQ(0, engine.GetRangeRects(1, false, elements.data(), &count, 10, 20));
    EXPECT_EQ(second.Count, count);
    const XPL_FLOWGLYPH& glyph = engine.Glyphs[static_cast<size_t>(second.First)];
    EXPECT_EQ(1, elements[0].Kind);
    EXPECT_EQ(glyph.CharCode, elements[0].Code);
    // The offsets 10 and 20 are added to the position and the box of the element, while the glyph
    // in the engine keeps its own values.
    EXPECT_DOUBLE_EQ(glyph.X + 10, elements[0].X);
    EXPECT_DOUBLE_EQ(glyph.Top + 20, elements[0].Box.y0);
    // Room for fewer elements than the line has is no error: the call fills three and succeeds.
    count = 3;
    ASSERT_EQ(0, engine.GetRangeRects(1, true, elements.data(), &count, 0, 0));
    EXPECT_EQ(3, count);
    // `lines` is one past the last line index, which is answered with 1.
    EXPECT_EQ(1, engine.GetRangeRects(lines, true, elements.data(), &count, 0, 0));
}

TEST(FlowLayout, DrawingMapsGlyphsThroughTheDeviceMatrixAndTheRange)
{
    FlowBook book;
    TextPieces pieces({Words(30)});
    // The break goes between the words and "end". The list's destructor deletes what is in it at
    // the end, so both pieces added here are freed with the rest.
    auto* lineBreak = new CXPLDispNewLine(1);
    pieces.List.insert(pieces.List.begin() + 1, lineBreak);
    pieces.List.push_back(new CXPLDispTextPiece(CUnicodeString(L"end"), 0, 0));
    CXPLFlowLayoutEngine& engine = *book.Engine;
    ASSERT_EQ(0, engine.LayoutPieces(book.Holder.get(), &pieces.List, 0, false, 0));
    CRecordingOutputSystem output;
    EXPECT_EQ(5, engine.Render(book.Holder.get(), nullptr, 0, 0, 0, 0, 0));
    // Past the last line nothing is drawn.
    const int32_t lines = static_cast<int32_t>(engine.Lines.size());
    EXPECT_EQ(0, engine.Render(book.Holder.get(), &output, lines, lines + 3, 0, 0, 0));
    EXPECT_TRUE(book.Engine->Drawn.empty());

    engine.DeviceMatrix = {2, 0, 0, 2, 5, 7};
    // First and last line are both 1, and the range includes its last line. The offset is added
    // before the matrix is applied: a glyph at (10, 20) is drawn at 2 * (10 + 3) + 5 = 31 and 2 *
    // (20 + 4) + 7 = 55.
    ASSERT_EQ(0, engine.Render(book.Holder.get(), &output, 1, 1, 0, 3, 4));
    const XPL_FLOWLINE& line = engine.Lines[1];
    ASSERT_FALSE(book.Engine->Drawn.empty());
    // Counts apart from `i`, because invisible glyphs and the line break have no entry in Drawn.
    size_t drawnIndex = 0;
    for (int32_t i = 0; i < line.Count; ++i) {
        const XPL_FLOWGLYPH& glyph = engine.Glyphs[static_cast<size_t>(line.First + i)];
        if (glyph.Visible == 0 || glyph.CharCode == 10)
            continue;
        ASSERT_LT(drawnIndex, book.Engine->Drawn.size());
        const flowtest::DrawnGlyph& drawn = book.Engine->Drawn[drawnIndex++];
        EXPECT_EQ(glyph.CharCode, drawn.Code);
        EXPECT_DOUBLE_EQ(2 * (glyph.X + 3) + 5, drawn.X);
        EXPECT_DOUBLE_EQ(2 * (glyph.Y + 4) + 7, drawn.Y);
    }
    // Equal counts show that no glyph of another line was drawn.
    EXPECT_EQ(drawnIndex, book.Engine->Drawn.size());
    // The last line clamps to the layout's.
    book.Engine->Drawn.clear();
    ASSERT_EQ(0, engine.Render(book.Holder.get(), &output, lines - 1, lines + 10, 0, 0, 0));
    const std::wstring tail = DrawnText(book.Engine->Drawn);
    // The size is tested first, since subtracting 3 from a shorter text's size would wrap around
    // and make substr throw.
    EXPECT_EQ(L"end", tail.substr(tail.size() >= 3 ? tail.size() - 3 : 0)) << tail;

    // The line break's element has code 10.
    for (size_t i = 0; i < engine.Lines.size(); ++i) {
        std::vector<XPL_FLOWELEMENT> elements(static_cast<size_t>(engine.Lines[i].Count) + 1);
        int32_t count = engine.Lines[i].Count + 1;
        ASSERT_EQ(0, engine.GetRangeRects(static_cast<int32_t>(i), true, elements.data(), &count, 0, 0));
        for (int32_t k = 0; k < count; ++k) {
            // First + k is the character's index in the whole layout. The break follows the first
            // piece, so its index equals that piece's character count.
            if (engine.Lines[i].First + k == pieces.List[0]->GetCharCount()) {
                EXPECT_EQ(10, elements[static_cast<size_t>(k)].Code);
            }
        }
    }
    EXPECT_EQ(0, book.Engine->Unlocked);
}

// A structure root that records the page objects drawn through it.
class RecordingRoot : public CXPLStructureRoot {
public:
    struct Drawn {
        int32_t Rotation;
        double X, Y, Width, Height;
    };
    int DrawPageObject(CXPLPage*, int64_t, int64_t, const __DK_BOX&, ICPKOutputSystem*, int32_t rotation, double x,
                       double y, double width, double height) override
    {
        // Keeps the rotation and the rectangle and draws nothing; the 0 returned lets Render
        // finish successfully.
        Objects.push_back({rotation, x, y, width, height});
        return 0;
    }
    std::vector<Drawn> Objects;
};

TEST(FlowLayout, ImagesAreDrawnFromTheCornerTheirRotationNames)
{
    FlowBook book;
    CXPLDocContext* context = book.Book.Opened.Doc->Context;
    // A plain vector does not own its pieces, so the image is deleted by hand at the end of the
    // test.
    std::vector<CXPLDispPiece*> pieces;
    auto* image = new CXPLDispImagePiece(1001, static_cast<CXPLPageBlock*>(nullptr));
    image->Box = {0, 0, 40, 20};
    pieces.push_back(image);
    CXPLFlowLayoutEngine& engine = *book.Engine;
    ASSERT_EQ(0, engine.LayoutPieces(book.Holder.get(), &pieces, 0, false, 0));
    ASSERT_EQ(1u, engine.Glyphs.size());
    RecordingRoot root;
    root.Context = context;
    CXPLStructureRoot* kept = context->StructureRoot;
    // The context points at a local object from here on. `root` is destroyed before `book`, so the
    // kept root must be put back before the test ends.
    context->StructureRoot = &root;
    CRecordingOutputSystem output;
    XPL_FLOWGLYPH& glyph = engine.Glyphs[0];
    // `glyph` refers into the engine's layout, so Render sees these values. The fixed rectangle,
    // 10 to 50 by 20 to 40, makes the expected corners independent of the layout.
    glyph.Left = 10;
    glyph.Top = 20;
    glyph.Right = 50;
    glyph.Bottom = 40;
    struct Case {
        int32_t Rotation;
        double X, Y, Width, Height;
    };
    // The rectangle's corner moves with the rotation: left top (10, 20) at 0, right top (50, 20)
    // at 90, right bottom (50, 40) at 180, left bottom (10, 40) at 270. At 90 and 270 width and
    // height change places, 40 by 20 becoming 20 by 40.
    for (const Case& c : {Case{0, 10, 20, 40, 20}, Case{90, 50, 20, 20, 40}, Case{180, 50, 40, 40, 20},
                          Case{270, 10, 40, 20, 40}}) {
        SCOPED_TRACE(c.Rotation);
        glyph.ObjectRotation = c.Rotation;
        // Emptied for each case, or the objects of earlier rotations would be counted again.
        root.Objects.clear();
        ASSERT_EQ(0, engine.Render(book.Holder.get(), &output, 0, 0, 0, 0, 0));
        ASSERT_EQ(1u, root.Objects.size());
        EXPECT_DOUBLE_EQ(c.X, root.Objects[0].X);
        EXPECT_DOUBLE_EQ(c.Y, root.Objects[0].Y);
        EXPECT_DOUBLE_EQ(c.Width, root.Objects[0].Width);
        EXPECT_DOUBLE_EQ(c.Height, root.Objects[0].Height);
    }
    std::vector<XPL_FLOWELEMENT> elements(2);
    int32_t count = 2;
    ASSERT_EQ(0, engine.GetRangeRects(0, true, elements.data(), &count, 0, 0));
    ASSERT_EQ(1, count);
    // Kind 2 marks an image, where a character has 1, and PageRef returns the number the piece was
    // made with.
    EXPECT_EQ(2, elements[0].Kind);
    EXPECT_EQ(1001, elements[0].PageRef);
    context->StructureRoot = kept;
    delete image;
}

}  // namespace
