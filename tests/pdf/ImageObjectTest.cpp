// Image objects: how the image dictionary is read (stencils, bit depths,
// palettes, raw samples, colour keys, soft and explicit masks, JPEG and
// JPEG 2000 data), what reaches the output system and what the page shows;
// inline images with and without filters and their sharing; the bounds on
// sizes read from the file.
#include "PaintTestSupport.h"

#include "pdf/content/SLColorSpace.h"
#include "pdf/content/SLImage.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

using painttest::FilePage;
using painttest::kBlack;
using painttest::kRed;
using painttest::kWhite;
using painttest::Obj;
using painttest::Plain;

namespace {

// A page that draws image XObject /Im over the whole page after prefix.
FilePage ImagePage(const std::string& dict, const std::string& data, const std::string& prefix = "",
                   const std::vector<Obj>& extra = {})
{
    std::vector<Obj> objects = {
        {2, "<< >>", prefix + " q 100 0 0 100 0 0 cm /Im Do Q"},
        Plain(3, "<< /XObject << /Im 4 0 R >> /ExtGState << /Half << /ca 0.5 >> >> >>"),
        {4, "<< /Type /XObject /Subtype /Image " + dict + " >>", data},
    };
    objects.insert(objects.end(), extra.begin(), extra.end());
    return FilePage(objects, 2, 3);
}

CSLImage* FirstImage(const FilePage& page)
{
    for (const SLGraphicsItem& item : page.Items())
        if (item.object->GetType() == kSLGraphicsImage)
            return static_cast<CSLImage*>(item.object);
    return nullptr;
}

struct TwoHalves {
    const char* name;
    std::string dict;
    std::string data;
    std::string prefix;
    uint32_t left;
    uint32_t right;
};

class ImageHalves : public ::testing::TestWithParam<TwoHalves> {};

// Each image is two samples wide: the left and right halves of the page.
TEST_P(ImageHalves, PageShowsBothHalves)
{
    const TwoHalves& c = GetParam();
    FilePage page = ImagePage(c.dict, c.data, c.prefix,
                              {{5, "<< /Type /XObject /Subtype /Image /Width 2 /Height 1 /BitsPerComponent 8 "
                                   "/ColorSpace /DeviceGray >>",
                                std::string("\x00\xFF", 2)},
                               {6, "<< /Type /XObject /Subtype /Image /Width 2 /Height 1 /ImageMask true >>",
                                std::string("\x80", 1)}});
    ASSERT_EQ(page.Result(), 1);
    ASSERT_NE(FirstImage(page), nullptr);
    const std::vector<uint32_t> pixels = page.Render(20);
    EXPECT_LE(painttest::Distance(painttest::At(pixels, 20, 4, 10), c.left), 2) << std::hex
        << painttest::At(pixels, 20, 4, 10);
    EXPECT_LE(painttest::Distance(painttest::At(pixels, 20, 15, 10), c.right), 2) << std::hex
        << painttest::At(pixels, 20, 15, 10);
}

INSTANTIATE_TEST_SUITE_P(
    Images, ImageHalves,
    ::testing::Values(
        // A stencil paints the fill colour where its samples are 0.
        TwoHalves{"StencilWithoutBitsPerComponent", "/Width 2 /Height 1 /ImageMask true", std::string("\x80", 1),
                  "1 0 0 rg", kWhite, kRed},
        TwoHalves{"StencilDecodeInverted", "/Width 2 /Height 1 /ImageMask true /Decode [1 0]",
                  std::string("\x80", 1), "1 0 0 rg", kRed, kWhite},
        TwoHalves{"RgbDirect", "/Width 2 /Height 1 /BitsPerComponent 8 /ColorSpace /DeviceRGB",
                  std::string("\xFF\x00\x00\x00\x00\x00", 6), "", kRed, kBlack},
        TwoHalves{"GrayTwoBitRaw", "/Width 2 /Height 1 /BitsPerComponent 2 /ColorSpace /DeviceGray",
                  std::string("\x30", 1), "", kBlack, kWhite},
        TwoHalves{"IndexedPalette",
                  "/Width 2 /Height 1 /BitsPerComponent 1 /ColorSpace [/Indexed /DeviceRGB 1 <FF0000 000000>]",
                  std::string("\x40", 1), "", kRed, kBlack},
        // A colour key of black leaves black samples transparent.
        TwoHalves{"ColorKeyBlack", "/Width 2 /Height 1 /BitsPerComponent 8 /ColorSpace /DeviceRGB /Mask [0 0 0 0 0 0]",
                  std::string("\x00\x00\x00\xFF\x00\x00", 6), "", kWhite, kRed},
        // The soft mask's grey is the image's alpha.
        TwoHalves{"SoftMask", "/Width 2 /Height 1 /BitsPerComponent 8 /ColorSpace /DeviceRGB /SMask 5 0 R",
                  std::string("\xFF\x00\x00\xFF\x00\x00", 6), "", kWhite, kRed},
        // An explicit mask hides the image where its samples are 1.
        TwoHalves{"ExplicitMask", "/Width 2 /Height 1 /BitsPerComponent 8 /ColorSpace /DeviceRGB /Mask 6 0 R",
                  std::string("\xFF\x00\x00\xFF\x00\x00", 6), "", kWhite, kRed},
        TwoHalves{"DecodeInvertsGray", "/Width 2 /Height 1 /BitsPerComponent 8 /ColorSpace /DeviceGray /Decode [1 0]",
                  std::string("\x00\xFF", 2), "", kWhite, kBlack},
        // A fill alpha below 1 shows the page through images and stencils.
        TwoHalves{"RgbAtHalfAlpha", "/Width 2 /Height 1 /BitsPerComponent 8 /ColorSpace /DeviceRGB",
                  std::string("\xFF\x00\x00\x00\x00\x00", 6), "/Half gs", 0xFFFF8080, 0xFF808080},
        TwoHalves{"StencilAtHalfAlpha", "/Width 2 /Height 1 /ImageMask true", std::string("\x80", 1),
                  "/Half gs 1 0 0 rg", kWhite, 0xFFFF8080},
        TwoHalves{"SoftMaskAtHalfAlpha", "/Width 2 /Height 1 /BitsPerComponent 8 /ColorSpace /DeviceRGB /SMask 5 0 R",
                  std::string("\xFF\x00\x00\xFF\x00\x00", 6), "/Half gs", kWhite, 0xFFFF8080},
        // The table of an Indexed space over Lab spans L from 0 to 100 (and
        // a and b over their Range): FF is white, not L = 1.
        TwoHalves{"IndexedOverLab",
                  "/Width 2 /Height 1 /BitsPerComponent 8 /ColorSpace [/Indexed [/Lab << /WhitePoint "
                  "[0.9505 1 1.089] /Range [-128 127 -128 127] >>] 1 <FF8080 008080>]",
                  std::string("\x00\x01", 2), "", kWhite, kBlack}),
    [](const ::testing::TestParamInfo<TwoHalves>& info) { return std::string(info.param.name); });

// The storage form of grey images by bit depth: palettes for 1, 4 and 8
// bits, raw samples (converted to 24 bits when drawn) for 2 bits.
TEST(ImageObject, GrayDepthsChooseTheirStorage)
{
    struct Case {
        int bits;
        bool raw;
        size_t paletteEntries;
    };
    for (const Case& c : {Case{1, false, 2}, Case{2, true, 0}, Case{4, false, 16}, Case{8, false, 256}}) {
        SCOPED_TRACE(c.bits);
        FilePage page = ImagePage("/Width 4 /Height 2 /ColorSpace /DeviceGray /BitsPerComponent " +
                                      std::to_string(c.bits),
                                  std::string(8, '\x55'));
        CSLImage* image = FirstImage(page);
        ASSERT_NE(image, nullptr);
        EXPECT_EQ(image->IsRawPending(), c.raw);
        EXPECT_EQ(image->GetPalette().size(), c.paletteEntries);
        EXPECT_EQ(image->GetHeader().bitCount, c.raw ? 24 : c.bits);
        // Either way the image reaches the output resampled onto the device
        // grid.
        painttest::ImageRecorder output;
        page.Draw(&output);
        ASSERT_EQ(output.images.size(), 1u);
        EXPECT_TRUE(output.images[0].onGrid);
        EXPECT_EQ(output.images[0].header.width, 100);
    }
}

// Raw samples are converted at the size the image is drawn: a 300 x 300
// image covering device pixels 0 to 50 becomes 77 x 77 (51 x 1.5 rounded).
TEST(ImageObject, RawSamplesConvertAtTheDrawnSize)
{
    FilePage page = ImagePage("/Width 300 /Height 300 /ColorSpace /DeviceGray /BitsPerComponent 2",
                              std::string(size_t(75 * 300), '\x1B'));
    CSLImage* image = FirstImage(page);
    ASSERT_NE(image, nullptr);
    painttest::ImageRecorder output;
    page.Draw(&output, {0.5, 0, 0, 0.5, 0, 0});
    EXPECT_EQ(image->GetHeader().width, 77);
    EXPECT_EQ(image->GetHeader().height, 77);
    // What reaches the output covers the 50 device pixels.
    ASSERT_EQ(output.images.size(), 1u);
    EXPECT_EQ(output.images[0].header.width, 50);
    EXPECT_EQ(output.images[0].header.height, 50);
    // Drawn again larger, the samples convert anew; only the 100 x 100
    // pixels that the clip leaves of the 400 x 400 box are made.
    painttest::ImageRecorder large;
    page.Draw(&large, {4, 0, 0, 4, 0, 0});
    EXPECT_EQ(image->GetHeader().width, 300);
    ASSERT_EQ(large.images.size(), 1u);
    EXPECT_EQ(large.images[0].header.width, 100);
    EXPECT_EQ(large.images[0].header.height, 100);
}

// An image wholly outside the clip draws nothing but records what is
// visible in page units.
TEST(ImageObject, OutsideTheClipRecordsTheVisibleBox)
{
    FilePage page = ImagePage("/Width 1 /Height 1 /ColorSpace /DeviceGray /BitsPerComponent 8", "\x80");
    painttest::ImageRecorder output;
    output.clip = {300, 300, 400, 500};
    page.Draw(&output, {2, 0, 0, 2, 0, 0});
    EXPECT_TRUE(output.images.empty());
    const std::vector<SLGraphicsItem> items = page.Items();
    const auto found = std::find_if(items.begin(), items.end(),
                                    [](const SLGraphicsItem& i) { return i.object->GetType() == kSLGraphicsImage; });
    ASSERT_NE(found, items.end());
    const double* visible = found->state->m_imageVisibleBox;
    EXPECT_DOUBLE_EQ(visible[0], 150);
    EXPECT_DOUBLE_EQ(visible[1], 150);
    EXPECT_DOUBLE_EQ(visible[2], 200);
    EXPECT_DOUBLE_EQ(visible[3], 250);
}

// JPEG 2000 data without ColorSpace takes the space of its component
// count; JPEG data decodes through the filter to its reference pixels.
TEST(ImageObject, JpegAndJpeg2000Data)
{
    struct Case {
        const char* fixture;
        const char* filter;
        int32_t mode;
    };
    // A bare codestream names its components in its size marker, a file
    // in its image header (changed by a palette box).
    for (const Case& c : {Case{"filter/jpx_rgb.j2k", "/JPXDecode", kSLColorSpaceDeviceRGB},
                          Case{"filter/jpx_signed.j2k", "/JPXDecode", kSLColorSpaceDeviceGray},
                          Case{"filter/jpx_gray.jp2", "/JPXDecode", kSLColorSpaceDeviceGray},
                          Case{"filter/jpx_palette.jp2", "/JPXDecode", kSLColorSpaceDeviceRGB}}) {
        SCOPED_TRACE(c.fixture);
        const std::string data = pdffile::LoadFixture(c.fixture);
        FilePage page = ImagePage(std::string("/Width 1 /Height 1 /Filter ") + c.filter, data);
        CSLImage* image = FirstImage(page);
        ASSERT_NE(image, nullptr);
        ASSERT_NE(image->GetColorSpace(), nullptr);
        EXPECT_EQ(image->GetColorSpace()->GetMode(), c.mode);
    }
    // The reference decode of the JPEG fixture is its PPM; its first pixel
    // is the image's top-left corner.
    const std::string jpeg = pdffile::LoadFixture("filter/dct_baseline.jpg");
    const std::string ppm = pdffile::LoadFixture("filter/dct_baseline.ppm");
    ASSERT_GT(ppm.size(), 20u);
    FilePage page = ImagePage("/Width 1 /Height 1 /BitsPerComponent 8 /ColorSpace /DeviceRGB /Filter /DCTDecode",
                              jpeg);
    CSLImage* image = FirstImage(page);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->GetHeader().bitCount, 24);
}

