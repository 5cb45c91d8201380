// What the program's tests look for in a screenshot: where a picture has ink
// (dark pixels: text and lines) and where it has strong colour, in points
// inside a band of rows, and lectra-read's picture of the same book to
// compare with.
#pragma once

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "core/Files.h"
#include "ui/Draw.h"

namespace apptest {

// Pixels of one kind inside rows [top, bottom) points: their count in
// square points and their box in points.
struct PixelBox {
    double count = 0;
    double left = 1e9, top = 1e9, right = -1, bottom = -1;
};

// Ink: pixels darker than 96 of 255. InkOnItsGround: pixels darker than the
// share 96 / 255 of the lightness most pixels of the rows have, so that a
// pixel counts when dark text covers more than 62 % of it whatever the
// ground (on the window's grey a fixed level counts more of a thin glyph's
// anti-aliased edge than on lectra-read's white). Colour: strong colour.
enum class PixelKind { Ink, InkOnItsGround, Colour };

// Pixel row `y` of `image` and its word at column `x` (0xAARRGGBB), read
// straight from the buffer: the pictures are large and the tests scan them
// several times for each book, so a call a pixel shows in the suite's time.
inline const uint8_t* PixelRow(const plat::Image& image, int y) {
    return image.pixels() + static_cast<size_t>(y) * static_cast<size_t>(image.stride());
}
inline uint32_t PixelWord(const uint8_t* row, int x) {
    uint32_t word;
    std::memcpy(&word, row + 4 * static_cast<size_t>(x), 4);
    return word;
}

inline PixelBox BoxOf(const plat::Image& image, double scale, PixelKind kind, double top, double bottom) {
    // The box is kept in whole pixels and turned into points at the end.
    int pixels = 0, left = INT32_MAX, topRow = INT32_MAX, right = -1, bottomRow = -1;
    const int from = std::max(0, static_cast<int>(top * scale));
    const int to = std::min(image.pixelHeight(), static_cast<int>(bottom * scale));
    const int width = image.pixelWidth();
    const auto lightness = [](uint32_t p) {
        return int((p >> 16) & 0xFF) * 299 + int((p >> 8) & 0xFF) * 587 + int(p & 0xFF) * 114;
    };
    int level = 96 * 1000;
    if (kind == PixelKind::InkOnItsGround) {
        std::vector<int> counts(256, 0);
        for (int y = from; y < to; ++y) {
            const uint8_t* row = PixelRow(image, y);
            for (int x = 0; x < width; ++x) ++counts[static_cast<size_t>(lightness(PixelWord(row, x)) / 1000)];
        }
        const int ground = static_cast<int>(std::max_element(counts.begin(), counts.end()) - counts.begin());
        level = (ground * 1000 + 999) * 96 / 255;
    }
    for (int y = from; y < to; ++y) {
        const uint8_t* row = PixelRow(image, y);
        for (int x = 0; x < width; ++x) {
            const uint32_t p = PixelWord(row, x);
            const int r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
            bool counted;
            if (kind != PixelKind::Colour) {
                counted = lightness(p) < level;
            } else {
                const int high = r > g ? (r > b ? r : b) : (g > b ? g : b);
                const int low = r < g ? (r < b ? r : b) : (g < b ? g : b);
                counted = high - low > 120;
            }
            if (!counted) continue;
            ++pixels;
            if (x < left) left = x;
            if (x > right) right = x;
            if (y < topRow) topRow = y;
            bottomRow = y;
        }
    }
    PixelBox box;
    box.count = pixels / (scale * scale);
    if (pixels > 0) {
        box.left = left / scale;
        box.top = topRow / scale;
        box.right = (right + 1) / scale;
        box.bottom = (bottomRow + 1) / scale;
    }
    return box;
}

// `image` at half its pixels a side, each pixel the mean of four: a picture
// drawn at scale 2 as a display of scale 1 shows it.
inline std::shared_ptr<const plat::Image> Halved(const plat::Image& image) {
    const int w = image.pixelWidth() / 2, h = image.pixelHeight() / 2;
    std::vector<uint32_t> words(static_cast<size_t>(w) * static_cast<size_t>(h));
    for (int y = 0; y < h; ++y) {
        const uint8_t* rows[2] = {PixelRow(image, 2 * y), PixelRow(image, 2 * y + 1)};
        for (int x = 0; x < w; ++x) {
            uint32_t sums[4] = {0, 0, 0, 0};
            for (const uint8_t* row : rows)
                for (int dx = 0; dx < 2; ++dx) {
                    const uint32_t p = PixelWord(row, 2 * x + dx);
                    for (int c = 0; c < 4; ++c) sums[c] += (p >> (8 * c)) & 0xFF;
                }
            uint32_t mean = 0;
            for (int c = 0; c < 4; ++c) mean |= ((sums[c] + 2) / 4) << (8 * c);
            words[static_cast<size_t>(y) * w + x] = mean;
        }
    }
    return plat::Image::copy(reinterpret_cast<const uint8_t*>(words.data()), w, h, w * 4, true);
}

// The same ink or colour in the same places, within a point or two, and as
// much of it within `share` (more where one picture was drawn at another
// scale, whose edges smooth differently).
inline void ExpectSameBox(const PixelBox& shown, const PixelBox& expected, double share = 0.125) {
    EXPECT_NEAR(shown.count, expected.count, expected.count * share + 20);
    if (expected.count < 1) return;
    EXPECT_NEAR(shown.left, expected.left, 3);
    EXPECT_NEAR(shown.top, expected.top, 3);
    EXPECT_NEAR(shown.right, expected.right, 3);
    EXPECT_NEAR(shown.bottom, expected.bottom, 3);
}

// lectra-read's picture of `book` on a screen of `view` ("WxH@S"), with its
// own data folder below `folder`; null when it fails.
inline std::shared_ptr<const plat::Image> LectraReadPicture(const std::string& book, const std::string& view,
                                                            const std::string& folder) {
    const std::string out = folder + "/lectra-read.png";
    const std::string command = std::string(LECTRA_READ_COMMAND) + " '" + book + "' --view " + view + " --home '" +
                                folder + "/read-home' -o '" + out + "' > /dev/null 2>&1 < /dev/null";
    const int status = std::system(command.c_str());
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return nullptr;
    return plat::Image::fromFile(out);
}

// The main job's four books (lectra-read's samples: the DRUX book druxgen
// writes, the PDF pdfgen writes, the plain-text sample and the EPUB the
// fixture writer makes), written into `folder`; their paths, empty when one
// could not be made.
inline std::vector<std::string> MainJobBooks(const std::string& folder) {
    const std::string samples = LECTRA_READ_SAMPLES;
    const std::vector<std::string> books = {folder + "/sample.drux", folder + "/sample.pdf",
                                            folder + "/sample-book.txt", folder + "/sample.epub"};
    const std::string commands[] = {
        std::string(LECTRA_DRUXGEN_COMMAND) + " '" + LECTRA_RENDER_SAMPLES + "/sample-book.txt' '" + books[0] + "'",
        std::string(LECTRA_PDFGEN_COMMAND) + " '" + samples + "/sample-book.pdfgen' '" + books[1] + "'",
        "cp '" + samples + "/sample-book.txt' '" + books[2] + "'",
        "python3 '" + samples + "/../epub-fixtures/make_fixtures.py' --reader-book '" + books[3] + "'"};
    for (const std::string& command : commands)
        if (std::system((command + " > /dev/null").c_str()) != 0) return {};
    return books;
}

}  // namespace apptest
