// The image decoders through the registry: every format against pictures
// made by its own encoder (or, for BMP, by a writer of the format), bounds
// decoding, sampling, and refusal of what is not an image or is too large.
#include <gtest/gtest.h>

#include <png.h>
#include <tiffio.h>
#include <jpeglib.h>

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "support/ImageFixtures.h"
#include "RenderTestSupport.h"
#include "render/DecoderStream.h"
#include "render/ImageDecoder.h"
#include "render/PixelMath.h"
#include "render/RenderBitmap.h"
#include "render/RenderLimits.h"
#include "render/SkTIFFImageDecoder.h"
#include "support/WholeFile.h"

using namespace rendertest;

namespace {

// Runs one decode over bytes held in memory. Each call builds its own stream, so a test can decode
// the same bytes repeatedly, always from their start. The defaults ask for full pixels and no
// sampling.
bool Decode(const Bytes& file, CRenderBitmap& bitmap, ImageDecodeMode mode = kDecodePixels,
            ImageSampling sampling = {}) {
    CMemoryDecoderStream stream(file.data(), file.size());
    return DecodeImageStream(stream, bitmap, mode, sampling);
}

// Asks the registry which decoder takes the bytes, without decoding them. The decoder found
// belongs to the caller, hence the unique_ptr, and a null result stands for a format nobody
// recognises.
ImageFormat FormatOf(const Bytes& file) {
    CMemoryDecoderStream stream(file.data(), file.size());
    std::unique_ptr<CImageDecoder> d(FindImageDecoder(stream));
    return d ? d->GetFormat() : kImageFormatUnknown;
}

// RGB rows of the test pattern.
std::vector<Bytes> PatternRows(int w, int h, int channels) {
    // With four channels the last one is a straight alpha of x * 40: 0 in column 0, 120 in column
    // 3. From column 7 on it wraps, as 7 * 40 = 280 is stored as 24.
    std::vector<Bytes> rows;
    for (int y = 0; y < h; ++y) {
        Bytes r;
        for (int x = 0; x < w; ++x) {
            r.push_back(PatternR(x, y));
            r.push_back(PatternG(x, y));
            r.push_back(PatternB(x, y));
            if (channels == 4) r.push_back(static_cast<uint8_t>(x * 40));
        }
        rows.push_back(r);
    }
    return rows;
}

// The size is asserted before any pixel is read, so the loop stays within the bitmap. A failed
// ASSERT leaves this helper but not the test that called it.
void ExpectPattern(const CRenderBitmap& b, int w, int h) {
    ASSERT_EQ(b.Width(), w);
    ASSERT_EQ(b.Height(), h);
    ASSERT_TRUE(b.HasPixels());
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            ASSERT_EQ(b.PixelAt(x, y), Opaque(PatternR(x, y), PatternG(x, y), PatternB(x, y))) << x << "," << y;
}

TEST(ImageDecoderTest, RegistrySniffsEachFormat) {
    TempDir dir;
    Bytes tiffII = EncodeTiff(dir.File("a.tif"), 2, 2, 1, 8, PHOTOMETRIC_MINISBLACK, false, Bytes(4, 9));
    Bytes tiffMM = EncodeTiff(dir.File("b.tif"), 2, 2, 1, 8, PHOTOMETRIC_MINISBLACK, true, Bytes(4, 9));
    Bytes notTiff = tiffII;
    notTiff[1] = 'M';  // "IM"
    struct Row {
        const char* what;
        Bytes file;
        ImageFormat format;
    } rows[] = {
        {"II", tiffII, kImageFormatTIFF},
        {"MM", tiffMM, kImageFormatTIFF},
        {"IM", notTiff, kImageFormatUnknown},
        {"BMP", MakeBmp(MakeDib(1, 1, 24, false, {{1, 2, 3}})), kImageFormatBMP},
        {"JPEG", EncodeJpeg(8, 8, 1, [](int, int, int) { return 7; }), kImageFormatJPEG},
        {"PNG", EncodePng(1, 1, PNG_COLOR_TYPE_GRAY, 8, false, {{5}}), kImageFormatPNG},
        {"GIF", EncodeGif(1, 1, 0, 0, 1, 1, false, -1, {0, 0, 0, 255, 255, 255}, {1}), kImageFormatGIF},
        {"text", Bytes{'h', 'e', 'l', 'l', 'o'}, kImageFormatUnknown},
        {"empty", Bytes{}, kImageFormatUnknown},
    };
    // Recognising and decoding have to agree: a file with a known format must also decode, and one
    // without must be refused by the whole decode path too.
    for (const Row& r : rows) {
        EXPECT_EQ(FormatOf(r.file), r.format) << r.what;
        CRenderBitmap b;
        EXPECT_EQ(Decode(r.file, b), r.format != kImageFormatUnknown) << r.what;
    }
}

TEST(ImageDecoderTest, BmpDepthsRowOrdersAndBitFields) {
    const int w = 5, h = 3;
    // BMP stores a pixel as blue, green, red. The fourth byte of the 32-bit rows is 0 throughout,
    // and the expected pixels are still opaque: alpha that is zero everywhere counts as no alpha,
    // unlike the picture with mixed alpha further down.
    auto rgbRows = [&](int bpp) {
        std::vector<Bytes> rows;
        for (int y = 0; y < h; ++y) {
            Bytes r;
            for (int x = 0; x < w; ++x) {
                uint8_t R = PatternR(x, y), G = PatternG(x, y), B = PatternB(x, y);
                if (bpp == 24) r.insert(r.end(), {B, G, R});
                if (bpp == 32) r.insert(r.end(), {B, G, R, 0});
            }
            rows.push_back(r);
        }
        return rows;
    };
    // Both row orders are given the same rows and must give the same picture. A 24-bit row of five
    // pixels is 15 bytes, which the format pads to 16, so a reader that ignored the padding would
    // shift every later row.
    for (bool topDown : {false, true}) {
        for (int bpp : {24, 32}) {
            CRenderBitmap b;
            ASSERT_TRUE(Decode(MakeBmp(MakeDib(w, h, bpp, topDown, rgbRows(bpp))), b)) << bpp;
            ExpectPattern(b, w, h);
            EXPECT_EQ(b.GetFormat(), CRenderBitmap::kARGB32);
        }
    }

    // 32 bits with some alpha: taken as alpha and premultiplied.
    CRenderBitmap alpha;
    // The bytes are blue, green, red, alpha. The first pixel has alpha 255 and keeps its colours;
    // the second has alpha 128, so its colours are scaled down by it.
    ASSERT_TRUE(Decode(MakeBmp(MakeDib(2, 1, 32, true, {{200, 100, 50, 255, 200, 100, 50, 128}})), alpha));
    EXPECT_EQ(alpha.PixelAt(0, 0), Opaque(50, 100, 200));
    EXPECT_EQ(alpha.PixelAt(1, 0), PixelMath::Premultiply(PixelMath::Pack(128, 50, 100, 200)));

    // Bit fields: 5-6-5 in 16 bits and a swapped 32-bit layout.
    Bytes px565 = {0x00, 0xF8, 0xE0, 0x07, 0x1F, 0x00};  // red, green, blue
    CRenderBitmap b565;
    // The 16-bit values are little-endian: bytes 00 F8 are 0xF800, which fills the red mask. Five
    // or six full bits must widen to 255, not to 248 or 252.
    ASSERT_TRUE(Decode(MakeBmp(MakeDib(3, 1, 16, true, {px565}, {}, {0xF800, 0x07E0, 0x001F})), b565));
    EXPECT_EQ(b565.PixelAt(0, 0), Opaque(255, 0, 0));
    EXPECT_EQ(b565.PixelAt(1, 0), Opaque(0, 255, 0));
    EXPECT_EQ(b565.PixelAt(2, 0), Opaque(0, 0, 255));
    CRenderBitmap b555;
    // Without masks, 16 bits are read as 5-5-5. 0x7C00 is then full red; read as 5-6-5 it would be
    // a red of 15 out of 31 with half green.
    ASSERT_TRUE(Decode(MakeBmp(MakeDib(1, 1, 16, true, {{0x00, 0x7C}})), b555));
    EXPECT_EQ(b555.PixelAt(0, 0), Opaque(255, 0, 0));
    CRenderBitmap rgba;
    // The four bytes read as 0x44332211, so the masks pick red 0x11, green 0x22 and blue 0x33. No
    // mask covers the top byte, so 0x44 is not taken as alpha and the pixel is opaque.
    ASSERT_TRUE(Decode(MakeBmp(MakeDib(1, 1, 32, true, {{0x11, 0x22, 0x33, 0x44}}, {}, {0xFF, 0xFF00, 0xFF0000})), rgba));
    EXPECT_EQ(rgba.PixelAt(0, 0), Opaque(0x11, 0x22, 0x33));

    // Palettes: 1, 4 and 8 bits give Index8 with the palette's colours.
    Bytes pal;
    // Palette entries are stored blue, green, red, unused. Entry i is therefore the colour (3i,
    // 2i, i), which makes a swapped red and blue visible.
    for (int i = 0; i < 16; ++i) pal.insert(pal.end(), {uint8_t(i), uint8_t(2 * i), uint8_t(3 * i), 0});
    CRenderBitmap four;
    // The high half of a byte is the left pixel: 0x12, 0x30 holds indices 1, 2, 3 and a padding
    // half. The second row starts with index 15, hence (45, 30, 15).
    ASSERT_TRUE(Decode(MakeBmp(MakeDib(3, 2, 4, false, {{0x12, 0x30}, {0xF0, 0x00}}, pal)), four));
    EXPECT_EQ(four.GetFormat(), CRenderBitmap::kIndex8);
    EXPECT_EQ(four.PixelAt(0, 0), Opaque(3, 2, 1));
    EXPECT_EQ(four.PixelAt(2, 0), Opaque(9, 6, 3));
    EXPECT_EQ(four.PixelAt(0, 1), Opaque(45, 30, 15));
    Bytes mono = {0, 0, 0, 0, 255, 255, 255, 0};
    CRenderBitmap one;
    // Bits run from the highest down. 0xA0 starts 1, 0 for pixels 0 and 1, and pixel 9 is the
    // second bit of 0x40, which is set; this checks the step into the second byte.
    ASSERT_TRUE(Decode(MakeBmp(MakeDib(10, 1, 1, true, {{0xA0, 0x40}}, mono)), one));
    EXPECT_EQ(one.PixelAt(0, 0), Opaque(255, 255, 255));
    EXPECT_EQ(one.PixelAt(1, 0), Opaque(0, 0, 0));
    EXPECT_EQ(one.PixelAt(9, 0), Opaque(255, 255, 255));
    Bytes grey;
    for (int i = 0; i < 256; ++i) grey.insert(grey.end(), {uint8_t(i), uint8_t(i), uint8_t(i), 0});
    CRenderBitmap eight;
    ASSERT_TRUE(Decode(MakeBmp(MakeDib(2, 1, 8, true, {{7, 250}}, grey)), eight));
    EXPECT_EQ(eight.PixelAt(1, 0), Opaque(250, 250, 250));
}

TEST(ImageDecoderTest, DamagedBmpGivesNoBitmap) {
    Bytes good = MakeBmp(MakeDib(4, 4, 24, false, std::vector<Bytes>(4, Bytes(12, 1))));
    // Patches header fields of a copy, leaving the valid file untouched for the next row. In the
    // BMP layout offset 10 holds the start of the pixels, 14 the header size, 18 the width, 28 the
    // bits per pixel and 30 the compression, all little-endian.
    auto with = [&](size_t at, std::initializer_list<uint8_t> bytes) {
        Bytes b = good;
        size_t i = at;
        for (uint8_t v : bytes) b[i++] = v;
        return b;
    };
    struct Row {
        const char* what;
        Bytes file;
    } rows[] = {
        {"truncated rows", Bytes(good.begin(), good.end() - 5)},
        {"header only", Bytes(good.begin(), good.begin() + 30)},
        {"run-length compression", with(30, {1})},
        {"7 bits per pixel", with(28, {7})},
        {"zero width", with(18, {0, 0, 0, 0})},
        {"huge width", with(18, {0xFF, 0xFF, 0xFF, 0x7F})},
        {"header size 200", with(14, {200})},
        {"offset before the header's end", with(10, {20})},
    };
    for (const Row& r : rows) {
        // A refused file must leave the bitmap as empty as it began, size included, so that a
        // caller never sees dimensions without a picture behind them.
        CRenderBitmap b;
        EXPECT_FALSE(Decode(r.file, b)) << r.what;
        EXPECT_FALSE(b.HasPixels()) << r.what;
        EXPECT_EQ(b.Width(), 0) << r.what;
    }
}

TEST(ImageDecoderTest, JpegAgainstLibjpegAndSampling) {
    const int w = 64, h = 48;
    // The channels change slowly or not at all, which a lossy codec keeps well. Green reaches 63 *
    // 3 = 189 and so never wraps into a sharp edge.
    auto sample = [&](int x, int y, int c) { return c == 0 ? SmoothR(x, y, w, h) : c == 1 ? uint8_t(x * 3) : uint8_t(200); };
    Bytes file = EncodeJpeg(w, h, 3, sample);

    // libjpeg's own decode, whole and at a quarter, to compare with.
    auto reference = [&](int scaleNum) {
        jpeg_decompress_struct c;
        jpeg_error_mgr err;
        // The standard error manager ends the process on a fatal error, which is acceptable here
        // because the input was just encoded by libjpeg. It has to outlive the decompressor that
        // points to it.
        c.err = jpeg_std_error(&err);
        jpeg_create_decompress(&c);
        jpeg_mem_src(&c, file.data(), file.size());
        jpeg_read_header(&c, TRUE);
        // The scale and colour space must be set between reading the header, which fills in
        // defaults, and starting, which fixes the output size. The scale is in eighths: sampling
        // by 4 passes 8 / 4 = 2, that is 2/8.
        c.scale_num = scaleNum;
        c.scale_denom = 8;
        c.out_color_space = JCS_RGB;
        jpeg_start_decompress(&c);
        std::vector<Bytes> rows;
        while (c.output_scanline < c.output_height) {
            Bytes row(c.output_width * 3);
            JSAMPROW r = row.data();
            jpeg_read_scanlines(&c, &r, 1);
            rows.push_back(row);
        }
        jpeg_finish_decompress(&c);
        jpeg_destroy_decompress(&c);
        return rows;
    };
    for (int factor : {1, 4}) {
        CRenderBitmap b;
        ASSERT_TRUE(Decode(file, b, kDecodePixels, ImageSampling::Of(factor, factor)));
        // The comparison is exact, so the decoder has to run libjpeg with the same scaling and
        // transform settings as this reference. A change of the decoder's speed or quality options
        // shows up here.
        auto ref = reference(8 / factor);
        ASSERT_EQ(b.Height(), int(ref.size()));
        ASSERT_EQ(b.Width(), w / factor);
        for (int y = 0; y < b.Height(); ++y)
            for (int x = 0; x < b.Width(); ++x)
                ASSERT_EQ(b.PixelAt(x, y), Opaque(ref[y][3 * x], ref[y][3 * x + 1], ref[y][3 * x + 2])) << factor;
    }

    // Factors that libjpeg cannot take whole: 6 = 2 by the codec x 3 by
    // hand; unequal axes.
    CRenderBitmap six;
    ASSERT_TRUE(Decode(file, six, kDecodePixels, ImageSampling::Of(6, 5)));
    // Sizes round down: 64 / 6 gives 10 and 48 / 5 gives 9, the incomplete last block being
    // dropped.
    EXPECT_EQ(six.Width(), w / 6);
    EXPECT_EQ(six.Height(), h / 5);

    // Close to the picture: a lossy codec at quality 95.
    CRenderBitmap whole;
    ASSERT_TRUE(Decode(file, whole));
    // Keeps the largest red error over the whole picture, so one comparison covers every pixel and
    // a failure reports how far off the worst one is.
    int worst = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            worst = std::max(worst, std::abs(int(PixelMath::Red(whole.PixelAt(x, y))) - sample(x, y, 0)));
    EXPECT_LE(worst, 8);

    // Grey and progressive; CMYK stored inverted with an Adobe marker.
    CRenderBitmap grey;
    ASSERT_TRUE(Decode(EncodeJpeg(16, 16, 1, [](int, int, int) { return 90; }, 95, true), grey));
    EXPECT_NEAR(PixelMath::Red(grey.PixelAt(5, 5)), 90, 2);
    EXPECT_EQ(PixelMath::Red(grey.PixelAt(5, 5)), PixelMath::Blue(grey.PixelAt(5, 5)));
    CRenderBitmap cmyk;
    ASSERT_TRUE(Decode(EncodeJpeg(16, 16, 4, [](int, int, int c) { return c == 0 ? 0 : 255; }), cmyk));
    // Stored inverted: cyan full, no magenta, yellow or black -> (0, 255, 255).
    EXPECT_NEAR(PixelMath::Red(cmyk.PixelAt(3, 3)), 0, 3);
    EXPECT_NEAR(PixelMath::Green(cmyk.PixelAt(3, 3)), 255, 3);

    // A stream cut short keeps what was decoded.
    Bytes cut(file.begin(), file.begin() + file.size() * 2 / 3);
    CRenderBitmap partial;
    // Success and the full width are what is promised for a cut stream; the pixels past the cut
    // are not compared. The other formats tested with cut files refuse them.
    EXPECT_TRUE(Decode(cut, partial));
    EXPECT_EQ(partial.Width(), w);
    // Garbage after the start marker is refused.
    Bytes junk = {0xFF, 0xD8, 0xFF, 0x00, 0x01, 0x02};
    CRenderBitmap none;
    EXPECT_FALSE(Decode(junk, none));
}

TEST(ImageDecoderTest, PngColourTypesAndInterlace) {
    const int w = 9, h = 7;
    for (bool interlaced : {false, true}) {
        CRenderBitmap rgb;
        ASSERT_TRUE(Decode(EncodePng(w, h, PNG_COLOR_TYPE_RGB, 8, interlaced, PatternRows(w, h, 3)), rgb));
        ExpectPattern(rgb, w, h);
    }
    CRenderBitmap rgba;
    ASSERT_TRUE(Decode(EncodePng(w, h, PNG_COLOR_TYPE_RGB_ALPHA, 8, false, PatternRows(w, h, 4)), rgba));
    // Column 3 has alpha 3 * 40 = 120, and the bitmap holds premultiplied colours. Column 0 has
    // alpha 0, so the whole pixel becomes 0 whatever colour the file stored.
    EXPECT_EQ(rgba.PixelAt(3, 2), PixelMath::Premultiply(PixelMath::Pack(120, PatternR(3, 2), PatternG(3, 2), PatternB(3, 2))));
    EXPECT_EQ(rgba.PixelAt(0, 0), 0u);

    // 16-bit grey, palette with transparency, 2-bit grey.
    CRenderBitmap grey16;
    // PNG samples of 16 bits are big-endian, so the first is 0x1234 and comes out as 0x12 in eight
    // bits.
    ASSERT_TRUE(Decode(EncodePng(2, 1, PNG_COLOR_TYPE_GRAY, 16, false, {{0x12, 0x34, 0xFF, 0xFF}}), grey16));
    EXPECT_EQ(grey16.PixelAt(0, 0), Opaque(0x12, 0x12, 0x12));
    EXPECT_EQ(grey16.PixelAt(1, 0), Opaque(255, 255, 255));
    CRenderBitmap pal;
    // The transparency list has one entry, making palette index 0 fully transparent. Index 1 lies
    // past the end of the list and is opaque, as PNG defines it.
    ASSERT_TRUE(Decode(EncodePng(2, 1, PNG_COLOR_TYPE_PALETTE, 8, false, {{0, 1}}, {10, 20, 30, 40, 50, 60}, {0}), pal));
    EXPECT_EQ(pal.PixelAt(0, 0), 0u);
    EXPECT_EQ(pal.PixelAt(1, 0), Opaque(40, 50, 60));
    CRenderBitmap two;
    // 0x1B is 00 01 10 11 in binary, the samples 0 to 3 from left to right. The largest must
    // spread to 255.
    ASSERT_TRUE(Decode(EncodePng(4, 1, PNG_COLOR_TYPE_GRAY, 2, false, {{0x1B}}), two));
    EXPECT_EQ(two.PixelAt(0, 0), Opaque(0, 0, 0));
    EXPECT_EQ(two.PixelAt(3, 0), Opaque(255, 255, 255));

    // Sampled by 3 across and 2 down: the block centres.
    CRenderBitmap sampled;
    ASSERT_TRUE(Decode(EncodePng(w, h, PNG_COLOR_TYPE_RGB, 8, false, PatternRows(w, h, 3)), sampled,
                       kDecodePixels, ImageSampling::Of(3, 2)));
    ASSERT_EQ(sampled.Width(), 3);
    // Seven rows in blocks of two give three, and the last row is dropped.
    ASSERT_EQ(sampled.Height(), 3);
    // A block's centre is its index times the factor plus half the factor, rounded down: across 1
    // * 3 + 1 = 4, down 2 * 2 + 1 = 5.
    EXPECT_EQ(sampled.PixelAt(1, 2), Opaque(PatternR(4, 5), PatternG(4, 5), PatternB(4, 5)));

    // A broken checksum or a cut stream fails.
    Bytes file = EncodePng(w, h, PNG_COLOR_TYPE_RGB, 8, false, PatternRows(w, h, 3));
    Bytes cut(file.begin(), file.begin() + file.size() / 2);
    Bytes crc = file;
    // The eight signature bytes, the chunk's length and type at four bytes each, and 13 bytes of
    // header data put the checksum at byte 29.
    crc[29] ^= 0xFF;  // inside IHDR's checksum
    for (const Bytes* bad : {&cut, &crc}) {
        CRenderBitmap b;
        EXPECT_FALSE(Decode(*bad, b));
        EXPECT_FALSE(b.HasPixels());
    }
}

TEST(ImageDecoderTest, GifFirstImageOnItsScreen) {
    std::vector<uint8_t> palette = {0, 0, 0, 255, 0, 0, 0, 255, 0, 0, 0, 255};
    // Nine rows give each of the four interlace passes something to place: rows 0 and 8, then 4,
    // then 2 and 6, then the odd ones. Rows stored in file order without reordering would fail the
    // checks at rows 2 and 8.
    const int w = 5, h = 9;
    std::vector<uint8_t> idx;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) idx.push_back(static_cast<uint8_t>((x + y) % 4));
    for (bool interlaced : {false, true}) {
        CRenderBitmap b;
        // The screen is 8 by 12 and the image sits at (2, 1), so screen pixel (x, y) shows image
        // pixel (x - 2, y - 1). The bitmap takes the size of the screen, not of the image.
        ASSERT_TRUE(Decode(EncodeGif(8, 12, 2, 1, w, h, interlaced, 0, palette, idx), b)) << interlaced;
        ASSERT_EQ(b.Width(), 8);
        ASSERT_EQ(b.Height(), 12);
        EXPECT_EQ(b.PixelAt(0, 0), 0u);               // outside the image
        EXPECT_EQ(b.PixelAt(2, 1), 0u);               // index 0 is transparent
        EXPECT_EQ(b.PixelAt(3, 1), Opaque(255, 0, 0));
        EXPECT_EQ(b.PixelAt(2, 3), Opaque(0, 255, 0));  // (0 + 2) % 4
        EXPECT_EQ(b.PixelAt(5, 9), Opaque(0, 0, 255));  // (3 + 8) % 4
    }
    Bytes file = EncodeGif(4, 4, 0, 0, 4, 4, false, -1, palette, std::vector<uint8_t>(16, 3));
    CRenderBitmap bounds;
    ASSERT_TRUE(Decode(file, bounds, kDecodeBounds));
    EXPECT_EQ(bounds.Width(), 4);
    EXPECT_FALSE(bounds.HasPixels());
    Bytes cut(file.begin(), file.end() - 6);
    CRenderBitmap b;
    EXPECT_FALSE(Decode(cut, b));
}

