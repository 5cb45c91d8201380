// The DRUX fixed-layout strategy through the engine over the letter book
// (DRUXLetterBook.h): the fit zoom and page size, page and part rendering
// probed pixel by pixel, crop types, refusals and stepping.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <memory>

#include "DRUXLetterBook.h"
#include "DocEngineTestSupport.h"
#include "engines/drux/CMKDRUXEngine.h"
#include "engines/drux/CMKDRUXFixed.h"
#include "shared/CMKSettingData.h"
#include "core/Env.h"
#include "testkit/Harness.h"

namespace {

struct DRUXFixedRGB {
    int r, g, b;
};

DRUXFixedRGB DRUXFixedPixel(const uint8_t* pixels, int64_t width, int64_t x, int64_t y) {
    const uint8_t* p = pixels + (y * width + x) * 4;
    return {p[2], p[1], p[0]};
}

bool DRUXFixedNear(DRUXFixedRGB pixel, DRUXFixedRGB want, int tolerance = 24) {
    return std::abs(pixel.r - want.r) <= tolerance && std::abs(pixel.g - want.g) <= tolerance &&
           std::abs(pixel.b - want.b) <= tolerance;
}

// The letter book opened by the DRUX engine on a 320 x 480 point screen at
// scale 2, appDPI 72, with the default Western font registered.
class DRUXFixedBook {
public:
    DRUXFixedBook() {
        plat::Env::current().profile.scale = 2;
        plat::Env::current().profile.screen = plat::Size{320, 480};
        CMKSettingData::sharedSetting()->setAppDPI(72);
        DruxKitRegisterFont(L"DefaultAnsiFontName", L"/usr/share/fonts/truetype/dejavu/DejaVuSerif.ttf");
        engine = std::make_shared<CMKDRUXEngine>();
        opened = engine->openBookfromPath(kit.Book(orveltest::DRUXLetterBook(), "letter.drux"));
        crops = std::make_shared<CMKBookCropsInfo>();
        engine->setCropsInfo(crops);
    }
    ~DRUXFixedBook() { engine->closeBook(); }

    std::shared_ptr<CMKDocPageData> Page(int64_t number, int32_t fit = 1) {
        auto page = CMKDocPageData::sharedWithDocFormatWithPageSize(0, plat::Size{320, 480});
        page->setNPageNumber(number);
        page->setRcPage(plat::Rect(0, 0, 320, 480));
        page->setNFitType(fit);
        return page;
    }

    orveltest::OrvelDruxKit kit;
    std::shared_ptr<CMKDRUXEngine> engine;
    std::shared_ptr<CMKBookCropsInfo> crops;
    int32_t opened = 0;
};

}  // namespace

