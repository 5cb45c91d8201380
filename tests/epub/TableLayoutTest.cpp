// Tables of the chapter layout: grids read with their column and row spans
// (and bounded against hostile spans), the columns' shares of the table
// width, cells aligned in their rows, rows that run over a page break with
// their borders on both pages, nested tables after the table that holds
// them, row spans beyond the table's last row, and hostile tables, float
// containers and paragraphs of many runs laid out in bounded time.
#include <chrono>
#include <cmath>
#include <climits>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "LayoutTestSupport.h"
#include "support/TestWatchdog.h"
#include "epub/layout/EKTableGrid.h"
#include "epub/xhtml/EKElementIds.h"

using epubtest::ContentBuilder;
using epubtest::kElemP;
using epubtest::Px;
using epubtest::kPixelsPerMillimetre;

namespace {

// Builds chapters by hand as a flat list of start, text and end elements, lays them out as chapter
// 1 and checks where things land. The helpers append to a ContentBuilder in document order, and
// Text returns the index by which PlaceOf later finds the text. LayOut has to run before PlaceOf,
// which reads the layout's record. Some tests stop earlier and look only at the grid or the column
// widths, and one reads a fixture book instead of built content.
class TableLayoutTest : public epubtest::LayoutTestBase {
public:
    void SetUp() override
    {
        // The base sets up first, since the layout is made through the harness. One chapter is
        // enough for the built contents; the test that opens a book makes a new layout for its own
        // chapter count.
        LayoutTestBase::SetUp();
        ASSERT_TRUE(harness.MakeLayout(1));
    }
    void Table(ContentBuilder& b, const EKStyle* style = nullptr) { b.Add(kEKContentTableStart, kEKElemTable, style); }
    void EndTable(ContentBuilder& b) { b.Add(kEKContentTableEnd, kEKElemTable); }
    // Rows and cells use the same two element kinds and differ only in their element id.
    void Row(ContentBuilder& b) { b.Add(kEKContentTablePartStart, kEKElemTr); }
    void EndRow(ContentBuilder& b) { b.Add(kEKContentTablePartEnd, kEKElemTr); }
    // A cell start, with spans when either is not 1.
    void Cell(ContentBuilder& b, const EKStyle* style = nullptr, int32_t columnSpan = 1, int32_t rowSpan = 1)
    {
        EKContentElement& cell = b.Add(kEKContentTablePartStart, kEKElemTd, style);
        // A plain cell gets no descriptor at all, so the tests also cover cells without one, which
        // count as one column by one row.
        if (columnSpan != 1 || rowSpan != 1) {
            auto* desc = new EKCellDesc;
            desc->columnSpan = columnSpan;
            desc->rowSpan = rowSpan;
            cell.data = desc;
        }
    }
    void EndCell(ContentBuilder& b) { b.Add(kEKContentTablePartEnd, kEKElemTd); }
    // The index of the text element added.
    int32_t Text(ContentBuilder& b, const wchar_t* text)
    {
        return static_cast<int32_t>(b.Add(kEKContentText, 0, nullptr, text).index);
    }
    int32_t LayOut(const ContentBuilder& builder)
    {
        // Several tests lay out one content after another as chapter 1, so what was kept of the
        // one before has to go first.
        harness.layout->ResetChapterLayout(1, true);
        return harness.layout->LayoutChapter(&builder.content, 1, 0, 0, -1);
    }
    // Where an element's first line starts: page and x, y in pixels; page
    // 0 when it was not placed.
    struct Place {
        int32_t page = 0;
        double x = -1, y = -1;
    };
    Place PlaceOf(int32_t element) const
    {
        const EKChapterLayout* record = harness.layout->GetChapterLayout(1);
        // Offset 0 is the start of the element's text. Places are recorded in millimetres and
        // turned into pixels below, so the tests can compare them with pixel margins.
        auto it = record->positions.find(PositionKey(element, 0));
        if (it == record->positions.end())
            return {};
        return {it->second.page, it->second.x * kPixelsPerMillimetre, it->second.y * kPixelsPerMillimetre};
    }
    std::vector<std::unique_ptr<EKTableGrid>> Grids(const ContentBuilder& builder)
    {
        std::vector<std::unique_ptr<EKTableGrid>> grids;
        // Reading starts at element 0, so the table has to be the first thing in the content.
        harness.layout->BuildTableGrid(builder.content.elements, 0, grids);
        return grids;
    }
    static std::wstring Words(int count)
    {
        std::wstring text;
        for (int i = 0; i < count; ++i)
            text += L"word ";
        return text;
    }
};

TEST_F(TableLayoutTest, GridsFollowColumnAndRowSpans)
{
    {
        SCOPED_TRACE("colspan 2 over two cells");
        ContentBuilder b;
        Table(b);
        // The comma operator runs its operands from left to right, so the elements are appended in
        // the order they are written.
        Row(b), Cell(b, nullptr, 2), Text(b, L"wide"), EndCell(b), EndRow(b);
        Row(b), Cell(b), EndCell(b), Cell(b), EndCell(b), EndRow(b);
        EndTable(b);
        auto grids = Grids(b);
        ASSERT_EQ(1u, grids.size());
        EXPECT_EQ(2u, grids[0]->columnCount);
        ASSERT_EQ(2u, grids[0]->rows.size());
        EXPECT_EQ(2, grids[0]->rows[0]->cells[0]->columnSpan);
        // The second row's two cells fill columns 0 and 1, the same two that the wide cell above
        // covers.
        EXPECT_EQ(1, grids[0]->rows[1]->cells[1]->column);
    }
    {
        SCOPED_TRACE("rowspan 2 pushes the next row's cell right");
        ContentBuilder b;
        Table(b);
        Row(b), Cell(b, nullptr, 1, 2), EndCell(b), Cell(b), EndCell(b), EndRow(b);
        Row(b), Cell(b), EndCell(b), EndRow(b);
        Row(b), Cell(b), EndCell(b), EndRow(b);
        EndTable(b);
        auto grids = Grids(b);
        ASSERT_EQ(3u, grids[0]->rows.size());
        // Column 0 is still taken by the cell from the row above, so this row's only cell moves to
        // column 1.
        EXPECT_EQ(1, grids[0]->rows[1]->cells[0]->column);
        EXPECT_EQ(0, grids[0]->rows[2]->cells[0]->column);  // the span is over
    }
    {
        SCOPED_TRACE("hostile spans are bounded");
        ContentBuilder b;
        Table(b);
        Row(b), Cell(b, nullptr, INT32_MAX, INT32_MAX), Text(b, L"x"), EndCell(b);
        Cell(b), Text(b, L"beyond the widest grid"), EndCell(b), EndRow(b);
        EndTable(b);
        auto grids = Grids(b);
        const EKTableRow& row = *grids[0]->rows[0];
        ASSERT_EQ(1u, row.cells.size());  // the second would start at column 1000
        EXPECT_EQ(kEKMaxColumnSpan, row.cells[0]->columnSpan);
        EXPECT_EQ(kEKMaxRowSpan, row.cells[0]->rowSpan);
        // The count is 1 although the kept cell spans 1000 columns: columns that are only covered
        // by a span, with no cell starting in them, do not add to it.
        EXPECT_EQ(1u, grids[0]->columnCount);
        EXPECT_EQ(1, LayOut(b));
    }
}

// CSS percentages win over the estimated minimum widths: 30 and 70 stand although both minimums
// are 50. A column without a percentage takes what is left, and with no percentages at all the
// minimums act as weights.
TEST_F(TableLayoutTest, ColumnsShareTheTableWidth)
{
    struct Case {
        const char* name;
        double percent[2];  // the cells' CSS percents, 0 for none
        double minimum[2];  // their estimated minimum widths
        double expected[2];
    };
    const Case cases[] = {
        {"30 % and 70 %", {30, 70}, {50, 50}, {30, 70}},
        {"50 % and none", {50, 0}, {50, 50}, {50, 50}},
        // Weights 1 and 99: the first is raised to a fifteenth of the total,
        // which grows to 105.67 (7.04 and 99 of it).
        {"minimum widths 1 and 99", {0, 0}, {1, 99}, {6.6667, 93.6909}},
    };
    EKFlowState flow;
    // The margins leave 600 - 20 - 20 = 560 pixels for the columns, starting at x = 20.
    flow.pageX1 = 600;
    flow.marginLeft = flow.marginRight = 20;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EKTableGrid grid;
        // The grid is made by hand, so the column count and each cell's column, which
        // BuildTableGrid would otherwise supply, must be set here.
        grid.columnCount = 2;
        grid.rows.push_back(std::make_unique<EKTableRow>());
        for (int32_t i = 0; i < 2; ++i) {
            auto cell = std::make_unique<EKTableCell>();
            cell->column = i;
            cell->percentWidth = c.percent[i];
            cell->minimumWidth = c.minimum[i];
            grid.rows[0]->cells.push_back(std::move(cell));
        }
        harness.layout->ComputeColumnWidths(grid, flow);
        // The expected shares of the third case add up to about 100.36, so no check here may rely
        // on a sum of 100.
        ASSERT_EQ(2u, grid.columns.size());
        for (int i = 0; i < 2; ++i)
            EXPECT_NEAR(c.expected[i], grid.columns[i].percent, 1e-4) << i;
        EXPECT_DOUBLE_EQ(20, grid.columns[0].x0);
        // With 30 % the second column starts at 20 + 560 * 0.3 = 188. The tolerance leaves room
        // for the expected shares being rounded to four decimals, which shifts x by less than
        // 0.0003.
        EXPECT_NEAR(20 + 560 * c.expected[0] / 100, grid.columns[1].x0, 1e-3);
        EXPECT_DOUBLE_EQ(grid.columns[0].x1, grid.columns[1].x0);
    }
}