TEST(ImageDecoderTest, TiffGreyAndColour) {
    TempDir dir;
    auto greyData = [](int w, int h) {
        Bytes d;
        for (int i = 0; i < w * h; ++i) d.push_back(static_cast<uint8_t>(i * 7));
        return d;
    };
    // The number of pixels chooses the format, not the width: 10 by 500 is narrow but has 5,000
    // pixels and becomes Index8, while 64 by 64 is exactly 4,096 and does not.
    struct Row {
        int w, h;
        bool bigEndian;
        CRenderBitmap::Format format;
    } rows[] = {
        {64, 64, false, CRenderBitmap::kARGB32},  // 4,096 pixels still go to 32 bits
        {65, 64, false, CRenderBitmap::kIndex8},
        {65, 64, true, CRenderBitmap::kIndex8},
        {10, 500, false, CRenderBitmap::kIndex8},
    };
    for (const Row& r : rows) {
        Bytes file = EncodeTiff(dir.File("g.tif"), r.w, r.h, 1, 8, PHOTOMETRIC_MINISBLACK, r.bigEndian, greyData(r.w, r.h));
        CRenderBitmap b;
        ASSERT_TRUE(Decode(file, b)) << r.w;
        EXPECT_EQ(b.GetFormat(), r.format) << r.w;
        ASSERT_EQ(b.Width(), r.w);
        ASSERT_EQ(b.Height(), r.h);
        // First, middle and last rows at both edges are enough to reveal a wrong stride or a
        // shifted row, since the expected value depends on the position in the whole raster.
        for (int y : {0, r.h / 2, r.h - 1}) {
            for (int x : {0, r.w - 1}) {
                uint8_t v = static_cast<uint8_t>((y * r.w + x) * 7);
                ASSERT_EQ(b.PixelAt(x, y), Opaque(v, v, v)) << r.w << " " << x << "," << y;
            }
        }
    }

    // Colour goes to 32 bits at any size; white-is-zero grey is inverted.
    Bytes rgb;
    // 70 by 70 is 4,900 pixels, past the limit at which grey turns to Index8, so the format check
    // below shows that the limit does not apply to colour.
    for (const Bytes& row : PatternRows(70, 70, 3)) rgb.insert(rgb.end(), row.begin(), row.end());
    CRenderBitmap colour;
    ASSERT_TRUE(Decode(EncodeTiff(dir.File("c.tif"), 70, 70, 3, 8, PHOTOMETRIC_RGB, false, rgb), colour));
    EXPECT_EQ(colour.GetFormat(), CRenderBitmap::kARGB32);
    ExpectPattern(colour, 70, 70);
    CRenderBitmap white;
    ASSERT_TRUE(Decode(EncodeTiff(dir.File("w.tif"), 80, 80, 1, 8, PHOTOMETRIC_MINISWHITE, false, Bytes(6400, 10)), white));
    EXPECT_EQ(white.PixelAt(1, 1), Opaque(245, 245, 245));

    // Bounds only: the size without reading any strip, so a file whose strip
    // is missing still answers.
    Bytes file = EncodeTiff(dir.File("b.tif"), 65, 64, 1, 8, PHOTOMETRIC_MINISBLACK, false, greyData(65, 64));
    Bytes headerOnly = file;
    // Just the samples are overwritten. The tag directory behind them has to stay intact, because
    // the size is read from it.
    std::memset(headerOnly.data() + 8, 0xEE, 65 * 64);  // the strip, right after the header
    CRenderBitmap bounds;
    ASSERT_TRUE(Decode(headerOnly, bounds, kDecodeBounds));
    EXPECT_EQ(bounds.Width(), 65);
    EXPECT_EQ(bounds.Height(), 64);
    EXPECT_FALSE(bounds.HasPixels());
    // Sixteen bytes keep the header but lose the directory it points to, so there is no size to
    // report and the file is refused.
    Bytes cut(file.begin(), file.begin() + 16);
    CRenderBitmap none;
    EXPECT_FALSE(Decode(cut, none));
}

