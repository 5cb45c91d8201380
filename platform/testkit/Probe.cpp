// Pixel probes.
#include "testkit/Probe.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <algorithm>
#include <cstdlib>

namespace plat::test {

// Compares the four 8-bit channels one by one, with the limit included: 0x20 against 0x28 passes
// with a tolerance of 8 and fails with 7. Alpha counts like the other channels.
bool ColorNear(uint32_t actual, uint32_t expected, int tolerance) {
    for (int shift = 0; shift < 32; shift += 8) {
        int a = static_cast<int>((actual >> shift) & 255), e = static_cast<int>((expected >> shift) & 255);
        if (std::abs(a - e) > tolerance) return false;
    }
    return true;
}

void ExpectColor(const Image& image, int x, int y, uint32_t expected, int tolerance) {
    uint32_t actual = image.pixel(x, y);
    char text[96];
    snprintf(text, sizeof text, "pixel (%d, %d) is %08X, expected %08X within %d", x, y, actual, expected, tolerance);
    EXPECT_TRUE(ColorNear(actual, expected, tolerance)) << text;
}

Rect InkBox(const Image& image, uint32_t background, int tolerance) {
    // The box starts inside out, so the first inked pixel sets all four edges; x1 still at -1
    // afterwards means no ink was found.
    int x0 = image.pixelWidth(), y0 = image.pixelHeight(), x1 = -1, y1 = -1;
    for (int y = 0; y < image.pixelHeight(); ++y)
        for (int x = 0; x < image.pixelWidth(); ++x)
            if (!ColorNear(image.pixel(x, y), background, tolerance)) {
                x0 = std::min(x0, x), y0 = std::min(y0, y), x1 = std::max(x1, x), y1 = std::max(y1, y);
            }
    if (x1 < 0) return Rect::null();
    // x1 and y1 are the last inked column and row, hence the + 1: a single inked pixel at (3, 5)
    // gives Rect(3, 5, 1, 1).
    return Rect(x0, y0, x1 - x0 + 1, y1 - y0 + 1);
}

std::vector<InkLine> InkLines(const Image& image, Rect box, uint32_t background, int tolerance) {
    // Clamps the box to the image so that only existing pixels are read. The casts drop fractions,
    // so a maxX of 20.7 makes column 19 the last one scanned.
    const int x0 = std::max(0, static_cast<int>(box.minX()));
    const int x1 = std::min(image.pixelWidth(), static_cast<int>(box.maxX()));
    const int y0 = std::max(0, static_cast<int>(box.minY()));
    const int y1 = std::min(image.pixelHeight(), static_cast<int>(box.maxY()));
    auto inked = [&](int x, int y) { return !ColorNear(image.pixel(x, y), background, tolerance); };
    std::vector<InkLine> lines;
    bool open = false;
    for (int y = y0; y < y1; ++y) {
        // Columns are never negative, so right staying at -1 marks a row without ink.
        int left = x1, right = -1;
        for (int x = x0; x < x1; ++x)
            if (inked(x, y)) left = std::min(left, x), right = std::max(right, x);
        if (right < 0) {
            open = false;
            continue;
        }
        // Starts a band on the first inked row after a blank one. Ink on rows 4, 5 and 8 gives the
        // bands [4, 6) and [8, 9).
        if (!open) lines.push_back(InkLine{y, y, left, right});
        open = true;
        InkLine& line = lines.back();
        // bottom is one past the last inked row, while left and right are themselves inked
        // columns, widened to the extremes over the band's rows.
        line.bottom = y + 1;
        line.left = std::min(line.left, left);
        line.right = std::max(line.right, right);
    }
    return lines;
}

}  // namespace plat::test
