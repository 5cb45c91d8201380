// Chapters with hostile lengths and counts: page positions carried by
// division up to the chapter's last possible page, lengths beyond the bound
// laid out as the bound, borders wider than the page laid out at the page's
// size, the limits on a chapter's pages and decoration boxes, and small
// books of such chapters opened and drawn through the kit. A fault here is
// a layout that never ends, so each layout runs under a watchdog.
#include <cmath>
#include <fstream>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "EpubPageRender.h"
#include "LayoutTestSupport.h"
#include "OneChapterBook.h"
#include "epub/book/EPKBook.h"
#include "epub/book/EPKChapter.h"
#include "support/CapturedDiagnostics.h"
#include "support/TestWatchdog.h"

using epubtest::ContentBuilder;
using epubtest::kElemDiv;
using epubtest::kElemP;
using testsupport::TestWatchdog;

namespace {

constexpr int32_t kBorderSolid = 5;
constexpr double kInfinity = std::numeric_limits<double>::infinity();

// The stepping loop that page positions were carried with, as the
// reference for moderate distances.
void CarryByStepping(double& position, int32_t& page, double limit, double step)
{
    while (position > limit) {
        position -= step;
        ++page;
    }
}

TEST(FlowPages, CarryingByDivisionMatchesSteppingAndSaturatesAtTheLastPage)
{
    EKFlowState flow;
    flow.firstPage = 1;
    flow.contentHeight = 760;
    const double limit = 20 + 760;
    for (const double position : {0.0, 779.99, 780.0, 780.0001, 1540.0, 1540.5, 3000.25, 12345.678, 760.0 * 977 + 20,
                                  760.0 * 977 + 20.001, 5.0e6}) {
        for (const int32_t page : {1, 7}) {
            SCOPED_TRACE(testing::Message() << position << " on page " << page);
            double expectedY = position, y = position;
            int32_t expectedPage = page, onPage = page;
            CarryByStepping(expectedY, expectedPage, limit, flow.contentHeight);
            flow.CarryOntoPages(y, onPage, limit);
            EXPECT_EQ(expectedPage, onPage);
            EXPECT_NEAR(expectedY, y, 1e-6);
            EXPECT_FALSE(flow.pagesExhausted);
        }
    }

    // The last page still takes what fits on it; one step more exhausts the
    // flow, and so do positions no loop could step back.
    const double toLastPage = limit + (kEKMaxChapterPages - 1) * flow.contentHeight;
    double y = toLastPage;
    int32_t onPage = 1;
    flow.CarryOntoPages(y, onPage, limit);
    EXPECT_EQ(kEKMaxChapterPages, onPage);
    EXPECT_FALSE(flow.pagesExhausted);
    for (const double position : {toLastPage + flow.contentHeight, 1.0e30, kInfinity}) {
        SCOPED_TRACE(position);
        EKFlowState fresh = EKFlowState();
        fresh.contentHeight = 760;
        y = position;
        onPage = 1;
        fresh.CarryOntoPages(y, onPage, limit);
        EXPECT_EQ(fresh.LastPage(), onPage);
        EXPECT_EQ(limit, y);
        EXPECT_TRUE(fresh.pagesExhausted);
    }
    // The page number itself saturates too.
    EKFlowState last;
    last.page = last.LastPage();
    EXPECT_FALSE(last.NextPage());
    EXPECT_EQ(kEKMaxChapterPages, last.page);
    EXPECT_TRUE(last.pagesExhausted);
}

class HostileLayout : public epubtest::LayoutTestBase {
protected:
    void SetUp() override
    {
        LayoutTestBase::SetUp();
        ASSERT_TRUE(harness.MakeLayout(1));
    }
    // A paragraph of one word whose style the caller made.
    void Paragraph(ContentBuilder& builder, const EKStyle* style, const wchar_t* word)
    {
        builder.Add(kEKContentBlockStart, kElemP, style);
        builder.Add(kEKContentText, 0, nullptr, word);
        builder.Add(kEKContentBlockEnd, kElemP, style);
    }
    // Lays the chapter out whole as chapter 1 and answers its page count.
    int32_t LayOut(const ContentBuilder& builder, const char* what)
    {
        TestWatchdog watchdog(what);
        harness.layout->ResetChapterLayout(1, true);
        harness.callback->stores.clear();
        return harness.layout->LayoutChapter(&builder.content, 1, 0, 0, -1);
    }
    int32_t PageOf(int32_t element) const
    {
        int32_t page = 0;
        EXPECT_TRUE(harness.layout->GetPageOfPosition(1, {element, 0}, &page));
        return page;
    }
    static EKBorderSide Solid(double pixels)
    {
        EKBorderSide side;
        side.widthKind = kEKBorderWidthExplicit;
        side.width = epubtest::Px(pixels);
        side.style = kBorderSolid;
        side.color = EKColor{kEKColorRGB, 255, 255, 0, 0};
        return side;
    }
    // The border and background boxes recorded for chapter 1.
    size_t DecorationBoxes()
    {
        size_t count = 0;
        const EKDecorationStore& store = harness.callback->stores[1];
        for (const EKBorderMap* map : {&store.bordersOver, &store.bordersUnder})
            for (const auto& [appearance, pages] : *map)
                for (const auto& [page, boxes] : pages)
                    count += boxes.size();
        for (const EKBackgroundMap* map : {&store.backgroundsOver, &store.backgroundsUnder})
            for (const auto& [page, boxes] : *map)
                count += boxes.size();
        return count;
    }
};

TEST_F(HostileLayout, LengthsBeyondTheBoundLayOutAsTheBound)
{
    // The bound itself: its blank pages, then both paragraphs on one page.
    const auto pagesWithTopMargin = [&](EKLength margin, bool padding) {
        ContentBuilder builder;
        EKStyle& hostile = builder.NewStyle();
        (padding ? *(hostile.padding = new EKStyleEdges) : epubtest::MarginOf(hostile)).top = margin;
        Paragraph(builder, &hostile, L"x");
        Paragraph(builder, nullptr, L"y");
        const int32_t pages = LayOut(builder, "a chapter with a hostile length");
        EXPECT_TRUE(harness.layout->IsChapterLaidOut(1));
        EXPECT_EQ(pages, PageOf(1));
        EXPECT_EQ(pages, PageOf(4));
        return pages;
    };
    const int32_t bound = pagesWithTopMargin(epubtest::Px(kEKMaxLength), false);
    EXPECT_NEAR(kEKMaxLength / 760, bound, 2);

    struct Case {
        const char* name;
        EKLength length;
        bool padding;
    } cases[] = {
        {"1e30px", epubtest::Px(1e30), false},
        {"infinite px", epubtest::Px(kInfinity), false},
        {"1e12px", epubtest::Px(1e12), false},
        {"1e300em", {kEKUnitEm, 1e300}, false},
        {"1e300%", {kEKUnitPercent, 1e300}, false},
        {"1e300in", {kEKUnitIn, 1e300}, false},
        {"infinite padding", epubtest::Px(kInfinity), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(bound, pagesWithTopMargin(c.length, c.padding));
    }
}

TEST_F(HostileLayout, ABorderWiderThanThePageCostsAPageSizedOne)
{
    const auto bordered = [&](double width, size_t* boxes) {
        ContentBuilder builder;
        EKStyle& style = builder.NewStyle();
        EKStyleBorder& border = epubtest::BorderOf(style);
        border.left = border.top = border.right = border.bottom = Solid(width);
        Paragraph(builder, &style, L"Some text here to lay out on a line or two.");
        Paragraph(builder, nullptr, L"Next.");
        const int32_t pages = LayOut(builder, "a chapter with a wide border");
        *boxes = DecorationBoxes();
        return pages;
    };
    // The page is 800 pixels high: its larger side.
    size_t pageSizedBoxes = 0, hostileBoxes = 0;
    const int32_t pageSized = bordered(800, &pageSizedBoxes);
    EXPECT_LE(pageSized, 3);
    EXPECT_EQ(pageSized, bordered(1e9, &hostileBoxes));
    EXPECT_EQ(pageSizedBoxes, hostileBoxes);
}

TEST_F(HostileLayout, AChapterEndsAtItsPageLimitKeepingWhatCameBefore)
{
    // Each paragraph stands some 170 pages below the one before: the limit
    // falls among them.
    ContentBuilder builder;
    EKStyle& far = builder.NewStyle();
    epubtest::MarginOf(far).top = epubtest::Px(1e30);
    for (int i = 0; i < 700; ++i)
        Paragraph(builder, &far, L"x");
    testsupport::CapturedDiagnostics diagnostics;
    EXPECT_EQ(kEKMaxChapterPages, LayOut(builder, "a chapter beyond the page limit"));
    EXPECT_TRUE(harness.layout->IsChapterLaidOut(1));
    EXPECT_EQ("chapter 1 reached the limit of 100000 pages; the rest of it is not laid out", diagnostics.Text());
    // What came before the limit is placed: the first paragraphs have
    // their pages, the last ones none.
    EXPECT_GT(PageOf(1), 100);
    EXPECT_LT(PageOf(1), PageOf(4));
    const EKChapterLayout* record = harness.layout->GetChapterLayout(1);
    EXPECT_EQ(0u, record->positions.count(PositionKey(699 * 3 + 1, 0)));
    // Counting agrees.
    {
        TestWatchdog watchdog("counting a chapter beyond the page limit");
        EXPECT_EQ(kEKMaxChapterPages, harness.CountPages(&builder.content, 1));
    }
}

TEST_F(HostileLayout, NestedDecoratedBoxesStopAtTheDecorationLimit)
{
    // Forty bordered boxes around 80 far-apart paragraphs: each box records
    // a border on every one of some 13,700 pages.
    ContentBuilder builder;
    EKStyle& framed = builder.NewStyle();
    EKStyleBorder& border = epubtest::BorderOf(framed);
    border.left = border.top = border.right = border.bottom = Solid(1);
    EKStyle& far = builder.NewStyle();
    epubtest::MarginOf(far).top = epubtest::Px(kEKMaxLength);
    for (int i = 0; i < 40; ++i)
        builder.Add(kEKContentBlockStart, kElemDiv, &framed);
    for (int i = 0; i < 80; ++i)
        Paragraph(builder, &far, L"x");
    for (int i = 0; i < 40; ++i)
        builder.Add(kEKContentBlockEnd, kElemDiv, &framed);
    testsupport::CapturedDiagnostics diagnostics;
    const int32_t pages = LayOut(builder, "nested decorated boxes");
    EXPECT_GT(pages, 13000);
    EXPECT_EQ(size_t(kEKMaxDecorationRecords), DecorationBoxes());
    EXPECT_EQ(kEKMaxDecorationRecords, harness.callback->stores[1].recordCount);
    EXPECT_EQ("chapter 1 has more than 500000 border and background boxes; the rest are not drawn",
              diagnostics.Text());
}

// Books of one chapter as the reader opens them, drawn through the kit.
class HostileBooks : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(m_session.Started()) << m_session.Error(); }