TEST_F(TableLayoutTest, CellsStandInTheirColumnsAlignedInTheRow)
{
    // As the checks below show, 2 puts the text at the top, 4 at the bottom, and -1 leaves the
    // default, the middle.
    for (const int32_t align : {-1, 2, 4}) {
        SCOPED_TRACE(align);
        ContentBuilder b;
        EKStyle& half = b.NewStyle();
        epubtest::BoxOf(half).width = EKLength{kEKUnitPercent, 50};
        EKStyle& aligned = b.NewStyle();
        epubtest::BoxOf(aligned).width = EKLength{kEKUnitPercent, 50};
        epubtest::BoxOf(aligned).verticalAlign = align;
        Table(b);
        Row(b);
        Cell(b, &half);
        // This long text sets the height of the row, which gives the short cell beside it room to
        // move.
        const int32_t tall = Text(b, Words(300).c_str());
        EndCell(b);
        Cell(b, &aligned);
        const int32_t shortText = Text(b, L"short");
        EndCell(b);
        EndRow(b);
        EndTable(b);
        // The paragraph after the table is there to be measured: its first line shows where the
        // row ends.
        const int32_t after = static_cast<int32_t>(b.Add(kEKContentBlockStart, kElemP).index);
        const int32_t afterText = Text(b, L"after");
        b.Add(kEKContentBlockEnd, kElemP);
        (void)after;
        ASSERT_EQ(1, LayOut(b));

        const Place left = PlaceOf(tall), right = PlaceOf(shortText), below = PlaceOf(afterText);
        ASSERT_EQ(1, right.page);
        EXPECT_NEAR(20, left.x, 0.5);
        // Half of the 560 pixels between the margins is 280, so the second column starts at 20 +
        // 280 = 300.
        EXPECT_NEAR(300, right.x, 0.5);
        const double rowTop = left.y;
        const double rowBottom = below.y;
        // The row must be tall enough to tell the alignments apart. Above 100 pixels, a line
        // passing the middle check starts more than 43 above the bottom, so it cannot also pass
        // the bottom check, which allows 40.
        ASSERT_GT(rowBottom - rowTop, 100);
        if (align == 2) {
            EXPECT_NEAR(rowTop, right.y, 0.5);
        } else if (align == 4) {
            EXPECT_GT(right.y, rowBottom - 40);
        } else {
            // Middle by default: the short text's line sits half way down.
            EXPECT_NEAR((rowTop + rowBottom) / 2, right.y + 8, 15);
        }
    }
}