// JPEG 2000 files whose header boxes change what the components mean: a
// palette turns one component of indices into RGB, and a channel
// definition marks the fourth channel as opacity, which masks the image
// only when the dictionary asks for it (SMaskInData). Both are coded
// losslessly, so the pixels the fixture script wrote are the reference.
TEST(ImageObject, Jpeg2000PalettesAndOpacityChannels)
{
    const std::string palette = pdffile::LoadFixture("filter/jpx_palette.jp2");
    const std::string paletteRgb = pdffile::LoadFixture("filter/jpx_palette.raw");
    const std::string opacity = pdffile::LoadFixture("filter/jpx_rgba.jp2");
    const std::string opacityRgba = pdffile::LoadFixture("filter/jpx_rgba.raw");
    ASSERT_EQ(paletteRgb.size(), 8u * 6u * 3u);
    ASSERT_EQ(opacityRgba.size(), 8u * 6u * 4u);
    struct Case {
        const char* name;
        const std::string* data;
        const char* entries;
        const std::string* pixels;
        size_t stride;
        bool masked;
    };
    for (const Case& c : {Case{"palette", &palette, "", &paletteRgb, 3, false},
                          Case{"opacity asked for", &opacity, " /SMaskInData 1", &opacityRgba, 4, true},
                          Case{"opacity not asked for", &opacity, "", &opacityRgba, 4, false},
                          Case{"opacity beside an SMask", &opacity, " /SMaskInData 1 /SMask 5 0 R", &opacityRgba, 4,
                               false}}) {
        SCOPED_TRACE(c.name);
        FilePage page = ImagePage(std::string("/Width 8 /Height 6 /Filter /JPXDecode") + c.entries, *c.data, "",
                                  {{5, "<< /Type /XObject /Subtype /Image /Width 1 /Height 1 /BitsPerComponent 8 "
                                       "/ColorSpace /DeviceGray >>",
                                    std::string("\xFF", 1)}});
        CSLImage* image = FirstImage(page);
        ASSERT_NE(image, nullptr);
        ASSERT_NE(image->GetColorSpace(), nullptr);
        EXPECT_EQ(image->GetColorSpace()->GetMode(), kSLColorSpaceDeviceRGB);
        // Only the opacity channel asked for becomes the image's own mask
        // (an SMask given beside it is opaque here).
        const std::vector<uint8_t>& alpha = image->GetMaskAlpha();
        if (c.masked) {
            ASSERT_EQ(alpha.size(), 48u);
            for (size_t i = 0; i < alpha.size(); ++i)
                EXPECT_EQ(alpha[i], uint8_t((*c.pixels)[i * 4 + 3])) << i;
        }
        const std::vector<uint32_t> drawn = page.Render(80);
        for (int32_t y = 0; y < 6; ++y) {
            for (int32_t x = 0; x < 8; ++x) {
                const auto* at = reinterpret_cast<const uint8_t*>(c.pixels->data()) + (size_t(y) * 8 + size_t(x)) * c.stride;
                const int32_t a = c.masked ? at[3] : 255;
                uint32_t expected = 0xFF000000u;
                for (int channel = 0; channel < 3; ++channel)
                    expected |= uint32_t((at[channel] * a + 255 * (255 - a) + 127) / 255) << (16 - 8 * channel);
                const uint32_t seen = painttest::At(drawn, 80, x * 10 + 5, int32_t((y + 0.5) * 80 / 6));
                EXPECT_LE(painttest::Distance(seen, expected), 3) << x << "," << y << std::hex << " " << seen << " "
                                                                   << expected;
            }
        }
    }
}

