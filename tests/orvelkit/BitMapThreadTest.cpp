// Three renderers share the page bitmap through holds while a fourth thread
// keeps releasing it: every page copied out is whole and of its renderer's
// one colour.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "support/CMKBitMap.h"
#include "engines/base/CMKDocEngineBuilder.h"
#include "render/DKBitmapBuffer.h"
#include "testkit/Harness.h"
#include "ui/Draw.h"

namespace {

// A fault shows up as a count in bad, which the main thread checks once the threads have ended.
TEST(BitMapThreads, HeldPagesStayWholeWhileTheBitmapIsReleased) {
    plat::test::Harness h;
    constexpr int kPages = 60;
    std::atomic<int> renderersDone{0};
    std::atomic<int> bad{0};
    auto renderer = [&](uint32_t colour, int seed) {
        for (int i = 0; i < kPages; ++i) {
            // Sizes that sometimes fit the bitmap and sometimes make it
            // grow, wider than the screen and then taller than the last.
            int64_t width = 100 + (seed * 37 + i * 53) % 1900;
            // Width stays within 100 to 1999 and height within 20 to 299. Seed 1 at i = 27 asks
            // for 1568 by 254, wider than a 1536-pixel screen.
            int64_t height = 20 + (seed * 11 + i * 29) % 280;
            std::shared_ptr<const plat::Image> page;
            {
                // One hold spans the resize, the drawing and the copy; with a gap between them the
                // fourth thread could release the buffer that pbyBuffer points into.
                CMKBitMap::Hold hold;
                if (!CMKBitMap::reSizeMap(plat::Size{double(width), double(height)})) {
                    ++bad;
                    continue;
                }
                CMKBitMap::eraseMap();
                __DK_BITMAPBUFFER_DEV device;
                CMKDocEngineBuilder::setBaseDevOptionWidthHeightWithImage(&device, width, height, true);
                if (!device.pbyBuffer) {
                    ++bad;
                    continue;
                }
                auto* pixels = reinterpret_cast<uint32_t*>(device.pbyBuffer);
                for (int64_t p = 0; p < width * height; ++p) pixels[p] = colour;
                page = CMKDocEngineBuilder::createImageByARGBDataWithContextWidthHeight(device.pbyBuffer, width,
                                                                                       height);
            }
            if (!page || page->pixelWidth() != width || page->pixelHeight() != height) {
                ++bad;
                continue;
            }
            // Checked after the hold has ended, so the image must own its pixels. The colours are
            // written with a zero top byte and read back opaque: 0x00FF0000 as 0xFFFF0000.
            for (int y = 0; y < height; y += 7)
                for (int x = 0; x < width; x += 5)
                    if (page->pixel(x, y) != (colour | 0xFF000000u)) {
                        ++bad;
                        // The break leaves only the inner loop; this ends the outer one.
                        y = int(height);
                        break;
                    }
            // The steps of 5 and 7 can miss the last corner: at width 137 they stop at x = 135.
            if (page->pixel(int(width) - 1, int(height) - 1) != (colour | 0xFF000000u)) ++bad;
        }
        // Reached even after bad pages, since the releasing loop ends only at three.
        ++renderersDone;
    };
    std::vector<std::thread> threads;
    threads.emplace_back(renderer, 0x00FF0000u, 1);
    threads.emplace_back(renderer, 0x0000FF00u, 2);
    threads.emplace_back(renderer, 0x000000FFu, 3);
    threads.emplace_back([&] {
        while (renderersDone.load() < 3) {
            // Taken anew on each pass, so that renderers can get in between releases.
            CMKBitMap::Hold hold;
            CMKBitMap::releaseBitMap();
            std::this_thread::yield();
        }
    });
    for (auto& thread : threads) thread.join();
    EXPECT_EQ(bad.load(), 0);
}

}  // namespace
