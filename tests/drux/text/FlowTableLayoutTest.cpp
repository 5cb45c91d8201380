// The layout of flow tables: the grid with its clipped spans, the column
// widths and their bounds, rows measured from their cells, the placement of
// a cell's content and the pagination of rows; then tables laid out, paged
// and drawn by the flow layout engine with backgrounds, rows and rules.
#include "FlowLayoutTestSupport.h"
#include "render/RenderPaint.h"
#include "render/SkiaOutputPen.h"
#include "render/fake/RecordingOutputSystem.h"

#include <cmath>
#include <string>
#include <vector>

namespace {

using flowtest::FlowBook;
using structuretest::kStructurePart;
using structuretest::StructureDocument;

// The document's units per layout unit at 96 dots per inch.
double UnitsForPixels(double pixels)
{
    return pixels * 25.4 / (0.1 * 96);
}

// A structure whose one paragraph holds the table, read, with a style table
// of the styles registered for the layout.
class TableDocument {
public:
    explicit TableDocument(const std::string& table, const std::string& styles = "")
    {
        Doc.PutPart(kStructurePart, structuretest::StructureWith("<Paragraph>" + table + "</Paragraph>"));
        EXPECT_EQ(0, Doc.Root.ReadPart());
        auto* styleTable = new CXPLStyleTable();
        styleTable->Context = &Doc.Document.Context();
        styleTable->PartPath = structuretest::kStylePart;
        Doc.Root.StyleTable = styleTable;
        if (!styles.empty()) {
            Doc.PutPart(structuretest::kStylePart, "<StyleTable>" + styles + "</StyleTable>");
            EXPECT_EQ(0, styleTable->ReadPart());
        }
        Table = Doc.Parser.Paragraphs.empty() ? nullptr : Doc.Parser.Paragraphs[0]->FlowTable;
    }