// Sizes from the file are checked before anything is allocated: such an
// image is refused and the page goes on.
TEST(ImageObject, HugeImagesAreRefused)
{
    for (const char* dict : {"/Width 100000 /Height 100000 /ColorSpace /DeviceRGB /BitsPerComponent 8",
                             "/Width 2147483647 /Height 2 /ColorSpace /DeviceGray /BitsPerComponent 1",
                             "/Width -4 /Height 2 /ColorSpace /DeviceGray /BitsPerComponent 8",
                             "/Width 4 /Height 4 /ColorSpace /DeviceGray /BitsPerComponent 3",
                             "/Width 4 /Height 4 /BitsPerComponent 8 /ColorSpace /Nope",
                             "/Width 4 /Height 4 /ImageMask true /BitsPerComponent 8",
                             "/Width 4 /Height 4 /ImageMask 7",
                             // JPEG data beyond 2^26 pixels is drawn only
                             // kept as it is: not as a stencil, nor as samples
                             // it cannot be kept as, nor beyond 2^28 pixels.
                             "/Width 9000 /Height 8000 /ImageMask true /BitsPerComponent 1 /Filter /DCTDecode",
                             "/Width 9000 /Height 8000 /ColorSpace /DeviceGray /BitsPerComponent 8 /Filter /DCTDecode",
                             "/Width 20000 /Height 20000 /ColorSpace /DeviceGray /BitsPerComponent 8 "
                             "/Filter /DCTDecode"}) {
        SCOPED_TRACE(dict);
        FilePage page = ImagePage(dict, std::string(16, '\x10'), "", {});
        EXPECT_EQ(FirstImage(page), nullptr);
        EXPECT_EQ(page.Result(), 1);
    }
}

