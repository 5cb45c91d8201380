// Grid tables: the grid's offsets from the weights, the checks when read
// and written, the table form and the flattened form, drawing each cell's
// content at its grid offsets (once, even when a cell places its own
// table), and the render command's picture of a 3 x 2 table.
#include <gtest/gtest.h>

#include "../core/KitTestSupport.h"
#include "../model/ResourceTestSupport.h"
#include "../pages/PageTestSupport.h"
#include "DruxGen.h"
#include "DruxPageRender.h"
#include "RunProgram.h"
#include "drux/text/XPLTable.h"
#include "drux/text/XPLTableCell.h"
#include "drux/text/XPLTableRow.h"

#include <memory>
#include <string>
#include <vector>

namespace {

using modeltest::LoadResource;
using modeltest::ResWith;
using modeltest::TestDocument;

DK_ARRAY* Weights(const wchar_t* text)
{
    auto* list = new DK_ARRAY();
    EXPECT_NE(nullptr, DK_ARRAY::ParseText(text, list));
    return list;
}

TEST(TableGrid, OffsetsFollowTheWeightsAndItemZeroIsNeverRead)
{
    std::unique_ptr<DK_ARRAY> fiveOneTwo(Weights(L"[5 1 2]"));
    std::unique_ptr<DK_ARRAY> cancelling(Weights(L"[0 -1]"));
    std::unique_ptr<DK_ARRAY> short_(Weights(L"[9]"));
    struct {
        const char* name;
        double extent;
        int32_t count;
        const DK_ARRAY* weights;
        std::vector<float> offsets;
    } const cases[] = {
        {"[5 1 2] over 100", 100, 3, fiveOneTwo.get(), {0, 25, 50}},
        {"no weights over 50", 50, 2, nullptr, {0, 25}},
        {"weights summing to zero", 80, 2, cancelling.get(), {0, 40}},
        {"a list shorter than the grid", 90, 3, short_.get(), {0, 30, 60}},
        {"one division", 10, 1, fiveOneTwo.get(), {0}},
    };
    for (const auto& c : cases) {
        CXPLTableGrid grid;
        ASSERT_TRUE(grid.Build(c.extent, c.extent, c.count, c.count, c.weights, c.weights)) << c.name;
        EXPECT_EQ(grid.ColumnOffsets, c.offsets) << c.name;
        EXPECT_EQ(grid.RowOffsets, c.offsets) << c.name;
    }
    CXPLTableGrid grid;
    EXPECT_FALSE(grid.Build(10, 10, 0, 1, nullptr, nullptr));
    ASSERT_TRUE(grid.Build(100, 50, 3, 2, fiveOneTwo.get(), nullptr));
    __DK_MATRIX matrix{};
    ASSERT_EQ(0, grid.GetTranslation(2, 1, &matrix));
    EXPECT_EQ(50.0f, matrix.e);
    EXPECT_EQ(25.0f, matrix.f);
    ASSERT_EQ(0, grid.GetTranslation(-1, 0, &matrix));
    EXPECT_EQ(0.0f, matrix.e);
    EXPECT_EQ(5, grid.GetTranslation(3, 0, &matrix));
    EXPECT_EQ(5, grid.GetTranslation(0, 2, &matrix));
    EXPECT_EQ(5, grid.GetTranslation(0, 0, nullptr));
}

// A resource part of paths 1 and 2 (squares 10 wide) and the table 50.
std::string TableRes(const std::string& table)
{
    return ResWith("<Paths><Path ID=\"1\" Fill=\"true\"><AbbreviatedData>R 0 0 10 10</AbbreviatedData></Path>"
                   "<Path ID=\"2\" Fill=\"true\"><AbbreviatedData>R 0 0 10 10</AbbreviatedData></Path></Paths>"
                   "<Tables>" +
                       table + "</Tables>",
                   ".");
}

std::string CellXml(int column, int64_t refID, int64_t unit)
{
    return "<Cell StartGridV=\"" + std::to_string(column) + "\"><Content><Layer><PageBlock ID=\"" +
           std::to_string(refID + 1000) + "\"><PageObject ID=\"" + std::to_string(refID) + "\" BaseRef=\"" +
           std::to_string(unit) + "\"/></PageBlock></Layer></Content></Cell>";
}

std::string GridTableXml(const std::string& attributes, const std::string& rows, const std::string& title = "")
{
    return "<Table ID=\"50\" Width=\"100\" Height=\"50\" " + attributes + ">" + title + "<Content/>" + rows +
           "</Table>";
}

const std::string kTwoRows = "<Row StartGridH=\"0\" RowNum=\"0\" MaxHeight=\"1\">" + CellXml(0, 11, 1) +
                             CellXml(2, 12, 2) + "</Row><Row StartGridH=\"1\" RowNum=\"3\" MaxHeight=\"2\">" +
                             CellXml(1, 13, 1) + "</Row>";

druxtest::WrittenXML WriteTable(CXPLTable& table, int32_t version)
{
    auto* editor = dynamic_cast<CXPLTableEditor*>(table.GetEditor());
    EXPECT_NE(nullptr, editor);
    return druxtest::WriteXMLText(L"/Doc_1/", [&](IEosXMLSAXWriter* writer) {
        writer->StartElement(L"Table", nullptr);
        const int rc = editor->WriteXML(writer, 16, version);
        writer->EndElement(L"Table", nullptr);
        return rc;
    });
}

TEST(GridTable, WrittenInTableFormUpToVersion258AndFlattenedOnlyIntoAnotherPackage)
{
    TestDocument test(0x102);
    auto resource =
        LoadResource(test, TableRes(GridTableXml("GridV=\"3\" GridH=\"2\" GridVGroup=\"[5 1 2]\"", kTwoRows,
                                             "<Title>Prices</Title>")));
    EXPECT_EQ((std::vector<int64_t>{}), test.TakeCodes());
    auto* table = dynamic_cast<CXPLTable*>(resource->LookupUnit(50, 0));
    ASSERT_NE(nullptr, table);
    ASSERT_NE(nullptr, table->Grid);

    // A row with height 1 and number 0 writes neither attribute.
    const druxtest::WrittenXML grid = WriteTable(*table, 0x102);
    ASSERT_EQ(0, grid.Code);
    EXPECT_EQ("<Table ID=\"50\" Width=\"100\" Height=\"50\" GridV=\"3\" GridH=\"2\" GridVGroup=\"[5 1 2]\">"
              "<Title>Prices</Title><Content/>"
              "<Row StartGridH=\"0\"><Cell StartGridV=\"0\"><Content><Layer><PageBlock ID=\"1011\">"
              "<PageObject ID=\"11\" BaseRef=\"1\"/></PageBlock></Layer></Content></Cell>"
              "<Cell StartGridV=\"2\"><Content><Layer><PageBlock ID=\"1012\"><PageObject ID=\"12\" BaseRef=\"2\"/>"
              "</PageBlock></Layer></Content></Cell></Row>"
              "<Row RowNum=\"3\" MaxHeight=\"2\" StartGridH=\"1\"><Cell StartGridV=\"1\"><Content><Layer>"
              "<PageBlock ID=\"1013\"><PageObject ID=\"13\" BaseRef=\"1\"/></PageBlock></Layer></Content></Cell>"
              "</Row></Table>",
              grid.Text);
    // Read back, it writes the same.
    TestDocument again(0x102);
    auto reread = LoadResource(again, ResWith("<Paths><Path ID=\"1\" Fill=\"true\"><AbbreviatedData>R 0 0 10 10"
                                              "</AbbreviatedData></Path><Path ID=\"2\" Fill=\"true\">"
                                              "<AbbreviatedData>R 0 0 10 10</AbbreviatedData></Path></Paths><Tables>" +
                                                  grid.Text + "</Tables>",
                                              "."));
    auto* second = dynamic_cast<CXPLTable*>(reread->LookupUnit(50, 0));
    ASSERT_NE(nullptr, second);
    EXPECT_EQ(grid.Text, WriteTable(*second, 0x102).Text);

    // From 259 only a save into another package flattens the table.
    EXPECT_EQ(kXPLTableWriteNotToTarget, WriteTable(*table, 0x103).Code);
    druxtest::FakeContainer target;
    test.Context().SaveTarget = &target;
    const druxtest::WrittenXML flat = WriteTable(*table, 0x103);
    test.Context().SaveTarget = nullptr;
    ASSERT_EQ(0, flat.Code);
    // Each cell's layers moved to (column offset, row offset): columns at 0,
    // 25 and 50, rows at 0 and 25.
    EXPECT_EQ("<Table ID=\"50\" Width=\"100\" Height=\"50\"><Content>"
              "<Layer><PageBlock ID=\"1011\"><PageObject ID=\"11\" BaseRef=\"1\"/></PageBlock></Layer>"
              "<Layer><PageBlock ID=\"1012\"><PageObject ID=\"12\" BaseRef=\"2\" CTM=\"[1 0 0 1 50 0]\"/></PageBlock>"
              "</Layer><Layer><PageBlock ID=\"1013\"><PageObject ID=\"13\" BaseRef=\"1\" CTM=\"[1 0 0 1 25 25]\"/>"
              "</PageBlock></Layer></Content></Table>",
              flat.Text);
}

TEST(GridTable, SizesGridsAndRowsAreCheckedWhenReadAndWhenWritten)
{
    // A row starting at the row count is refused when read.
    TestDocument reading(0x102);
    LoadResource(reading, TableRes(GridTableXml("GridV=\"3\" GridH=\"2\"", "<Row StartGridH=\"2\">" + CellXml(0, 11, 1) +
                                                                           "</Row>")));
    const std::vector<int64_t> codes = reading.TakeCodes();
    ASSERT_FALSE(codes.empty());
    EXPECT_EQ(1202, codes.front());
    TestDocument narrow(0x102);
    LoadResource(narrow, TableRes("<Table ID=\"50\" Width=\"0\" Height=\"50\" GridV=\"1\" GridH=\"1\"><Content/>"
                                  "<Row StartGridH=\"0\">" +
                                  CellXml(0, 11, 1) + "</Row></Table>"));
    EXPECT_EQ(1200, narrow.TakeCodes().front());

    // The same checks stop a write: a table made valid, then damaged.
    TestDocument test(0x102);
    auto resource = LoadResource(test, TableRes(GridTableXml("GridV=\"3\" GridH=\"2\"", kTwoRows)));
    auto* table = dynamic_cast<CXPLTable*>(resource->LookupUnit(50, 0));
    ASSERT_NE(nullptr, table);
    (*table->Rows)[1]->StartGridH = 2;
    const druxtest::WrittenXML badRow = WriteTable(*table, 0x102);
    EXPECT_EQ(kXPLTableBadRow, badRow.Code);
    // The rows before it were written.
    EXPECT_NE(std::string::npos, badRow.Text.find("<PageObject ID=\"12\""));
    (*table->Rows)[1]->StartGridH = 1;
    CXPLTableRow* first = (*table->Rows)[0];
    EXPECT_EQ(0, table->ValidateRow(first));
    (*first->Cells)[0]->StartGridV = 3;
    EXPECT_EQ(kXPLTableCellBadStart, table->ValidateRow(first));
    (*first->Cells)[0]->StartGridV = 0;
    first->MaxHeight = 3;
    EXPECT_EQ(kXPLTableRowBadHeight, table->ValidateRow(first));
    first->MaxHeight = 1;
    table->Width = 0;
    EXPECT_EQ(kXPLTableBadSize, WriteTable(*table, 0x102).Code);
    table->Width = 100;
    table->GridV = 0;
    EXPECT_EQ(kXPLTableBadGrid, WriteTable(*table, 0x102).Code);
}

TEST(GridTable, CellsAreDrawnAtTheirGridOffsetsAndATableThatPlacesItselfOnce)
{
    pagetest::FakeDocument doc;
    // The table at (10, 20); its last cell places the table itself.
    const std::string cells = "<Row StartGridH=\"0\">" + CellXml(0, 11, 1) + CellXml(2, 12, 2) +
                              "</Row><Row StartGridH=\"1\">" + CellXml(1, 13, 1) + CellXml(2, 14, 50) + "</Row>";
    doc.PutResources(pagetest::PathsRes({{1, "R 0 0 10 10"}, {2, "R 0 0 10 10"}},
                                        "<Tables>" + GridTableXml("GridV=\"3\" GridH=\"2\" GridVGroup=\"[5 1 2]\"", cells) +
                                            "</Tables>"));
    auto page = doc.Open(pagetest::PageXml(pagetest::Layer(
        pagetest::Block(1, pagetest::Ref(2, 50, "CTM=\"1 0 0 1 10 20\"")))));
    ASSERT_EQ(0, page->Load(2));
    drawingtest::Output output;
    ASSERT_EQ(0, page->Draw(&output, __DK_MATRIX{1, 0, 0, 1, 0, 0}, nullptr, nullptr));
    EXPECT_EQ("10,20 60,20 35,45", pagetest::FillOrder(output));
}

// The render command's book: a 3 x 2 table at (20, 30) millimetres, 90 by
// 40, columns weighted 1, 1, 2 (offsets 0, 22.5, 45) and rows at 0 and 20;
// each of its five cells a 10 x 10 square of its own colour.
const char kTableBook[] = R"(version 1.2
subset DRUX_Full
document
unit 1
maxid 400
publicres Res/Res_1.xml
page 1001|Pages/Page_1.xml
pagepart Doc_1/Pages/Page_1.xml
layer Body
block 10
object 11|300|1 0 0 1 20 30
endblock
respart Doc_1/Res/Res_1.xml|.|100|
resunit DrawParams|<DrawParam ID="201"><ColorSpace>100</ColorSpace><FillColor Value="[R #FF #0 #0]"/></DrawParam>
resunit DrawParams|<DrawParam ID="202"><ColorSpace>100</ColorSpace><FillColor Value="[R #0 #FF #0]"/></DrawParam>
resunit DrawParams|<DrawParam ID="203"><ColorSpace>100</ColorSpace><FillColor Value="[R #0 #0 #FF]"/></DrawParam>
resunit DrawParams|<DrawParam ID="204"><ColorSpace>100</ColorSpace><FillColor Value="[R #FF #FF #0]"/></DrawParam>
resunit DrawParams|<DrawParam ID="205"><ColorSpace>100</ColorSpace><FillColor Value="[R #FF #0 #FF]"/></DrawParam>
resunit Paths|<Path ID="210" Fill="true" Stroke="false"><Start>0 0</Start><Line>10 0</Line><Line>10 10</Line><Line>0 10</Line><Close>true</Close></Path>
resunit Tables|<Table ID="300" Width="90" Height="40" GridV="3" GridH="2" GridVGroup="[9 1 2]"><Content/><Row StartGridH="0"><Cell StartGridV="0"><Content><Layer><PageBlock ID="301"><PageObject ID="311" BaseRef="210" DrawParam="201"/></PageBlock></Layer></Content></Cell><Cell StartGridV="1"><Content><Layer><PageBlock ID="302"><PageObject ID="312" BaseRef="210" DrawParam="202"/></PageBlock></Layer></Content></Cell><Cell StartGridV="2"><Content><Layer><PageBlock ID="303"><PageObject ID="313" BaseRef="210" DrawParam="203"/></PageBlock></Layer></Content></Cell></Row><Row StartGridH="1"><Cell StartGridV="0"><Content><Layer><PageBlock ID="304"><PageObject ID="314" BaseRef="210" DrawParam="204"/></PageBlock></Layer></Content></Cell><Cell StartGridV="2"><Content><Layer><PageBlock ID="305"><PageObject ID="315" BaseRef="210" DrawParam="205" CTM="1 0 0 1 40 15"/></PageBlock></Layer></Content></Cell></Row></Table>
)";

