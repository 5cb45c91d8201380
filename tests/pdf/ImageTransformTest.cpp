// The image transform: which path an angle takes, quarter turns as exact
// moves, mirrors from negative scales, bilinear mixing against box
// averages and repetition, 1-bit images scaled to grey, and refused sizes.
#include "pdf/content/SLTransformImage.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

namespace {

// A 24-bit bitmap whose pixel (x, r) has blue x, green r and red 7.
SLBitmap Coordinates(int32_t width, int32_t height)
{
    SLBitmap b;
    EXPECT_TRUE(SLMakeBitmap(width, height, 24, {}, &b));
    for (int32_t r = 0; r < height; ++r)
        for (int32_t x = 0; x < width; ++x) {
            uint8_t* p = b.Row(r) + size_t(x) * 3;
            p[0] = uint8_t(x);
            p[1] = uint8_t(r);
            p[2] = 7;
        }
    return b;
}

// Blue and green of pixel (x, r): where it came from.
std::pair<int, int> From(const SLBitmap& b, int32_t x, int32_t r)
{
    const uint8_t* p = b.Row(r) + size_t(x) * 3;
    return {p[0], p[1]};
}

// The matrix that turns a w x h image by degrees at its own size.
SLMatrix Turn(double degrees, double w, double h)
{
    const double t = degrees * 3.14159265358979 / 180;
    return {w * std::cos(t), w * std::sin(t), -h * std::sin(t), h * std::cos(t), 0, 0};
}

TEST(ImageTransform, AnglesChooseTheirPath)
{
    const SLBitmap in = Coordinates(10, 10);
    struct Case {
        double degrees;
        int32_t general;
    };
    // 89 degrees is one degree from a right angle; 87 is three.
    for (const Case& c : {Case{89, 0}, Case{87, 1}, Case{0, 0}, Case{180, 0}, Case{45, 1}}) {
        SCOPED_TRACE(c.degrees);
        SLBitmap out;
        int32_t general = 0;
        // A window around every turned box.
        const int32_t destination[4] = {-20, -20, 20, 20};
        ASSERT_EQ(SLTransformImage(in, &out, Turn(c.degrees, 10, 10), 0, 0, 41, 41, destination, &general, false,
                                   1000),
                  1);
        EXPECT_EQ(general, c.general);
        EXPECT_GE(out.Width(), 9);
    }
}

// A quarter turn moves every pixel exactly; a half turn and the mirrors
// of negative scales reverse columns, rows or both.
TEST(ImageTransform, QuarterTurnsAndMirrors)
{
    const SLBitmap in = Coordinates(3, 2);
    SLBitmap turned;
    ASSERT_TRUE(SLRotateImage(in, 90, &turned));
    ASSERT_EQ(turned.Width(), 2);
    ASSERT_EQ(turned.Height(), 3);
    for (int32_t i = 0; i < 3; ++i)
        for (int32_t j = 0; j < 2; ++j)
            EXPECT_EQ(From(turned, j, i), std::make_pair(i, 2 - 1 - j));
    ASSERT_TRUE(SLRotateImage(in, 270, &turned));
    for (int32_t i = 0; i < 3; ++i)
        for (int32_t j = 0; j < 2; ++j)
            EXPECT_EQ(From(turned, j, i), std::make_pair(3 - 1 - i, j));

    struct Case {
        const char* name;
        SLMatrix m;
        bool columns;
        bool rows;
    };
    for (const Case& c : {Case{"Upright", {3, 0, 0, 2, 0, 0}, false, false},
                          Case{"NegativeX", {-3, 0, 0, 2, 0, 0}, true, false},
                          Case{"NegativeY", {3, 0, 0, -2, 0, 0}, false, true},
                          Case{"Both", {-3, 0, 0, -2, 0, 0}, true, true}}) {
        SCOPED_TRACE(c.name);
        SLBitmap out;
        const int32_t destination[4] = {0, 0, 2, 1};
        ASSERT_EQ(SLTransformImage(in, &out, c.m, 0, 0, 3, 2, destination, nullptr, false, 1000), 1);
        ASSERT_EQ(out.Width(), 3);
        ASSERT_EQ(out.Height(), 2);
        for (int32_t r = 0; r < 2; ++r)
            for (int32_t x = 0; x < 3; ++x)
                EXPECT_EQ(From(out, x, r), std::make_pair(c.columns ? 2 - x : x, c.rows ? 1 - r : r));
    }
}

// Enlarged both ways, pixels mix with their neighbours; enlarged one way
// and shrunk the other, columns repeat and rows average.
TEST(ImageTransform, BilinearAgainstBoxes)
{
    SLBitmap in;
    ASSERT_TRUE(SLMakeBitmap(2, 2, 24, {}, &in));
    const uint8_t values[2][2] = {{0, 200}, {100, 40}};
    for (int32_t r = 0; r < 2; ++r)
        for (int32_t x = 0; x < 2; ++x)
            std::fill(in.Row(r) + x * 3, in.Row(r) + x * 3 + 3, values[r][x]);
    const int32_t larger[4] = {0, 0, 3, 3};
    SLBitmap out;
    ASSERT_TRUE(SLScaleImage(in, larger, 0, 0, 4, 4, &out));
    // Half-way between 0 and 200, and the first pixel itself.
    EXPECT_EQ(out.Row(0)[3], 100);
    EXPECT_EQ(out.Row(0)[0], 0);
    EXPECT_EQ(out.Row(1)[0], 50);

    SLBitmap tall;
    ASSERT_TRUE(SLMakeBitmap(2, 4, 24, {}, &tall));
    for (int32_t r = 0; r < 4; ++r)
        for (int32_t x = 0; x < 2; ++x)
            std::fill(tall.Row(r) + x * 3, tall.Row(r) + x * 3 + 3, uint8_t(10 * r + 100 * x));
    const int32_t wideFlat[4] = {0, 0, 3, 1};
    ASSERT_TRUE(SLScaleImage(tall, wideFlat, 0, 0, 4, 2, &out));
    ASSERT_EQ(out.Width(), 4);
    ASSERT_EQ(out.Height(), 2);
    // Rows 0 and 1 average to 5, rows 2 and 3 to 25; each column twice.
    const int expected[2][4] = {{5, 5, 105, 105}, {25, 25, 125, 125}};
    for (int32_t r = 0; r < 2; ++r)
        for (int32_t x = 0; x < 4; ++x)
            EXPECT_EQ(out.Row(r)[x * 3], expected[r][x]) << x << "," << r;
}

// Palette images scale straight from their indices to the same pixels as
// their 24-bit expansion does: enlarged both ways (bilinear), shrunk, and
// mixed, whole and through windows, rows stored either way, with an index
// past the palette's end reading black.
TEST(ImageTransform, PaletteImagesScaleLikeTheirExpansion)
{
    for (const int32_t bits : {4, 8}) {
        const std::vector<uint32_t> palette = {0x00102030, 0x00FF8000, 0x0000FF7F, 0x00FFFFFF, 0x00000000, 0x00336699};
        SLBitmap in;
        ASSERT_TRUE(SLMakeBitmap(7, 5, bits, palette, &in));
        for (int32_t r = 0; r < in.Height(); ++r)
            for (int32_t x = 0; x < in.Width(); ++x) {
                // Indices 0 to 6: 6 lies past the palette.
                const int32_t index = (x * 3 + r * 5) % 7;
                uint8_t* row = in.Row(r);
                if (bits == 8)
                    row[x] = uint8_t(index);
                else
                    row[x / 2] = uint8_t(x % 2 ? (row[x / 2] & 0xF0) | index : (row[x / 2] & 0x0F) | index << 4);
            }
        for (const bool topDown : {false, true}) {
            in.header.height = topDown ? -5 : 5;
            SLBitmap expanded;
            ASSERT_TRUE(SLExpandPalette(in, &expanded));
            struct Case {
                int32_t destination[4];
                int32_t window[4];  // first column, first row, width, height
            };
            for (const Case& c : {Case{{0, 0, 20, 16}, {0, 0, 21, 17}}, Case{{0, 0, 20, 16}, {3, 4, 9, 6}},
                                  Case{{0, 0, 2, 1}, {0, 0, 3, 2}}, Case{{0, 0, 13, 2}, {1, 0, 10, 3}}}) {
                for (const bool smooth : {true, false}) {
                    SLBitmap direct, reference;
                    ASSERT_TRUE(SLScaleImage(in, c.destination, c.window[0], c.window[1], c.window[2], c.window[3],
                                             &direct, smooth));
                    ASSERT_TRUE(SLScaleImage(expanded, c.destination, c.window[0], c.window[1], c.window[2],
                                             c.window[3], &reference, smooth));
                    EXPECT_EQ(direct.Bits(), 24);
                    EXPECT_EQ(direct.header.height, reference.header.height);
                    EXPECT_EQ(direct.pixels, reference.pixels)
                        << bits << " bits, top-down " << topDown << ", destination right " << c.destination[2]
                        << ", smooth " << smooth;
                }
            }
        }
    }
}

// A 1-bit image shrunk with the grey switch becomes 8 bits whose palette
// runs from its first colour to its second; without it, it stays 1-bit.
TEST(ImageTransform, OneBitToGray)
{
    SLBitmap in;
    ASSERT_TRUE(SLMakeBitmap(4, 1, 1, {0x000000FF, 0x00FFFFFF}, &in));
    in.Row(0)[0] = 0xB0;  // 1 0 1 1
    const int32_t half[4] = {0, 0, 1, 0};
    SLBitmap gray;
    ASSERT_TRUE(SLScaleImage1Bit(in, half, 0, 0, 2, 1, true, &gray));
    ASSERT_EQ(gray.Bits(), 8);
    ASSERT_EQ(gray.palette.size(), 256u);
    EXPECT_EQ(gray.palette[0], 0x000000FFu);
    EXPECT_EQ(gray.palette[255], 0x00FFFFFFu);
    EXPECT_EQ(gray.palette[51], 0x00333333u | 0xFF);
    EXPECT_EQ(gray.Row(0)[0], 127);
    EXPECT_EQ(gray.Row(0)[1], 255);
    SLBitmap bits;
    ASSERT_TRUE(SLScaleImage1Bit(in, half, 0, 0, 2, 1, false, &bits));
    ASSERT_EQ(bits.Bits(), 1);
    EXPECT_EQ(bits.Row(0)[0] & 0xC0, 0xC0);
    // Through the whole transform with a shrinking matrix.
    SLBitmap through;
    ASSERT_EQ(SLTransformImage(in, &through, {2, 0, 0, 1, 0, 0}, 0, 0, 2, 1, half, nullptr, true, 1000), 1);
    EXPECT_EQ(through.Bits(), 8);
}

// A window of a scaling has the pixels of the whole scaling at its place:
// shrunk (box averages) and enlarged (repetition) along each axis, rows
// stored either way, at 24 bits and from 1 bit to grey.
TEST(ImageTransform, AWindowHasThePixelsOfTheWholeScalingAtItsPlace)
{
    SLBitmap in = Coordinates(23, 17);
    SLBitmap bits;
    ASSERT_TRUE(SLMakeBitmap(23, 17, 1, {0x00000000, 0x00FFFFFF}, &bits));
    for (int32_t r = 0; r < 17; ++r)
        for (int32_t x = 0; x < 23; ++x)
            if ((x * 5 + r * 3) % 7 < 3)
                bits.Row(r)[x / 8] = uint8_t(bits.Row(r)[x / 8] | (0x80 >> (x % 8)));
    for (const bool topDown : {false, true}) {
        in.header.height = topDown ? -17 : 17;
        bits.header.height = in.header.height;
        for (const auto& destination : {std::array<int32_t, 4>{0, 0, 7, 4}, std::array<int32_t, 4>{0, 0, 60, 40},
                                        std::array<int32_t, 4>{0, 0, 7, 40}, std::array<int32_t, 4>{0, 0, 60, 4}}) {
            const int32_t w = destination[2] + 1, h = destination[3] + 1;
            SLBitmap whole, wholeGray;
            ASSERT_TRUE(SLScaleImage(in, destination.data(), 0, 0, w, h, &whole, false));
            ASSERT_TRUE(SLScaleImage1Bit(bits, destination.data(), 0, 0, w, h, true, &wholeGray));
            for (const auto& window : {std::array<int32_t, 4>{1, 2, 4, 2}, std::array<int32_t, 4>{w - 3, h - 2, 3, 2},
                                       std::array<int32_t, 4>{0, h - 1, w, 1}, std::array<int32_t, 4>{2, 0, 1, h}}) {
                SLBitmap part, partGray;
                ASSERT_TRUE(SLScaleImage(in, destination.data(), window[0], window[1], window[2], window[3], &part,
                                         false));
                ASSERT_TRUE(SLScaleImage1Bit(bits, destination.data(), window[0], window[1], window[2], window[3],
                                             true, &partGray));
                ASSERT_EQ(part.Width(), window[2]);
                ASSERT_EQ(part.Height(), window[3]);
                // Bottom-up rows: the window's rows count from the bottom.
                const int32_t first = topDown ? window[1] : h - window[1] - window[3];
                for (int32_t r = 0; r < window[3]; ++r)
                    for (int32_t x = 0; x < window[2]; ++x) {
                        EXPECT_EQ(From(part, x, r), From(whole, window[0] + x, first + r))
                            << "destination " << w << "x" << h << ", window at " << window[0] << "," << window[1]
                            << ", top-down " << topDown;
                        EXPECT_EQ(partGray.Row(r)[x], wholeGray.Row(first + r)[window[0] + x]);
                    }
            }
        }
    }
}

// Enlarged along both axes without smoothing (or kept at its size along
// one), every target pixel is the source pixel at (k * source / target) of
// each axis, counted in stored rows, as a plain nearest-pixel scaling
// written here computes it: at 24 and 32 bits and from 4 and 8-bit
// palettes (an index past the palette's end reading black), whole and
// through windows, rows stored either way.
TEST(ImageTransform, AnEnlargementRepeatsTheSourcePixels)
{
    const std::vector<uint32_t> palette = {0x00102030, 0x00FF8000, 0x0000FF7F, 0x00FFFFFF, 0x00336699};
    for (const int32_t bits : {4, 8, 24, 32}) {
        const int32_t sw = 7, sh = 5;
        SLBitmap in;
        ASSERT_TRUE(SLMakeBitmap(sw, sh, bits, palette, &in));
        // The blue, green and red bytes (and the fourth) of source pixel (x, r).
        auto source = [&](int32_t x, int32_t r) {
            std::array<uint8_t, 4> p{};
            if (bits > 8) {
                std::copy_n(in.Row(r) + size_t(x) * size_t(bits / 8), bits / 8, p.begin());
                return p;
            }
            const int32_t index = bits == 8 ? in.Row(r)[x] : (in.Row(r)[x / 2] >> (x % 2 ? 0 : 4)) & 0xF;
            const uint32_t entry = size_t(index) < palette.size() ? palette[size_t(index)] : 0;
            return std::array<uint8_t, 4>{uint8_t(entry), uint8_t(entry >> 8), uint8_t(entry >> 16), 0};
        };
        for (int32_t r = 0; r < sh; ++r)
            for (int32_t x = 0; x < sw; ++x) {
                // Indices 0 to 6: 5 and 6 lie past the palette.
                const int32_t value = (x * 3 + r * 5) % 7;
                uint8_t* row = in.Row(r);
                if (bits == 8)
                    row[x] = uint8_t(value);
                else if (bits == 4)
                    row[x / 2] = uint8_t(x % 2 ? (row[x / 2] & 0xF0) | value : (row[x / 2] & 0x0F) | value << 4);
                else
                    for (int32_t c = 0; c < bits / 8; ++c)
                        row[size_t(x) * size_t(bits / 8) + size_t(c)] = uint8_t(40 * x + 11 * r + 60 * c);
            }
        const int32_t bytes = bits > 8 ? bits / 8 : 3;
        for (const bool topDown : {false, true}) {
            in.header.height = topDown ? -sh : sh;
            for (const auto& destination : {std::array<int32_t, 4>{0, 0, 19, 12}, std::array<int32_t, 4>{0, 0, 6, 13},
                                            std::array<int32_t, 4>{0, 0, 22, 4}, std::array<int32_t, 4>{0, 0, 6, 4}}) {
                const int32_t w = destination[2] + 1, h = destination[3] + 1;
                for (const auto& window : {std::array<int32_t, 4>{0, 0, w, h}, std::array<int32_t, 4>{2, 1, w - 3, 3},
                                           std::array<int32_t, 4>{w - 1, 0, 1, h}}) {
                    SLBitmap part;
                    ASSERT_TRUE(SLScaleImage(in, destination.data(), window[0], window[1], window[2], window[3],
                                             &part, false));
                    ASSERT_EQ(part.Bits(), bytes * 8);
                    ASSERT_EQ(part.Width(), window[2]);
                    ASSERT_EQ(part.Height(), window[3]);
                    // Bottom-up rows: the window's rows count from the bottom.
                    const int32_t first = topDown ? window[1] : h - window[1] - window[3];
                    for (int32_t r = 0; r < window[3]; ++r)
                        for (int32_t x = 0; x < window[2]; ++x) {
                            const auto expected = source((window[0] + x) * sw / w, (first + r) * sh / h);
                            const uint8_t* got = part.Row(r) + size_t(x) * size_t(bytes);
                            ASSERT_EQ(std::vector<uint8_t>(got, got + bytes),
                                      std::vector<uint8_t>(expected.begin(), expected.begin() + bytes))
                                << bits << " bits, " << w << "x" << h << ", window at " << window[0] << ","
                                << window[1] << ", pixel " << x << "," << r << ", top-down " << topDown;
                        }
                }
            }
        }
    }
}

// Sizes the transform refuses instead of allocating.
TEST(ImageTransform, RefusedSizes)
{
    const SLBitmap in = Coordinates(4, 4);
    SLBitmap out;
    const int32_t huge[4] = {0, 0, 2000000000, 2000000000};
    EXPECT_EQ(SLTransformImage(in, &out, {1e9, 0, 0, 1e9, 0, 0}, 0, 0, 2000000000, 2000000000, huge, nullptr,
                               false, 1000),
              0);
    int32_t general = 0;
    const int32_t destination[4] = {0, 0, 3, 3};
    // A free rotation is mapped only over its window.
    ASSERT_EQ(SLTransformImage(in, &out, Turn(30, 1e9, 1e9), 0, 0, 4, 4, destination, &general, false, 1000), 1);
    EXPECT_EQ(general, 1);
    EXPECT_EQ(out.Width(), 4);
    EXPECT_EQ(out.Height(), 4);
    EXPECT_EQ(SLTransformImage(in, &out, Turn(30, 1e9, 1e9), 0, 0, 1 << 30, 1 << 30, huge, &general, false, 1000), 0);
    EXPECT_EQ(SLTransformImage(in, &out, {0, 0, 0, 0, 0, 0}, 0, 0, 4, 4, destination, &general, false, 1000), 0);
    EXPECT_EQ(SLTransformImage(in, &out, {NAN, 0, 0, 1, 0, 0}, 0, 0, 4, 4, destination, &general, false, 1000), 0);
    EXPECT_FALSE(SLMakeBitmap(1 << 14, 1 << 14, 24, {}, &out));
}

}  // namespace