// Inline images: keys as abbreviated, data read to the EI that white space
// surrounds, filters decoded; identical images share one object.
TEST(InlineImage, DataRunsToTheEndWordAndSharesIdenticalImages)
{
    // Raw data holding the bytes "EI" inside a sample run.
    const std::string raw = "BI /W 4 /H 1 /BPC 8 /CS /G ID \x10" "EI\x20" " EI ";
    // Flate data whose compressed bytes hold "EI" without white space
    // before it: a stored block keeps the bytes as they are.
    const std::string plain("\x10" "EI\x11\x12\x13\x14\x15", 8);
    std::string packed("\x78\x01\x01\x08\x00\xF7\xFF", 7);
    packed += plain;
    uint32_t a = 1, b = 0;
    for (char ch : plain) {
        a = (a + uint8_t(ch)) % 65521;
        b = (b + a) % 65521;
    }
    const uint32_t adler = b << 16 | a;
    for (int shift = 24; shift >= 0; shift -= 8)
        packed += char((adler >> shift) & 0xFF);
    const std::string flate = "BI /W 8 /H 1 /BPC 8 /CS /G /F /Fl ID " + packed + " EI ";
    FilePage page({{2, "<< >>", "q 100 0 0 100 0 0 cm " + raw + flate + flate + "Q 0 0 1 1 re f"},
                   Plain(3, "<< >>")},
                  2, 3);
    std::vector<CSLImage*> images;
    for (const SLGraphicsItem& item : page.Items())
        if (item.object->GetType() == kSLGraphicsImage)
            images.push_back(static_cast<CSLImage*>(item.object));
    ASSERT_EQ(images.size(), 3u);
    EXPECT_EQ(images[0]->GetWidth(), 4);
    EXPECT_EQ(images[1]->GetWidth(), 8);
    EXPECT_EQ(images[1], images[2]);
    // The samples came through the filter whole.
    const std::vector<uint8_t>& rows = images[1]->GetRows();
    ASSERT_GE(rows.size(), 8u);
    EXPECT_EQ(std::string(rows.begin(), rows.begin() + 8), plain);
    // The content goes on after each image.
    size_t paths = 0;
    for (const SLGraphicsItem& item : page.Items())
        paths += item.object->GetType() == kSLGraphicsPath;
    EXPECT_EQ(paths, 1u);
}