// 8.5 x 11 in at appDPI 72 in 320 x 480 points at scale 2: fitting the
// width gives 640 x 828 pixels; fitting the page min(640/612, 960/792).
TEST(DRUXFixed, PageOfALetterBookFitsTheViewAndIsDrawnInPlace) {
    plat::test::Harness harness;
    DRUXFixedBook book;
    ASSERT_EQ(CMKDocEngine::kOpenDone, book.opened);
    ASSERT_EQ(CMKDocEngine::kStrategyFixed, book.engine->getCurrentStrategy());
    auto page = book.Page(1);
    int64_t width = 0, height = 0;
    auto pixels = book.engine->getPageImageBytesToWidthToHeight(page, &width, &height);
    ASSERT_NE(nullptr, pixels);
    EXPECT_EQ(640, width);
    EXPECT_EQ(828, height);
    EXPECT_DOUBLE_EQ(640.0 / 612, page->dDocZoomScale());
    EXPECT_FALSE(book.engine->isParsedPage(1));

    // Pixels a millimetre at this zoom.
    const double k = 72 / 25.4 * 640.0 / 612;
    auto at = [&](double xmm, double ymm) {
        return DRUXFixedPixel(pixels.get(), width, std::lround(xmm * k), std::lround(ymm * k));
    };
    // Margins are white; the rectangle is red inside and ends at its edges.
    for (auto [x, y] : {std::pair{2.0, 2.0}, {210.0, 275.0}, {95.0, 170.0}, {155.0, 170.0}})
        EXPECT_TRUE(DRUXFixedNear(at(x, y), {255, 255, 255})) << x << "," << y;
    for (auto [x, y] : {std::pair{102.0, 152.0}, {125.0, 170.0}, {148.0, 188.0}})
        EXPECT_TRUE(DRUXFixedNear(at(x, y), {255, 0, 0})) << x << "," << y;
    // The video's poster fills its box.
    for (auto [x, y] : {std::pair{42.0, 202.0}, {60.0, 215.0}, {78.0, 228.0}})
        EXPECT_TRUE(DRUXFixedNear(at(x, y), {0x20, 0x80, 0xC0})) << x << "," << y;
    EXPECT_TRUE(DRUXFixedNear(at(60, 235), {255, 255, 255}));
    // The text leaves ink on its line (its baseline 12 below its place).
    int ink = 0;
    for (double y = 28; y < 46; y += 0.25)
        for (double x = 18; x < 60; x += 0.25)
            if (at(x, y).r < 128) ++ink;
    EXPECT_GT(ink, 20);

    // Fitting the whole page, and the page size in points.
    auto whole = book.Page(1, 0);
    ASSERT_NE(nullptr, book.engine->getPageImageBytesToWidthToHeight(whole, &width, &height));
    const double z = std::min(640.0 / 612, 960.0 / 792);
    EXPECT_DOUBLE_EQ(z, whole->dDocZoomScale());
    EXPECT_EQ(std::lround(612 * z), width);
    EXPECT_EQ(std::lround(792 * z), height);
    const plat::Size size = book.engine->getPageSizeToViewFromRectFitType(1, plat::Rect(0, 0, 320, 480), 1);
    EXPECT_EQ(320, size.width);
    EXPECT_EQ(414, size.height);
}

// The visible part of the page drawn alone matches that region of the whole
// page.
TEST(DRUXFixed, APartIsThatRegionOfThePage) {
    plat::test::Harness harness;
    DRUXFixedBook book;
    ASSERT_EQ(CMKDocEngine::kOpenDone, book.opened);
    int64_t width = 0, height = 0;
    auto page = book.engine->getPageImageBytesToWidthToHeight(book.Page(1), &width, &height);
    ASSERT_NE(nullptr, page);
    auto partPage = book.Page(1);
    partPage->setBDrawPart(true);
    partPage->setRcPart(plat::Rect(100, 200, 150, 150));
    int64_t partW = 0, partH = 0;
    auto part = book.engine->getPageImageBytesToWidthToHeight(partPage, &partW, &partH);
    ASSERT_NE(nullptr, part);
    ASSERT_EQ(300, partW);
    ASSERT_EQ(300, partH);
    int64_t off = 0;
    for (int64_t y = 0; y < partH; ++y)
        for (int64_t x = 0; x < partW; ++x)
            if (!DRUXFixedNear(DRUXFixedPixel(part.get(), partW, x, y),
                               DRUXFixedPixel(page.get(), width, x + 200, y + 400), 48))
                ++off;
    // Edges may be antialiased a little differently.
    EXPECT_LT(off, partW * partH / 100);
    // The region holds some of the red rectangle and of the poster.
    int red = 0;
    for (int64_t y = 0; y < partH; ++y)
        for (int64_t x = 0; x < partW; ++x)
            if (DRUXFixedNear(DRUXFixedPixel(part.get(), partW, x, y), {255, 0, 0})) ++red;
    EXPECT_GT(red, 1000);
}

