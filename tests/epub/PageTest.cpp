// Pages of EPUB chapters drawn through the output system and probed pixel
// by pixel: a fixture chapter of text, an image, bordered and double
// bordered boxes, a rule, an underlined link and Chinese text; glyph
// placement, colours and the forced text colour; border strokes; hit tests.
// The chapter's page getters, its page cache, releases and page counts; and
// the items and decorations the layout hands the book through its callback.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cwchar>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "EpubPageRender.h"
#include "EpubTestSupport.h"
#include "epub/book/EKLinkTarget.h"
#include "epub/book/EPKBook.h"
#include "epub/book/EPKCallBack.h"
#include "epub/book/EPKChapter.h"
#include "epub/book/ReaderSettings.h"
#include "epub/layout/EKLayoutProcessor.h"
#include "epub/package/EKStyleRegistry.h"
#include "epub/package/EpubPackage.h"
#include "epub/render/EPKMPFontEngine.h"
#include "epub/render/EPKPage.h"
#include "epub/xhtml/EKChapterContent.h"
#include "epub/xhtml/EKSVGGroup.h"
#include "render/DKBitmapBuffer.h"

using epubtest::FixturePath;
using lectraepub::PageBitmap;

namespace {

// Spine positions of page.epub.
enum PageChapter : int32_t {
    kPageItems = 1,
    kPageTarget,
    kPageLong,
    kPageEmpty,
    kPageDrawing,
    kPageLines,
};

constexpr uint32_t kWhite = 0xFFFFFF;

int Red(uint32_t rgb) { return int(rgb >> 16 & 0xFF); }
int Green(uint32_t rgb) { return int(rgb >> 8 & 0xFF); }
int Blue(uint32_t rgb) { return int(rgb & 0xFF); }

// The bounding box (x0, y0, x1, y1, inclusive) of the pixels that match;
// x0 is -1 when none does.
template <typename Match>
std::vector<int32_t> BoundsOf(const PageBitmap& bitmap, Match match, int32_t x0 = 0, int32_t y0 = 0,
                              int32_t x1 = -1, int32_t y1 = -1)
{
    if (x1 < 0)
        x1 = bitmap.width - 1;
    if (y1 < 0)
        y1 = bitmap.height - 1;
    std::vector<int32_t> box{-1, -1, -1, -1};
    for (int32_t y = y0; y <= y1; ++y)
        for (int32_t x = x0; x <= x1; ++x) {
            if (!match(bitmap.RGB(x, y)))
                continue;
            if (box[0] < 0) {
                box = {x, y, x, y};
                continue;
            }
            box[0] = std::min(box[0], x);
            box[1] = std::min(box[1], y);
            box[2] = std::max(box[2], x);
            box[3] = std::max(box[3], y);
        }
    return box;
}

bool IsPure(uint32_t rgb, int red, int green, int blue)
{
    return std::abs(Red(rgb) - red) < 40 && std::abs(Green(rgb) - green) < 40 && std::abs(Blue(rgb) - blue) < 40;
}

// Runs of matching pixels along row y: pairs of first and last x.
template <typename Match>
std::vector<std::pair<int32_t, int32_t>> RunsInRow(const PageBitmap& bitmap, int32_t y, Match match, int32_t x0,
                                                   int32_t x1)
{
    std::vector<std::pair<int32_t, int32_t>> runs;
    for (int32_t x = x0; x <= x1; ++x) {
        if (!match(bitmap.RGB(x, y)))
            continue;
        if (!runs.empty() && runs.back().second == x - 1)
            runs.back().second = x;
        else
            runs.push_back({x, x});
    }
    return runs;
}

class PageTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(m_session.Started()) << m_session.Error(); }

    // Opens page.epub on a 600 by 800 pixel page with 20-pixel margins.
    void Open(const EKReaderSettings& settings = EKReaderSettings{})
    {
        std::string error;
        ASSERT_TRUE(m_document.Open(FixturePath("page.epub"), settings, &error)) << error;
    }
    CEPKBook& Book() { return *m_document.Book(); }
    CEPKChapter& Chapter(int32_t n) { return *static_cast<CEPKChapter*>(Book().GetChapter(n)); }
    PageBitmap Draw(int32_t chapter, int32_t page)
    {
        PageBitmap bitmap;
        EXPECT_EQ(0, m_document.RenderPage(chapter, page, &bitmap));
        return bitmap;
    }
    // The items of a laid-out page.
    const EKPageSlot& Slot(int32_t chapter, int32_t page)
    {
        const EKPageSlot* slot = Chapter(chapter).GetSlot(page);
        EXPECT_TRUE(slot);
        static const EKPageSlot none;
        return slot ? *slot : none;
    }
    static double Px(double millimetres) { return millimetres / 25.4 * 96; }

    lectraepub::EpubKitSession m_session;
    lectraepub::EpubDocument m_document;
};

