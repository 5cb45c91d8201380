// The reflowed pages of a druxgen book's stored structure: pages filled
// forward from the beginning and backward from each page's start, the
// current page's lines, rectangles and hits, positions stepped and mapped
// to the fixed pages, the text between positions and the paragraphs'
// search.
#include <gtest/gtest.h>

#include "StructuredBookSupport.h"
#include "support/TestWatchdog.h"
#include "drux/text/structure/XPLStructureParser.h"
#include "drux/text/structure/XPLStructureRoot.h"

#include <chrono>
#include <memory>
#include <string>
#include <vector>

namespace {

using structuredbook::Book;
using structuredbook::ParagraphOfManyPieces;
using structuredbook::Structure;

constexpr uint32_t kNoPosition = 0xFFFFFFFFu;

// Forty paragraphs over both pages, with an empty one, a table of two
// cells and the picture of the "ReflowAsBlock" block 3100 among them; with
// `stories` a whole structure part whose paragraphs 0 to 19 are a story's
// and the rest a second story's two sections.
std::string ManyParagraphs(bool stories = false)
{
    std::string paragraphs = stories ? "<StructureRoot><Styles>Styles.xml</Styles><Story Name=\"one\"><Section>" : "";
    for (int i = 0; i < 40; ++i) {
        if (stories && i == 20)
            paragraphs += "</Section></Story><Story Name=\"two\"><Section Name=\"a\">";
        else if (stories && i == 30)
            paragraphs += "</Section><Section Name=\"b\">";
        if (i == 17)
            paragraphs += "<Paragraph/>";
        else if (i == 11)
            paragraphs += "<Paragraph><Table ColCount=\"2\"><RowGroup><Row><Cell><RefPageObj PageID=\"1001\" "
                          "RefIDList=\"[2]\"/></Cell><Cell><RefPageObj PageID=\"1001\" RefIDList=\"[3]\"/></Cell>"
                          "</Row></RowGroup></Table></Paragraph>";
        else if (i == 25)
            paragraphs += "<Paragraph><Fragment PageID=\"1001\"><Piece><ReferenceBlockList>[3100]</ReferenceBlockList>"
                          "</Piece></Fragment></Paragraph>";
        else if (i % 3 == 0)
            paragraphs += structuredbook::ObjectsParagraph(1002, {21, 22});
        else
            paragraphs += structuredbook::ObjectsParagraph(1001, {1 + i % 4, 1 + (i + 1) % 4, 1 + (i + 2) % 4});
    }
    return stories ? paragraphs + "</Section></Story></StructureRoot>" : paragraphs;
}

class PagedStructure {
public:
    explicit PagedStructure(const std::string& paragraphs)
        : Opened(Book(paragraphs.rfind("<StructureRoot>", 0) == 0 ? paragraphs : Structure(paragraphs, true),
                      structuredbook::TwoStyles()))
    {
        if (Opened.Face != nullptr)
            Root = Opened.Face->GetStructureDoc();
    }

    // The element offset of a position from the beginning.
    int64_t Offset(const __DK_FLOWPOSITION& position)
    {
        IXPLStructureParser* source = Root->GetStructureParser();
        CXPLPageHolder holder(Opened.Doc);
        source->PrepareAll(&holder);
        int64_t offset = 0;
        CEosAutoRWLock guard(Root->GetLock(), CEosAutoRWLock::kWrite);
        for (uint32_t i = 0; i < source->GetCount(); ++i) {
            if (position.nParaIndex != kNoPosition && i == position.nParaIndex)
                return offset + position.nElemIndex;
            offset += Root->GetParagraph(&holder, i)->GetCharCount();
        }
        return offset;
    }

    __DK_FLOWRENDEROPTION Page(__DK_FLOWPOSITION start, bool backward) const
    {
        __DK_FLOWRENDEROPTION option;
        option.rcPaint = {0, 0, Width, Height};
        option.posStart = start;
        option.bLayoutOnly = true;
        option.nAlignMode = backward ? 1 : 2;
        // The offset names the page's top, or its bottom for the page
        // before; in vertical writing it runs from the right edge.
        option.dStartOffset = Vertical ? (backward ? 0 : Width) : (backward ? Height : 0);
        return option;
    }