    // Writes the book, opens it on a 600 by 800 pixel page, draws page 1
    // and answers the chapter's page count.
    int32_t Open(const std::string& css, const std::string& body, lectraepub::PageBitmap* first)
    {
        const std::string path = m_folder.Path() + "/book.epub";
        std::ofstream(path, std::ios::binary | std::ios::trunc) << lectraepub::OneChapterBook(css, body);
        TestWatchdog watchdog("a hostile book's first page and its page count");
        std::string error;
        m_document = std::make_unique<lectraepub::EpubDocument>();
        EXPECT_TRUE(m_document->Open(path, EKReaderSettings{}, &error)) << error;
        EXPECT_EQ(0, m_document->RenderPage(1, 1, first));
        int32_t count = 0;
        EXPECT_EQ(0, Chapter().CountPages(&count));
        return count;
    }
    CEPKChapter& Chapter() { return *static_cast<CEPKChapter*>(m_document->Book()->GetChapter(1)); }
    // The text items the chapter's page holds once it is laid out there.
    size_t TextItemsOn(int32_t page)
    {
        if (!Chapter().GetPageByNumber(page, nullptr))
            return 0;
        size_t count = 0;
        for (const EKPageEntry& entry : Chapter().GetSlot(page)->entries)
            if (entry.item && entry.item->kind == kEKPageItemText)
                ++count;
        return count;
    }