// The orientation tag turns the stored rows: right-to-left rows are mirrored
// and bottom-to-top ones flipped (the left-top family as the top-left one,
// as libtiff reads them). A grey image past 4,096 pixels is decoded to one
// byte a pixel; the 32-bit one below that size is the reference, turned by
// libtiff itself.
TEST(ImageDecoderTest, TiffOrientationsTurnTheGreyRasterAsTheColourOne) {
    TempDir dir;
    const int w = 65, h = 64;
    Bytes grey;
    for (int i = 0; i < w * h; ++i) grey.push_back(static_cast<uint8_t>(i * 7 + i / w));
    // The flags say where an output pixel is fetched from. Orientations 5 to 8 repeat the flags of
    // 1 to 4: rows and columns are not exchanged, so the output keeps the stored width and height.
    struct Turn {
        int orientation;
        bool mirrored, flipped;
    } turns[] = {{1, false, false}, {2, true, false}, {3, true, true}, {4, false, true},
                 {5, false, false}, {6, true, false}, {7, true, true}, {8, false, true}};
    for (const Turn& t : turns) {
        CRenderBitmap small, large;
        // The copy merely sets the size; the loop below replaces each value with the left 64
        // columns of the large picture. The rows have to be copied one by one because their
        // lengths differ, 64 against 65.
        Bytes smallData(grey.begin(), grey.begin() + 64 * 64);
        for (int y = 0; y < 64; ++y)
            for (int x = 0; x < 64; ++x) smallData[y * 64 + x] = grey[y * w + x];
        ASSERT_TRUE(Decode(EncodeTiff(dir.File("s.tif"), 64, 64, 1, 8, PHOTOMETRIC_MINISBLACK, false, smallData,
                                      t.orientation),
                           small))
            << t.orientation;
        ASSERT_TRUE(Decode(EncodeTiff(dir.File("l.tif"), w, h, 1, 8, PHOTOMETRIC_MINISBLACK, false, grey, t.orientation),
                           large))
            << t.orientation;
        // These two checks make sure that both decoding paths are really exercised: 4,096 pixels
        // take the 32-bit one and 4,160 the Index8 one.
        ASSERT_EQ(small.GetFormat(), CRenderBitmap::kARGB32);
        ASSERT_EQ(large.GetFormat(), CRenderBitmap::kIndex8);
        // Mismatches are counted, not reported singly, so a wrong turn gives one failure per
        // orientation instead of thousands.
        int wrong = 0;
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                // For orientation 3, output pixel (0, 0) comes from stored column 64 of row 63,
                // the opposite corner.
                int sx = t.mirrored ? w - 1 - x : x, sy = t.flipped ? h - 1 - y : y;
                uint8_t v = grey[sy * w + sx];
                if (large.PixelAt(x, y) != Opaque(v, v, v)) ++wrong;
            }
        }
        EXPECT_EQ(wrong, 0) << "orientation " << t.orientation;
        // The 32-bit reference turned the same way (its own 64 columns).
        for (int y : {0, 31, 63}) {
            for (int x : {0, 40, 63}) {
                int sx = t.mirrored ? 63 - x : x, sy = t.flipped ? 63 - y : y;
                uint8_t v = smallData[sy * 64 + sx];
                EXPECT_EQ(small.PixelAt(x, y), Opaque(v, v, v)) << "orientation " << t.orientation;
            }
        }
    }
}