// The cell's frame is split by page: the first piece is left open at the bottom and the last one
// at the top, so together they read as one box.
TEST_F(TableLayoutTest, ARowOverAPageBreakHasItsBordersOnBothPages)
{
    ContentBuilder b;
    EKStyle& framed = b.NewStyle();
    EKBorderSide side;
    side.widthKind = kEKBorderWidthExplicit;
    side.width = Px(2);
    side.style = 5;
    side.color = EKColor{kEKColorRGB, 255, 0, 0, 0};
    epubtest::BorderOf(framed) = EKStyleBorder{side, side, side, side};
    b.Add(kEKContentBlockStart, kElemP);
    // This paragraph takes up part of the first page, so the table starts on that page and the
    // cell's 500 words run past its end.
    Text(b, Words(400).c_str());
    b.Add(kEKContentBlockEnd, kElemP);
    Table(b);
    Row(b), Cell(b, &framed), Text(b, Words(500).c_str()), EndCell(b), EndRow(b);
    EndTable(b);
    const int32_t pages = LayOut(b);
    ASSERT_GE(pages, 2);

    const EKDecorationStore& store = harness.callback->stores[1];
    // Only the cell has a border, so there is one entry, holding its boxes by page number.
    ASSERT_EQ(1u, store.bordersOver.size());
    const EKBorderPages& boxes = store.bordersOver.begin()->second;
    ASSERT_GE(boxes.size(), 2u);
    const EKBorderBox& first = boxes.begin()->second.front();
    // The pages are in ascending order, so the first and last entries are the pages where the cell
    // starts and ends. Pages between them, if there are any, are not checked.
    const EKBorderBox& last = boxes.rbegin()->second.front();
    EXPECT_EQ(1, boxes.begin()->first);
    EXPECT_TRUE(first.top && first.left && first.right && !first.bottom);
    EXPECT_TRUE(last.bottom && last.left && last.right && !last.top);
    // The cell runs from 20 to 580, and the box lies 1 pixel inside on each side, half of the
    // border's 2 pixels.
    EXPECT_DOUBLE_EQ(21, first.x0);  // inside the cell's edges
    EXPECT_DOUBLE_EQ(579, first.x1);
    EXPECT_DOUBLE_EQ(780, first.y1);  // to the bottom of the content area
}

