// The mixed book (DRUXMixedBook.h) through the DRUX engine in both layouts:
// its fixed pages drawn with their texts and the picture where the pages
// place them, and its reflowed pages stepped from the first to the last,
// each drawn with ink, the table's rules on its page, the picture's pixels
// on the page that shows it and nowhere else, and every page but the last
// filled to its bottom.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <vector>

#include "DRUXMixedBook.h"
#include "DocEngineTestSupport.h"
#include "engines/drux/CMKDRUXEngine.h"
#include "shared/CMKSettingData.h"
#include "core/Env.h"
#include "testkit/Harness.h"

namespace {

struct DRUXMixedRGB {
    int r, g, b;
};

DRUXMixedRGB DRUXMixedPixel(const uint8_t* pixels, int64_t width, int64_t x, int64_t y) {
    const uint8_t* p = pixels + (y * width + x) * 4;
    return {p[2], p[1], p[0]};
}

bool DRUXMixedIsPicture(DRUXMixedRGB p) {
    return std::abs(p.r - orveltest::kDRUXMixedPictureRGB[0]) <= 6 &&
           std::abs(p.g - orveltest::kDRUXMixedPictureRGB[1]) <= 6 &&
           std::abs(p.b - orveltest::kDRUXMixedPictureRGB[2]) <= 6;
}

bool DRUXMixedIsInk(DRUXMixedRGB p) { return p.r + p.g + p.b < 300 && !DRUXMixedIsPicture(p); }

// What a drawn page shows: text ink and picture pixels in a band of rows,
// and the longest run of ink along a row (a table rule).
struct DRUXMixedProbe {
    int64_t ink = 0, picture = 0, longestRun = 0;
};

DRUXMixedProbe DRUXMixedProbeRows(const uint8_t* pixels, int64_t width, int64_t y0, int64_t y1) {
    DRUXMixedProbe probe;
    for (int64_t y = y0; y < y1; ++y) {
        int64_t run = 0;
        for (int64_t x = 0; x < width; ++x) {
            const DRUXMixedRGB p = DRUXMixedPixel(pixels, width, x, y);
            const bool ink = DRUXMixedIsInk(p);
            probe.ink += ink;
            probe.picture += DRUXMixedIsPicture(p);
            run = ink ? run + 1 : 0;
            probe.longestRun = std::max(probe.longestRun, run);
        }
    }
    return probe;
}

bool DRUXMixedBefore(__DK_FLOWPOSITION a, __DK_FLOWPOSITION b) {
    return a.nParaIndex < b.nParaIndex || (a.nParaIndex == b.nParaIndex && a.nElemIndex < b.nElemIndex);
}

}  // namespace

