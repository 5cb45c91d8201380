// EPUB pages as the engine draws them on the phone's page (375 × 667
// points at scale 2), written as PNG files and probed: the reader's
// background in the margins, a forced text colour as the only ink, a tiled
// background image, and the same page reached two ways.
#include <gtest/gtest.h>

#include <cstring>
#include <set>

#include "EPubTestSupport.h"
#include "engines/base/CMKDocDictKeys.h"
#include "ui/Draw.h"

namespace {

using orvelepub::EPubPage;
using orvelepub::EPubWorld;

constexpr plat::Size kEPubPixelsPage{375, 667};

// The page drawn and written as a PNG into the test's output folder, read
// back; null when the engine drew nothing.
std::shared_ptr<const plat::Image> EPubSnap(EPubWorld& world, CMKEPubEngine& engine,
                                            const std::shared_ptr<CMKEPubDocPageData>& page, const std::string& name) {
    int64_t width = 0, height = 0;
    auto pixels = engine.getPageImageBytesToWidthToHeight(page, &width, &height);
    EXPECT_EQ(750, width);
    EXPECT_EQ(1334, height);
    if (!pixels) return nullptr;
    auto image = plat::Image::copy(pixels.get(), static_cast<int>(width), static_cast<int>(height),
                                   static_cast<int>(width * 4), true);
    const std::string path = world.harness.outputFolder() + "/" + name + ".png";
    EXPECT_TRUE(image->writePng(path));
    return plat::Image::fromFile(path);
}

uint32_t EPubRgb(const plat::Image& image, int x, int y) { return image.pixel(x, y) & 0xFFFFFF; }

TEST(EPubPixels, TheBackgroundColourFillsTheMargins) {
    EPubWorld world(plat::DeviceProfile::phone667());
    CMKSettingData::sharedSetting()->setBackgroundColor(plat::Color::rgba(0.2, 0.4, 0.6, 1));
    auto engine = world.Open("engine.epub");
    ASSERT_NE(nullptr, engine);
    auto page = EPubSnap(world, *engine, EPubPage(1, 1, kEPubPixelsPage), "background");
    ASSERT_NE(nullptr, page);
    // Margins of 10 × 15 points: 20 pixels left and right, 30 top and bottom.
    const uint32_t background = 0x336699;
    for (auto [x, y] : {std::pair{0, 0}, {19, 29}, {749, 0}, {731, 700}, {0, 1333}, {749, 1333}, {400, 1310}})
        EXPECT_EQ(background, EPubRgb(*page, x, y)) << x << "," << y;
    int ink = 0;
    for (int y = 30; y < 1304; y += 2)
        for (int x = 20; x < 730; x += 2) ink += EPubRgb(*page, x, y) != background;
    EXPECT_GT(ink, 1000);
}

TEST(EPubPixels, AForcedTextColourIsTheOnlyInk) {
    EPubWorld world(plat::DeviceProfile::phone667());
    CMKSettingData::sharedSetting()->setTextColor(plat::Color::rgba(1, 0, 0, 1));
    auto engine = world.Open("engine.epub");
    ASSERT_NE(nullptr, engine);
    auto page = EPubSnap(world, *engine, EPubPage(2, 2, kEPubPixelsPage), "forced-red");
    ASSERT_NE(nullptr, page);
    // Red over white, edges blended: full red, green and blue alike.
    int strong = 0, other = 0;
    for (int y = 0; y < page->pixelHeight(); ++y)
        for (int x = 0; x < page->pixelWidth(); ++x) {
            const uint32_t rgb = EPubRgb(*page, x, y);
            const uint32_t red = rgb >> 16, green = (rgb >> 8) & 0xFF, blue = rgb & 0xFF;
            other += red != 0xFF || green != blue;
            strong += green < 64;
        }
    EXPECT_EQ(0, other);
    EXPECT_GT(strong, 1000);
}

TEST(EPubPixels, ATiledBackgroundImageRepeatsIntoTheCorners) {
    EPubWorld world(plat::DeviceProfile::phone667());
    // An 8 × 8 tile of four 4 × 4 quadrants.
    std::vector<uint8_t> tile(8 * 8 * 4);
    const uint32_t quadrants[4] = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFF00};
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) {
            const uint32_t colour = quadrants[(y / 4) * 2 + x / 4];
            std::memcpy(&tile[static_cast<size_t>((y * 8 + x) * 4)], &colour, 4);
        }
    auto setting = CMKSettingData::sharedSetting();
    setting->setBackgroundImage(plat::Image::copy(tile.data(), 8, 8, 32, true));
    setting->setBStretch(false);
    auto engine = world.Open("engine.epub");
    ASSERT_NE(nullptr, engine);
    auto page = EPubSnap(world, *engine, EPubPage(1, 1, kEPubPixelsPage), "tiled");
    ASSERT_NE(nullptr, page);
    const std::set<uint32_t> colours{0xFF0000, 0x00FF00, 0x0000FF, 0xFFFF00};
    // Every corner shows the tile, and the tile repeats every 8 pixels
    // along both edges of the corners' margins.
    for (auto [x, y] : {std::pair{0, 0}, {742, 0}, {0, 1326}, {742, 1326}})
        for (int dy = 0; dy < 8; ++dy)
            for (int dx = 0; dx < 8; ++dx) {
                const uint32_t here = EPubRgb(*page, x + dx, y + dy);
                EXPECT_EQ(1u, colours.count(here)) << x + dx << "," << y + dy;
                if (x == 0) { EXPECT_EQ(here, EPubRgb(*page, x + dx + 8, y + dy)); }
                if (y == 0) { EXPECT_EQ(here, EPubRgb(*page, x + dx, y + dy + 8)); }
            }
}

TEST(EPubPixels, APageReachedByTurningEqualsTheOneANamedPositionGives) {
    EPubWorld world(plat::DeviceProfile::phone667());
    auto engine = world.Open("engine.epub");
    ASSERT_NE(nullptr, engine);
    std::shared_ptr<CMKEPubDocPageData> turned = EPubPage(1, 1, kEPubPixelsPage);
    while (turned && turned->nPageNumber() == 1)
        turned = std::dynamic_pointer_cast<CMKEPubDocPageData>(engine->getDocPageDatafromWithAction(turned, 1));
    ASSERT_NE(nullptr, turned);
    ASSERT_EQ(2, turned->nPageNumber());
    ASSERT_EQ(1, turned->nPageNumberOfChapter());
    auto named = EPubPage(1, 1, kEPubPixelsPage);
    auto position = plat::Dict::make();
    position->set(kCMKPosChapter, int64_t{2});
    position->set(kCMKPosPage, int64_t{1});
    engine->gotoPositionWithPosition(named, position);

    int64_t width = 0, height = 0, namedWidth = 0, namedHeight = 0;
    auto byTurning = engine->getPageImageBytesToWidthToHeight(turned, &width, &height);
    auto byName = engine->getPageImageBytesToWidthToHeight(named, &namedWidth, &namedHeight);
    ASSERT_TRUE(byTurning && byName);
    ASSERT_EQ(width, namedWidth);
    ASSERT_EQ(height, namedHeight);
    EXPECT_EQ(0, std::memcmp(byTurning.get(), byName.get(), static_cast<size_t>(width * height * 4)));
    // The image of the page is as large as the buffer, at the screen's scale.
    auto image = engine->getPageImage(named);
    ASSERT_NE(nullptr, image);
    EXPECT_EQ(750, image->pixelWidth());
    EXPECT_EQ(2.0, image->scale());
}

}  // namespace