TEST_F(TableLayoutTest, ATableInACellComesAfterItsTable)
{
    ContentBuilder b;
    Table(b);
    Row(b), Cell(b);
    const int32_t outer = Text(b, L"outer");
    // The nested table opens while the outer cell is still open, between two of that cell's texts.
    Table(b);
    Row(b), Cell(b);
    const int32_t inner = Text(b, L"inner");
    EndCell(b), EndRow(b);
    EndTable(b);
    // This text belongs to the outer cell again, after the nested table's end.
    const int32_t tail = Text(b, L"tail");
    EndCell(b);
    Cell(b);
    const int32_t second = Text(b, L"second");
    EndCell(b), EndRow(b);
    EndTable(b);
    ASSERT_EQ(1, LayOut(b));

    const Place o = PlaceOf(outer), i = PlaceOf(inner), t = PlaceOf(tail), s = PlaceOf(second);
    // An element that was not placed has page 0 and y -1, so this guards the comparisons below.
    ASSERT_EQ(1, i.page);
    // The cell's text goes on in its line without the nested table, which
    // comes after the whole row.
    EXPECT_NEAR(o.y, t.y, 0.5);
    // Equal y and a greater x show that the tail follows "outer" on the same line, as if the
    // nested table were not between them.
    EXPECT_GT(t.x, o.x);
    EXPECT_GT(i.y, t.y + 5);
    EXPECT_NEAR(o.y, s.y, 0.5);
    EXPECT_NEAR(20, i.x, 0.5);        // in the outer table's box, not in the cell
}

// The first cell asks for three rows in a table of two, so the row where its span would end never
// comes. Its text must be placed all the same, and page 1 instead of 0 shows that it was.
TEST_F(TableLayoutTest, ARowSpanBeyondTheLastRowKeepsItsContent)
{
    ContentBuilder b;
    Table(b);
    Row(b), Cell(b, nullptr, 1, 3);
    const int32_t spanned = Text(b, L"spanned");
    EndCell(b), Cell(b), Text(b, L"one"), EndCell(b), EndRow(b);
    Row(b), Cell(b), Text(b, L"two"), EndCell(b), EndRow(b);
    EndTable(b);
    ASSERT_EQ(1, LayOut(b));
    EXPECT_EQ(1, PlaceOf(spanned).page);
}