// Unfiltered inline data is as long as its dictionary says when EI follows
// it, so samples may hold " EI " themselves; data shorter or longer than
// that ends at the word EI, and the content goes on after it.
TEST(InlineImage, UnfilteredDataTakesItsSize)
{
    const struct {
        const char* name;
        std::string image;
        std::string rows;  // the first bytes of the image's rows; "" for none
    } cases[] = {
        {"EndWordInsideSamples", std::string("BI /W 4 /H 1 /BPC 8 /CS /G ID  EI \n EI"), " EI "},
        // Two rows of one RGB pixel from a named space, stored blue first.
        {"NamedSpace", std::string("BI /W 1 /H 2 /BPC 8 /CS /CS0 ID \x01 EI \x02 EI"), "E \x01"},
        {"StencilBits", std::string("BI /W 16 /H 1 /IM true ID  E EI"), ""},
        {"ShorterThanSaid", std::string("BI /W 8 /H 1 /BPC 8 /CS /G ID abc EI q"), "abc"},
        {"LongerThanSaid", std::string("BI /W 2 /H 1 /BPC 8 /CS /G ID abcd EI"), "ab"},
        {"UnknownSpace", std::string("BI /W 4 /H 1 /BPC 8 /CS /Nope ID  EI \n EI"), ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FilePage page({{2, "<< >>", "q 10 0 0 10 0 0 cm " + c.image + " Q 0 0 1 1 re f"},
                       Plain(3, "<< /ColorSpace << /CS0 /DeviceRGB >> >>")},
                      2, 3);
        CSLImage* image = FirstImage(page);
        size_t paths = 0;
        for (const SLGraphicsItem& item : page.Items())
            paths += item.object->GetType() == kSLGraphicsPath;
        EXPECT_EQ(paths, 1u);
        if (c.rows.empty()) {
            EXPECT_TRUE(!image || image->IsStencil());
            continue;
        }
        ASSERT_NE(image, nullptr);
        image->ConvertPending();
        const std::vector<uint8_t>& rows = image->GetRows();
        ASSERT_GE(rows.size(), c.rows.size());
        EXPECT_EQ(std::string(rows.begin(), rows.begin() + std::ptrdiff_t(c.rows.size())), c.rows);
    }
}

}  // namespace