int32_t TablePx(double mm)
{
    return static_cast<int32_t>(mm * 96 / 25.4);
}

TEST(GridTable, TheRenderCommandDrawsEachCellAtItsGridOffsetAndNothingOutsideTheTable)
{
    std::vector<druxgen::Book> states;
    ASSERT_EQ("", druxgen::Parse(kTableBook, states));
    druxtest::KitSession kit;
    const std::wstring bookPath = kit.Book(states);
    const std::string book(bookPath.begin(), bookPath.end());
    const std::wstring pngPath = kit.Dir.WFile("table.png");
    const std::string png(pngPath.begin(), pngPath.end());
    ASSERT_EQ(0, lectrapdf::RunProgram({LECTRA_RENDER_COMMAND, book, "--page", "1", "-o", png}));
    lectrarender::PageBitmap bitmap;
    std::string error;
    ASSERT_TRUE(lectrarender::ReadPng(png, &bitmap, &error)) << error;
    struct Probe {
        const char* what;
        double x, y;
        uint32_t rgb;
    };
    for (const Probe& p : {Probe{"cell 0,0", 25, 35, 0xFF0000}, Probe{"cell 1,0", 47.5, 35, 0x00FF00},
                           Probe{"cell 2,0", 70, 35, 0x0000FF}, Probe{"cell 0,1", 25, 55, 0xFFFF00},
                           Probe{"between the cells", 40, 45, 0xFFFFFF},
                           // The last cell's square is moved past the table's
                           // box: only its part inside shows.
                           Probe{"cell 2,1 inside the box", 107, 68, 0xFF00FF},
                           Probe{"cell 2,1 beyond the box", 112, 72, 0xFFFFFF}})
        EXPECT_EQ(p.rgb, bitmap.RGB(TablePx(p.x), TablePx(p.y))) << p.what;
}

}  // namespace