// Every kind of item lands where the layout put it, at its size.
TEST_F(PageTest, FixtureChapterDrawsEveryItem)
{
    Open();
    const PageBitmap page = Draw(kPageItems, 1);
    ASSERT_EQ(600, page.width);

    // The image (orange) fills its 100 by 50 box.
    const auto image = BoundsOf(page, [](uint32_t c) { return IsPure(c, 255, 160, 0); });
    ASSERT_GE(image[0], 0);
    EXPECT_EQ(100, image[2] - image[0] + 1);
    EXPECT_EQ(50, image[3] - image[1] + 1);
    const EKImageItem* imageItem = nullptr;
    for (const EKPageEntry& entry : Slot(kPageItems, 1).entries)
        if (entry.item && entry.item->kind == kEKPageItemImage)
            imageItem = static_cast<const EKImageItem*>(entry.item->data);
    ASSERT_TRUE(imageItem);
    EXPECT_NEAR(Px(imageItem->x), image[0], 1.0);
    EXPECT_NEAR(Px(imageItem->y), image[1], 1.0);

    // The 4-pixel blue border: a row through the box's middle crosses it
    // twice, each time 4 pixels wide.
    const auto blue = BoundsOf(page, [](uint32_t c) { return IsPure(c, 0, 0, 255); });
    ASSERT_GE(blue[0], 0);
    const int32_t blueMiddle = (blue[1] + blue[3]) / 2;
    const auto blueRuns = RunsInRow(page, blueMiddle, [](uint32_t c) { return IsPure(c, 0, 0, 255); }, 0, 599);
    ASSERT_EQ(2u, blueRuns.size());
    for (const auto& run : blueRuns)
        EXPECT_NEAR(4, run.second - run.first + 1, 1);

    // The double border of width 3: two lines of width 1, so a column
    // through its top side holds two pixels' worth of ink, not three.
    const auto green = BoundsOf(page, [](uint32_t c) { return Green(c) - Red(c) > 60 && Green(c) - Blue(c) > 60; });
    ASSERT_GE(green[0], 0);
    EXPECT_GT(green[1], blue[3]);
    double greenInk = 0;
    for (int32_t y = green[1] - 1; y <= green[1] + 5; ++y)
        greenInk += (255 - Red(page.RGB((green[0] + green[2]) / 2, y))) / 255.0;
    EXPECT_NEAR(2.0, greenInk, 0.3);

    // The rule below them, magenta.
    const auto rule = BoundsOf(page, [](uint32_t c) { return IsPure(c, 255, 0, 255); });
    ASSERT_GE(rule[0], 0);
    EXPECT_GT(rule[1], green[3]);

    // The link is red and underlined: a red row as wide as the link's run.
    const auto link = BoundsOf(page, [](uint32_t c) { return Red(c) > 200 && Green(c) < 60 && Blue(c) < 60; });
    ASSERT_GE(link[0], 0);
    EXPECT_GT(link[1], rule[3]);
    bool underline = false;
    for (int32_t y = link[1]; y <= link[3] + 4; ++y) {
        const auto runs = RunsInRow(page, y, [](uint32_t c) { return Red(c) - Green(c) > 60; }, link[0], link[2]);
        for (const auto& run : runs)
            underline = underline || run.second - run.first + 1 >= (link[2] - link[0] + 1) * 9 / 10;
    }
    EXPECT_TRUE(underline);

    // The Chinese run has glyphs inside its box.
    const EKTextItem* chinese = nullptr;
    for (const EKPageEntry& entry : Slot(kPageItems, 1).entries)
        if (entry.item && entry.item->kind == kEKPageItemText &&
            static_cast<const EKTextItem*>(entry.item->data)->charset == 134)
            chinese = static_cast<const EKTextItem*>(entry.item->data);
    ASSERT_TRUE(chinese);
    ASSERT_EQ(3, chinese->count);
    const double* box = chinese->boxes.get();
    const auto ink = BoundsOf(page, [](uint32_t c) { return c != kWhite; }, int32_t(Px(box[0])), int32_t(Px(box[1])),
                              int32_t(Px(chinese->boxes[4 * 2 + 2])), int32_t(Px(box[3])));
    EXPECT_GE(ink[0], 0);
}