    lectraepub::EpubKitSession m_session;
    epubtest::ScratchFolder m_folder;
    std::unique_ptr<lectraepub::EpubDocument> m_document;
};

TEST_F(HostileBooks, MarginsBeyondTheBoundOpenAndShowTheirTextAfterTheBlankPages)
{
    for (const char* margin : {"1e30px", "1e400px", "1e12px"}) {
        SCOPED_TRACE(margin);
        lectraepub::PageBitmap first;
        const int32_t pages = Open("", std::string("<p style=\"margin-top:") + margin + "\">x</p><p>y</p>", &first);
        EXPECT_NEAR(kEKMaxLength / 760, pages, 2);
        EXPECT_EQ(0u, TextItemsOn(1));
        EXPECT_EQ(2u, TextItemsOn(pages));
    }
}

TEST_F(HostileBooks, AHugeBorderDrawsAsTheWholePage)
{
    lectraepub::PageBitmap first;
    const int32_t pages =
        Open("p.framed { border: 1e9px solid red }",
             "<p class=\"framed\">Some text here to lay out on a line or two.</p><p>Next.</p>", &first);
    EXPECT_LE(pages, 3);
    ASSERT_EQ(600, first.width);
    // Red below the top margin, from side to side.
    for (const int32_t x : {0, 300, 599})
        EXPECT_EQ(0xFF0000u, first.RGB(x, 400)) << x;
}

}  // namespace