TEST(ImageDecoderTest, PixelCapIsCheckedBeforeAllocating) {
    // The cap is shared by the whole process, so it is saved here and put back at the end. The
    // checks in this test are EXPECTs for that reason: an ASSERT would return early and leave the
    // cap of 100 to the tests that follow.
    int64_t saved = GetImagePixelCap();
    SetImagePixelCap(100);
    TempDir dir;
    // Each picture has 400 pixels, four times the cap. The order matters below: the JPEG is taken
    // by its index 1, and the TIFF must stay last to be left out of the sampled loop.
    std::vector<Bytes> files = {
        MakeBmp(MakeDib(20, 20, 24, false, std::vector<Bytes>(20, Bytes(60, 0)))),
        EncodeJpeg(20, 20, 1, [](int, int, int) { return 1; }),
        EncodePng(20, 20, PNG_COLOR_TYPE_GRAY, 8, false, std::vector<Bytes>(20, Bytes(20, 0))),
        EncodeGif(20, 20, 0, 0, 20, 20, false, -1, {0, 0, 0, 1, 1, 1}, std::vector<uint8_t>(400, 0)),
        EncodeTiff(dir.File("t.tif"), 20, 20, 1, 8, PHOTOMETRIC_MINISBLACK, false, Bytes(400, 0)),
    };
    for (const Bytes& f : files) {
        CRenderBitmap b;
        EXPECT_FALSE(Decode(f, b)) << FormatOf(f);
        EXPECT_FALSE(b.HasPixels());
    }
    // Sampled down below the cap, the same images decode (TIFF is decoded
    // whole and stays refused).
    for (size_t i = 0; i + 1 < files.size(); ++i) {
        CRenderBitmap b;
        // Halving both axes gives 10 by 10, exactly 100 pixels, so a picture that just reaches the
        // cap is accepted.
        EXPECT_TRUE(Decode(files[i], b, kDecodePixels, ImageSampling::Of(2, 2))) << FormatOf(files[i]);
    }
    // A JPEG's bounds are read at its full size whatever the cap, so that
    // it can then be asked for sampled down to the size it is drawn at.
    CRenderBitmap bounds;
    EXPECT_TRUE(Decode(files[1], bounds, kDecodeBounds));
    EXPECT_EQ(bounds.Width(), 20);
    EXPECT_FALSE(bounds.HasPixels());
    SetImagePixelCap(saved);
}

}  // namespace