    StructureDocument Doc{0x103};
    CXPLFlowTable* Table = nullptr;
};

std::vector<double> TableWidths(CXPLFlowTable& table, double width)
{
    EXPECT_EQ(0, table.SetLayoutParams(96, 0, width, 1.0));
    const std::vector<double>* widths = nullptr;
    EXPECT_EQ(0, table.GetColumnWidths(&widths));
    return widths != nullptr ? *widths : std::vector<double>();
}

TEST(FlowTableLayout, ColumnsShareTheFreeWidthByTheirRatios)
{
    const std::string row = "<RowGroup><Row><Cell/><Cell/><Cell/></Row></RowGroup>";
    TableDocument even("<Table ColCount=\"3\">" + row + "</Table>");
    ASSERT_NE(nullptr, even.Table);
    // Four rules of width 1 leave 300 of 304.
    EXPECT_EQ((std::vector<double>{100, 100, 100}), TableWidths(*even.Table, 304));

    TableDocument ratio("<Table ColCount=\"3\"><ColInfo Index=\"[1]\" WidthRatio=\"2\"/>" + row + "</Table>");
    ASSERT_NE(nullptr, ratio.Table);
    EXPECT_EQ((std::vector<double>{100, 200, 100}), TableWidths(*ratio.Table, 404));
    // A column index equal to the column count changes nothing.
    TableDocument outside("<Table ColCount=\"3\"><ColInfo Index=\"[3]\" WidthRatio=\"5\"/>" + row + "</Table>");
    EXPECT_EQ((std::vector<double>{100, 100, 100}), TableWidths(*outside.Table, 304));

    // A lower bound above a column's share fixes it; the others share the
    // rest by weight.
    const std::string lower = std::to_string(UnitsForPixels(150));
    TableDocument bounded("<Table ColCount=\"3\"><ColInfo StyleID=\"5\" Index=\"[0]\"/>" + row + "</Table>",
                          "<PieceStyle ID=\"5\"><Block WidthOp=\"" + lower + "\"/></PieceStyle>");
    const std::vector<double> widths = TableWidths(*bounded.Table, 304);
    ASSERT_EQ(3u, widths.size());
    EXPECT_NEAR(150, widths[0], 1e-9);
    EXPECT_NEAR(75, widths[1], 1e-9);
    EXPECT_NEAR(75, widths[2], 1e-9);

    // The table's own bounds hold its layout width.
    TableDocument narrow("<Table ColCount=\"3\" StyleID=\"6\">" + row + "</Table>",
                         "<PieceStyle ID=\"6\"><Block WidthOp=\"0 " + std::to_string(UnitsForPixels(104)) +
                             "\"/></PieceStyle>");
    EXPECT_EQ(0, narrow.Table->SetLayoutParams(96, 0, 500, 1.0));
    EXPECT_NEAR(104, narrow.Table->LayoutWidth, 1e-6);
    EXPECT_EQ(kXPLFlowTableBadLayoutParams, narrow.Table->SetLayoutParams(96, 0, 0, 1.0));
    EXPECT_EQ(kXPLFlowTableBadLayoutParams, narrow.Table->SetLayoutParams(0, 0, 10, 1.0));
    EXPECT_EQ(kXPLFlowTableBadLayoutParams, narrow.Table->SetLayoutParams(96, 0, 10, 0));
    EXPECT_NEAR(104, narrow.Table->LayoutWidth, 1e-6);
}

TEST(FlowTableLayout, SpansThatOverrunTheGridAreClippedInTheLayoutOnly)
{
    TableDocument doc("<Table ColCount=\"4\"><RowGroup><Row><Cell ColSpan=\"2\"/><Cell ColSpan=\"3\"/></Row>"
                      "<Row><Cell/><Cell RowSpan=\"2\"/></Row></RowGroup></Table>");
    ASSERT_NE(nullptr, doc.Table);
    TableWidths(*doc.Table, 500);
    const std::vector<CXPLFlowTableRow*> rows = doc.Table->GetRows();
    ASSERT_EQ(2u, rows.size());
    const CXPLFlowTableCell& wide = *rows[0]->Cells[1];
    EXPECT_EQ(2, wide.StartColumn);
    EXPECT_EQ(2u, wide.LayoutColSpan);
    EXPECT_EQ(3u, wide.ColSpan);
    const CXPLFlowTableCell& tall = *rows[1]->Cells[1];
    EXPECT_EQ(1, tall.StartColumn);
    EXPECT_EQ(1u, tall.LayoutRowSpan);
    EXPECT_EQ(2u, tall.RowSpan);
    // The clipped cell's content width covers its two columns and the rule
    // between them.
    std::vector<double> widths;
    ASSERT_EQ(0, doc.Table->GetRowCellWidths(0, widths));
    ASSERT_EQ(2u, widths.size());
    EXPECT_DOUBLE_EQ(doc.Table->ColumnWidths[2] + doc.Table->ColumnWidths[3] + 1, widths[1]);
    EXPECT_EQ(kXPLFlowTableNoRow, doc.Table->GetRowCellWidths(2, widths));
    EXPECT_TRUE(widths.empty());
    // Rules no border sets are 1 wide.
    EXPECT_EQ((std::vector<double>{1, 1, 1}), doc.Table->RowRules);
}

TEST(FlowTableLayout, SpanningCellsRaiseTheirUpperRowByWhatTheyNeed)
{
    TableDocument doc("<Table ColCount=\"3\"><RowGroup><Row><Cell RowSpan=\"2\"/><Cell RowSpan=\"2\"/><Cell/></Row>"
                      "<Row><Cell/></Row></RowGroup></Table>");
    ASSERT_NE(nullptr, doc.Table);
    TableWidths(*doc.Table, 304);
    const std::vector<CXPLFlowTableRow*> rows = doc.Table->GetRows();
    auto contentOf = [](CXPLFlowTableCell* cell, double height) {
        cell->SetBands(new std::vector<XPL_FLOWBAND>{{0, height, 1, 0}});
    };
    contentOf(rows[0]->Cells[0], 50);  // needs 30 over the rows' 10 + 10
    contentOf(rows[0]->Cells[1], 30);  // needs 10
    contentOf(rows[0]->Cells[2], 10);
    contentOf(rows[1]->Cells[0], 10);
    EXPECT_EQ(2, rows[1]->Cells[0]->StartColumn);
    XPLCellLines lines{std::vector<std::vector<XPL_FLOWLINE>>(3), std::vector<std::vector<XPL_FLOWLINE>>(1)};
    doc.Table->ComputeRowHeights(nullptr, lines);
    EXPECT_DOUBLE_EQ(50, rows[0]->Height);
    EXPECT_DOUBLE_EQ(10, rows[1]->Height);
}

TEST(FlowTableLayout, ACellMovesByItsAlignmentOnlyBeyondASlackOfTwo)
{
    TableDocument doc("<Table ColCount=\"2\"><RowGroup><Row><Cell StyleID=\"7\"/><Cell StyleID=\"8\"/></Row>"
                      "</RowGroup></Table>",
                      "<PieceStyle ID=\"7\"><Block><Container HAlign=\"Right\" VAlign=\"Bottom\"/></Block></PieceStyle>"
                      "<PieceStyle ID=\"8\"><Block><Container HAlign=\"Center\"/></Block></PieceStyle>");
    ASSERT_NE(nullptr, doc.Table);
    TableWidths(*doc.Table, 203);
    CXPLFlowTableCell* right = doc.Table->GetRows()[0]->Cells[0];
    right->SetBands(new std::vector<XPL_FLOWBAND>{{0, 12, 1, 0}});
    auto lineOf = [](double width) {
        XPL_FLOWLINE line;
        line.Right = width;
        line.Bottom = 12;
        return std::vector<XPL_FLOWLINE>{line};
    };
    // The first column starts after its rule of 1.
    struct Case {
        double Widest;
        double Left;
    };
    for (const Case& c : {Case{98, 1}, Case{97, 4}}) {
        SCOPED_TRACE(c.Widest);
        std::vector<XPL_FLOWLINE> lines = lineOf(c.Widest);
        right->SetBands(new std::vector<XPL_FLOWBAND>{{0, 12, 1, 0}});
        ASSERT_EQ(0, doc.Table->PlaceCell(0, right, &lines, nullptr, 100, 30));
        EXPECT_DOUBLE_EQ(c.Left, lines[0].Left);
        // Bottom alignment: the row's height less the content's.
        EXPECT_DOUBLE_EQ(18, lines[0].Top);
        EXPECT_DOUBLE_EQ(18, right->GetBands()->front().Top);
    }
    CXPLFlowTableCell* centred = doc.Table->GetRows()[0]->Cells[1];
    std::vector<XPL_FLOWLINE> lines = lineOf(40);
    ASSERT_EQ(0, doc.Table->PlaceCell(0, centred, &lines, nullptr, 100, 30));
    EXPECT_DOUBLE_EQ(1 + 100 + 1 + 30, lines[0].Left);
    EXPECT_EQ(kXPLFlowTableCannotPlace, doc.Table->PlaceCell(0, centred, &lines, nullptr, 100, 0));
    EXPECT_EQ(kXPLFlowTableCannotPlace, doc.Table->PlaceCell(1, centred, &lines, nullptr, 100, 30));
    EXPECT_EQ(5, doc.Table->PlaceCell(0, nullptr, &lines, nullptr, 100, 30));
}

TEST(FlowTableLayout, PaginationLaysWholeLinesIntoTheHeight)
{
    TableDocument doc("<Table ColCount=\"1\"><RowGroup><Row><Cell/></Row><Row><Cell/></Row></RowGroup></Table>");
    ASSERT_NE(nullptr, doc.Table);
    TableWidths(*doc.Table, 100);
    const std::vector<CXPLFlowTableRow*> rows = doc.Table->GetRows();
    // Two lines of 5 characters in each row's cell, 10 high each.
    XPLCellLines cellLines(2, std::vector<std::vector<XPL_FLOWLINE>>(1));
    for (size_t a = 0; a < 2; ++a) {
        for (int k = 0; k < 2; ++k) {
            XPL_FLOWLINE line;
            line.First = 5 * k;
            line.Count = 5;
            line.Top = 10.0 * k;
            line.Bottom = 10.0 * (k + 1);
            cellLines[a][0].push_back(line);
        }
        rows[a]->Cells[0]->SetBands(new std::vector<XPL_FLOWBAND>(XPLBuildFlowBands(cellLines[a][0])));
    }
    // Rows: rule 1, two lines of 10, rule 1, two lines of 10: the lines
    // end at 11, 21, 32 and 42.
    struct Case {
        int32_t Start;
        double Height;
        int32_t Laid;
        double Used;
    };
    const Case cases[] = {
        {0, 100, 20, 42},  // everything fits: the height used
        {0, 35, 15, 35},   // three lines, the page is full: the height stays
        {0, 42, 20, 42},   // exactly to the last line
        {7, 100, 13, 31},  // from inside the second line (top 11)
        {12, 21, 8, 20},   // from the third line (top 22): it and the fourth
        {25, 10, 0, 42},   // past the table: nothing of it
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.Start << " into " << c.Height);
        double height = c.Height;
        int32_t laid = -1;
        ASSERT_EQ(0, doc.Table->PaginateRows(cellLines, &height, c.Start, &laid));
        EXPECT_EQ(c.Laid, laid);
        EXPECT_NEAR(c.Used, height, 1e-9);
    }
    // Without laid-out lines the table takes no room.
    for (CXPLFlowTableRow* row : rows)
        row->Cells[0]->SetBands(nullptr);
    XPLCellLines none(2, std::vector<std::vector<XPL_FLOWLINE>>(1));
    double height = 80;
    int32_t laid = -1;
    ASSERT_EQ(0, doc.Table->PaginateRows(none, &height, 0, &laid));
    EXPECT_EQ(0, laid);
    EXPECT_EQ(0, height);
}

