// What lectra-structure shows of a druxgen book: the outline with its
// stories and character counts, and the first reflowed page of a text and
// a table of columns 1 : 2 : 1, whose pixels show the table's rules at the
// column edges and text ink in its cells.
#include <gtest/gtest.h>

#include "PageBitmap.h"
#include "RunProgram.h"
#include "StructureFlow.h"
#include "StructuredBookSupport.h"
#include "drux/reflow/XPLFlowTable.h"

#include <algorithm>
#include <string>

namespace {

// One table cell that refers to a single object of page 1001, so what a cell shows is decided by
// the object number alone.
std::string ToolObjectCell(int object)
{
    return "<Cell><RefPageObj PageID=\"1001\" RefIDList=\"[" + std::to_string(object) + "]\"/></Cell>";
}

// A text paragraph followed by a table of two rows. Only the column with index 1, the middle one,
// names a WidthRatio; the other two count as 1, which gives 1 : 2 : 1.
std::string TableBook()
{
    const std::string text = "<Paragraph Name=\"intro\"><Fragment PageID=\"1001\"><Piece><ReferenceObjList>"
                             "<ReferenceObj RefIDList=\"[1]\"/></ReferenceObjList></Piece></Fragment></Paragraph>";
    return "<StructureRoot><Styles>Styles.xml</Styles><Story Name=\"Main\"><Section Name=\"Opening\">" + text +
           "<Paragraph Name=\"table\"><Table ColCount=\"3\"><ColInfo Index=\"[1]\" WidthRatio=\"2\"/><RowGroup>"
           "<Row>" + ToolObjectCell(2) + ToolObjectCell(3) + ToolObjectCell(4) + "</Row><Row>" + ToolObjectCell(3) +
           ToolObjectCell(4) + ToolObjectCell(2) + "</Row></RowGroup></Table></Paragraph></Section></Story></StructureRoot>";
}

// Ink needs all three channels below 160, so 0x9F9F9F counts, while 0xA0A0A0 and a pure red, whose
// red channel is 255, do not. Pale edge pixels of smoothed text are left out in this way.
bool IsInk(uint32_t rgb)
{
    return ((rgb >> 16) & 0xFF) < 160 && ((rgb >> 8) & 0xFF) < 160 && (rgb & 0xFF) < 160;
}

TEST(StructureFlowTool, TheOutlineListsStoriesSectionsAndCharacters)
{
    druxtest::OpenedBook book(structuredbook::Book(TableBook(), structuredbook::TwoStyles()));
    ASSERT_EQ(0, book.OpenCode);
    std::string out;
    ASSERT_EQ(0, lectrastructure::ListOutline(*book.Doc, out));
    EXPECT_NE(std::string::npos, out.find("stories 1\n")) << out;
    // "Alpha" and its end, and the table's cells.
    EXPECT_NE(std::string::npos, out.find("story 0 \"Main\": 2 paragraphs, ")) << out;
    // Matching across the line break requires the section to stand directly under its story,
    // indented by two spaces.
    EXPECT_NE(std::string::npos, out.find("story \"Main\"\n  section \"Opening\"\n")) << out;
    EXPECT_NE(std::string::npos, out.find("paragraphs 2\n")) << out;

    druxtest::OpenedBook plain(druxtest::PagedBook(1));
    EXPECT_EQ(8, lectrastructure::ListOutline(*plain.Doc, out));
}

TEST(StructureFlowTool, TheFirstPageShowsTheTableRulesAtTheColumnEdgesAndInkInItsCells)
{
    druxtest::OpenedBook book(structuredbook::Book(TableBook(), structuredbook::TwoStyles()));
    ASSERT_EQ(0, book.OpenCode);
    lectrapage::PageBitmap bitmap;
    // A page of width 0 cannot be laid out and answers 5.
    EXPECT_EQ(5, lectrastructure::DrawFlow(*book.Doc, 0, 100, 1.0, bitmap));
    // The command lays the same page out in a process of its own.
    const std::string path(book.Path.begin(), book.Path.end());
    const std::wstring pngPath = book.Kit.Dir.WFile("flow.png");
    // Copying the path character by character into a narrow string keeps it intact only while it
    // is plain ASCII.
    const std::string png(pngPath.begin(), pngPath.end());
    ASSERT_EQ(0, lectrapdf::RunProgram({LECTRA_STRUCTURE_COMMAND, path, "flow", "--size", "404x400", "-o", png}));
    std::string error;
    ASSERT_TRUE(lectrapage::ReadPng(png, &bitmap, &error, 1 << 20)) << error;
    ASSERT_EQ(404, bitmap.width);
    EXPECT_EQ(0, lectrapdf::RunProgram({LECTRA_STRUCTURE_COMMAND, path, "outline"}));
    // Here "0x400" is a width of 0 by a height of 400, which ends the command with 2. It names the
    // same output file, so it has to run after the good picture has been read into the bitmap.
    EXPECT_EQ(2, lectrapdf::RunProgram({LECTRA_STRUCTURE_COMMAND, path, "flow", "--size", "0x400", "-o", png}));
    // The structure laid out in this process gives the table's geometry.
    lectrapage::PageBitmap own;
    // The command's layout ended with its process, so the book is laid out again here to fill in
    // the paragraph's table. The pixels checked below still come from the command's picture; size
    // and scale must therefore equal those it was given, or the boxes would not match it.
    ASSERT_EQ(0, lectrastructure::DrawFlow(*book.Doc, 404, 400, 1.0, own));
    CXPLStructureRoot* root = book.Face->GetStructureDoc();
    CXPLParagraph* paragraph = nullptr;
    // Components are held by their base type. The intro paragraph has no FlowTable, so the loop
    // ends with the table's paragraph.
    for (CXPLSectionComponent* component : root->GetStory(0)->Sections[0]->Components) {
        auto* candidate = dynamic_cast<CXPLParagraph*>(component);
        if (candidate != nullptr && candidate->FlowTable != nullptr)
            paragraph = candidate;
    }
    ASSERT_NE(nullptr, paragraph);
    CXPLFlowTable& table = *paragraph->FlowTable;
    // Of the 404 pixels the four vertical rules take one each, and the remaining 400 are shared as
    // 1 : 2 : 1. The rules then stand at 0, 0 + 1 + 100 = 101, 101 + 1 + 200 = 302 and 302 + 1 +
    // 100 = 403.
    EXPECT_EQ((std::vector<double>{100, 200, 100}), table.ColumnWidths);
    const std::vector<CXPLFlowTableRow*> rows = table.GetRows();
    ASSERT_EQ(2u, rows.size());
    const int top = static_cast<int>(rows[0]->Box.y0);
    const int bottom = static_cast<int>(rows[1]->Box.y1);
    // With no height between top and bottom, ruleAt would compare 0 with 0 and find a rule
    // everywhere. The next check keeps every row it reads inside the picture.
    ASSERT_LT(top + 10, bottom);
    ASSERT_LT(bottom, 400);
    // The vertical rules stand at the grid lines between the columns: x 0,
    // 101, 302 and 403; halfway between them there is none.
    auto ruleAt = [&](int x) {
        int dark = 0;
        for (int y = top; y < bottom; ++y)
            dark += IsInk(bitmap.RGB(x, y)) ? 1 : 0;
        // Three quarters of the height must be dark: 30 of 40 rows, for example. Letters and the
        // horizontal rules also darken a column of pixels, but only for part of its height.
        return dark >= (bottom - top) * 3 / 4;
    };
    for (int x : {0, 101, 302, 403})
        EXPECT_TRUE(ruleAt(x)) << x;
    for (int x : {50, 200, 350})
        EXPECT_FALSE(ruleAt(x)) << x;
    // Text ink inside every cell of the first row, away from its rules.
    const int rowTop = static_cast<int>(rows[0]->Box.y0) + 1;
    const int rowBottom = static_cast<int>(rows[0]->Box.y1) - 1;
    // Each span starts two pixels after a rule and its last pixel lies two before the next: 103 to
    // 300 between the rules at 101 and 302.
    for (auto [left, right] : {std::pair{2, 100}, std::pair{103, 301}, std::pair{304, 402}}) {
        int ink = 0;
        for (int y = rowTop; y < rowBottom; ++y) {
            for (int x = left; x < right; ++x)
                ink += IsInk(bitmap.RGB(x, y)) ? 1 : 0;
        }
        EXPECT_GT(ink, 10) << left;
    }
    // And the text above the table.
    int ink = 0;
    for (int y = 0; y + 1 < top; ++y) {
        for (int x = 0; x < 404; ++x)
            ink += IsInk(bitmap.RGB(x, y)) ? 1 : 0;
    }
    EXPECT_GT(ink, 10);
}

}  // namespace