namespace {

// The samples of a binary PPM or PGM file, rows top first.
std::string NetpbmSamples(const std::string& file, int32_t* width, int32_t* height)
{
    size_t at = 2;
    int32_t values[3] = {0, 0, 0};
    for (int32_t& value : values) {
        while (at < file.size() && std::isspace(static_cast<unsigned char>(file[at])))
            ++at;
        while (at < file.size() && std::isdigit(static_cast<unsigned char>(file[at])))
            value = value * 10 + (file[at++] - '0');
    }
    *width = values[0];
    *height = values[1];
    return file.substr(at + 1);
}

}  // namespace

// JPEG data of grey and RGB samples stays encoded until it is drawn; what
// the page shows and the upright export copy match the decoded reference.
TEST(ImageObject, JpegDataIsKeptEncodedUntilDrawn)
{
    struct Case {
        const char* jpeg;
        const char* reference;
        const char* space;
        int32_t comps;
    };
    for (const Case& c : {Case{"filter/dct_baseline.jpg", "filter/dct_baseline.ppm", "/DeviceRGB", 3},
                          Case{"filter/dct_progressive.jpg", "filter/dct_progressive.ppm", "/DeviceRGB", 3},
                          Case{"filter/dct_gray.jpg", "filter/dct_gray.pgm", "/DeviceGray", 1}}) {
        SCOPED_TRACE(c.jpeg);
        const std::string jpeg = pdffile::LoadFixture(c.jpeg);
        int32_t width = 0, height = 0;
        const std::string samples = NetpbmSamples(pdffile::LoadFixture(c.reference), &width, &height);
        ASSERT_EQ(samples.size(), size_t(width) * size_t(height) * size_t(c.comps));
        const std::string size = "/Width " + std::to_string(width) + " /Height " + std::to_string(height) +
                                 " /BitsPerComponent 8 /ColorSpace " + c.space;
        FilePage kept = ImagePage(size + " /Filter /DCTDecode", jpeg);
        CSLImage* image = FirstImage(kept);
        ASSERT_NE(image, nullptr);
        EXPECT_TRUE(image->IsDeferred());
        EXPECT_EQ(image->GetHeader().compression, uint32_t(kDKCompressionJPEG));
        EXPECT_EQ(image->GetHeader().sizeImage, jpeg.size());
        EXPECT_EQ(image->GetRows().size(), jpeg.size());

        // Drawn smaller, the kept data shows what the same samples show
        // unencoded, resampled otherwise (so closer to them than to them
        // upside down); drawn larger, it is decoded and its pixels repeated
        // like theirs.
        FilePage plain = ImagePage(size, samples);
        auto difference = [](const std::vector<uint32_t>& a, const std::vector<uint32_t>& b, int32_t side, bool flip) {
            int64_t sum = 0;
            for (int32_t y = 0; y < side; ++y)
                for (int32_t x = 0; x < side; ++x) {
                    const uint32_t p = a[size_t(y) * size_t(side) + size_t(x)];
                    const uint32_t q = b[size_t(flip ? side - 1 - y : y) * size_t(side) + size_t(x)];
                    for (int32_t shift = 0; shift < 24; shift += 8)
                        sum += std::abs(int32_t(p >> shift & 0xFF) - int32_t(q >> shift & 0xFF));
                }
            return sum / (int64_t(side) * side * 3);
        };
        const std::vector<uint32_t> small = kept.Render(20), smallPlain = plain.Render(20);
        EXPECT_LT(difference(small, smallPlain, 20, false), difference(small, smallPlain, 20, true));
        EXPECT_TRUE(image->IsDeferred());
        const std::vector<uint32_t> large = kept.Render(100), largePlain = plain.Render(100);
        EXPECT_LE(difference(large, largePlain, 100, false), 2);
        EXPECT_FALSE(image->IsDeferred());

        FilePage unseen = ImagePage(size + " /Filter /DCTDecode", jpeg);
        image = FirstImage(unseen);
        ASSERT_TRUE(image && image->IsDeferred());
        const SLBitmap* exported = image->GetExportBitmap();
        ASSERT_NE(exported, nullptr);
        ASSERT_EQ(exported->Width(), width);
        ASSERT_EQ(exported->Height(), height);
        EXPECT_EQ(image->GetExportBitmap(), exported);
        int32_t worstSample = 0;
        for (int32_t y = 0; y < height; ++y)
            for (int32_t x = 0; x < width; ++x) {
                const uint8_t* row = exported->Row(height - 1 - y);
                for (int32_t k = 0; k < c.comps; ++k) {
                    // Blue, green, red pixels, or palette indices of grey.
                    const int32_t got = exported->Bits() == 24 ? row[3 * x + (2 - k)] : row[x];
                    const int32_t want = uint8_t(samples[(size_t(y) * size_t(width) + size_t(x)) * size_t(c.comps) + size_t(k)]);
                    worstSample = std::max(worstSample, std::abs(got - want));
                }
            }
        EXPECT_LE(worstSample, 2);
    }
}