// A hand-made run: the glyph origin in millimetres becomes truncated pixels;
// colour components are clamped; the forced colour replaces the run's.
TEST_F(PageTest, TextRunsPlaceGlyphsAndClampColours)
{
    Open();
    CEPKChapter& chapter = Chapter(kPageEmpty);
    __EKPAGELOCATION location;
    auto* page = static_cast<CEPKPage*>(chapter.GetPageByNumber(1, &location));
    ASSERT_TRUE(page);
    int64_t fontId = 0;
    ASSERT_TRUE(Book().RegisterFont(&fontId, nullptr, L"DejaVu Sans", nullptr));

    static const wchar_t kBlock[] = L"\u2588";
    auto run = std::make_unique<EKTextItem>();
    run->fontId = fontId;
    run->fontSize = 20;
    run->color = EKColor{kEKColorRGB, 300, -5, 0, 255};
    run->text = kBlock;
    run->origins.reset(new double[2]{10.0, 20.0});
    run->boxes.reset(new double[4]{10.0, 15.0, 14.0, 21.0});
    run->count = run->capacity = 1;
    EKPageItem* item = new EKPageItem;
    item->data = run.release();
    ASSERT_TRUE(chapter.AppendPageItem(1, item));

    // Where the engine puts the block's bitmap relative to its origin.
    CEPKMPFontEngine& engine = *Book().GetFontEngine();
    ASSERT_TRUE(engine.SelectFontObject(Book().m_fontsById[fontId], 20));
    EKGlyphBitmap glyph;
    int32_t left = 0, top = 0;
    ASSERT_EQ(0, engine.RenderGlyph(0x2588, 1, 0, 0, &glyph, &left, &top));
    CEPKMPFontEngine::ReleaseGlyphBitmap(&glyph);

    const PageBitmap drawn = Draw(kPageEmpty, 1);
    const auto ink = BoundsOf(drawn, [](uint32_t c) { return c != kWhite; });
    ASSERT_GE(ink[0], 0);
    // 10 mm and 20 mm at 96 dpi are 37.79 and 75.59 pixels.
    EXPECT_EQ(37 + left, ink[0]);
    EXPECT_EQ(75 - top, ink[1]);
    const uint32_t inside = drawn.RGB((ink[0] + ink[2]) / 2, (ink[1] + ink[3]) / 2);
    EXPECT_EQ(0x0000FFu, inside);  // alpha 300 draws opaque, red -5 as 0

    EKTextColor forced;
    forced.red = 0;
    forced.green = 200;
    forced.blue = 0;
    ASSERT_EQ(0, Book().SetTextColor(&forced));
    const PageBitmap green = Draw(kPageEmpty, 1);
    EXPECT_EQ(0x00C800u, green.RGB((ink[0] + ink[2]) / 2, (ink[1] + ink[3]) / 2));
    chapter.ReleasePage(page);
}

// A page without items draws its decorations only: an open polyline for a
// box drawn on two sides, two lines for opposite sides, a double border as
// two thin lines; the forced colour recolours borders.
TEST_F(PageTest, BordersStrokeTheirSides)
{
    Open();
    const PageBitmap blank = Draw(kPageEmpty, 1);
    EXPECT_EQ(-1, BoundsOf(blank, [](uint32_t c) { return c != kWhite; })[0]);

    EKDecorationStore& store = *Chapter(kPageEmpty).GetDecorationStore();
    EKBorderAppearance solid;
    solid.widthKind = 1;
    solid.widthLength = EKLength{kEKUnitPx, 2};
    solid.borderStyle = 5;
    solid.color = EKColor{kEKColorRGB, 255, 0, 0, 0};
    EKBorderBox corner{100, 100, 200, 200, 1, 1, 0, 0, 0};
    EKBorderBox sides{300, 100, 400, 200, 1, 0, 1, 0, 0};
    // Edges on pixel centres, so that lines of width 1 cover whole pixels.
    store.bordersUnder[solid][1] = {corner, sides};
    EKBorderAppearance twin = solid;
    twin.widthLength = EKLength{kEKUnitPx, 3};
    twin.borderStyle = 6;
    store.bordersOver[twin][1] = {EKBorderBox{100.5, 400.5, 200.5, 500.5, 1, 1, 1, 1, 0}};

    const PageBitmap page = Draw(kPageEmpty, 1);
    const auto dark = [](uint32_t c) { return Red(c) < 128; };
    // Left and top of the corner box, neither right nor bottom.
    EXPECT_TRUE(dark(page.RGB(100, 150)));
    EXPECT_TRUE(dark(page.RGB(150, 100)));
    EXPECT_FALSE(dark(page.RGB(200, 150)));
    EXPECT_FALSE(dark(page.RGB(150, 200)));
    // Two vertical lines and nothing between them.
    EXPECT_TRUE(dark(page.RGB(300, 150)));
    EXPECT_TRUE(dark(page.RGB(400, 150)));
    EXPECT_FALSE(dark(page.RGB(350, 100)));
    EXPECT_FALSE(dark(page.RGB(350, 200)));
    // Width 3 doubled: lines of width 1 at offsets -1 and +1 from the edge
    // at 100.5, so pixels 99 and 101 with a gap at 100.
    const auto runs = RunsInRow(page, 450, dark, 90, 110);
    ASSERT_EQ(2u, runs.size());
    EXPECT_EQ(std::make_pair(99, 99), runs[0]);
    EXPECT_EQ(std::make_pair(101, 101), runs[1]);

    EKTextColor forced;
    forced.red = 255;
    ASSERT_EQ(0, Book().SetTextColor(&forced));
    const PageBitmap red = Draw(kPageEmpty, 1);
    EXPECT_EQ(0xFF0000u, red.RGB(100, 150));
}

TEST_F(PageTest, RenderRefusesADeviceWithoutPixels)
{
    Open();
    CEPKChapter& chapter = Chapter(kPageItems);
    IEPKPage* page = chapter.GetPageByNumber(1, nullptr);
    ASSERT_TRUE(page);
    __DK_BITMAPBUFFER_DEV device;
    device.lWidth = 10;
    device.lHeight = 10;
    device.nKind = 1;
    device.lStride = 40;
    EKRenderRequest request;
    request.deviceKind = 1;
    request.device = &device;
    EXPECT_EQ(9990065, page->Render(&request));
    // Outside Render nothing draws.
    EKPageItem item;
    EXPECT_EQ(kEPKPageNotDrawing, page->DrawTextRun(&item));
    EXPECT_EQ(kEPKPageNoTextItem, page->DrawTextRun(nullptr));
    EXPECT_EQ(kEPKPageNoShape, page->DrawShape(nullptr));
    chapter.ReleasePage(page);
}

