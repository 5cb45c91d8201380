// The structure built from the pages of druxgen books without a stored
// structure: how runs become lines, lines and pictures paragraphs, and
// paragraphs their styles; the built paragraphs' own mapping of characters
// to pages; a built structure larger than the cache of built paragraphs
// that stays whole; and a built structure built again when the pages are
// inserted, deleted or stamped.
#include <gtest/gtest.h>

#include "../core/EditingTestSupport.h"
#include "../pages/TextPageSupport.h"
#include "PageBitmap.h"
#include "RunProgram.h"
#include "StructureFlow.h"
#include "StructuredBookSupport.h"
#include "drux/pages/XPLPageHolder.h"
#include "drux/reflow/XPLDispPiece.h"
#include "drux/text/XPLPieceStyle.h"
#include "drux/text/XPLStyleTable.h"
#include "drux/text/structure/XPLAutoBuildParagraph.h"
#include "drux/text/structure/XPLStructureAutoBuilder.h"
#include "drux/text/structure/XPLStructureRoot.h"

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using textpagetest::Placed;
using textpagetest::PlacedText;

// A placed text of the given size (points).
PlacedText Sized(int64_t id, const std::wstring& text, double x, double y, const std::wstring& size)
{
    PlacedText placed = Placed(id, text, x, y);
    placed.Size = size;
    return placed;
}

// A book whose page n places the texts of pages[n - 1] (unit IDs unique
// across pages), page 1 also the further objects.
druxgen::Book PagesBook(const std::vector<std::vector<PlacedText>>& pages,
                        const std::vector<druxgen::Element>& more = {},
                        const std::vector<druxgen::BlockItem>& objects = {})
{
    std::vector<PlacedText> all;
    for (size_t p = 0; p < pages.size(); ++p) {
        for (PlacedText text : pages[p]) {
            if (p > 0)
                text.Placements.clear();
            all.push_back(text);
        }
    }
    druxgen::Book book = textpagetest::TextBook(all, L"0 0 210 297", more, objects);
    druxgen::Document& document = book.Documents[0];
    int64_t object = 100;
    for (size_t p = 1; p < pages.size(); ++p) {
        druxgen::Page page;
        page.Path = L"Doc_1/Pages/Page_" + std::to_wstring(p + 1) + L".xml";
        druxgen::Layer layer;
        druxgen::PageBlock block;
        block.ID = std::to_wstring(3900 + p);
        for (const PlacedText& text : pages[p]) {
            for (const std::wstring& ctm : text.Placements)
                block.Items.push_back(structuredbook::ObjectItem(object++, text.ID, ctm));
        }
        if (!block.Items.empty()) {
            layer.Blocks = {block};
            page.Layers = {layer};
        }
        book.Pages.push_back(page);
        document.Pages.Children.push_back(
            {false, std::to_wstring(1001 + p), L"Pages/Page_" + std::to_wstring(p + 1) + L".xml", {}, {}, {}});
    }
    document.Pages.Count = std::to_wstring(std::max<size_t>(pages.size(), 1));
    return book;
}

// What a built paragraph holds: per piece its type and, for text, its text.
std::vector<std::string> PiecesOf(IXPLParagraph* paragraph)
{
    std::vector<std::string> out;
    if (paragraph == nullptr || paragraph->GetDispPieces() == nullptr)
        return out;
    for (CXPLDispPiece* piece : *paragraph->GetDispPieces()) {
        if (piece->GetType() == kXPLDispText)
            out.push_back(druxtest::Narrow(static_cast<CXPLDispTextPiece*>(piece)->Text.GetBuffer()));
        else
            out.push_back('<' + std::to_string(piece->GetType()) + ">");
    }
    return out;
}

// Every paragraph of the book's built structure, each as its pieces.
std::vector<std::vector<std::string>> BuiltParagraphs(CXPLDocument& document, CXPLStructureRoot** built = nullptr)
{
    std::vector<std::vector<std::string>> out;
    CXPLStructureRoot* root = document.GetAutoStructureDoc();
    EXPECT_NE(nullptr, root);
    if (built != nullptr)
        *built = root;
    if (root == nullptr)
        return out;
    CXPLPageHolder holder(&document);
    EXPECT_EQ(0, root->GetStructureParser()->PrepareAll(&holder));
    for (uint32_t i = 0; i < root->GetStructureParser()->GetCount(); ++i)
        out.push_back(PiecesOf(root->GetParagraph(&holder, i)));
    return out;
}