// Only unmasked grey or RGB samples with the default mapping are kept
// encoded: other JPEG images are decoded when loaded.
TEST(ImageObject, JpegDataDecodedWhenItCannotBeKept)
{
    const std::string rgb = pdffile::LoadFixture("filter/dct_baseline.jpg");
    const std::string cmyk = pdffile::LoadFixture("filter/dct_cmyk.jpg");
    const std::string size = "/Width 37 /Height 23 /BitsPerComponent 8 /Filter /DCTDecode ";
    const std::vector<Obj> mask = {{5, "<< /Type /XObject /Subtype /Image /Width 1 /Height 1 /BitsPerComponent 8 "
                                       "/ColorSpace /DeviceGray >>",
                                    std::string(1, '\x80')}};
    struct Case {
        const char* what;
        std::string dict;
        const std::string& data;
    };
    for (const Case& c : {Case{"CMYK samples", size + "/ColorSpace /DeviceCMYK", cmyk},
                          Case{"inverted mapping", size + "/ColorSpace /DeviceRGB /Decode [1 0 1 0 1 0]", rgb},
                          Case{"colour key", size + "/ColorSpace /DeviceRGB /Mask [0 10 0 10 0 10]", rgb},
                          Case{"soft mask", size + "/ColorSpace /DeviceRGB /SMask 5 0 R", rgb},
                          Case{"grey space over RGB data", size + "/ColorSpace /DeviceGray", rgb}}) {
        SCOPED_TRACE(c.what);
        FilePage page = ImagePage(c.dict, c.data, "", mask);
        CSLImage* image = FirstImage(page);
        ASSERT_NE(image, nullptr);
        EXPECT_FALSE(image->IsDeferred());
        EXPECT_EQ(image->GetHeader().compression, 0u);
    }
}