// The drawing is mapped from its view box onto its place: its blue square
// and red circle land side by side inside the 200 by 100 box.
TEST_F(PageTest, DrawingsFollowTheirPlacement)
{
    Open();
    const PageBitmap page = Draw(kPageDrawing, 1);
    const auto blue = BoundsOf(page, [](uint32_t c) { return IsPure(c, 0, 0, 255); });
    const auto red = BoundsOf(page, [](uint32_t c) { return IsPure(c, 255, 0, 0); });
    ASSERT_GE(blue[0], 0);
    ASSERT_GE(red[0], 0);
    EXPECT_NEAR(100, blue[2] - blue[0] + 1, 2);
    EXPECT_NEAR(100, blue[3] - blue[1] + 1, 2);
    EXPECT_NEAR(80, red[2] - red[0] + 1, 3);
    EXPECT_NEAR(blue[0] + 110, red[0], 3);
}

// Links: an in-book link is kind 1, one that leaves the book kind 4; a
// point on the shared edge of two characters gives the earlier one.
TEST_F(PageTest, HitTestsFindLinksAndCharacters)
{
    Open();
    for (const auto& [chapterNumber, kind] : {std::pair{kPageItems, kEPKHitLinkInBook}, {kPageLines, kEPKHitLinkOutside}}) {
        CEPKChapter& chapter = Chapter(chapterNumber);
        auto* page = static_cast<CEPKPage*>(chapter.GetPageByNumber(1, nullptr));
        ASSERT_TRUE(page);
        const EKPageItem* linked = nullptr;
        for (const EKPageEntry& entry : Slot(chapterNumber, 1).entries)
            if (entry.item && (entry.item->linkTarget || entry.item->linkText))
                linked = entry.item.get();
        ASSERT_TRUE(linked) << chapterNumber;
        double box[4];
        ASSERT_TRUE(CEPKPage::GetCharBoxUnion(*linked, 0, -1, box));
        EKHitTestRecord record;
        EXPECT_EQ(1, page->HitTestObject(&record, (box[0] + box[2]) / 2, (box[1] + box[3]) / 2));
        EXPECT_EQ(kind, record.objectKind);
        EXPECT_EQ(3, record.kind);
        EXPECT_EQ(0, page->HitTestObject(&record, 1.0, 1.0));
        if (kind == kEPKHitLinkInBook) {
            ASSERT_TRUE(linked->linkTarget);
            EXPECT_EQ(uint32_t(kPageTarget), linked->linkTarget->chapter);
            EXPECT_STREQ(L"here", linked->linkTarget->anchor);
        } else {
            EXPECT_STREQ(L"http://example.org/", linked->linkText);
        }
        chapter.ReleasePage(page);
    }

    CEPKChapter& chapter = Chapter(kPageEmpty);
    auto* page = static_cast<CEPKPage*>(chapter.GetPageByNumber(1, nullptr));
    ASSERT_TRUE(page);
    auto run = std::make_unique<EKTextItem>();
    static const wchar_t kText[] = L"ab";
    run->text = kText;
    run->origins.reset(new double[4]{0, 1, 1, 1});
    run->boxes.reset(new double[8]{0, 0, 1, 1, 1, 0, 2, 1});
    run->count = run->capacity = 2;
    EKPageItem* item = new EKPageItem;
    item->data = run.release();
    ASSERT_TRUE(chapter.AppendPageItem(1, item));
    EKPageItem* found = nullptr;
    EXPECT_EQ(0, page->GetItemAtPoint(&found, 1.0, 0.5));
    EXPECT_EQ(item, found);
    EXPECT_EQ(1, page->GetItemAtPoint(&found, 1.5, 0.5));
    found = nullptr;
    EXPECT_EQ(-1, page->GetItemAtPoint(&found, 3.0, 0.5));
    EXPECT_EQ(nullptr, found);
    // A run without a link under the point leaves the walk going.
    EKHitTestRecord record;
    EXPECT_EQ(0, page->HitTestObject(&record, 1.0, 0.5));
    chapter.ReleasePage(page);
}

// ---- Chapters ------------------------------------------------------------------------------