TEST(DRUXFixed, RefusalsAndStepping) {
    plat::test::Harness harness;
    DRUXFixedBook book;
    ASSERT_EQ(CMKDocEngine::kOpenDone, book.opened);
    int64_t width = -1, height = -1;
    // A part of zero height, page 0, a page past the end, an empty view.
    auto flat = book.Page(1);
    flat->setBDrawPart(true);
    flat->setRcPart(plat::Rect(0, 0, 100, 0));
    EXPECT_EQ(nullptr, book.engine->getPageImageBytesToWidthToHeight(flat, &width, &height));
    EXPECT_EQ(nullptr, book.engine->getPageImageBytesToWidthToHeight(book.Page(0), &width, &height));
    EXPECT_EQ(nullptr, book.engine->getPageImageBytesToWidthToHeight(book.Page(4), &width, &height));
    auto empty = book.Page(1);
    empty->setRcPage(plat::Rect(0, 0, 0, 0));
    EXPECT_EQ(nullptr, book.engine->getPageImageBytesToWidthToHeight(empty, &width, &height));
    EXPECT_EQ(plat::Size(), book.engine->getPageSizeToViewFromRectFitType(1, plat::Rect(), 0));
    // A page that would pass 32,767 pixels on a side is not drawn.
    auto huge = book.Page(1);
    huge->setRcPage(plat::Rect(0, 0, 20000, 20000));
    EXPECT_EQ(nullptr, book.engine->getPageImageBytesToWidthToHeight(huge, &width, &height));
    EXPECT_EQ(-1, width);
    EXPECT_EQ(-1, height);
    // A clipped drawing gives no image (and frees its buffer).
    auto clipped = book.Page(1);
    clipped->setNClipType(1);
    EXPECT_EQ(nullptr, book.engine->getPageImage(clipped));
    EXPECT_NE(nullptr, book.engine->getPageImage(book.Page(1)));
    for (int64_t n = 1; n <= 3; ++n) EXPECT_FALSE(book.engine->isParsedPage(n));

    // Stepping stops at both ends; action 2 answers the page data itself.
    auto first = book.Page(1), last = book.Page(3);
    EXPECT_EQ(nullptr, book.engine->getDocPageDatafromWithAction(first, 0));
    EXPECT_EQ(nullptr, book.engine->getDocPageDatafromWithAction(last, 1));
    EXPECT_EQ(last, book.engine->getDocPageDatafromWithAction(last, 2));
    EXPECT_EQ(nullptr, book.engine->getDocPageDatafromWithAction(last, 7));
    auto second = book.engine->getDocPageDatafromWithAction(first, 1);
    ASSERT_NE(nullptr, second);
    EXPECT_EQ(2, second->nPageNumber());
    EXPECT_EQ(1, first->nPageNumber());
    EXPECT_NE(nullptr, std::dynamic_pointer_cast<CMKDRUXDocPageData>(second));
}

// Crop types: 0 the page, 1 its content box, 2 the reader's rectangle,
// with odd and even pages apart when parity is on.
TEST(DRUXFixed, CropTypesWithParity) {
    plat::test::Harness harness;
    DRUXFixedBook book;
    ASSERT_EQ(CMKDocEngine::kOpenDone, book.opened);
    EXPECT_EQ(plat::Rect(0, 0, 215.9, 279.4), book.engine->getPageRectFromCropsType(1, 0));
    const plat::Rect content = book.engine->getPageRectFromCropsType(1, 1);
    EXPECT_DOUBLE_EQ(10, content.origin.x);
    EXPECT_NEAR(195.9, content.size.width, 1e-9);
    EXPECT_NEAR(259.4, content.size.height, 1e-9);
    book.crops->setRcCropsOdd(plat::Rect(20, 20, 100, 100));
    book.crops->setRcCropsEven(plat::Rect(30, 40, 50, 60));
    struct Row {
        bool parity;
        int64_t page;
        plat::Rect expected;
    };
    const Row rows[] = {{true, 2, plat::Rect(30, 40, 50, 60)},
                        {true, 3, plat::Rect(20, 20, 100, 100)},
                        {false, 2, plat::Rect(20, 20, 100, 100)},
                        {false, 3, plat::Rect(20, 20, 100, 100)}};
    for (const Row& row : rows) {
        book.crops->setIsParityEnabled(row.parity);
        EXPECT_EQ(row.expected, book.engine->getPageRectFromCropsType(row.page, 2)) << row.parity << " " << row.page;
    }
    // The crops reach the drawing: the page is the cropped box fitted.
    book.crops->setECropsType(2);
    book.crops->setIsParityEnabled(true);
    int64_t width = 0, height = 0;
    ASSERT_NE(nullptr, book.engine->getPageImageBytesToWidthToHeight(book.Page(2), &width, &height));
    EXPECT_EQ(640, width);
    EXPECT_EQ(std::lround(640.0 * 60 / 50), height);
}