// ---- Tables in the flow layout --------------------------------------------------------------

std::string ObjectCell(int object, const char* attributes = "")
{
    return std::string("<Cell") + attributes + "><RefPageObj PageID=\"1001\" RefIDList=\"[" + std::to_string(object) +
           "]\"/></Cell>";
}

// A paragraph of text, a table of three columns 1 : 2 : 1 over two rows,
// and another paragraph.
std::string TableStructure(const char* tableStyle = "", const char* rowStyle = "", const char* cellStyle = "")
{
    const std::string text = "<Paragraph><Fragment PageID=\"1001\"><Piece><ReferenceObjList>"
                             "<ReferenceObj RefIDList=\"[1]\"/></ReferenceObjList></Piece></Fragment></Paragraph>";
    return structuredbook::Structure(
        text + "<Paragraph><Table ColCount=\"3\"" + tableStyle + "><ColInfo Index=\"[1]\" WidthRatio=\"2\"/>"
               "<RowGroup><Row" + rowStyle + ">" + ObjectCell(2, cellStyle) + ObjectCell(3) + ObjectCell(4) +
               "</Row><Row>" + ObjectCell(2, " ColSpan=\"3\"") + "</Row></RowGroup></Table></Paragraph>" + text,
        true);
}

std::vector<CXPLDispPiece*> AllPieces(FlowBook& book)
{
    std::vector<CXPLDispPiece*> pieces;
    for (size_t i = 0; i < 3; ++i) {
        std::vector<CXPLDispPiece*>* list = book.Pieces(i);
        EXPECT_NE(nullptr, list);
        if (list != nullptr)
            pieces.insert(pieces.end(), list->begin(), list->end());
    }
    return pieces;
}