TEST_F(PageTest, PagesByNumberLayOutInBatches)
{
    Open();
    CEPKChapter& chapter = Chapter(kPageLong);
    __EKPAGELOCATION location;
    IEPKPage* fifth = chapter.GetPageByNumber(5, &location);
    ASSERT_TRUE(fifth);
    EXPECT_EQ(0, location.result);
    EXPECT_EQ(-1, location.pageCount);
    EXPECT_EQ(5, location.pageNumber);
    EXPECT_EQ(kEPKChapterLayingOut, chapter.GetState());
    EXPECT_GE(chapter.GetPagesLaidOut(), 8);
    EXPECT_LT(chapter.GetPagesLaidOut(), 12);
    EXPECT_GT(location.percent, 0.0);
    chapter.ReleasePage(fifth);

    EXPECT_EQ(nullptr, chapter.GetPageByNumber(0, &location));
    EXPECT_EQ(kEPKChapterPageZero, location.result);

    IEPKPage* last = chapter.GetPageByNumber(-1, &location);
    ASSERT_TRUE(last);
    EXPECT_EQ(kEPKChapterLaidOut, chapter.GetState());
    const int32_t count = location.pageCount;
    EXPECT_GE(count, 20);
    EXPECT_EQ(count, location.pageNumber);
    EXPECT_EQ(last, chapter.GetPageByNumber(-1, &location));
    EXPECT_EQ(nullptr, chapter.GetPageByNumber(count + 1, &location));
    EXPECT_EQ(kEPKChapterPageBeyond, location.result);
    EXPECT_EQ(nullptr, chapter.GetPageByNumber(-count - 1, &location));
    EXPECT_EQ(kEPKChapterPageFromEnd, location.result);

    int32_t counted = 0;
    EXPECT_EQ(0, chapter.CountPages(&counted));
    EXPECT_EQ(count, counted);
    EXPECT_EQ(kEPKChapterNotParsed, chapter.GetState());
    EXPECT_EQ(0, chapter.GetSlotCount());
}

TEST_F(PageTest, EmptyChapterHasOnePage)
{
    Open();
    CEPKChapter& chapter = Chapter(kPageEmpty);
    __EKPAGELOCATION location;
    for (int32_t n : {5, -1, 1}) {
        IEPKPage* page = chapter.GetPageByNumber(n, &location);
        ASSERT_TRUE(page) << n;
        EXPECT_EQ(1, location.pageNumber);
        EXPECT_EQ(1, location.pageCount);
        chapter.ReleasePage(page);
    }
    EXPECT_EQ(nullptr, chapter.GetPageByPosition(__EKFLOWPOSITION{0, 0}, &location));
    EXPECT_EQ(kEPKChapterNoPageRecord, location.result);
    EXPECT_EQ(nullptr, chapter.GetPageByPercent(&location, 0.5));
    EXPECT_EQ(kEPKChapterNoPageRecord, location.result);
}

TEST_F(PageTest, AnchorsResolveOnTheirChapter)
{
    Open();
    CEPKChapter& chapter = Chapter(kPageLong);
    __EKPAGELOCATION location;
    IEPKPage* page = chapter.GetPageByAnchor(L"ePub2DRUX://3#mid", &location);
    ASSERT_TRUE(page) << location.result;
    EXPECT_GT(location.pageNumber, 3);
    const int32_t midElement = location.position.lMainIndex;
    EXPECT_GT(midElement, 0);
    chapter.ReleasePage(page);
    // The identifier alone, the chapter alone, an unknown identifier.
    ASSERT_TRUE(chapter.GetPageByAnchor(L"mid", &location));
    EXPECT_EQ(midElement, location.position.lMainIndex);
    ASSERT_TRUE(chapter.GetPageByAnchor(L"ePub2DRUX://3", &location));
    EXPECT_EQ(1, location.pageNumber);
    ASSERT_TRUE(chapter.GetPageByAnchor(L"nowhere", &location));
    EXPECT_EQ(1, location.pageNumber);
    EXPECT_EQ(0, location.result);

    EXPECT_EQ(nullptr, Chapter(kPageEmpty).GetPageByAnchor(L"ePub2DRUX://3#mid", &location));
    EXPECT_EQ(kEPKChapterOtherChapter, location.result);

    EKAnchorPosition where;
    ASSERT_EQ(0, chapter.GetAnchorPosition(L"ePub2DRUX://3#mid", &where));
    EXPECT_EQ(midElement, where.position.lMainIndex);
    EXPECT_GT(where.percent, 0.2);
    EXPECT_LT(where.percent, 0.6);

    // A position gives its page back.
    IEPKPage* again = chapter.GetPageByPosition(where.position, &location);
    ASSERT_TRUE(again);
    EXPECT_EQ(0, location.result);
    IEPKPage* byPercent = chapter.GetPageByPercent(&location, 1.0);
    ASSERT_TRUE(byPercent);
    EXPECT_GT(location.pageNumber, 10);
}