// A phone of 375 x 667 points at scale 2, appDPI 264, margins 20 x 30
// points: the paint box is 670 x 1214 pixels at (40, 60).
TEST(DRUXMixedBook, ItsPagesShowTextsTableAndPictureInBothLayouts) {
    plat::test::Harness harness;
    plat::Env::current().profile.scale = 2;
    plat::Env::current().profile.screen = plat::Size{375, 667};
    plat::Env::current().profile.idiom = plat::Idiom::Phone;
    auto setting = CMKSettingData::sharedSetting();
    setting->setAppDPI(264);
    setting->setNMarginX(20);
    setting->setNMarginY(30);
    orveltest::OrvelDruxKit kit;
    ASSERT_EQ(0, orveltest::RegisterDRUXMixedFonts());
    auto engine = std::make_shared<CMKDRUXEngine>();
    ASSERT_EQ(CMKDocEngine::kOpenDone, engine->openBookfromPath(kit.Book(orveltest::DRUXMixedBook(), "mixed.drux")));
    ASSERT_EQ(static_cast<uint64_t>(orveltest::kDRUXMixedPages), engine->nTotalPageNumber());
    ASSERT_EQ(CMKDocEngine::kStrategyFlow, engine->getCurrentStrategy());

    // Reflowed pages from the first to the last.
    auto page = std::dynamic_pointer_cast<CMKDRUXDocPageData>(
        CMKDocPageData::sharedWithDocFormatWithPageSize(CMKDocPageData::kDocFormatDRUX, plat::Size{375, 667}));
    ASSERT_NE(nullptr, page);
    int pages = 0, picturePages = 0, tablePages = 0;
    int64_t lastNumber = 1;
    for (; page && pages < 60; ++pages) {
        SCOPED_TRACE(pages);
        int64_t width = 0, height = 0;
        auto pixels = engine->getPageImageBytesToWidthToHeight(page, &width, &height);
        ASSERT_NE(nullptr, pixels);
        ASSERT_EQ(750, width);
        ASSERT_EQ(1334, height);
        const __DK_FLOWPOSITION start = page->posStart(), end = page->posEnd();
        const bool last = page->renderResult().bDocEnd;
        const DRUXMixedProbe whole = DRUXMixedProbeRows(pixels.get(), width, 0, height);
        const DRUXMixedProbe margins = DRUXMixedProbeRows(pixels.get(), width, 0, 60);
        EXPECT_GT(whole.ink + whole.picture, 2000);
        EXPECT_EQ(0, margins.ink + margins.picture);
        // The picture is on the pages whose range holds its paragraph.
        const __DK_FLOWPOSITION picture(orveltest::kDRUXMixedPictureParagraph, 0);
        const bool showsPicture = !DRUXMixedBefore(picture, start) && (last || DRUXMixedBefore(picture, end));
        if (showsPicture) {
            ++picturePages;
            EXPECT_GT(whole.picture, 670 * 200);
        } else {
            EXPECT_EQ(0, whole.picture);
        }
        // The table's rules run across most of the paint box.
        const bool showsTable = start.nParaIndex <= orveltest::kDRUXMixedTableParagraph &&
                                (last || end.nParaIndex > orveltest::kDRUXMixedTableParagraph);
        if (showsTable) ++tablePages;
        EXPECT_EQ(showsTable, whole.longestRun > 600) << whole.longestRun;
        // A page is filled: text or picture reaches its lowest tenth, but on
        // the last page and where the picture does not fit below.
        if (!last && end != picture) {
            const DRUXMixedProbe bottom = DRUXMixedProbeRows(pixels.get(), width, 1274 - 121, 1274);
            EXPECT_GT(bottom.ink + bottom.picture, 200);
        }
        // Page numbers are the fixed pages of the starts.
        EXPECT_LE(lastNumber, page->nPageNumber());
        lastNumber = page->nPageNumber();
        if (last) break;
        auto next = std::dynamic_pointer_cast<CMKDRUXDocPageData>(engine->getDocPageDatafromWithAction(page, 1));
        ASSERT_NE(nullptr, next);
        EXPECT_EQ(end, next->posStart());
        page = next;
    }
    EXPECT_GE(pages, orveltest::kDRUXMixedPages);
    EXPECT_EQ(orveltest::kDRUXMixedPages, lastNumber);
    EXPECT_EQ(1, picturePages);
    EXPECT_EQ(1, tablePages);

    // The fixed pages, fitted to the width: 750 pixels for 210 units.
    engine->setCurrentStrategy(CMKDocEngine::kStrategyFixed);
    const std::vector<double> tops = orveltest::DRUXMixedTops();
    for (int n = 1; n <= orveltest::kDRUXMixedPages; ++n) {
        SCOPED_TRACE(n);
        auto fixed = CMKDocPageData::sharedWithDocFormatWithPageSize(CMKDocPageData::kDocFormatDRUX, plat::Size{375, 667});
        fixed->setNPageNumber(n);
        fixed->setRcPage(plat::Rect(0, 0, 375, 667));
        fixed->setNFitType(1);
        int64_t width = 0, height = 0;
        auto pixels = engine->getPageImageBytesToWidthToHeight(fixed, &width, &height);
        ASSERT_NE(nullptr, pixels);
        ASSERT_EQ(750, width);
        const double k = 750.0 / 210;
        for (int i = 0; i < orveltest::kDRUXMixedParagraphs; ++i) {
            if (orveltest::kDRUXMixedLayout[i].page != n) continue;
            SCOPED_TRACE(i);
            const auto y0 = static_cast<int64_t>(std::lround(tops[static_cast<size_t>(i)] * k));
            const DRUXMixedProbe probe = DRUXMixedProbeRows(pixels.get(), width, y0, y0 + static_cast<int64_t>(6 * k));
            if (i == orveltest::kDRUXMixedPictureParagraph) {
                EXPECT_GT(probe.picture, 400 * 15);
                EXPECT_TRUE(DRUXMixedIsPicture(DRUXMixedPixel(
                    pixels.get(), width,
                    std::lround((orveltest::kDRUXMixedPictureX + orveltest::kDRUXMixedPictureWidth / 2) * k),
                    std::lround((tops[static_cast<size_t>(i)] + orveltest::kDRUXMixedPictureHeight / 2) * k))));
            } else {
                EXPECT_GT(probe.ink, 100);
                EXPECT_EQ(0, probe.picture);
            }
        }
    }
    engine->closeBook();
}