CXPLFlowTable* FlowTableOf(FlowBook& book)
{
    CXPLParagraph* paragraph = book.Book.Paragraph(1);
    return paragraph != nullptr ? paragraph->FlowTable : nullptr;
}

TEST(FlowTableFlow, TheTableStandsBelowTheTextAndMovesWithTheAnchor)
{
    FlowBook book(TableStructure(), 0, structuredbook::TwoStyles());
    std::vector<CXPLDispPiece*> pieces = AllPieces(book);
    CXPLFlowTable* table = FlowTableOf(book);
    ASSERT_NE(nullptr, table);
    CXPLFlowLayoutEngine& engine = *book.Engine;
    engine.Width = 404;
    ASSERT_EQ(0, engine.LayoutPieces(book.Holder.get(), &pieces, 0, false, 0));
    EXPECT_EQ(static_cast<size_t>(XPLCountDispChars(pieces)), engine.Glyphs.size());
    EXPECT_EQ((std::vector<double>{100, 200, 100}), table->ColumnWidths);
    const std::vector<CXPLFlowTableRow*> rows = table->GetRows();
    ASSERT_EQ(2u, rows.size());
    // The first merged line follows the text's lines; the table starts at
    // the text's bottom, its first row after a rule of 1.
    int32_t firstTableLine = static_cast<int32_t>(engine.Lines.size());
    for (const CXPLFlowTableCell* cell : rows[0]->Cells) {
        ASSERT_FALSE(cell->LineIndexes.empty());
        firstTableLine = std::min(firstTableLine, cell->LineIndexes[0]);
    }
    ASSERT_GT(firstTableLine, 0);
    const double textBottom = engine.Lines[static_cast<size_t>(firstTableLine - 1)].Bottom;
    EXPECT_DOUBLE_EQ(textBottom + 1, rows[0]->Box.y0);
    EXPECT_GT(rows[0]->Height, 0);
    EXPECT_DOUBLE_EQ(rows[0]->Box.y1 + 1, rows[1]->Box.y0);
    // The cells' lines are merged in order and flagged as a table's bands.
    size_t tableBands = 0;
    for (const XPL_FLOWBAND& band : engine.Bands)
        tableBands += band.Flag;
    size_t cellBands = 0;
    for (const CXPLFlowTableRow* row : rows) {
        for (const CXPLFlowTableCell* cell : row->Cells) {
            ASSERT_NE(nullptr, cell->GetBands());
            cellBands += cell->GetBands()->size();
        }
    }
    EXPECT_EQ(cellBands, tableBands);
    EXPECT_FALSE(rows[0]->Cells[1]->LineIndexes.empty());
    const XPL_FLOWLINE& cellLine = engine.Lines[static_cast<size_t>(rows[0]->Cells[1]->LineIndexes[0])];
    EXPECT_GE(cellLine.Left, 1 + 100 + 1);
    // The text after the table stands below it.
    EXPECT_GE(engine.Lines.back().Top, rows[1]->Box.y1);

    const __DK_BOX row0 = rows[0]->Box;
    const std::vector<XPL_FLOWLINE> lines = engine.Lines;
    ASSERT_EQ(0, engine.LayoutPieces(book.Holder.get(), &pieces, 0, false, 100));
    EXPECT_DOUBLE_EQ(row0.y0 + 100, rows[0]->Box.y0);
    EXPECT_DOUBLE_EQ(row0.y1 + 100, rows[0]->Box.y1);
    ASSERT_EQ(lines.size(), engine.Lines.size());
    for (size_t i = 0; i < lines.size(); ++i)
        EXPECT_DOUBLE_EQ(lines[i].Top + 100, engine.Lines[i].Top);
    EXPECT_EQ(0, book.Fonts->Unlocked);
}