using Paragraphs = std::vector<std::vector<std::string>>;

druxgen::BlockItem PathAt(int64_t id, double x, double y)
{
    return structuredbook::ObjectItem(id, 500, L"1 0 0 1 " + std::to_wstring(x) + L" " + std::to_wstring(y));
}

druxgen::Element PathUnit()
{
    return druxgen::Element{L"Paths", {}, L"",
                            {druxgen::Element{L"Path", {{L"ID", L"500"}, {L"Fill", L"true"}}, L"",
                                              {druxgen::Element{L"AbbreviatedData", {}, L"R 0 0 20 10", {}}}}}};
}

TEST(StructureAutoBuild, PagesBecomeParagraphsByTheirLinesPicturesAndStyles)
{
    struct Case {
        const char* Name;
        druxgen::Book Book;
        Paragraphs Expected;
    };
    // Two objects place "Hello" and "world" on one row, the second 40 units
    // along: one line of two runs.
    druxgen::Book twoRuns = PagesBook({{Placed(10, L"Hello", 10, 20), Placed(11, L"world", 40, 20)}});
    // The same run drawn twice, a tenth of a unit apart: bold by overprint.
    druxgen::Book overprint = PagesBook({{Placed(10, L"Bold", 10, 20)}});
    overprint.Pages[0].Layers[0].Blocks[0].Items.push_back(structuredbook::ObjectItem(9, 10, L"1 0 0 1 10.1 20"));
    // A line that ends short of the next one by more than three line
    // heights closes its paragraph; the line after, ending where the long
    // one ends, goes on.
    druxgen::Book shortLine =
        PagesBook({{Placed(10, L"Short", 10, 20), Placed(11, L"A much longer line of text", 10, 30),
                    Placed(12, L"A much longer line of text", 10, 40)}});
    // Sizes 1.0 apart start a paragraph; 0.95 apart do not.
    druxgen::Book sizes = PagesBook({{Sized(10, L"Same", 10, 20, L"20"), Sized(11, L"Same", 10, 30, L"20.95"),
                                      Sized(12, L"Same", 10, 40, L"21.95")}});
    // A picture whose top lies between two lines goes after the line with
    // the nearest top, wherever the page lists it.
    druxgen::Book picture = PagesBook({{Placed(10, L"First", 10, 20), Placed(11, L"Second", 10, 60),
                                        Placed(12, L"Third", 10, 100)}},
                                      {PathUnit()}, {PathAt(50, 10, 66)});
    // Blocks: one that reflows whole is one picture and its text is not
    // read; one that does not reflow gives nothing.
    druxgen::Book blocks = structuredbook::Book("<StructureRoot/>");
    blocks.Documents[0].StructureRoot.clear();
    // Pages 1 and 2 without text, then a page of text.
    druxgen::Book textless = PagesBook({{}, {}, {Placed(10, L"Late", 10, 20)}});

    const std::vector<Case> cases = {
        {"two runs of one line", twoRuns, {{"Hello ", "world\n"}}},
        {"overprint", overprint, {{"Bold\n"}}},
        {"short line", shortLine, {{"Short \n"}, {"A much longer line of text ", "A much longer line of text\n"}}},
        {"font sizes", sizes, {{"Same ", "Same \n"}, {"Same\n"}}},
        {"picture placement", picture, {{"First ", "Second ", "<4>", "Third\n"}}},
        {"blocks", blocks, {{"Alpha ", "Beta ", "Gamma ", "Delta", "<4>", "<4>"}, {"Epsilon ", "Zeta\n"}}},
        {"textless first pages", textless, {{"Late\n"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        druxtest::OpenedBook book(c.Book);
        ASSERT_EQ(0, book.OpenCode);
        EXPECT_EQ(c.Expected, BuiltParagraphs(*book.Doc));
    }
}

TEST(StructureAutoBuild, RunsOfOneLineShareTheGroupsBoxAndEachKeepsItsReference)
{
    druxtest::OpenedBook book(PagesBook({{Placed(10, L"Hello", 10, 20), Placed(11, L"world", 40, 20)}}));
    ASSERT_EQ(0, book.OpenCode);
    CXPLStructureRoot* root = nullptr;
    ASSERT_EQ(1u, BuiltParagraphs(*book.Doc, &root).size());
    auto* paragraph = static_cast<CXPLAutoBuildParagraph*>(root->GetStructureParser()->GetParagraph(0));
    const auto& placements = paragraph->GetPlacements();
    ASSERT_EQ(2u, placements.size());
    EXPECT_EQ(1001, placements[0].PageID);
    EXPECT_EQ(placements[0].Box.x0, placements[1].Box.x0);
    EXPECT_EQ(placements[0].Box.x1, placements[1].Box.x1);
    EXPECT_LT(placements[0].Box.x0, 11);
    EXPECT_GT(placements[0].Box.x1, 45);
    const auto* hello = static_cast<CXPLDispTextPiece*>(placements[0].Piece);
    const auto* world = static_cast<CXPLDispTextPiece*>(placements[1].Piece);
    EXPECT_EQ(1001, hello->PageRef);
    EXPECT_EQ(hello->Style, world->Style);
    EXPECT_NE(nullptr, hello->Style);
    EXPECT_EQ(12u, paragraph->GetCharCount());
}

TEST(StructureAutoBuild, EachFontAndColourGetsOneStyleInTheStructuresOwnTable)
{
    // Red text in 20 points, black text in 20 and 24 points; a line that
    // ends a paragraph keeps the space its line end took.
    std::vector<druxgen::Element> more = {druxgen::Element{
        L"ColorSpaces", {}, L"", {druxgen::Element{L"ColorSpace", {{L"ID", L"27"}, {L"Type", L"RGB"}, {L"BitsPerComponent", L"8"}}, L"", {}}}}, druxgen::Element{
        L"DrawParams", {}, L"",
        {druxgen::Element{L"DrawParam", {{L"ID", L"26"}}, L"",
                          {druxgen::Element{L"ColorSpace", {}, L"27", {}},
                           druxgen::Element{L"FillColor", {{L"Value", L"[R #FF #0 #0]"}}, L"", {}}}},
         druxgen::Element{L"DrawParam", {{L"ID", L"25"}}, L"",
                          {druxgen::Element{L"ColorSpace", {}, L"27", {}},
                           druxgen::Element{L"FillColor", {{L"Value", L"[R #0 #0 #0]"}}, L"", {}}}}}}};
    druxgen::Book source = PagesBook({{Sized(10, L"Black", 10, 20, L"20"), Sized(11, L"Red", 10, 30, L"20"),
                                       Sized(12, L"Large", 10, 40, L"24"), Sized(13, L"Black", 10, 60, L"20")}},
                                     more);
    std::vector<druxgen::BlockItem>& items = source.Pages[0].Layers[0].Blocks[0].Items;
    items[0].Object.DrawParam = L"25";
    items[1].Object.DrawParam = L"26";
    items[2].Object.DrawParam = L"25";
    items[3].Object.DrawParam = L"25";
    druxtest::OpenedBook book(source);
    ASSERT_EQ(0, book.OpenCode);
    CXPLStructureRoot* root = nullptr;
    // The red line's colour and the large line's size start paragraphs.
    const Paragraphs built = BuiltParagraphs(*book.Doc, &root);
    ASSERT_EQ((Paragraphs{{"Black \n"}, {"Red \n"}, {"Large \n"}, {"Black\n"}}), built);
    std::vector<const CXPLPieceStyle*> styles;
    for (uint32_t i = 0; i < 4; ++i)
        styles.push_back(root->GetStructureParser()->GetParagraph(i)->GetDispPieces()->front()->Style);
    EXPECT_EQ(styles[0], styles[3]);
    EXPECT_NE(styles[0], styles[1]);
    EXPECT_NE(styles[0], styles[2]);
    // The default style and three made ones, in the built structure's own
    // table: the stored structure's context knows nothing of them.
    CXPLStyleTable* table = root->GetStyleTable();
    ASSERT_NE(nullptr, table);
    EXPECT_EQ(4u, table->GetStyleCount());
    EXPECT_EQ(nullptr, book.Doc->Context->StructureRoot);
    __XEK_PIECESTYLEFONTINFO font;
    __XEK_PIECESTYLETEXTINFO text;
    auto* large = const_cast<CXPLPieceStyle*>(styles[2]);
    ASSERT_EQ(1u, large->GetFontCount());
    ASSERT_EQ(0, large->GetFont(0, &font));
    EXPECT_DOUBLE_EQ(24.0, font.Size);
    auto* red = const_cast<CXPLPieceStyle*>(styles[1]);
    ASSERT_EQ(0, red->GetText(&text));
    EXPECT_EQ(255, text.Alpha);
    EXPECT_EQ(255, text.Red);
    EXPECT_EQ(0, text.Green);
    EXPECT_DOUBLE_EQ(2.0, text.Indent);
    // Resetting the layout makes the paragraphs and their styles again.
    root->Reset();
    EXPECT_EQ(0u, root->GetStructureParser()->GetCount());
    EXPECT_EQ(built, BuiltParagraphs(*book.Doc));
    EXPECT_EQ(4u, table->GetStyleCount());
}

TEST(StructureAutoBuild, TheBuilderReadsPagesAsFarAsAskedAndAnswersItsCodes)
{
    druxtest::OpenedBook book(PagesBook({{}, {}, {Placed(10, L"Late", 10, 20)}, {}}));
    ASSERT_EQ(0, book.OpenCode);
    CXPLStructureRoot* root = book.Doc->GetAutoStructureDoc();
    ASSERT_NE(nullptr, root);
    EXPECT_EQ(root, book.Doc->GetAutoStructureDoc());
    EXPECT_FALSE(root->IsEmpty());
    auto* builder = static_cast<CXPLStructureAutoBuilder*>(root->GetStructureParser());
    CXPLPageHolder holder(book.Doc);
    EXPECT_EQ(kXPLAutoBuildNoPageHolder, builder->Prepare(0, nullptr));
    // Paragraph 0 is on page 3: the pages up to it are read, no further.
    ASSERT_EQ(0, builder->Prepare(0, &holder));
    EXPECT_EQ(4u, builder->GetNextPage());
    EXPECT_FALSE(builder->IsFinished());
    EXPECT_EQ(0, builder->Prepare(0, nullptr));
    EXPECT_EQ(kXPLAutoBuildNoSuchParagraph, builder->Prepare(1, &holder));
    EXPECT_TRUE(builder->IsFinished());
    EXPECT_EQ(kXPLAutoBuildFinished, builder->Prepare(1, &holder));
    EXPECT_EQ(0, builder->PrepareAll(&holder));
    EXPECT_EQ(nullptr, builder->GetParagraph(1));
    // The built structure has no stories, outline or editing.
    XEK_OUTLINEENTRY* entries = nullptr;
    int32_t count = -1;
    EXPECT_EQ(kXPLRootNoOutline, root->GetOutline(&entries, &count));
    EXPECT_EQ(0u, root->GetStoryCount());
    EXPECT_EQ(nullptr, root->GetStory(0));
    auto* editor = static_cast<CXPLStructureRootEditor*>(root->GetEditor());
    ASSERT_NE(nullptr, editor);
    IXEKStory* story = nullptr;
    EXPECT_EQ(kXPLRootEditInsertStory, editor->InsertStory(0, &story));
    EXPECT_EQ(1, editor->RemoveStyleTable());
    EXPECT_NE(nullptr, root->GetStyleTable());
    EXPECT_EQ(1, editor->RemovePages(1, 2));
}

TEST(StructureAutoBuild, TheBuiltStructureIsBuiltAgainWhenThePagesChange)
{
    // The built structure of the edited book, read before and after the
    // edit, against the one the saved book builds when it is opened again.
    druxtest::EditedBook other(PagesBook({{Placed(10, L"Other", 10, 100)}}), "other.drux");
    ASSERT_EQ(0, other.OpenCode);
    struct Case {
        const char* Name;
        std::function<int(CXPLDocumentEditor&)> Edit;
        const char* Gone;  // a text the edit takes away, or null
        const char* Come;  // a text the edit brings, or null
    };
    const Case cases[] = {
        {"page 1 deleted", [](CXPLDocumentEditor& editor) { return editor.DeletePages(1, 1); }, "First", nullptr},
        {"a page inserted",
         [&](CXPLDocumentEditor& editor) { return editor.InsertPagesFromFile(2, other.Path.c_str(), 1, 1); },
         nullptr, "Other"},
        {"page 2 stamped",
         [&](CXPLDocumentEditor& editor) { return editor.ApplyPageFromFile(2, other.Path.c_str(), 1, 0); }, nullptr,
         "Other"},
    };
    auto holds = [](const Paragraphs& paragraphs, const char* text) {
        return std::any_of(paragraphs.begin(), paragraphs.end(), [&](const std::vector<std::string>& pieces) {
            return std::any_of(pieces.begin(), pieces.end(),
                               [&](const std::string& piece) { return piece.find(text) != std::string::npos; });
        });
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        druxtest::EditedBook book(PagesBook({{Placed(20, L"First", 10, 20)}, {Placed(21, L"Second", 10, 20)}}));
        ASSERT_EQ(0, book.OpenCode);
        const Paragraphs before = BuiltParagraphs(*book.Doc);
        ASSERT_TRUE(holds(before, "First"));
        ASSERT_EQ(0, c.Edit(*book.Editor));
        const Paragraphs after = BuiltParagraphs(*book.Doc);
        if (c.Gone != nullptr) {
            EXPECT_FALSE(holds(after, c.Gone));
        }
        if (c.Come != nullptr) {
            EXPECT_TRUE(holds(after, c.Come));
        }
        ASSERT_EQ(0, book.Editor->SaveWithFlags(1, 0, nullptr));
        book.Reopen();
        ASSERT_EQ(0, book.OpenCode);
        EXPECT_EQ(BuiltParagraphs(*book.Doc), after);
    }
}

// The element offset of a position from the beginning of the built
// structure.
int64_t BuiltOffset(CXPLStructureRoot& root, CXPLDocument& document, const __DK_FLOWPOSITION& position)
{
    IXPLStructureParser* source = root.GetStructureParser();
    CXPLPageHolder holder(&document);
    source->PrepareAll(&holder);
    int64_t offset = 0;
    CEosAutoRWLock guard(root.GetLock(), CEosAutoRWLock::kWrite);
    for (uint32_t i = 0; i < source->GetCount(); ++i) {
        if (i == position.nParaIndex)
            return offset + position.nElemIndex;
        offset += root.GetParagraph(&holder, i)->GetCharCount();
    }
    return offset;
}

TEST(StructureAutoBuild, AStructureLargerThanTheCacheKeepsEveryParagraphWhole)
{
    // 40 pages of one line of 2,000 characters: 80,040 elements, more than
    // the cache of built paragraphs keeps (65,536).
    std::vector<std::vector<PlacedText>> pages;
    const std::wstring line(2000, L'x');
    for (int64_t p = 0; p < 40; ++p)
        pages.push_back({Sized(10 + p, line, 0, 20, L"4")});
    druxtest::OpenedBook book(PagesBook(pages));
    ASSERT_EQ(0, book.OpenCode);
    CXPLStructureRoot* root = book.Doc->GetAutoStructureDoc();
    ASSERT_NE(nullptr, root);
    const int64_t total = BuiltOffset(*root, *book.Doc, {40, 0});
    ASSERT_EQ(80040, total);

    // Paged forward to the end and back to the beginning, as a reader
    // pages: the starts agree and every element is shown once.
    const auto page = [](__DK_FLOWPOSITION start, bool backward) {
        __DK_FLOWRENDEROPTION option;
        option.rcPaint = {0, 0, 400, 600};
        option.posStart = start;
        option.bLayoutOnly = true;
        option.nAlignMode = backward ? 1 : 2;
        option.dStartOffset = backward ? 600 : 0;
        return option;
    };
    std::vector<__DK_FLOWPOSITION> starts;
    __DK_FLOWPOSITION start{0, 0};
    __DK_FLOWRENDERRESULT result;
    int64_t covered = 0;
    for (int n = 0; n < 1000; ++n) {
        const __DK_FLOWRENDEROPTION option = page(start, false);
        ASSERT_EQ(0, root->RenderPage(&option, &result)) << n;
        ASSERT_GT(result.nRowCount, 0u) << n;
        covered += BuiltOffset(*root, *book.Doc, result.posEnd) - BuiltOffset(*root, *book.Doc, result.posStart);
        starts.push_back(result.posStart);
        if (result.bDocEnd)
            break;
        start = result.posEnd;
    }
    ASSERT_TRUE(result.bDocEnd);
    ASSERT_GT(starts.size(), 3u);
    EXPECT_EQ(total, covered);
    for (size_t n = starts.size() - 1; n > 0; --n) {
        const __DK_FLOWRENDEROPTION option = page(starts[n], true);
        ASSERT_EQ(0, root->RenderPage(&option, &result)) << n;
        EXPECT_EQ(BuiltOffset(*root, *book.Doc, starts[n - 1]), BuiltOffset(*root, *book.Doc, result.posStart)) << n;
    }
    CXPLPageHolder holder(book.Doc);
    CEosAutoRWLock guard(root->GetLock(), CEosAutoRWLock::kWrite);
    for (uint32_t i = 40; i-- > 0;) {
        IXPLParagraph* paragraph = root->GetParagraph(&holder, i);
        ASSERT_NE(nullptr, paragraph);
        EXPECT_EQ(2001u, paragraph->GetCharCount()) << "paragraph " << i;
        EXPECT_NE(nullptr, paragraph->GetDispPieces()) << "paragraph " << i;
    }
}

TEST(StructureAutoBuild, TheToolRendersTheBuiltStructuresPagesWithInk)
{
    std::vector<std::vector<PlacedText>> pages;
    for (int64_t p = 0; p < 3; ++p)
        pages.push_back({Placed(10 + 2 * p, L"Reflowed text of a page", 10, 20),
                         Placed(11 + 2 * p, L"and its second line", 10, 30)});
    druxtest::OpenedBook book(PagesBook(pages));
    ASSERT_EQ(0, book.OpenCode);
    const std::string path(book.Path.begin(), book.Path.end());
    const std::wstring folderPath = book.Kit.Dir.WFile("built");
    const std::string folder(folderPath.begin(), folderPath.end());
    ASSERT_TRUE(EosCreateDirectory(folderPath.c_str()));
    // Without a stored structure only the built one has pages.
    EXPECT_NE(0, lectrapdf::RunProgram({LECTRA_STRUCTURE_COMMAND, path, "render", "--size", "160x120", "-o", folder}));
    ASSERT_EQ(0, lectrapdf::RunProgram(
                     {LECTRA_STRUCTURE_COMMAND, path, "render", "--size", "160x120", "--built", "-o", folder}));
    std::string listing;
    std::string error;
    const std::wstring ownPath = book.Kit.Dir.WFile("own");
    ASSERT_TRUE(EosCreateDirectory(ownPath.c_str()));
    ASSERT_EQ(0, lectrastructure::RenderPages(*book.Doc, 160, 120, false, std::string(ownPath.begin(), ownPath.end()),
                                              listing, &error, true))
        << error;
    const size_t count = size_t(std::count(listing.begin(), listing.end(), '\n'));
    ASSERT_GE(count, 2u) << listing;
    EXPECT_EQ(0u, listing.find("page 1: 0,0 - ")) << listing;
    for (size_t n = 1; n <= count; ++n) {
        std::string name = std::to_string(n);
        name.insert(0, 3 - name.size(), '0');
        lectrapage::PageBitmap bitmap;
        ASSERT_TRUE(lectrapage::ReadPng(folder + "/page-" + name + ".png", &bitmap, &error, 1 << 20)) << error;
        int ink = 0;
        for (int y = 0; y < bitmap.height; ++y) {
            for (int x = 0; x < bitmap.width; ++x) {
                const uint32_t rgb = bitmap.RGB(x, y);
                ink += ((rgb >> 16) & 0xFF) < 160 && ((rgb >> 8) & 0xFF) < 160 && (rgb & 0xFF) < 160 ? 1 : 0;
            }
        }
        EXPECT_GT(ink, 20) << n;
    }
}

// ---- The built paragraph on its own -----------------------------------------------------------------

CXPLDispTextPiece* NewTextPiece(const wchar_t* text)
{
    return new CXPLDispTextPiece(CUnicodeString(text), 0, 0);
}

TEST(AutoBuildParagraph, PagesHitsAndCharacterPositionsComeFromThePlacements)
{
    CXPLAutoBuildParagraph picture;
    picture.AddPiece(new CXPLDispImagePiece(5, static_cast<const CXPLGraphicRef*>(nullptr)), 5, {10, 10, 30, 30});
    picture.Finish();
    EXPECT_EQ(1u, picture.GetCharCount());
    EXPECT_TRUE(picture.ContainsPage(5));
    EXPECT_TRUE(picture.StartsOnPage(5));
    EXPECT_FALSE(picture.ContainsPage(0));
    uint32_t offset = 7;
    EXPECT_TRUE(picture.GetPageCharOffset(5, &offset));
    EXPECT_EQ(0u, offset);
    double distance = 0;
    uint32_t index = 0;
    EXPECT_FALSE(picture.HitTest(6, &distance, &index, 20, 20));
    EXPECT_FALSE(picture.HitTest(0, &distance, &index, 20, 20));
    EXPECT_TRUE(picture.HitTest(5, &distance, &index, 30, 30));
    EXPECT_EQ(0, distance);

    // Two pieces of ten characters (the last ends the paragraph: 11), the
    // second placed with the same top-left corner distance from (0, 0).
    CXPLAutoBuildParagraph text;
    text.AddPiece(NewTextPiece(L"abcdefghij"), 7, {30, 40, 80, 60});
    text.AddPiece(NewTextPiece(L"klmnopqrst"), 7, {40, 30, 90, 50});
    text.Finish();
    EXPECT_EQ(21u, text.GetCharCount());
    ASSERT_TRUE(text.HitTest(7, &distance, &index, 0, 0));
    EXPECT_DOUBLE_EQ(50.0, distance);
    EXPECT_EQ(0u, index);
    ASSERT_TRUE(text.HitTest(7, &distance, &index, 85, 45));
    EXPECT_EQ(0, distance);
    EXPECT_EQ(10u, index);
    ASSERT_TRUE(text.HitTest(7, &distance, &index, 100, 30));
    EXPECT_EQ(10u, index);

    struct Position {
        uint32_t Char;
        int64_t Page;
        double X, Y;
    };
    const Position positions[] = {
        {0, 7, 30, 40},  {1, 7, 30, 40},  // the second character: the top edge
        {9, 7, 30, 56},                  // the last: 0.8 down
        {10, 7, 40, 30}, {20, 7, 40, 30 + 20 * (9.0 / 11)},
        {21, 0, 0, 0},   {500, 0, 0, 0},  // past the end: nothing
    };
    for (const Position& p : positions) {
        int64_t page = -1;
        __DK_POS point{-1, -1};
        EXPECT_EQ(0, text.GetCharPosition(p.Char, &page, &point));
        EXPECT_EQ(p.Page, page) << p.Char;
        EXPECT_DOUBLE_EQ(p.X, point.x) << p.Char;
        EXPECT_DOUBLE_EQ(p.Y, point.y) << p.Char;
    }
    EXPECT_FALSE(text.LocateUnit(nullptr, 7, 0, nullptr, &index));
    EXPECT_EQ(3, text.LocateChar(nullptr, 0, nullptr, nullptr));
    EXPECT_EQ(nullptr, text.GetComponentAtChar(0));
    EXPECT_FALSE(text.EndsWithPageBreak());

    // Emptied for good.
    text.FreeDispPieces();
    EXPECT_EQ(0u, text.GetCharCount());
    EXPECT_EQ(nullptr, text.GetDispPieces());
    EXPECT_FALSE(text.ContainsPage(7));
    EXPECT_EQ(nullptr, text.BuildDispPieces(nullptr, true));
}

}  // namespace