    druxtest::OpenedBook Opened;
    CXPLStructureRoot* Root = nullptr;
    double Width = 180;
    double Height = 90;
    bool Vertical = false;
};

// Every `step`th hit starts on the first page.
void ExpectHitsOnPageOne(CXPLStructureRoot* root, const XEK_STRUCTSEARCHHIT* hits, int32_t count, int32_t step)
{
    for (int32_t i = 0; i < count; i += step) {
        const __DK_FLOWPOSITION at(hits[i].StartParagraph, hits[i].StartElement);
        int32_t page = 0;
        __DK_POS point{};
        ASSERT_EQ(0, root->GetPositionPage(&at, &page, &point)) << i;
        ASSERT_EQ(1, page) << i;
    }
}

class StructurePaging : public testing::TestWithParam<bool> {};

TEST_P(StructurePaging, PagedForwardAndBackTheStartsAgreeAndNothingIsSkippedOrRepeated)
{
    PagedStructure book(ManyParagraphs(true));
    ASSERT_NE(nullptr, book.Root);
    ASSERT_EQ(2u, book.Root->GetStoryCount());
    // The table's cells and the picture count.
    EXPECT_GT(book.Offset({12, 0}) - book.Offset({11, 0}), 8);
    EXPECT_GE(book.Offset({26, 0}) - book.Offset({25, 0}), 1);
    if (GetParam()) {
        ASSERT_NE(nullptr, book.Root->GetStyleTable());
        book.Root->GetStyleTable()->SetWritingMode(1);
        book.Root->Reset();
        book.Vertical = true;
        book.Width = 90;
        book.Height = 180;
    }
    const int64_t total = book.Offset({kNoPosition, kNoPosition});
    ASSERT_GT(total, 100);

    std::vector<__DK_FLOWPOSITION> starts;
    __DK_FLOWPOSITION start{0, 0};
    int64_t covered = 0;
    __DK_FLOWRENDERRESULT result;
    for (int page = 0; page < 200; ++page) {
        __DK_FLOWRENDEROPTION option = book.Page(start, false);
        ASSERT_EQ(0, book.Root->RenderPage(&option, &result)) << page;
        ASSERT_GT(result.nRowCount, 0u) << page;
        EXPECT_EQ(page == 0, result.bDocBegin) << page;
        EXPECT_EQ(book.Offset(start), book.Offset(result.posStart)) << page;
        covered += book.Offset(result.posEnd) - book.Offset(result.posStart);
        starts.push_back(result.posStart);
        if (result.bDocEnd)
            break;
        start = result.posEnd;
    }
    ASSERT_TRUE(result.bDocEnd);
    ASSERT_GT(starts.size(), 3u);
    EXPECT_EQ(total, covered);
    EXPECT_FALSE(result.bPageBreak);

    // Backward from each page's start: the page before ends there and
    // begins where the forward pass began it.
    for (size_t page = starts.size() - 1; page > 0; --page) {
        __DK_FLOWRENDEROPTION option = book.Page(starts[page], true);
        ASSERT_EQ(0, book.Root->RenderPage(&option, &result)) << page;
        EXPECT_EQ(book.Offset(starts[page]), book.Offset(result.posEnd)) << page;
        EXPECT_EQ(book.Offset(starts[page - 1]), book.Offset(result.posStart)) << page;
        EXPECT_EQ(page == 1, result.bDocBegin) << page;
    }
}

INSTANTIATE_TEST_SUITE_P(WritingModes, StructurePaging, testing::Values(false, true),
                         [](const testing::TestParamInfo<bool>& info) { return info.param ? "Vertical" : "Horizontal"; });

TEST(StructurePages, RequestsOutsideTheStructureOrThePage)
{
    PagedStructure book(ManyParagraphs());
    ASSERT_NE(nullptr, book.Root);
    __DK_FLOWRENDERRESULT result;
    // A start beyond the last paragraph: no rows, the end of the document.
    __DK_FLOWRENDEROPTION beyond = book.Page({500, 3}, false);
    ASSERT_EQ(0, book.Root->RenderPage(&beyond, &result));
    EXPECT_EQ(0u, result.nRowCount);
    EXPECT_TRUE(result.bDocEnd);
    EXPECT_FALSE(result.bDocBegin);
    EXPECT_EQ((__DK_FLOWPOSITION{500, 3}), result.posStart);
    EXPECT_EQ((__DK_FLOWPOSITION{500, 3}), result.posEnd);

    struct Case {
        const char* what;
        double scale;
        __DK_BOX paint;
        bool layoutOnly;
        int code;
    };
    for (const Case& c : {Case{"scale 0", 0, {0, 0, 180, 90}, true, 21450245},
                          Case{"a tiny scale", 1e-5, {0, 0, 180, 90}, true, 5},
                          Case{"a zero-height box", 1, {0, 10, 180, 10}, true, 5},
                          Case{"no device to draw into", 1, {0, 0, 180, 90}, false, 21450249}}) {
        __DK_FLOWRENDEROPTION option = book.Page({0, 0}, false);
        option.dScale = c.scale;
        option.rcPaint = c.paint;
        option.bLayoutOnly = c.layoutOnly;
        EXPECT_EQ(c.code, book.Root->RenderPage(&option, &result)) << c.what;
    }
}

// A structure shorter than the page: the first layout of the start alone
// leaves room, the window grows to the last paragraph, and the page holds
// every paragraph, at either end of the document. The page once ended with
// the first paragraph and claimed more to follow.
TEST(StructurePages, AStructureShorterThanThePageFitsWholeOnItsFirstPage)
{
    std::string paragraphs;
    for (int i = 0; i < 6; ++i)
        paragraphs += structuredbook::ObjectsParagraph(1001, {1 + i % 4});
    PagedStructure book(paragraphs);
    ASSERT_NE(nullptr, book.Root);
    book.Height = 2000;
    for (const __DK_FLOWPOSITION start : {__DK_FLOWPOSITION{0, 0}, __DK_FLOWPOSITION{2, 1}}) {
        SCOPED_TRACE(start.nParaIndex);
        __DK_FLOWRENDEROPTION option = book.Page(start, false);
        __DK_FLOWRENDERRESULT result;
        ASSERT_EQ(0, book.Root->RenderPage(&option, &result));
        EXPECT_EQ(book.Offset({kNoPosition, kNoPosition}), book.Offset(result.posEnd));
        EXPECT_TRUE(result.bDocEnd);
        EXPECT_EQ(start.nParaIndex == 0, result.bDocBegin);
        EXPECT_GE(result.nRowCount, 6u - start.nParaIndex);
    }
}

TEST(StructurePages, ATableThatLaysOutNothingKeepsTheElementsAfterItInPlace)
{
    // A table whose column count does not read lays out no cell, yet its
    // paragraph holds elements. Paged forward, no page begins before the
    // end of the page before it (nothing after the table is shown twice),
    // and a page tall enough for everything holds all of it.
    const std::string table = "<Paragraph><Table ColCount=\"?2\"><RowGroup><Row><Cell><RefPageObj PageID=\"1001\" "
                              "RefIDList=\"[1]\"/></Cell><Cell><RefPageObj PageID=\"1001\" RefIDList=\"[3]\"/></Cell>"
                              "</Row></RowGroup></Table></Paragraph>";
    PagedStructure book(structuredbook::ObjectsParagraph(1001, {1}) + table +
                        structuredbook::ObjectsParagraph(1001, {1, 3}) + structuredbook::ObjectsParagraph(1001, {2}));
    ASSERT_NE(nullptr, book.Root);
    const int64_t total = book.Offset({kNoPosition, kNoPosition});
    struct Case {
        double height;
        int pages;  // at most
    };
    for (const Case c : {Case{40, 4}, Case{60, 4}, Case{240, 1}}) {
        SCOPED_TRACE(c.height);
        book.Width = 400;
        book.Height = c.height;
        book.Root->Reset();
        __DK_FLOWPOSITION start{0, 0};
        int64_t ended = 0;
        __DK_FLOWRENDERRESULT result;
        int pages = 0;
        while (pages < 20) {
            __DK_FLOWRENDEROPTION option = book.Page(start, false);
            ASSERT_EQ(0, book.Root->RenderPage(&option, &result)) << pages;
            ++pages;
            ASSERT_GT(result.nRowCount, 0u) << pages;
            EXPECT_GE(book.Offset(result.posStart), ended) << pages;
            if (result.bDocEnd)
                break;
            ended = book.Offset(result.posEnd);
            ASSERT_GT(ended, book.Offset(result.posStart)) << pages;
            start = result.posEnd;
        }
        EXPECT_TRUE(result.bDocEnd);
        EXPECT_LE(pages, c.pages);
        EXPECT_EQ(total, book.Offset(result.posEnd));
    }
}

TEST(StructurePages, TheCurrentPageAnswersLinesRectanglesAndHits)
{
    PagedStructure book(ManyParagraphs());
    ASSERT_NE(nullptr, book.Root);
    __DK_FLOWRENDERRESULT result;
    __DK_FLOWRENDEROPTION option = book.Page({0, 0}, false);
    ASSERT_EQ(0, book.Root->RenderPage(&option, &result));
    const int32_t lines = static_cast<int32_t>(result.nRowCount);
    ASSERT_GT(lines, 1);

    __DK_BOX first{};
    __DK_FLOWPOSITION firstStart;
    ASSERT_EQ(0, book.Root->GetLineBox(0, &first, &firstStart));
    EXPECT_EQ((__DK_FLOWPOSITION{0, 0}), firstStart);
    EXPECT_EQ(5, book.Root->GetLineBox(100000, &first, &firstStart));
    // Points: inside the first line, and below every line.
    int32_t line = -1;
    ASSERT_EQ(0, book.Root->GetLineAtPoint(first.x0 + 1, (first.y0 + first.y1) / 2, &line));
    EXPECT_EQ(0, line);
    ASSERT_EQ(0, book.Root->GetLineAtPoint(5, 1e6, &line));
    EXPECT_EQ(lines, line);
    EXPECT_EQ(5, book.Root->GetLineAtPoint(0, 5, &line));

    // The first line's elements, mapped to the device, inside its box.
    __DK_BOX box{};
    __DK_FLOWPOSITION lineStart;
    int32_t count = 0;
    XEK_FLOWELEMRECT* elements = nullptr;
    ASSERT_EQ(0, book.Root->GetLineElements(0, &box, &lineStart, &count, &elements));
    ASSERT_GT(count, 1);
    ASSERT_NE(nullptr, elements);
    for (int32_t i = 0; i < count; ++i) {
        EXPECT_GE(elements[i].Box.x0, box.x0 - 1e-6) << i;
        EXPECT_LE(elements[i].Box.x1, box.x1 + 1e-6) << i;
    }
    // The range of the line's first two elements merges into one box.
    __DK_BOX* rects = nullptr;
    int32_t rectCount = 0;
    const __DK_FLOWPOSITION a{0, 0};
    const __DK_FLOWPOSITION b{0, 2};
    ASSERT_EQ(0, book.Root->GetRangeRects(&a, &b, &rects, &rectCount));
    ASSERT_EQ(1, rectCount);
    EXPECT_NEAR(elements[0].Box.x0, rects[0].x0, 1e-6);
    EXPECT_NEAR(elements[1].Box.x1, rects[0].x1, 1e-6);
    book.Root->FreeRects(rects);
    EXPECT_EQ(5, book.Root->GetRangeRects(&a, &a, &rects, &rectCount));

    // A hit on the first element and one on the second: the end is one
    // past the second.
    const __DK_POS pointA{(elements[0].Box.x0 + elements[0].Box.x1) / 2, (elements[0].Box.y0 + elements[0].Box.y1) / 2};
    const __DK_POS pointB{(elements[1].Box.x0 + elements[1].Box.x1) / 2, (elements[1].Box.y0 + elements[1].Box.y1) / 2};
    __DK_FLOWPOSITION hitA;
    __DK_FLOWPOSITION hitB;
    ASSERT_EQ(0, book.Root->HitTestRange(&pointA, &pointB, &hitA, &hitB));
    EXPECT_EQ((__DK_FLOWPOSITION{0, 0}), hitA);
    EXPECT_EQ((__DK_FLOWPOSITION{0, 2}), hitB);
    book.Root->FreeLineElements(elements);
}

TEST(StructurePages, ALinkAreaAnswersTheQuotedTextOfItsAnnotation)
{
    // "Alpha", then "Delta" shown by a quote annotation of "Epsilon".
    PagedStructure book("<Paragraph><Fragment PageID=\"1001\"><Piece><ReferenceObjList><ReferenceObj RefIDList=\"[1]\"/>"
                        "</ReferenceObjList></Piece><QuoteAnnot><Annot><ReferenceObj RefIDList=\"[4]\"/></Annot>"
                        "<Quote PageID=\"1002\" RefIDList=\"[21]\"/></QuoteAnnot></Fragment></Paragraph>");
    ASSERT_NE(nullptr, book.Root);
    book.Width = 600;
    __DK_FLOWRENDERRESULT result;
    __DK_FLOWRENDEROPTION option = book.Page({0, 0}, false);
    ASSERT_EQ(0, book.Root->RenderPage(&option, &result));
    __DK_BOX box{};
    __DK_FLOWPOSITION start;
    int32_t count = 0;
    XEK_FLOWELEMRECT* elements = nullptr;
    ASSERT_EQ(0, book.Root->GetLineElements(0, &box, &start, &count, &elements));
    std::unique_ptr<XEK_FLOWELEMRECT[]> owned(elements);
    ASSERT_GE(count, 10);
    auto centre = [&](int32_t i) {
        return std::pair{(elements[i].Box.x0 + elements[i].Box.x1) / 2, (elements[i].Box.y0 + elements[i].Box.y1) / 2};
    };
    const XPLDispReference* const* links = nullptr;
    int32_t linkCount = 0;
    const auto [quotedX, quotedY] = centre(7);
    ASSERT_EQ(0, book.Root->GetLinkAt(quotedX, quotedY, &links, &linkCount));
    ASSERT_EQ(1, linkCount);
    const wchar_t* quoted = book.Root->GetLinkTarget(links[0]);
    ASSERT_NE(nullptr, quoted);
    EXPECT_EQ(std::wstring(L"Epsilon"), quoted);
    // "Alpha" carries no link.
    const auto [plainX, plainY] = centre(2);
    EXPECT_EQ(1, book.Root->GetLinkAt(plainX, plainY, &links, &linkCount));
}

TEST(StructurePages, ARangeIsLaidOutAloneAndAResetPageForgetsTheLayout)
{
    PagedStructure book(ManyParagraphs());
    ASSERT_NE(nullptr, book.Root);
    __DK_FLOWRANGEOPTION range;
    range.rcPaint = {0, 0, book.Width, book.Height};
    range.posStart = {1, 2};
    range.posEnd = {2, 4};
    range.bLayoutOnly = true;
    int32_t lines = 0;
    ASSERT_EQ(0, book.Root->RenderRange(&range, &lines));
    EXPECT_GT(lines, 0);
    __DK_BOX box{};
    __DK_FLOWPOSITION start;
    ASSERT_EQ(0, book.Root->GetLineBox(0, &box, &start));
    EXPECT_EQ((__DK_FLOWPOSITION{1, 0}), start);
    EXPECT_NEAR(0, box.y0, 1e-6);
    range.dScale = 0;
    EXPECT_EQ(21450651, book.Root->RenderRange(&range, &lines));

    EXPECT_EQ(21451595, book.Root->ResetPage(0));
    ASSERT_EQ(0, book.Root->ResetPage(1));
    EXPECT_EQ(5, book.Root->GetLineBox(0, &box, &start));
}

TEST(StructurePositions, SteppingAndMappingAtTheEdges)
{
    PagedStructure book(structuredbook::ObjectsParagraph(1001, {1}) + "<Paragraph/>" + structuredbook::ObjectsParagraph(1002, {21}) + "<Paragraph/>");
    ASSERT_NE(nullptr, book.Root);
    const int64_t lastElements = book.Offset({3, 0}) - book.Offset({2, 0});
    ASSERT_GT(lastElements, 0);
    struct Case {
        const char* what;
        bool next;
        __DK_FLOWPOSITION from;
        int code;
        __DK_FLOWPOSITION to;
    };
    const uint32_t last = static_cast<uint32_t>(lastElements - 1);
    for (const Case& c : {Case{"back at the beginning", false, {0, 0}, 21451531, {0, 0}},
                          Case{"back within a paragraph", false, {0, 2}, 0, {0, 1}},
                          Case{"back over an empty paragraph", false, {2, 0}, 0, {0, book.Offset({1, 0}) > 0 ?
                                                                                     uint32_t(book.Offset({1, 0}) - 1) : 0}},
                          Case{"on over an empty paragraph", true, {0, uint32_t(book.Offset({1, 0}) - 1)}, 0, {2, 0}},
                          Case{"on from the last element", true, {2, last}, 21440143, {4, 0}},
                          Case{"on from the end", true, {kNoPosition, kNoPosition}, 21451561,
                               {kNoPosition, kNoPosition}}}) {
        __DK_FLOWPOSITION position = c.from;
        EXPECT_EQ(c.code, c.next ? book.Root->NextPosition(&position) : book.Root->PrevPosition(&position)) << c.what;
        EXPECT_EQ(c.to, position) << c.what;
    }

    // Fixed pages and positions.
    __DK_FLOWPOSITION position;
    ASSERT_EQ(0, book.Root->GetPagePosition(2, &position));
    EXPECT_EQ((__DK_FLOWPOSITION{2, 0}), position);
    EXPECT_EQ(5, book.Root->GetPagePosition(3, &position));
    int32_t page = 0;
    __DK_POS point{};
    const __DK_FLOWPOSITION past{99, 0};
    ASSERT_EQ(0, book.Root->GetPositionPage(&past, &page, &point));
    EXPECT_EQ(2, page);
    const __DK_FLOWPOSITION opening{0, 0};
    ASSERT_EQ(0, book.Root->GetPositionPage(&opening, &page, &point));
    EXPECT_EQ(1, page);
}

TEST(StructurePositions, EveryTextUnitOfAPageMapsToAPositionAndBack)
{
    PagedStructure book(structuredbook::ObjectsParagraph(1002, {21}) +
                        structuredbook::ObjectsParagraph(1001, {1, 2}) + structuredbook::ObjectsParagraph(1001, {3, 4}));
    ASSERT_NE(nullptr, book.Root);
    for (int64_t object : {1, 2, 3, 4}) {
        const XPLDispSourceRef unit{object, 0, 0};
        __DK_FLOWPOSITION position;
        ASSERT_EQ(0, book.Root->GetObjectPosition(1, &unit, &position)) << object;
        EXPECT_EQ(object <= 2 ? 1u : 2u, position.nParaIndex) << object;
        int32_t page = 0;
        XPLDispSourceRef back;
        __DK_POS point{};
        ASSERT_EQ(0, book.Root->GetPositionUnit(&position, &page, &back, &point)) << object;
        EXPECT_EQ(1, page) << object;
        EXPECT_EQ(object, back.UnitID) << object;
    }
    const XPLDispSourceRef missing{77, 0, 0};
    __DK_FLOWPOSITION position;
    EXPECT_EQ(21451391, book.Root->GetObjectPosition(1, &missing, &position));
    EXPECT_EQ(5, book.Root->GetObjectPosition(9, &missing, &position));
    // Object 5 stands in a block no paragraph names.
    const XPLDispSourceRef boxed{5, 0, 0};
    EXPECT_EQ(21451424, book.Root->GetObjectPosition(1, &boxed, &position));
}

TEST(StructureText, TheTextBetweenTwoPositionsIsCutAtBothEnds)
{
    // "Alpha" "Beta" in one paragraph, "Epsilon" in the next.
    PagedStructure book(structuredbook::ObjectsParagraph(1001, {1, 2}) + structuredbook::ObjectsParagraph(1002, {21}));
    ASSERT_NE(nullptr, book.Root);
    wchar_t* text = nullptr;
    int32_t length = 0;
    const __DK_FLOWPOSITION start{0, 2};
    const __DK_FLOWPOSITION end{1, 3};
    ASSERT_EQ(0, book.Root->GetText(&start, &end, &text, &length));
    const std::wstring got(text, size_t(length));
    book.Root->FreeText(text);
    EXPECT_EQ(0u, got.find(L"pha")) << std::string(got.begin(), got.end());
    EXPECT_NE(std::wstring::npos, got.find(L"Beta"));
    EXPECT_EQ(got.size() - 3, got.rfind(L"Eps"));
    EXPECT_EQ(5, book.Root->GetText(&start, &start, &text, &length));
}

TEST(StructureSearch, MatchesByCaseWordsAndContextUntilTheEnd)
{
    PagedStructure book(structuredbook::ObjectsParagraph(1001, {1, 2, 3}) + "<Paragraph/>" + structuredbook::ObjectsParagraph(1001, {4}));
    ASSERT_NE(nullptr, book.Root);
    struct Case {
        const char* what;
        uint32_t paragraph;
        const wchar_t* pattern;
        bool matchCase;
        bool wholeWord;
        bool anyWord;
        int32_t context;
        int code;
        std::vector<std::wstring> contexts;
    };
    // The first paragraph's text is "AlphaBetaGamma", the last one's
    // "Delta", each with its paragraph end.
    for (const Case& c : {Case{"case ignored", 0, L"ALPHA", false, false, false, -1, 0, {L"Alpha"}},
                          Case{"case kept", 0, L"ALPHA", true, false, false, -1, 1, {}},
                          Case{"overlapping hits", 0, L"a", true, false, false, 0, 0, {L"a", L"a", L"a", L"a"}},
                          Case{"context of one", 0, L"et", true, false, false, 1, 0, {L"Beta"}},
                          Case{"context cut at the start", 0, L"lp", true, false, false, 3, 0, {L"AlphaB"}},
                          Case{"whole word inside a word", 0, L"beta", false, true, false, -1, 1, {}},
                          Case{"whole word", 2, L"delta", false, true, false, -1, 0, {L"Delta"}},
                          Case{"whole word, not all letters", 0, L"a-", false, true, false, -1, 1, {}},
                          Case{"any word", 0, L"gamma alpha", false, false, true, -1, 0, {L"Alpha", L"Gamma"}}}) {
        XEK_STRUCTSEARCH search;
        search.Pattern = c.pattern;
        search.MatchCase = c.matchCase;
        search.WholeWord = c.wholeWord;
        search.AnyWord = c.anyWord;
        search.ContextLength = c.context;
        __DK_FLOWPOSITION position{c.paragraph, 0};
        XEK_STRUCTSEARCHHIT* hits = nullptr;
        int32_t count = 0;
        EXPECT_EQ(c.code, book.Root->SearchParagraph(&search, &position, &hits, &count)) << c.what;
        std::vector<std::wstring> contexts;
        for (int32_t i = 0; i < count; ++i)
            contexts.emplace_back(hits[i].Context);
        EXPECT_EQ(c.contexts, contexts) << c.what;
        EXPECT_EQ((__DK_FLOWPOSITION{c.paragraph + 1, 0}), position) << c.what;
        book.Root->FreeSearchHits(hits, count);
    }
    // On until the end: the empty paragraph answers 1, the last one has no
    // "Alpha", then the end.
    XEK_STRUCTSEARCH search;
    search.Pattern = L"Alpha";
    __DK_FLOWPOSITION position{1, 0};
    std::vector<int> codes;
    for (int guard = 0; guard < 10; ++guard) {
        XEK_STRUCTSEARCHHIT* hits = nullptr;
        int32_t count = 0;
        const int rc = book.Root->SearchParagraph(&search, &position, &hits, &count);
        book.Root->FreeSearchHits(hits, count);
        codes.push_back(rc);
        if (rc == 2)
            break;
    }
    EXPECT_EQ((std::vector<int>{1, 1, 2}), codes);
    search.Pattern = L"";
    EXPECT_EQ(3, book.Root->SearchParagraph(&search, &position, nullptr, nullptr));
}

// A paragraph of 40,000 pieces (Alpha, Beta, the path, Gamma, Delta over
// and over) searched for "a" and its hits mapped to their page: the hits
// are each piece's, counted past the path's element, and both take about as
// long per piece as a small paragraph. Joining the paragraph's text piece
// by piece and finding each hit's elements from the first piece made the
// search quadratic; and a paragraph larger than the cache's budget was
// unloaded and built again at every question about it.
TEST(StructureSearch, AParagraphOfManyPiecesIsSearchedAndMappedPieceByPiece)
{
    constexpr int kCycles = 8000;
    PagedStructure book(ParagraphOfManyPieces(kCycles) + structuredbook::ObjectsParagraph(1001, {1}));
    ASSERT_NE(nullptr, book.Root);
    XEK_STRUCTSEARCH search;
    search.Pattern = L"a";
    search.ContextLength = 2;
    __DK_FLOWPOSITION position{0, 0};
    XEK_STRUCTSEARCHHIT* hits = nullptr;
    int32_t count = 0;
    {
        testsupport::TestWatchdog watchdog("searching a paragraph of 40,000 pieces", std::chrono::seconds(15));
        ASSERT_EQ(0, book.Root->SearchParagraph(&search, &position, &hits, &count));
    }
    // Each cycle is 20 elements: "Alpha" 0 to 4, "Beta" 5 to 8, the path 9,
    // "Gamma" 10 to 14, "Delta" 15 to 19.
    const uint32_t starts[] = {0, 4, 8, 11, 14, 19};
    ASSERT_EQ(6 * kCycles, count);
    for (int32_t i = 0; i < count; ++i) {
        const uint32_t start = 20 * static_cast<uint32_t>(i / 6) + starts[i % 6];
        ASSERT_EQ(start, hits[i].StartElement) << i;
        ASSERT_EQ(start + 1, hits[i].EndElement) << i;
        ASSERT_EQ(0u, hits[i].StartParagraph) << i;
    }
    {
        testsupport::TestWatchdog watchdog("the pages of 500 hits in a paragraph of 40,000 pieces",
                                           std::chrono::seconds(15));
        ExpectHitsOnPageOne(book.Root, hits, count, count / 500);
    }
    book.Root->FreeSearchHits(hits, count);
}

// Every hit of a paragraph of 40,000 pieces mapped to its page, as one step
// of the reflowed book's search does: each lookup takes about as long as a
// small paragraph's, not a walk of the pieces before the hit.
TEST(StructureSearch, EveryHitOfAParagraphOfManyPiecesIsMappedToItsPage)
{
    PagedStructure book(ParagraphOfManyPieces(8000));
    ASSERT_NE(nullptr, book.Root);
    XEK_STRUCTSEARCH search;
    search.Pattern = L"a";
    __DK_FLOWPOSITION position{0, 0};
    XEK_STRUCTSEARCHHIT* hits = nullptr;
    int32_t count = 0;
    ASSERT_EQ(0, book.Root->SearchParagraph(&search, &position, &hits, &count));
    ASSERT_EQ(48000, count);
    {
        testsupport::TestWatchdog watchdog("the pages of 48,000 hits", std::chrono::seconds(15));
        ExpectHitsOnPageOne(book.Root, hits, count, 1);
    }
    book.Root->FreeSearchHits(hits, count);
}

// Positions asked forward, backward, twice and from paragraph to paragraph
// (within the pieces, on their edges and past the end) answer the page and
// point each answers when it is the first question after a reset, which
// builds the paragraphs' pieces again.
TEST(StructurePositions, APositionsPageAndPointDoNotDependOnTheQuestionsBefore)
{
    const std::string paragraphs = ManyParagraphs();
    std::vector<__DK_FLOWPOSITION> positions;
    for (uint32_t paragraph : {0u, 1u, 3u, 10u, 11u, 16u, 17u, 18u, 25u, 39u, 41u}) {
        for (uint32_t element : {0u, 1u, 4u, 5u, 6u, 9u, 13u, 17u, 400u})
            positions.push_back({paragraph, element});
    }
    struct Answer {
        int rc;
        int32_t page;
        __DK_POS point;
    };
    auto ask = [](CXPLStructureRoot* root, const __DK_FLOWPOSITION& at) {
        Answer answer{0, 0, {-1, -1}};
        answer.rc = root->GetPositionPage(&at, &answer.page, &answer.point);
        return answer;
    };
    PagedStructure fresh(paragraphs);
    ASSERT_NE(nullptr, fresh.Root);
    auto askFresh = [&](const __DK_FLOWPOSITION& at) {
        EXPECT_EQ(0, fresh.Root->Reset());
        return ask(fresh.Root, at);
    };
    std::vector<Answer> first;
    for (const __DK_FLOWPOSITION& at : positions)
        first.push_back(askFresh(at));
    // Each position asked from the same book in an order that jumps
    // forward and back within and across paragraphs, and each twice.
    PagedStructure book(paragraphs);
    ASSERT_NE(nullptr, book.Root);
    const size_t n = positions.size();
    for (size_t k = 0; k < 2 * n; ++k) {
        const size_t i = (k * 37 + k / n) % n;
        const Answer answer = ask(book.Root, positions[i]);
        const __DK_FLOWPOSITION& at = positions[i];
        EXPECT_EQ(first[i].rc, answer.rc) << at.nParaIndex << ":" << at.nElemIndex;
        EXPECT_EQ(first[i].page, answer.page) << at.nParaIndex << ":" << at.nElemIndex;
        EXPECT_EQ(first[i].point.x, answer.point.x) << at.nParaIndex << ":" << at.nElemIndex;
        EXPECT_EQ(first[i].point.y, answer.point.y) << at.nParaIndex << ":" << at.nElemIndex;
    }
    // And in order, element by element, through the first paragraphs.
    for (uint32_t paragraph : {0u, 1u, 3u}) {
        for (uint32_t element = 0; element < 20; ++element) {
            const __DK_FLOWPOSITION at{paragraph, element};
            const Answer expected = askFresh(at);
            const Answer answer = ask(book.Root, at);
            EXPECT_EQ(expected.rc, answer.rc) << paragraph << ":" << element;
            EXPECT_EQ(expected.page, answer.page) << paragraph << ":" << element;
            EXPECT_EQ(expected.point.x, answer.point.x) << paragraph << ":" << element;
            EXPECT_EQ(expected.point.y, answer.point.y) << paragraph << ":" << element;
        }
    }
}

}  // namespace