TEST(FlowTableFlow, ATableThatFillsThePageToWithinATenThousandthEndsIt)
{
    FlowBook book(TableStructure(), 0, structuredbook::TwoStyles());
    std::vector<CXPLDispPiece*>* tableOnly = book.Pieces(1);
    ASSERT_NE(nullptr, tableOnly);
    const int32_t total = XPLCountDispChars(*tableOnly);
    CXPLFlowLayoutEngine& engine = *book.Engine;
    engine.Width = 404;
    ASSERT_EQ(0, engine.LayoutPieces(book.Holder.get(), tableOnly, 0, false, 0));
    // The layout put the first line's top at 0; the page's table starts
    // at 0 with the rule of 1 above its first row.
    const std::vector<CXPLFlowTableRow*> rows = FlowTableOf(book)->GetRows();
    const double lift = 1 - rows[0]->Box.y0;
    const double height = engine.Lines.back().Bottom + lift;
    const double firstRowBottom = rows[0]->Box.y1 + lift;
    struct Case {
        double Height;
        bool Full;
    };
    for (const Case& c : {Case{height + 1, false}, Case{height + 5e-5, true}, Case{height, true}}) {
        SCOPED_TRACE(c.Height - height);
        engine.Height = c.Height;
        int32_t laid = -1;
        bool full = !c.Full;
        ASSERT_EQ(0, engine.LayoutPage(book.Holder.get(), tableOnly, 0, &laid, &full));
        EXPECT_EQ(c.Full, full);
        EXPECT_EQ(total, laid);
    }
    // A page that holds only the first row's lines.
    engine.Height = firstRowBottom + 0.5;
    int32_t laid = -1;
    bool full = false;
    ASSERT_EQ(0, engine.LayoutPage(book.Holder.get(), tableOnly, 0, &laid, &full));
    EXPECT_TRUE(full);
    EXPECT_GT(laid, 0);
    EXPECT_LT(laid, total);
    EXPECT_EQ(0, book.Fonts->Unlocked);
}