namespace {

// The data root comes from the environment, or else is taken relative to the working directory.
// The null check is needed because a std::string cannot be built from a null pointer.
std::string DataPath(const std::string& relative) {
    const char* root = std::getenv("LECTRA_TEST_DATA");
    return std::string(root ? root : "tests/data") + "/" + relative;
}

Bytes ReadFile(const std::string& path) {
    // Binary mode keeps the bytes as they are on platforms that would otherwise translate line
    // ends.
    std::ifstream in(path, std::ios::binary);
    return testsupport::ReadWholeStream<Bytes>(in);
}

// A binary PNM file's samples (P5 grey or P6 colour, maxval 255).
Bytes PnmSamples(const Bytes& file, int* width, int* height) {
    std::string head(file.begin(), file.begin() + std::min<size_t>(file.size(), 64));
    int fields = 0, values[3] = {};
    size_t i = 2;
    // Reads width, height and maxval after the two-byte magic, and expects a header without
    // comment lines. For "P6", newline, "4 3", newline, "255", newline, i stops at 10, on the last
    // newline.
    while (fields < 3 && i < head.size()) {
        while (i < head.size() && std::isspace(static_cast<unsigned char>(head[i]))) ++i;
        int v = 0;
        while (i < head.size() && std::isdigit(static_cast<unsigned char>(head[i]))) v = v * 10 + (head[i++] - '0');
        values[fields++] = v;
    }
    *width = values[0];
    *height = values[1];
    // Exactly one whitespace byte separates the header from the samples. Skipping more would eat
    // samples whose values happen to be those of blanks or newlines.
    return Bytes(file.begin() + static_cast<long>(i + 1), file.end());
}

TEST(ImageDecoderTest, JpegMatchesTheReferenceDecoder) {
    // Streams made by cjpeg and decoded by djpeg (tests/data/filter): the
    // same codec settings give the same samples.
    for (const char* name : {"dct_baseline", "dct_progressive", "dct_gray"}) {
        Bytes jpeg = ReadFile(DataPath(std::string("filter/") + name + ".jpg"));
        bool grey = std::string(name) == "dct_gray";
        Bytes pnm = ReadFile(DataPath(std::string("filter/") + name + (grey ? ".pgm" : ".ppm")));
        ASSERT_FALSE(jpeg.empty()) << name;
        int w = 0, h = 0;
        Bytes ref = PnmSamples(pnm, &w, &h);
        CRenderBitmap b;
        ASSERT_TRUE(Decode(jpeg, b)) << name;
        ASSERT_EQ(b.Width(), w);
        ASSERT_EQ(b.Height(), h);
        int comps = grey ? 1 : 3;
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                // Widening y before multiplying keeps the offset from being computed in int. Grey
                // files have one sample a pixel, the others three.
                const uint8_t* s = ref.data() + (size_t(y) * w + x) * comps;
                uint32_t want = grey ? Opaque(s[0], s[0], s[0]) : Opaque(s[0], s[1], s[2]);
                ASSERT_EQ(b.PixelAt(x, y), want) << name << " " << x << "," << y;
            }
        }
    }
    // CMYK stored inverted under an Adobe marker: red = c' x k' / 255 of the
    // stored samples (the raw file holds them as the codec reads them).
    Bytes cmyk = ReadFile(DataPath("filter/dct_cmyk.jpg"));
    Bytes raw = ReadFile(DataPath("filter/dct_cmyk.raw"));
    CRenderBitmap b;
    ASSERT_TRUE(Decode(cmyk, b));
    // Four samples a pixel must account for the whole raw file, which also keeps the indexing
    // below within it.
    ASSERT_EQ(raw.size(), size_t(b.Width()) * b.Height() * 4);
    for (int i = 0; i < b.Width() * b.Height(); i += 7) {
        const uint8_t* s = raw.data() + size_t(i) * 4;
        uint32_t c = b.PixelAt(i % b.Width(), i / b.Width());
        // Stored samples c' = 200 and k' = 128 give 200 * 128 / 255 = 100.4; the tolerance of 1
        // allows for either way of rounding.
        EXPECT_NEAR(PixelMath::Red(c), s[0] * s[3] / 255.0, 1) << i;
        EXPECT_NEAR(PixelMath::Blue(c), s[2] * s[3] / 255.0, 1) << i;
    }
}