namespace {

// Every third paragraph, from the first on, holds objects 21 and 22 of page 1002, which makes
// eight of 24. The others take two neighbouring objects of page 1001, wrapping from 4 to 1:
// paragraph 1 has 2 and 3, paragraph 7 has 4 and 1. The counts and positions in the test below
// depend on this pattern.
std::string ReadBookParagraphs()
{
    std::string paragraphs;
    for (int i = 0; i < 24; ++i)
        paragraphs += structuredbook::ObjectsParagraph(i % 3 == 0 ? 1002 : 1001,
                                                       {i % 3 == 0 ? 21 : 1 + i % 4, i % 3 == 0 ? 22 : 1 + (i + 1) % 4});
    return paragraphs;
}

TEST(StructureReadTool, RenderWritesEveryPageWithInkAndTheReadingCommandsAnswer)
{
    druxtest::OpenedBook book(
        structuredbook::Book(structuredbook::Structure(ReadBookParagraphs(), true), structuredbook::TwoStyles()));
    ASSERT_EQ(0, book.OpenCode);
    const std::string path(book.Path.begin(), book.Path.end());
    const std::wstring folderPath = book.Kit.Dir.WFile("pages");
    const std::string folder(folderPath.begin(), folderPath.end());
    ASSERT_TRUE(EosCreateDirectory(folderPath.c_str()));
    ASSERT_EQ(0, lectrapdf::RunProgram({LECTRA_STRUCTURE_COMMAND, path, "render", "--size", "180x90", "-o", folder}));
    // The same pages laid out here tell how many there are.
    std::string listing;
    std::string error;
    const std::wstring ownPath = book.Kit.Dir.WFile("own");
    // A folder apart from the command's keeps these pages from standing in for one the command
    // failed to write.
    ASSERT_TRUE(EosCreateDirectory(ownPath.c_str()));
    ASSERT_EQ(0, lectrastructure::RenderPages(*book.Doc, 180, 90, false, std::string(ownPath.begin(), ownPath.end()),
                                              listing, &error))
        << error;
    // The listing has one line for each page, so its line breaks give the page count.
    const size_t pages = size_t(std::count(listing.begin(), listing.end(), '\n'));
    ASSERT_GT(pages, 2u) << listing;
    EXPECT_EQ(0u, listing.find("page 1: 0,0 - ")) << listing;
    for (size_t page = 1; page <= pages; ++page) {
        std::string name = std::to_string(page);
        // Page files carry three digits, 7 becoming "007". The subtraction is unsigned and holds
        // for up to 999 pages.
        name.insert(0, 3 - name.size(), '0');
        lectrapage::PageBitmap bitmap;
        ASSERT_TRUE(lectrapage::ReadPng(folder + "/page-" + name + ".png", &bitmap, &error, 1 << 20)) << error;
        int ink = 0;
        for (int y = 0; y < bitmap.height; ++y) {
            for (int x = 0; x < bitmap.width; ++x)
                ink += IsInk(bitmap.RGB(x, y)) ? 1 : 0;
        }
        EXPECT_GT(ink, 20) << page;
    }
    lectrapage::PageBitmap none;
    EXPECT_FALSE(lectrapage::ReadPng(folder + "/page-" + std::to_string(pages + 1001) + ".png", &none, &error, 1 << 20));

    std::string out;
    ASSERT_EQ(0, lectrastructure::ExtractText(*book.Doc, {0, 0}, {1, 4}, out));
    EXPECT_EQ(0u, out.find("EpsilonZeta")) << out;
    out.clear();
    ASSERT_EQ(0, lectrastructure::SearchWord(*book.Doc, L"zeta", out));
    // One hit for each of the eight paragraphs with "Zeta", found although the word is given in
    // lower case.
    EXPECT_EQ(8, std::count(out.begin(), out.end(), '\n')) << out;
    // "Epsilon" takes elements 0 to 6 and "Zeta" 7 to 10; the end is one past the last.
    EXPECT_EQ(0u, out.find("0,7 - 0,11: EpsilonZeta \n")) << out;
    out.clear();
    ASSERT_EQ(0, lectrastructure::PageHTML(*book.Doc, 2, out));
    EXPECT_EQ(0u, out.find("<p><span>EpsilonZeta</span></p>\n")) << out;
    // The text command needs an end position as well as a start.
    EXPECT_EQ(2, lectrapdf::RunProgram({LECTRA_STRUCTURE_COMMAND, path, "text", "0,0"}));
}

}  // namespace