TEST_F(PageTest, ReleasedPagesStayCachedForAWhile)
{
    for (uint32_t cacheSize : {3u, 0u}) {
        SCOPED_TRACE(cacheSize);
        lectraepub::EpubDocument document;
        std::string error;
        ASSERT_TRUE(document.Open(FixturePath("page.epub"), EKReaderSettings{}, &error));
        __EKLAYOUTPARAM settings = document.Book()->GetLayoutParam();
        settings.pageCacheSize = cacheSize;
        ASSERT_EQ(0, document.Book()->SetLayoutParam(&settings));
        auto& chapter = *static_cast<CEPKChapter*>(document.Book()->GetChapter(kPageLong));
        IEPKPage* first = chapter.GetPageByNumber(1, nullptr);
        ASSERT_TRUE(first);
        chapter.ReleasePage(first);
        if (cacheSize == 0) {
            EXPECT_FALSE(chapter.GetSlot(1)->page);
            continue;
        }
        ASSERT_TRUE(chapter.GetSlot(1)->page);
        for (int32_t n : {2, 3, 4}) {
            EXPECT_TRUE(chapter.GetSlot(1)->page) << n;
            IEPKPage* page = chapter.GetPageByNumber(n, nullptr);
            ASSERT_TRUE(page);
            chapter.ReleasePage(page);
            chapter.ReleasePage(page);  // twice changes nothing
        }
        EXPECT_FALSE(chapter.GetSlot(1)->page);
        for (int32_t n : {2, 3, 4})
            EXPECT_TRUE(chapter.GetSlot(n)->page) << n;
        // A cached page is handed out again as the same object.
        const CEPKPage* cached = chapter.GetSlot(3)->page.get();
        EXPECT_EQ(cached, chapter.GetPageByNumber(3, nullptr));
        // A page taken from the cache and given back, again and again, is
        // listed once: the list holds the kept pages and no more.
        for (int turn = 0; turn < 10; ++turn)
            chapter.ReleasePage(chapter.GetPageByNumber(3, nullptr));
        size_t kept = 0;
        for (int32_t n = 1; n <= chapter.GetSlotCount(); ++n)
            kept += chapter.GetSlot(n)->page && chapter.GetSlot(n)->released ? 1 : 0;
        EXPECT_GE(kept, 1u);
        EXPECT_EQ(kept, chapter.GetCachedPageCount());
    }
}

TEST_F(PageTest, APageLoopGivesUpWhatItDrewAndDrawsTheSamePages)
{
    // A bordered box over several pages (layout.epub's fourth chapter):
    // its border is recorded on every page it spans.
    const auto open = [](lectraepub::EpubDocument& document) {
        std::string error;
        ASSERT_TRUE(document.Open(FixturePath("layout.epub"), EKReaderSettings{}, &error)) << error;
    };
    constexpr int32_t kBordered = 4;
    lectraepub::EpubDocument reference;
    open(reference);
    std::vector<PageBitmap> expected;
    for (int32_t page = 1;; ++page) {
        PageBitmap bitmap;
        int32_t count = 0;
        if (reference.RenderPage(kBordered, page, &bitmap, &count) != 0)
            break;
        expected.push_back(std::move(bitmap));
    }
    ASSERT_GE(expected.size(), 3u);

    // Pages given up as they are drawn: the pages after them draw as before.
    lectraepub::EpubDocument stepped;
    open(stepped);
    auto& chapter = *static_cast<CEPKChapter*>(stepped.Book()->GetChapter(kBordered));
    for (int32_t page = 1; page <= static_cast<int32_t>(expected.size()); ++page) {
        SCOPED_TRACE(page);
        PageBitmap bitmap;
        ASSERT_EQ(0, stepped.RenderPage(kBordered, page, &bitmap));
        EXPECT_EQ(expected[static_cast<size_t>(page) - 1].pixels, bitmap.pixels);
        chapter.ReleasePagesThrough(page);
        for (int32_t given = 1; given <= page; ++given) {
            EXPECT_TRUE(chapter.GetSlot(given)->entries.empty());
            EXPECT_FALSE(chapter.GetSlot(given)->page);
        }
        const EKDecorationStore& store = *chapter.GetDecorationStore();
        for (const auto& [appearance, pages] : store.bordersOver)
            EXPECT_TRUE(pages.empty() || pages.begin()->first > page);
        if (page < chapter.GetPagesLaidOut()) {
            EXPECT_FALSE(chapter.GetSlot(page + 1)->entries.empty());
        }
    }

    // The kit's page loop draws the same pages and keeps nothing of the
    // chapter once its last page is drawn.
    lectraepub::EpubDocument looped;
    open(looped);
    std::vector<PageBitmap> drawn;
    int code = 0;
    EXPECT_EQ(static_cast<int32_t>(expected.size()),
              looped.DrawChapter(kBordered, [&](int32_t, const PageBitmap& bitmap) { drawn.push_back(bitmap); },
                                 &code));
    EXPECT_EQ(0, code);
    ASSERT_EQ(expected.size(), drawn.size());
    for (size_t i = 0; i < drawn.size(); ++i)
        EXPECT_EQ(expected[i].pixels, drawn[i].pixels) << i;
    auto& done = *static_cast<CEPKChapter*>(looped.Book()->GetChapter(kBordered));
    EXPECT_EQ(0, done.GetSlotCount());
    EXPECT_EQ(nullptr, done.GetContent());
}