TEST(ImageDecoderTest, FuzzSeedsWrittenFromTheFormatsDecode) {
    // The fuzz seeds are written by tools/render-fixtures/make_fuzz_seeds.py
    // from the formats' descriptions; each holds the test pattern (or known
    // colours) behind a sampling byte.
    std::string corpus = DataPath("../../fuzz/corpus/");
    // Drops the leading sampling byte, which is not applied: the seeds are decoded at full size,
    // even the one named as sampled. An empty file is turned away first, as there would be no byte
    // to skip.
    auto decoded = [&](const std::string& file, CRenderBitmap& b) {
        Bytes bytes = ReadFile(corpus + file);
        if (bytes.empty()) return false;
        return Decode(Bytes(bytes.begin() + 1, bytes.end()), b);
    };
    CRenderBitmap png, tiff, gif, grey;
    ASSERT_TRUE(decoded("png/rgb_4x3", png));
    ExpectPattern(png, 4, 3);
    ASSERT_TRUE(decoded("tiff/rgb_3x2", tiff));
    ExpectPattern(tiff, 3, 2);
    ASSERT_TRUE(decoded("tiff/grey_65x64_index8", grey));
    EXPECT_EQ(grey.GetFormat(), CRenderBitmap::kIndex8);
    // The last pixel has index 63 * 65 + 64 = 4,159; times 7 that is 29,113, which wraps to 185.
    EXPECT_EQ(grey.PixelAt(64, 63), Opaque(uint8_t((63 * 65 + 64) * 7), uint8_t((63 * 65 + 64) * 7), uint8_t((63 * 65 + 64) * 7)));
    CRenderBitmap mm;
    ASSERT_TRUE(decoded("tiff/grey_8x8_mm", mm));
    for (const char* name : {"gif/plain_4x5", "gif/interlaced_sampled"}) {
        ASSERT_TRUE(decoded(name, gif)) << name;
        EXPECT_EQ(gif.PixelAt(1, 0), Opaque(255, 0, 0)) << name;
        EXPECT_EQ(gif.PixelAt(3, 4), Opaque(0, 0, 255)) << name;  // (3 + 4) % 4
    }
    CRenderBitmap offset;
    ASSERT_TRUE(decoded("gif/offset_transparent", offset));
    // The pixel at the image's corner (2, 1) has the transparent index, and its right neighbour
    // has index 1, red.
    EXPECT_EQ(offset.PixelAt(2, 1), 0u);
    EXPECT_EQ(offset.PixelAt(3, 1), Opaque(255, 0, 0));
}

}  // namespace