// Tables and floats laid out a page per call, as a reader turns pages, give
// the page counts of a whole layout.
TEST_F(TableLayoutTest, PageByPageAndCountingAgreeOnTablesAndFloats)
{
    // The box is given in millimetres, so 400 by 300 pixels are converted. It is set before the
    // book is opened and the layout made.
    harness.settings.portraitBox = {0, 0, 400 / kPixelsPerMillimetre, 300 / kPixelsPerMillimetre};
    ASSERT_TRUE(harness.OpenBook(epubtest::FixtureW("tables.epub").c_str()));
    ASSERT_TRUE(harness.MakeLayout(harness.ChapterCount()));
    // The loop below proves nothing for a book with few or no chapters, so a minimum is required
    // first.
    ASSERT_GE(harness.ChapterCount(), 10);
    for (int32_t chapter = 1; chapter <= harness.ChapterCount(); ++chapter) {
        SCOPED_TRACE(chapter);
        const EKChapterContent* content = harness.Chapter(chapter);
        ASSERT_TRUE(content);
        // The same content goes through both ways of paging, and any difference in where pages
        // break shows up as a different number.
        const int32_t counted = harness.CountPages(content, chapter);
        EXPECT_GE(counted, 1);
        EXPECT_EQ(counted, harness.LayOutPageByPage(content, chapter));
    }
}

TEST_F(TableLayoutTest, HostileTablesStayBounded)
{
    struct Case {
        const char* name;
        // A plain function pointer takes only lambdas that capture nothing, so the fixture is
        // passed in as an argument. Its helpers are public for that reason: protected ones could
        // not be called through this reference.
        void (*make)(TableLayoutTest&, ContentBuilder&);
    };
    const Case cases[] = {
        {"five thousand cells in a row",
         [](TableLayoutTest& t, ContentBuilder& b) {
             // This is five times the 1000 columns of the widest grid, so the bound on the grid
             // comes into play as well as the time.
             t.Table(b), t.Row(b);
             for (int i = 0; i < 5000; ++i)
                 t.Cell(b), t.Text(b, L"x"), t.EndCell(b);
             t.EndRow(b), t.EndTable(b);
         }},
        {"a thousand rows of cells spanning every row",
         [](TableLayoutTest& t, ContentBuilder& b) {
             // Each span is still open when the next row comes, so every new cell has to step over
             // those above it: the tenth row's cell lands at column 9.
             t.Table(b);
             for (int i = 0; i < 1000; ++i)
                 t.Row(b), t.Cell(b, nullptr, 1, INT32_MAX), t.Text(b, L"x"), t.EndCell(b), t.EndRow(b);
             t.EndTable(b);
         }},
        {"tables nested two thousand deep",
         [](TableLayoutTest& t, ContentBuilder& b) {
             // All tables are opened first and closed afterwards from the innermost out, so the
             // nesting really reaches 2000 levels.
             for (int i = 0; i < 2000; ++i)
                 t.Table(b), t.Row(b), t.Cell(b), t.Text(b, L"x");
             for (int i = 0; i < 2000; ++i)
                 t.EndCell(b), t.EndRow(b), t.EndTable(b);
         }},
        {"thirty thousand floats without ends",
         [](TableLayoutTest& t, ContentBuilder& b) {
             EKStyle& floated = b.NewStyle();
             epubtest::BoxOf(floated).floatMode = 8;
             for (int i = 0; i < 30000; ++i) {
                 b.Add(kEKContentBlockStart, kElemP);
                 // The paragraph around each float is closed but the float is not, so a search for
                 // its end finds none and could run to the end of the chapter every time.
                 b.Add(kEKContentFloatStart, 0, &floated), t.Text(b, L"x");
                 b.Add(kEKContentBlockEnd, kElemP);
             }
         }},
        {"a paragraph of thirty thousand runs",
         [](TableLayoutTest& t, ContentBuilder& b) {
             // The runs contain no space, so together they form one unbroken word of 30,000
             // characters.
             for (int i = 0; i < 30000; ++i)
                 t.Text(b, L"x");
         }},
        {"a table without ends",
         [](TableLayoutTest& t, ContentBuilder& b) {
             // The content stops with everything open, and a cell and a row start inside a cell
             // that has not ended.
             t.Table(b), t.Row(b), t.Cell(b, nullptr, 3, 3), t.Text(b, L"x"), t.Cell(b), t.Row(b);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each takes about a second at most in a sanitizer build; a search
        // repeated over the rest of the chapter takes far longer.
        testsupport::TestWatchdog watchdog(c.name, std::chrono::seconds(20));
        ContentBuilder b;
        c.make(*this, b);
        // The number of pages is left open, as it is not the point here. The layout has to come
        // back with at least one page and count the chapter as finished.
        EXPECT_GE(LayOut(b), 1);
        EXPECT_TRUE(harness.layout->IsChapterLaidOut(1));
    }
}

}  // namespace