TEST_F(PageTest, ReleaseKeepsOrDropsTheParsedContent)
{
    Open();
    CEPKChapter& chapter = Chapter(kPageLong);
    ASSERT_TRUE(chapter.GetPageByNumber(2, nullptr));
    const EKChapterContent* content = chapter.GetContent();
    ASSERT_TRUE(content);
    chapter.Release(true);
    EXPECT_EQ(kEPKChapterNotParsed, chapter.GetState());
    EXPECT_EQ(0, chapter.GetSlotCount());
    EXPECT_EQ(content, Book().GetPackage()->spine[kPageLong - 1]->content);
    ASSERT_TRUE(chapter.GetPageByNumber(2, nullptr));
    EXPECT_EQ(content, chapter.GetContent());
    EXPECT_EQ(kEPKChapterLayingOut, chapter.GetState());

    chapter.Release(false);
    EXPECT_EQ(nullptr, Book().GetPackage()->spine[kPageLong - 1]->content);
    ASSERT_TRUE(chapter.GetPageByNumber(2, nullptr));
    EXPECT_TRUE(chapter.GetContent());
}

// A document listed twice in the spine: releasing one position while a
// page of the other is drawn leaves that page's text readable.
TEST_F(PageTest, ASharedDocumentOutlivesTheOtherPosition)
{
    std::string error;
    ASSERT_TRUE(m_document.Open(FixturePath("chapters.epub"), EKReaderSettings{}, &error)) << error;
    auto& first = *static_cast<CEPKChapter*>(Book().GetChapter(2));
    auto& second = *static_cast<CEPKChapter*>(Book().GetChapter(19));
    ASSERT_TRUE(first.GetPageByNumber(1, nullptr));
    IEPKPage* page = second.GetPageByNumber(1, nullptr);
    ASSERT_TRUE(page);
    first.Release(false);
    PageBitmap drawn;
    EXPECT_EQ(0, m_document.RenderPage(19, 1, &drawn));
    EXPECT_GE(BoundsOf(drawn, [](uint32_t c) { return c != kWhite; })[0], 0);
    second.ReleasePage(page);
}

// ---- Lines and the callback ----------------------------------------------------------------

// A paragraph that crosses a page: the new page starts at the offset of
// its first character, and its first run points there.
TEST_F(PageTest, APageStartsInsideAParagraph)
{
    Open();
    CEPKChapter& chapter = Chapter(kPageLong);
    ASSERT_TRUE(chapter.GetPageByNumber(-1, nullptr));
    const EKChapterLayout* record = Book().GetLayout()->GetChapterLayout(kPageLong);
    ASSERT_TRUE(record);
    int32_t inside = 0;
    for (const auto& [page, start] : record->pages) {
        if (start.lSubIndex < 1)
            continue;
        ++inside;
        EXPECT_TRUE(record->positions.count(PositionKey(start.lMainIndex, start.lSubIndex))) << page;
        const EKPageEntry& first = Slot(kPageLong, page).entries.front();
        ASSERT_TRUE(first.item);
        const auto* run = static_cast<const EKTextItem*>(first.item->data);
        const EKTextRun* text = chapter.GetContent()->elements[size_t(start.lMainIndex)]->Run();
        ASSERT_TRUE(text);
        EXPECT_EQ(text->text.GetBuffer() + start.lSubIndex, run->text) << page;
    }
    EXPECT_GT(inside, 0);
}

// In a narrow column: a hyphen from line breaking is a run of its own, and
// an underlined link over two lines records two underlines.
TEST_F(PageTest, NarrowLinesHyphenateAndUnderlineEachRun)
{
    EKReaderSettings settings;
    settings.hyphenation = 2;
    Open(settings);
    CEPKChapter& chapter = Chapter(kPageLines);
    ASSERT_TRUE(chapter.GetPageByNumber(1, nullptr));
    int32_t hyphens = 0;
    for (const EKPageEntry& entry : Slot(kPageLines, 1).entries) {
        if (!entry.item || entry.item->kind != kEKPageItemText)
            continue;
        const auto* run = static_cast<const EKTextItem*>(entry.item->data);
        if (run->count == 1 && run->capacity == 1 && run->text && std::wcscmp(run->text, L"-") == 0)
            ++hyphens;
    }
    EXPECT_GE(hyphens, 1);
    int32_t underlines = 0;
    for (const auto& [appearance, pages] : chapter.GetDecorationStore()->bordersUnder) {
        const auto found = pages.find(1);
        if (found == pages.end())
            continue;
        for (const EKBorderBox& box : found->second)
            underlines += box.bottom && !box.top && !box.left;
    }
    EXPECT_EQ(2, underlines);
}

TEST_F(PageTest, FittedItemsUnderAPixelAddNothing)
{
    Open();
    CEPKChapter& chapter = Chapter(kPageEmpty);
    ASSERT_TRUE(chapter.GetPageByNumber(1, nullptr));
    CEPKCallBack callback(&Book());
    EKSVGGroup drawing;
    const double thin[4] = {0, 0, 0.5, 40};
    EXPECT_TRUE(callback.AddFittedItem(1, kPageEmpty, &drawing, thin));
    EXPECT_TRUE(chapter.GetSlot(1)->entries.empty());
    const double target[4] = {10, 20, 100, 50};
    drawing.view = std::make_unique<EKSVGView>();
    drawing.view->viewBox = {0, 0, 20, 10};
    drawing.view->alignX = drawing.view->alignY = kEKAlignMid;
    EXPECT_TRUE(callback.AddFittedItem(1, kPageEmpty, &drawing, target));
    ASSERT_EQ(1u, chapter.GetSlot(1)->entries.size());
    const float* placement = chapter.GetSlot(1)->entries[0].placement;
    EXPECT_FLOAT_EQ(5.0f, placement[0]);
    EXPECT_FLOAT_EQ(10.0f, placement[4]);
    EXPECT_FLOAT_EQ(20.0f, placement[5]);
    EXPECT_FALSE(callback.AddFittedItem(1, 0, &drawing, target));
    EXPECT_EQ(nullptr, callback.GetDecorationStore(0));
    EXPECT_EQ(nullptr, callback.GetDecorationStore(Book().GetChapterCount() + 1));
    EXPECT_EQ(nullptr, callback.GetDecorationStore(-1));
    EXPECT_FALSE(callback.EnsurePages(0, kPageEmpty));
    int32_t width = 0, height = 0;
    EXPECT_FALSE(callback.GetImageSize(987654, &width, &height));
}

