// Page backgrounds painted into page buffers, written as PNG files and
// probed: white without colour or image, a colour over everything, a
// stretched image, an image repeated from the bottom-left corner, and a
// buffer too small for its page that only gets white.
#include <gtest/gtest.h>

#include <vector>

#include "engines/base/CMKDocEngineBuilder.h"
#include "testkit/Harness.h"
#include "testkit/Probe.h"
#include "ui/Draw.h"

namespace {

// The page as the PNG file the test leaves, read back.
std::shared_ptr<const plat::Image> BackgroundPagePng(plat::test::Harness& h, const std::vector<uint8_t>& pixels,
                                                     int width, int height, const std::string& name) {
    auto page = plat::Image::copy(pixels.data(), width, height, width * 4, true);
    std::string path = h.outputFolder() + "/" + name + ".png";
    EXPECT_TRUE(page && page->writePng(path));
    return plat::Image::fromFile(path);
}

// An image of the given 0xAARRGGBB words, row by row from the top.
std::shared_ptr<const plat::Image> BackgroundImage(const std::vector<uint32_t>& words, int width, int height) {
    return plat::Image::copy(reinterpret_cast<const uint8_t*>(words.data()), width, height, width * 4, true);
}

void PaintBackground(std::vector<uint8_t>& pixels, int width, int height, int64_t size, const plat::Color* color,
                     const std::shared_ptr<const plat::Image>& image, bool stretch) {
    uint8_t* buffer = pixels.data();
    CMKDocEngineBuilder::setEnvironmentBackgroundImageData(&buffer, width, height, size, color, image, stretch);
}

TEST(PageBackground, WhiteFillCoversExactlySizeBytes) {
    plat::test::Harness h;
    auto image = BackgroundImage({0xFF0000FF}, 1, 1);
    const plat::Color red = plat::Color::rgba(1, 0, 0);
    struct Row {
        const char* name;
        int64_t size;
        const plat::Color* color;
        std::shared_ptr<const plat::Image> image;
    } rows[] = {
        {"the whole page", 4 * 4 * 4, nullptr, nullptr},
        {"less than the page", 50, nullptr, nullptr},
        {"more than the page", 90, nullptr, nullptr},
        // A buffer that does not hold the page never gets a drawing
        // context over it, colour or not.
        {"a colour over too small a buffer", 50, &red, nullptr},
        {"an image over too small a buffer", 63, nullptr, image},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        std::vector<uint8_t> pixels(100, 0x11);
        PaintBackground(pixels, 4, 4, row.size, row.color, row.image, true);
        for (size_t i = 0; i < pixels.size(); ++i)
            ASSERT_EQ(pixels[i], i < static_cast<size_t>(row.size) ? 0xFF : 0x11) << "byte " << i;
    }
}

TEST(PageBackground, AColourFillsThePageWithOrWithoutAnImage) {
    plat::test::Harness h;
    const plat::Color colour = plat::Color::rgba(0.2, 0.6, 1.0);
    auto image = BackgroundImage({0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFFFF}, 2, 2);
    for (bool withImage : {false, true}) {
        for (bool stretch : {false, true}) {
            std::vector<uint8_t> pixels(6 * 4 * 4, 0);
            PaintBackground(pixels, 6, 4, pixels.size(), &colour, withImage ? image : nullptr, stretch);
            auto png = BackgroundPagePng(h, pixels, 6, 4, withImage ? "colour-and-image" : "colour");
            ASSERT_TRUE(png);
            for (int y = 0; y < 4; ++y)
                for (int x = 0; x < 6; ++x) plat::test::ExpectColor(*png, x, y, 0xFF3399FF, 1);
        }
    }
}

TEST(PageBackground, AStretchedImageCoversThePageUpright) {
    plat::test::Harness h;
    // Red, green above blue, yellow.
    auto image = BackgroundImage({0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFF00}, 2, 2);
    std::vector<uint8_t> pixels(40 * 30 * 4, 0);
    PaintBackground(pixels, 40, 30, pixels.size(), nullptr, image, true);
    auto png = BackgroundPagePng(h, pixels, 40, 30, "stretched");
    ASSERT_TRUE(png);
    plat::test::ExpectColor(*png, 0, 0, 0xFFFF0000, 2);
    plat::test::ExpectColor(*png, 39, 0, 0xFF00FF00, 2);
    plat::test::ExpectColor(*png, 0, 29, 0xFF0000FF, 2);
    plat::test::ExpectColor(*png, 39, 29, 0xFFFFFF00, 2);
}

TEST(PageBackground, ATiledImageRepeatsFromTheBottomLeftCorner) {
    plat::test::Harness h;
    const std::vector<uint32_t> tile = {0xFF100000, 0xFF200000, 0xFF300000,   // top row
                                        0xFF000010, 0xFF000020, 0xFF000030};  // bottom row
    auto image = BackgroundImage(tile, 3, 2);
    const int width = 7, height = 5;
    std::vector<uint8_t> pixels(width * height * 4, 0);
    PaintBackground(pixels, width, height, pixels.size(), nullptr, image, false);
    auto png = BackgroundPagePng(h, pixels, width, height, "tiled");
    ASSERT_TRUE(png);
    for (int y = 0; y < height; ++y) {
        // The page's bottom row is a tile's bottom row.
        int tileRow = 1 - (height - 1 - y) % 2;
        for (int x = 0; x < width; ++x) {
            SCOPED_TRACE(testing::Message() << "(" << x << ", " << y << ")");
            plat::test::ExpectColor(*png, x, y, tile[tileRow * 3 + x % 3], 1);
        }
    }
}

}  // namespace