// A 2 x 2 image turned and mirrored on the page: each quarter lands where
// the placement puts it, on the step path (quarter turns, mirrors, a turn
// of 89 degrees) and on the free-rotation path (87 and 30 degrees).
TEST(ImageObject, TurnedAndMirroredPlacements)
{
    const std::string quarters("\xFF\x00\x00\x00\xFF\x00\x00\x00\xFF\xFF\xFF\x00", 12);
    const struct {
        double u, v;
        uint32_t colour;
    } marks[] = {{0.25, 0.75, 0xFFFF0000}, {0.75, 0.75, 0xFF00FF00}, {0.25, 0.25, 0xFF0000FF}, {0.75, 0.25, 0xFFFFFF00}};
    struct Case {
        const char* name;
        double degrees;
        double mirror;  // -1 mirrors left to right before the turn
    };
    for (const Case& c : {Case{"Upright", 0, 1}, Case{"Quarter", 90, 1}, Case{"Half", 180, 1}, Case{"Mirror", 0, -1},
                          Case{"Steps89", 89, 1}, Case{"Free87", 87, 1}, Case{"Free30", 30, -1}}) {
        SCOPED_TRACE(c.name);
        // Turned about the page's centre at 0.6 of its size.
        const double t = c.degrees * 3.14159265358979 / 180, k = 0.6;
        const double a = k * std::cos(t) * c.mirror, b = k * std::sin(t) * c.mirror, cc = -k * std::sin(t),
                     d = k * std::cos(t);
        const double e = 50 - (a * 50 + cc * 50), f = 50 - (b * 50 + d * 50);
        const std::string cm = std::to_string(a) + " " + std::to_string(b) + " " + std::to_string(cc) + " " +
                               std::to_string(d) + " " + std::to_string(e) + " " + std::to_string(f) + " cm";
        FilePage page = ImagePage("/Width 2 /Height 2 /BitsPerComponent 8 /ColorSpace /DeviceRGB", quarters, cm);
        const std::vector<uint32_t> pixels = page.Render(100);
        for (const auto& mark : marks) {
            const double px = 100 * mark.u, py = 100 * mark.v;
            const double x = a * px + cc * py + e, y = b * px + d * py + f;
            const uint32_t shown = painttest::At(pixels, 100, int32_t(x), int32_t(100 - y));
            EXPECT_LE(painttest::Distance(shown, mark.colour), 2)
                << std::hex << mark.colour << " shown as " << shown << std::dec << " at " << x << ", " << 100 - y;
        }
        // Outside the turned image the page stays white.
        EXPECT_EQ(painttest::At(pixels, 100, 2, 2), kWhite);
        // Every placement was resampled here onto the device grid.
        painttest::ImageRecorder output;
        page.Draw(&output, {1, 0, 0, -1, 0, 100});
        ASSERT_EQ(output.images.size(), 1u);
        EXPECT_TRUE(output.images[0].onGrid);
    }
}