// Fonts: an embedded family wins while embedded fonts are allowed; without
// them it is skipped and "serif" goes through the alias map; answers are
// cached per style, charset and that switch.
TEST_F(PageTest, FontsResolveThroughTheCache)
{
    Open();
    __EKLAYOUTPARAM settings = Book().GetLayoutParam();
    __EKFONTFORCHARSET serif;
    serif.fontName = L"WenQuanYi Zen Hei";
    serif.charset = 0;
    serif.genericFamily = kEKGenericSerif;
    settings.fonts = &serif;
    settings.fontCount = 1;
    ASSERT_EQ(0, Book().SetLayoutParam(&settings));

    EKResource file;
    file.path = L"OEBPS/fonts/missing.ttf";
    CUnicodeString family(L"Book Face");
    EKFontFace face;
    face.id = 424242;
    face.familyName = &family;
    face.files.push_back(&file);
    EKStyle style;
    style.serial = 77;
    style.font = new EKStyleFont;
    style.font->families = {CUnicodeString(L"Book Face"), CUnicodeString(L"serif")};
    style.font->faces = {&face, nullptr};

    CEPKCallBack callback(&Book());
    EKFontReference embedded, plain, again;
    const int64_t embeddedId = callback.GetFont(&embedded, &style, 0, true);
    const int64_t plainId = callback.GetFont(&plain, &style, 0, false);
    ASSERT_NE(0, embeddedId);
    ASSERT_NE(0, plainId);
    EXPECT_NE(embeddedId, plainId);
    EXPECT_EQ("Book Face", epubtest::Utf8(static_cast<EKFontRecord*>(embedded.record)->familyName));
    EXPECT_EQ("WenQuanYi Zen Hei", epubtest::Utf8(static_cast<EKFontRecord*>(plain.record)->familyName));
    const size_t cached = Book().m_fontCache.size();
    EXPECT_EQ(plainId, callback.GetFont(&again, &style, 0, false));
    EXPECT_EQ(plain.record, again.record);
    EXPECT_EQ(cached, Book().m_fontCache.size());
}

}  // namespace

namespace {

// The reader's settings reach the right axes: the horizontal margin left
// and right, the vertical one top and bottom; the indent as given; spacing
// above 50 overrides nothing.
TEST(ReaderSettings, MapOntoTheLayoutRecords)
{
    EKReaderSettings reader;
    reader.pageWidth = 960;
    reader.pageHeight = 480;
    reader.marginX = 96;
    reader.marginY = 48;
    reader.fontSize = 14;
    reader.firstLineIndent = 2.0;
    reader.textAlign = 1;
    __EKLAYOUTPARAM layout;
    __EKPARAGRAPHSTYLE paragraph;
    MapReaderSettings(reader, &layout, &paragraph);
    EXPECT_DOUBLE_EQ(254.0, layout.portraitBox.x1);
    EXPECT_DOUBLE_EQ(127.0, layout.portraitBox.y1);
    EXPECT_DOUBLE_EQ(25.4, layout.portraitMargins.left);
    EXPECT_DOUBLE_EQ(25.4, layout.portraitMargins.right);
    EXPECT_DOUBLE_EQ(12.7, layout.portraitMargins.top);
    EXPECT_DOUBLE_EQ(12.7, layout.portraitMargins.bottom);
    EXPECT_DOUBLE_EQ(14.0, layout.baseFontSize);
    EXPECT_EQ(1, layout.marginRule);
    EXPECT_EQ(kEKOverrideIndent | kEKOverrideAlignment, paragraph.overrides);
    EXPECT_DOUBLE_EQ(2.0, paragraph.firstLineIndent);
    EXPECT_EQ(3, paragraph.alignment);

    reader.firstLineIndent = 0.0;
    reader.lineSpace = 1.5;
    reader.paraSpace = 60;
    reader.textAlign = 7;
    reader.marginRule = 2;
    MapReaderSettings(reader, &layout, &paragraph);
    EXPECT_EQ(2, layout.marginRule);
    EXPECT_EQ(kEKOverrideIndent | kEKOverrideLineGap, paragraph.overrides);
    EXPECT_DOUBLE_EQ(0.0, paragraph.firstLineIndent);
    EXPECT_DOUBLE_EQ(1.5, paragraph.lineGap);
}

}  // namespace
