// Pages inserted blank or copied from another book (with their counts, the
// fit of a copy onto its page and the page area a new page takes), stamped
// onto a range, and deleted with the outline following, then saved and read
// again: the pages draw what they should and the deleted pages' parts are
// gone.
#include <gtest/gtest.h>

#include "EditingTestSupport.h"
#include "drux/core/XPLDocCommonData.h"
#include "drux/core/XPLDocContext.h"
#include "drux/interactive/XPLActions.h"
#include "drux/pages/XPLPageEditor.h"
#include "drux/pages/XPLPages.h"
#include "drux/text/XPLOutlineElem.h"
#include "package/xda/XDAContainer.h"

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace {

using namespace druxtest;

// The colour of page n's own square where it is drawn.
uint32_t DocPagesSquare(IXEKDoc* document, uint32_t n, int sourcePage)
{
    return DrawnPage(document, n).SquareAt(10, SquareTop(sourcePage));
}

TEST(DocumentPages, ABlankPageMovesTheLaterPagesUp)
{
    EditedBook book(SquaresBook(5));
    ASSERT_EQ(0, book.OpenCode);
    std::vector<CXPLPage*> held;
    for (uint32_t n = 3; n <= 5; ++n)
        held.push_back(book.Face->LoadPage(n));
    IXEKPage* inserted = nullptr;
    ASSERT_EQ(0, book.Editor->InsertPage(3, nullptr, &inserted));
    ASSERT_NE(nullptr, inserted);
    EXPECT_EQ(3, static_cast<CXPLPage*>(inserted)->PageNumber);
    EXPECT_EQ(6u, book.Face->GetPageCountValue());
    for (size_t i = 0; i < held.size(); ++i)
        EXPECT_EQ(static_cast<int32_t>(4 + i), held[i]->PageNumber);
    EXPECT_EQ(static_cast<CXPLPage*>(inserted), book.Face->LoadPage(3));
    EXPECT_EQ(held[0], book.Face->LoadPage(4));

    // At the end it appends; beyond the end it is refused.
    EXPECT_EQ(0, book.Editor->InsertPage(7, nullptr, nullptr));
    EXPECT_EQ(7u, book.Face->GetPageCountValue());
    EXPECT_EQ(kXPLDocEditInsertPosition, book.Editor->InsertPage(9, nullptr, nullptr));
    EXPECT_EQ(7u, book.Face->GetPageCountValue());

    // Saved and read again: the pages keep their squares in their new
    // places, the new ones are blank.
    ASSERT_EQ(0, book.Editor->SaveWithFlags(1, 0, nullptr));
    book.Reopen();
    ASSERT_EQ(0, book.OpenCode);
    ASSERT_EQ(7u, book.Face->GetPageCountValue());
    const int sources[] = {1, 2, 0, 3, 4, 5, 0};
    for (uint32_t n = 1; n <= 7; ++n) {
        SCOPED_TRACE(n);
        const int from = sources[n - 1];
        const DrawnPage page(book.Face, n);
        ASSERT_EQ(0, page.Code);
        if (from == 0) {
            EXPECT_EQ(page.Pixels, std::vector<uint8_t>(page.Pixels.size(), 0xFF)) << "a blank page has ink";
        } else {
            EXPECT_EQ(Rgb(kSquareColours[(from - 1) % 3]), page.SquareAt(10, SquareTop(from)));
        }
    }
}

TEST(DocumentPages, PagesFromAFileOrASourceByTheirCounts)
{
    BundleKit kit;
    const std::wstring other = kit.Dir.WFile("other.drux");
    ASSERT_EQ("", druxgen::WriteFile(SquaresBook(3), other));
    EditedBook book(PagedBook(2));
    ASSERT_EQ(0, book.OpenCode);
    CXPLDocumentEditor* editor = book.Editor;

    struct FileCase {
        uint32_t first, count;
        int expected;
        uint32_t pages;  // afterwards
    };
    const FileCase files[] = {
        {1, 0, 0, 2},  // nothing asked, nothing opened
        {0, 1, kXPLDocEditFileRange, 2},
        {2, 3, kXPLDocEditFileRange, 2},  // first + count = source pages + 2
        {2, 2, 0, 4},
    };
    for (const FileCase& c : files) {
        SCOPED_TRACE(std::to_string(c.first) + "+" + std::to_string(c.count));
        EXPECT_EQ(c.expected, editor->InsertPagesFromFile(2, other.c_str(), c.first, c.count));
        EXPECT_EQ(c.pages, book.Face->GetPageCountValue());
    }
    EXPECT_EQ(kXPLDocEditFileNoPath, editor->InsertPagesFromFile(1, nullptr, 1, 1));
    // Source pages 2 and 3 are pages 2 and 3 now.
    EXPECT_EQ(Rgb(kSquareColours[1]), DocPagesSquare(book.Face, 2, 2));
    EXPECT_EQ(Rgb(kSquareColours[2]), DocPagesSquare(book.Face, 3, 3));

    __XEK_DOCSOURCE source;
    source.Path = other.c_str();
    struct SourceCase {
        int32_t pageNumber, count;
        uint32_t added;
    };
    const SourceCase sources[] = {
        {0, 0, 3},  // every page from the first
        {4, 0, 0},  // one beyond the last: nothing
        {3, 3, 3},  // page 3 and two blank pages for the missing ones
    };
    for (const SourceCase& c : sources) {
        SCOPED_TRACE(std::to_string(c.pageNumber) + "/" + std::to_string(c.count));
        source.PageNumber = c.pageNumber;
        __XEK_INSERTPAGES record;
        record.Source = &source;
        record.Count = c.count;
        const uint32_t before = book.Face->GetPageCountValue();
        EXPECT_EQ(0, editor->InsertPagesFromSource(before + 1, &record));
        EXPECT_EQ(before + c.added, book.Face->GetPageCountValue());
    }
    // The last insertion: source page 3, then two blank pages.
    const uint32_t last = book.Face->GetPageCountValue();
    EXPECT_EQ(Rgb(kSquareColours[2]), DocPagesSquare(book.Face, last - 2, 3));
    EXPECT_EQ(kWhite, DocPagesSquare(book.Face, last, 3));

    // The whole book, saved and read again, draws the same.
    std::vector<std::vector<uint8_t>> drawn;
    for (uint32_t n = 1; n <= last; ++n)
        drawn.push_back(DrawnPage(book.Face, n).Pixels);
    ASSERT_EQ(0, editor->SaveWithFlags(1, 0, nullptr));
    book.Reopen();
    ASSERT_EQ(0, book.OpenCode);
    ASSERT_EQ(last, book.Face->GetPageCountValue());
    for (uint32_t n = 1; n <= last; ++n)
        EXPECT_EQ(drawn[n - 1], DrawnPage(book.Face, n).Pixels) << n;
}

// A book of `pages` pages that each draw the tiny grey picture of its public
// resource part ("Doc_1/Res/Res_1.xml": a grey colour space 20, the image
// file cluster 21 "Res/Images.dat", a PNG image 22 and the tiny image 23),
// every sample of the picture `level`, 40 x 20 units at (10, 10), and the
// square path 28 filled by the drawing parameter 26 (RGB colour space 27)
// in the colour, 20 units wide at (60, 60). Page n places them with the
// references 14 + 10n and 19 + 10n in the block 15 + 10n.
druxgen::Book DocPagesPictureBook(uint8_t level, const SquareColour& colour, int pages = 1)
{
    druxgen::Book book = PagedBook(pages);
    book.Documents[0].PublicRes = {L"Res/Res_1.xml"};
    book.Documents[0].MaxUnitID = std::to_wstring(20 + 10 * pages);
    druxgen::ResourcePart part;
    part.Path = L"Doc_1/Res/Res_1.xml";
    part.BaseLoc = L"Res";
    druxgen::GreyPicture grey;
    grey.Rows.assign(grey.Rows.size(), level);
    const druxgen::Bytes png = druxgen::Bytes(grey.Rows.begin(), grey.Rows.end());
    for (druxgen::Part& data : druxgen::ImageUnits(part, 20, png, grey))
        book.Parts.push_back(data);
    for (druxgen::Element& collection : part.Collections) {
        if (collection.Name == L"ColorSpaces")
            collection.Children.push_back(druxgen::Element{
                L"ColorSpace", {{L"ID", L"27"}, {L"Type", L"RGB"}, {L"BitsPerComponent", L"8"}}, L"", {}});
    }
    part.Collections.push_back(druxgen::Element{
        L"DrawParams",
        {},
        L"",
        {druxgen::Element{L"DrawParam",
                          {{L"ID", L"26"}},
                          L"",
                          {druxgen::Element{L"ColorSpace", {}, L"27", {}},
                           druxgen::Element{L"FillColor", {{L"Value", colour.Value}}, L"", {}}}}}});
    part.Collections.push_back(druxgen::Element{
        L"Paths",
        {},
        L"",
        {druxgen::Element{L"Path",
                          {{L"ID", L"28"}, {L"Fill", L"true"}, {L"Stroke", L"false"}},
                          L"",
                          {druxgen::Element{L"Start", {}, L"0 0", {}}, druxgen::Element{L"Line", {}, L"20 0", {}},
                           druxgen::Element{L"Line", {}, L"20 20", {}}, druxgen::Element{L"Line", {}, L"0 20", {}},
                           druxgen::Element{L"Close", {}, L"true", {}}}}}});
    book.Resources.push_back(part);
    for (int n = 1; n <= pages; ++n) {
        auto id = [&](int k) { return std::to_wstring(10 * n + k); };
        druxgen::PageObject picture;
        picture.ID = id(14);
        picture.BaseRef = L"23";
        picture.CTM = L"40 0 0 20 10 10";
        druxgen::PageObject square;
        square.ID = id(19);
        square.BaseRef = L"28";
        square.DrawParam = L"26";
        square.CTM = L"1 0 0 1 60 60";
        druxgen::PageBlock block;
        block.ID = id(15);
        for (const druxgen::PageObject& object : {picture, square}) {
            druxgen::BlockItem item;
            item.Object = object;
            block.Items.push_back(item);
        }
        druxgen::Layer layer;
        layer.Type = L"Body";
        layer.Blocks = {block};
        book.Pages[static_cast<size_t>(n - 1)].Layers = {layer};
    }
    return book;
}

// The colours of the picture and of the square where page n draws them.
std::pair<uint32_t, uint32_t> DocPagesPicture(IXEKDoc* document, uint32_t n)
{
    const DrawnPage page(document, n);
    return {page.At(30, 20), page.SquareAt(60, 60)};
}

// Pages copied from another book bring the units of that book's public
// resource part into this one's under IDs of their own (the two books use
// the same ones) and their data files into a folder of their own (the two
// books use the same names): each page draws its own book's picture and
// square, before and after the save. One page copied alone takes what it
// uses into its own resources.
// A page of an open document is copied from the book as stored, found there
// by its part: pages deleted or inserted before it since the last save do
// not make another page come instead. A page that is not stored as it
// stands (changed since, or never saved) is refused, and nothing is
// inserted.
// Every inserted page is made at once, a blank one for each page the source
// lacks: a count that would take the document past the most pages it may
// have is refused before anything is made, and the document keeps its pages.
TEST(DocumentPages, AnInsertionPastTheMostPagesIsRefused)
{
    BundleKit kit;
    const std::wstring other = kit.Dir.WFile("other.drux");
    ASSERT_EQ("", druxgen::WriteFile(SquaresBook(1), other));
    EditedBook book(PagedBook(2));
    ASSERT_EQ(0, book.OpenCode);
    __XEK_DOCSOURCE source;
    source.Path = other.c_str();
    for (const int32_t count : {static_cast<int32_t>(kXPLDocMaxPages - 1), INT32_MAX}) {
        SCOPED_TRACE(count);
        __XEK_INSERTPAGES record;
        record.Source = &source;
        record.Count = count;
        ASSERT_EQ(kXPLDocEditInsertTooManyPages, book.Editor->InsertPagesFromSource(1, &record));
        EXPECT_EQ(2u, book.Face->GetPageCountValue());
    }
    EXPECT_FALSE(book.Editor->IsModified());
}

TEST(DocumentPages, ACopyOfAnOpenPageIsThatPage)
{
    EditedBook book(SquaresBook(3));
    ASSERT_EQ(0, book.OpenCode);
    // Red goes: blue is page 1, green page 2.
    ASSERT_EQ(0, book.Editor->DeletePages(1, 1));
    IXEKPage* inserted = nullptr;
    ASSERT_EQ(0, book.Editor->InsertPage(3, static_cast<IXEKPage*>(book.Face->LoadPage(1)), &inserted));
    ASSERT_NE(nullptr, inserted);
    ASSERT_EQ(3u, book.Face->GetPageCountValue());
    EXPECT_EQ(Rgb(kSquareColours[1]), DocPagesSquare(book.Face, 3, 2));
    EXPECT_NE(Rgb(kSquareColours[0]), DocPagesSquare(book.Face, 3, 1));

    // Never saved: the copy just made, and a blank page.
    ASSERT_EQ(0, book.Editor->InsertPage(1, nullptr, nullptr));
    // Changed since the save: green, turned.
    CXPLPage* green = book.Face->LoadPage(3);
    ASSERT_NE(nullptr, green);
    ASSERT_EQ(0, dynamic_cast<CXPLPageEditor*>(green->GetEditor())->Rotate(90));
    for (uint32_t n : {1u, 3u, 4u}) {
        SCOPED_TRACE(n);
        EXPECT_EQ(kXPLDocEditInsertSourceNotStored,
                  book.Editor->InsertPage(5, static_cast<IXEKPage*>(book.Face->LoadPage(n)), nullptr));
        EXPECT_EQ(4u, book.Face->GetPageCountValue());
    }

    ASSERT_EQ(0, book.Editor->SaveWithFlags(1, 0, nullptr));
    book.Reopen();
    ASSERT_EQ(0, book.OpenCode);
    ASSERT_EQ(4u, book.Face->GetPageCountValue());
    EXPECT_EQ(Rgb(kSquareColours[1]), DocPagesSquare(book.Face, 2, 2));
    EXPECT_EQ(Rgb(kSquareColours[1]), DocPagesSquare(book.Face, 4, 2));
    // Saved, the pages copy as they are.
    ASSERT_EQ(0, book.Editor->InsertPage(5, static_cast<IXEKPage*>(book.Face->LoadPage(4)), nullptr));
    EXPECT_EQ(Rgb(kSquareColours[1]), DocPagesSquare(book.Face, 5, 2));
}

TEST(DocumentPages, ResourcesFromAnotherBookKeepTheirIDsAndFilesApart)
{
    BundleKit kit;
    const std::wstring other = kit.Dir.WFile("other.drux");
    ASSERT_EQ("", druxgen::WriteFile(DocPagesPictureBook(0xC8, kSquareColours[1], 2), other));
    const std::pair<uint32_t, uint32_t> own{0x3C3C3C, Rgb(kSquareColours[0])};
    const std::pair<uint32_t, uint32_t> copied{0xC8C8C8, Rgb(kSquareColours[1])};
    for (uint32_t count : {2u, 1u}) {
        SCOPED_TRACE(count);
        EditedBook book(DocPagesPictureBook(0x3C, kSquareColours[0]));
        ASSERT_EQ(0, book.OpenCode);
        ASSERT_EQ(own, DocPagesPicture(book.Face, 1));
        ASSERT_EQ(0, book.Editor->InsertPagesFromFile(2, other.c_str(), 1, count));
        ASSERT_EQ(1 + count, book.Face->GetPageCountValue());
        for (int round = 0; round < 2; ++round) {
            SCOPED_TRACE(round == 0 ? "inserted" : "saved and read again");
            EXPECT_EQ(own, DocPagesPicture(book.Face, 1));
            for (uint32_t n = 2; n <= 1 + count; ++n)
                EXPECT_EQ(copied, DocPagesPicture(book.Face, n)) << n;
            if (round == 0) {
                ASSERT_EQ(0, book.Editor->SaveWithFlags(0, 0, nullptr));
                book.Reopen();
                ASSERT_EQ(0, book.OpenCode);
                ASSERT_EQ(1 + count, book.Face->GetPageCountValue());
            }
        }
    }
}

// A book of one page with the physical box given, in units of the size.
druxgen::Book DocPagesSized(const wchar_t* box, const wchar_t* unit)
{
    druxgen::Book book = PagedBook(1);
    book.Documents[0].DefaultUnit = unit;
    book.Pages[0].Area.PhysicalBox = box;
    return book;
}

TEST(DocumentPages, AFittedCopyIsScaledByTheUnitsAndTheFitMode)
{
    EditedBook source(DocPagesSized(L"0 0 100 200", L"0.1"), "source.drux");
    EditedBook target(DocPagesSized(L"0 0 50 50", L"0.1"), "target.drux");
    EditedBook finer(DocPagesSized(L"0 0 50 50", L"0.05"), "finer.drux");
    ASSERT_EQ(0, source.OpenCode);
    ASSERT_EQ(0, target.OpenCode);
    ASSERT_EQ(0, finer.OpenCode);
    CXPLPage* from = source.Face->LoadPage(1);
    CXPLPage* to = target.Face->LoadPage(1);
    CXPLPage* fine = finer.Face->LoadPage(1);
    ASSERT_NE(nullptr, from);
    ASSERT_NE(nullptr, to);

    struct Case {
        CXPLPage* target;
        __XEK_PAGEFIT fit;
        __DK_MATRIX expected;
    };
    const Case cases[] = {
        {to, {0, 0, 0}, {1, 0, 0, 1, 0, 0}},
        // The smaller factor, centred: 25 wide in the 50 wide page.
        {to, {2, 1, 1}, {0.25f, 0, 0, 0.25f, 12.5f, 0}},
        {to, {2, 2, 2}, {0.25f, 0, 0, 0.25f, 25, 0}},
        {to, {1, 0, 0}, {0.5f, 0, 0, 0.25f, 0, 0}},
        // A unit half as large doubles the source before fitting.
        {fine, {0, 0, 0}, {2, 0, 0, 2, 0, 0}},
        {fine, {2, 1, 1}, {0.25f, 0, 0, 0.25f, 12.5f, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.fit.FitMode) + "/" + std::to_string(c.fit.HorzAlign));
        __DK_MATRIX matrix{};
        ASSERT_EQ(0, target.Editor->ComputeFitMatrix(c.target, from, &c.fit, &matrix));
        EXPECT_FLOAT_EQ(c.expected.a, matrix.a);
        EXPECT_FLOAT_EQ(c.expected.d, matrix.d);
        EXPECT_FLOAT_EQ(c.expected.e, matrix.e);
        EXPECT_FLOAT_EQ(c.expected.f, matrix.f);
    }
    // A source without height keeps factor 1 when stretched.
    EditedBook flat(DocPagesSized(L"0 0 100 0", L"0.1"), "flat.drux");
    CXPLPage* thin = flat.Face->LoadPage(1);
    ASSERT_NE(nullptr, thin);
    __DK_MATRIX matrix{};
    const __XEK_PAGEFIT stretch{1, 0, 0};
    ASSERT_EQ(0, target.Editor->ComputeFitMatrix(to, thin, &stretch, &matrix));
    EXPECT_FLOAT_EQ(1, matrix.a);
    EXPECT_FLOAT_EQ(1, matrix.d);
    EXPECT_EQ(kXPLDocEditFitPages, target.Editor->ComputeFitMatrix(to, nullptr, &stretch, &matrix));
}

TEST(DocumentPages, ANewPageTakesTheAreaTheModeNames)
{
    druxgen::Book sized = PagedBook(2);
    sized.Pages[1].Area.PhysicalBox = L"0 0 70 90";
    EditedBook book(sized);
    ASSERT_EQ(0, book.OpenCode);
    __XEK_INSERTPAGES record;
    record.AreaMode = 2;
    // Mode 2 at position 1 takes the area of page 2.
    ASSERT_EQ(0, book.Editor->InsertPagesFromSource(1, &record));
    __DK_BOX box{};
    CXPLPage* made = book.Face->LoadPage(1);
    ASSERT_NE(nullptr, made);
    ASSERT_EQ(0, made->GetPageArea(0, &box));
    EXPECT_EQ(70, box.x1);
    EXPECT_EQ(90, box.y1);
    // Mode 1 leaves the page the document's area.
    record.AreaMode = 1;
    ASSERT_EQ(0, book.Editor->InsertPagesFromSource(4, &record));
    CXPLPage* plain = book.Face->LoadPage(4);
    ASSERT_NE(nullptr, plain);
    EXPECT_EQ(nullptr, plain->Area.PhysicalBox);
}

TEST(DocumentPages, DeletionRangesAndTheCacheOfRecentPages)
{
    EditedBook book(SquaresBook(5));
    ASSERT_EQ(0, book.OpenCode);
    EXPECT_EQ(5, book.Editor->DeletePages(0, 1));
    EXPECT_EQ(5, book.Editor->DeletePages(6, 1));
    EXPECT_EQ(5, book.Editor->DeletePages(1, 0));
    for (uint32_t n = 1; n <= 5; ++n)
        book.Face->ReleasePage(book.Face->LoadPage(n));
    // The count stops at the last page.
    ASSERT_EQ(0, book.Editor->DeletePages(2, 10));
    EXPECT_EQ(1u, book.Face->GetPageCountValue());
    EXPECT_EQ(4u, book.Editor->RemovedPages.size());
    EXPECT_TRUE(book.Doc->IsPageLoaded(1));
    EXPECT_FALSE(book.Doc->IsPageLoaded(2));
    EXPECT_EQ(Rgb(kSquareColours[0]), DocPagesSquare(book.Face, 1, 1));
}

// A five-page book whose outline leads into page 3, into page 5 and to an
// anchor only.
druxgen::Book DocPagesOutlined()
{
    druxgen::Book book = SquaresBook(5);
    auto entry = [](const wchar_t* title, const druxgen::Attributes& dest) {
        druxgen::OutlineEntry made;
        made.Title = title;
        made.Actions = {druxgen::ActionElement(L"LMU", {}, {druxgen::GotoElement(dest)})};
        return made;
    };
    druxgen::OutlineEntry third = entry(L"Third", {{L"Type", L"Fit"}, {L"PageNum", L"3"}});
    third.Children = {entry(L"Fifth again", {{L"Type", L"Fit"}, {L"PageNum", L"5"}})};
    book.Documents[0].Outlines = {third, entry(L"Fifth", {{L"Type", L"Fit"}, {L"PageNum", L"5"}}),
                                  entry(L"Anchor", {{L"Type", L"Fit"}, {L"AnchorName", L"note"}})};
    return book;
}

// Each top-level entry's title and the page its Goto leads to (0 for none).
std::vector<std::pair<std::string, uint32_t>> DocPagesOutline(IXEKDoc* document)
{
    std::vector<std::pair<std::string, uint32_t>> entries;
    auto* root = static_cast<CXPLOutlines*>(document->GetOutlines());
    if (root == nullptr || root->Children == nullptr)
        return entries;
    for (CXPLOutlineElem* entry : *root->Children) {
        uint32_t page = 0;
        if (entry->Actions != nullptr && entry->Actions->Actions != nullptr) {
            for (CXPLAction* action : *entry->Actions->Actions) {
                for (CXPLActionOp* operation : *action->Operations) {
                    if (operation->GetType() == kXPLActionGoto)
                        page = static_cast<CXPLGotoActionOp*>(operation)->GetPageNum();
                }
            }
        }
        entries.emplace_back(Text(entry->Title), page);
    }
    return entries;
}

TEST(DocumentPages, ADeletedPageLeavesThePackageAndTheOutline)
{
    EditedBook book(DocPagesOutlined());
    ASSERT_EQ(0, book.OpenCode);
    druxns::IEosContainer* package = book.Doc->Context->Container;
    ASSERT_NE(0, package->GetEntryType(L"/Doc_1/Pages/Page_3.xml"));
    ASSERT_NE(0, package->GetEntryType(L"/Doc_1/Pages/Res/Page_3.xml"));
    ASSERT_EQ(0, book.Editor->DeletePages(3, 1));
    ASSERT_EQ(0, book.Editor->SaveWithFlags(1, 0, nullptr));
    EXPECT_TRUE(book.Editor->RemovedPages.empty());

    book.Reopen();
    ASSERT_EQ(0, book.OpenCode);
    package = book.Doc->Context->Container;
    EXPECT_EQ(0, package->GetEntryType(L"/Doc_1/Pages/Page_3.xml"));
    EXPECT_EQ(0, package->GetEntryType(L"/Doc_1/Pages/Res/Page_3.xml"));
    EXPECT_NE(0, package->GetEntryType(L"/Doc_1/Pages/Page_4.xml"));
    ASSERT_EQ(4u, book.Face->GetPageCountValue());
    // The entry into page 3 is gone and its sub-entry took its place; the
    // entries into page 5 lead to page 4 now; the anchor-only one stays.
    const std::vector<std::pair<std::string, uint32_t>> expected = {
        {"Fifth again", 4}, {"Fifth", 4}, {"Anchor", 0}};
    EXPECT_EQ(expected, DocPagesOutline(book.Face));
    // Old page 4 is page 3, old page 5 page 4.
    EXPECT_EQ(Rgb(kSquareColours[0]), DocPagesSquare(book.Face, 3, 4));
    EXPECT_EQ(Rgb(kSquareColours[1]), DocPagesSquare(book.Face, 4, 5));
}

// A deleted page's resource part that something still in the document also
// names stays in the package: a remaining page (page 2 fills its square with
// page 1's drawing parameter), the document's own resources, or a template
// page.
TEST(DocumentPages, APartOthersNameStaysWhenItsPageGoes)
{
    const struct {
        const char* what;
        std::function<void(druxgen::Book&)> share;
        uint32_t colour;  // of the square left on page 1
    } cases[] = {
        {"a remaining page",
         [](druxgen::Book& book) {
             book.Pages[1].PageRes = {L"Res/Page_1.xml", L"Res/Page_2.xml"};
             book.Pages[1].Layers[0].Blocks[0].Items[0].Object.DrawParam = std::to_wstring(SquareRefID(1) - 2);
         },
         Rgb(kSquareColours[0])},
        {"the document's resources",
         [](druxgen::Book& book) { book.Documents[0].PublicRes = {L"Pages/Res/Page_1.xml"}; },
         Rgb(kSquareColours[1])},
        {"a template page",
         [](druxgen::Book& book) {
             // Page 1's content again, as a template page in the same folder.
             druxgen::Page copy = book.Pages[0];
             copy.Path = L"Doc_1/Pages/T1.xml";
             copy.Layers[0].Blocks[0].ID = L"905";
             copy.Layers[0].Blocks[0].Items[0].Object.ID = L"904";
             book.Pages.push_back(copy);
             book.Documents[0].TemplatePages = {{L"900", L"Pages/T1.xml", L"", L""}};
             book.Documents[0].MaxUnitID = L"1000";
         },
         Rgb(kSquareColours[1])},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        druxgen::Book shared = SquaresBook(2);
        c.share(shared);
        EditedBook book(shared);
        ASSERT_EQ(0, book.OpenCode);
        ASSERT_EQ(c.colour, DocPagesSquare(book.Face, 2, 2));
        ASSERT_EQ(0, book.Editor->DeletePages(1, 1));
        ASSERT_EQ(0, book.Editor->SaveWithFlags(1, 0, nullptr));

        book.Reopen();
        ASSERT_EQ(0, book.OpenCode);
        druxns::IEosContainer* package = book.Doc->Context->Container;
        EXPECT_EQ(0, package->GetEntryType(L"/Doc_1/Pages/Page_1.xml"));
        EXPECT_NE(0, package->GetEntryType(L"/Doc_1/Pages/Res/Page_1.xml"));
        ASSERT_EQ(1u, book.Face->GetPageCountValue());
        EXPECT_EQ(c.colour, DocPagesSquare(book.Face, 1, 2));
    }
}

TEST(DocumentPages, AStampedPageIsDrawnOnEveryPageOfTheRange)
{
    BundleKit kit;
    const std::wstring other = kit.Dir.WFile("stamp.drux");
    ASSERT_EQ("", druxgen::WriteFile(SquaresBook(3), other));
    EditedBook book(SquaresBook(4));
    ASSERT_EQ(0, book.OpenCode);
    __XEK_PAGEOVERLAY overlay;
    overlay.Path = other.c_str();
    overlay.PageNumber = 3;
    overlay.ImportMode = 1;  // below the page's own content
    ASSERT_EQ(0, book.Editor->ApplyPageFromSource(2, 2, &overlay));
    ASSERT_EQ(0, book.Editor->SaveWithFlags(1, 0, nullptr));
    book.Reopen();
    ASSERT_EQ(0, book.OpenCode);
    // The stamp covers y 30 to 50 (its square's place on source page 3):
    // probed where the pages' own squares leave it bare.
    const uint32_t green = Rgb(kSquareColours[2]);
    EXPECT_EQ(kWhite, DrawnPage(book.Face, 1).At(20, 45));
    EXPECT_EQ(green, DrawnPage(book.Face, 2).At(20, 45));
    EXPECT_EQ(green, DrawnPage(book.Face, 3).At(20, 45));
    EXPECT_EQ(kWhite, DrawnPage(book.Face, 4).At(20, 35));
    // Each page keeps its own square too.
    for (uint32_t n = 1; n <= 4; ++n)
        EXPECT_EQ(Rgb(kSquareColours[(n - 1) % 3]), DocPagesSquare(book.Face, n, static_cast<int>(n))) << n;
    EXPECT_EQ(kXPLDocEditApplySourcePage, [&] {
        overlay.PageNumber = 9;
        return book.Editor->ApplyPageFromSource(1, 1, &overlay);
    }());
}

}  // namespace