// A recording output system on a page of pixels that also notes the dash
// of the pen at every stroke.
class DashRecordingOutput : public CRecordingOutputSystem {
public:
    struct Dash {
        std::vector<double> Lengths;
        double Phase;
    };
    DashRecordingOutput() : m_pixels(800 * 600 * 4, 0xFF)
    {
        __DK_BITMAPBUFFER_DEV device;
        device.lWidth = 800;
        device.lHeight = 600;
        device.nKind = 1;
        device.lStride = 800 * 4;
        device.pbyBuffer = m_pixels.data();
        EXPECT_EQ(1, BeginDevice(1, &device, 0, nullptr, nullptr));
    }
    void StrokePath(IDKOutputPath* path) override
    {
        const CRenderPaint& paint = static_cast<CSkiaOutputPen*>(GetPen())->GetPaint();
        Dashes.push_back({paint.GetDashes(), paint.GetDashPhase()});
        CRecordingOutputSystem::StrokePath(path);
    }
    std::vector<Dash> Dashes;

private:
    std::vector<uint8_t> m_pixels;
};

TEST(FlowTableFlow, DrawingFillsBackgroundsThenDrawsRowsAndRules)
{
    druxgen::PieceStyleSpec tableStyle;
    tableStyle.ID = L"10";
    tableStyle.BgColor = L"[R 255 0 0]";
    tableStyle.Border = {{L"LineWidth", std::to_wstring(UnitsForPixels(2))}, {L"Type", L"Dash"}};
    druxgen::PieceStyleSpec rowStyle;
    rowStyle.ID = L"11";
    rowStyle.BgColor = L"[R 0 255 0]";
    druxgen::PieceStyleSpec cellStyle;
    cellStyle.ID = L"12";
    cellStyle.BgColor = L"[R 0 0 255]";
    std::vector<druxgen::PieceStyleSpec> styles = structuredbook::TwoStyles();
    styles.insert(styles.end(), {tableStyle, rowStyle, cellStyle});
    FlowBook book(TableStructure(" StyleID=\"10\"", " StyleID=\"11\"", " StyleID=\"12\""), 0, styles);
    std::vector<CXPLDispPiece*>* tableOnly = book.Pieces(1);
    ASSERT_NE(nullptr, tableOnly);
    CXPLFlowLayoutEngine& engine = *book.Engine;
    engine.Width = 404;
    ASSERT_EQ(0, engine.LayoutPieces(book.Holder.get(), tableOnly, 0, false, 0));
    CXPLFlowTable* table = FlowTableOf(book);
    ASSERT_NE(nullptr, table);
    // The grid reserves the rules rows and cells set; the table's own
    // border draws its outer rules.
    EXPECT_EQ(1, table->RowRules.front());

    DashRecordingOutput output;
    ASSERT_EQ(0, engine.Render(book.Holder.get(), &output, 0, static_cast<int32_t>(engine.Lines.size()) - 1, 0, 0,
                               0));
    std::vector<std::string> order;
    for (const RecordedCall& call : output.Calls()) {
        if (call.name == "FillPath" || call.name == "StrokePath")
            order.push_back(call.name == "FillPath" ? call.detail.substr(call.detail.find("brush=")) : "rule");
    }
    ASSERT_GE(order.size(), 4u) << output.Transcript();
    // Table, row, cell; then the rules.
    EXPECT_EQ("brush=#ffff0000", order[0]);
    EXPECT_EQ("brush=#ff00ff00", order[1]);
    EXPECT_EQ("brush=#ff0000ff", order[2]);
    EXPECT_EQ("rule", order.back());
    // The border's width in layout units (the book's unit is not the
    // tenth of a millimetre the width was written for).
    const double width = 2 * book.Book.Opened.Doc->Context->Unit / 0.1;
    const std::vector<RecordedCall> strokes = output.CallsNamed("StrokePath");
    ASSERT_FALSE(strokes.empty());
    EXPECT_NEAR(width, strokes[0].numbers[0], 1e-4);
    // The dashes are 3.5 widths long, and the phase runs on along the
    // first rule's segments.
    ASSERT_GE(output.Dashes.size(), 3u);
    ASSERT_EQ(2u, output.Dashes[0].Lengths.size());
    EXPECT_NEAR(3.5 * width, output.Dashes[0].Lengths[0], 1e-4);
    EXPECT_NEAR(3.5 * width, output.Dashes[0].Lengths[1], 1e-4);
    EXPECT_DOUBLE_EQ(0, output.Dashes[0].Phase);
    EXPECT_NEAR(std::fmod(table->ColumnWidths[0] + 1, 7 * width), output.Dashes[1].Phase, 1e-3);
    // Every character of the cells was drawn, under the font engine's lock.
    EXPECT_FALSE(book.Engine->Drawn.empty());
    EXPECT_EQ(0, book.Engine->Unlocked);
}

}  // namespace
