// Images placed on the device grid are drawn from their rows as they are,
// without decoding them into a bitmap first: the pages must come out as
// when every such image went through the decoder.
#include "PaintTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using painttest::FilePage;
using painttest::Obj;
using painttest::Plain;

namespace {

// The output system with images at device positions drawn through the
// decoder, as a rectangle of their whole size.
class DecodingOutput : public CDPKSkiaOutputSystem {
public:
    void DrawImageAt(CRenderCanvas* canvas, const DKBitmapInfoHeader* info, const void* data, uint64_t length,
                     double x, double y) override
    {
        const double w = info->width, h = info->height < 0 ? -double(info->height) : info->height;
        const __DK_BOX box{x, y, x + w, y + h};
        DrawImageRect(canvas, &box, info, data, length, 0, 0, w, h);
    }
};

// Samples of the given bytes a row, rows of varying bytes.
std::string Samples(int32_t rowBytes, int32_t rows)
{
    std::string data;
    for (int32_t y = 0; y < rows; ++y)
        for (int32_t x = 0; x < rowBytes; ++x)
            data += char((x * 37 + y * 11 + (x * y) / 3) & 0xFF);
    return data;
}

std::string Palette(int32_t entries)
{
    std::string hex;
    const char* digits = "0123456789abcdef";
    for (int32_t i = 0; i < entries * 3; ++i) {
        const int32_t v = (i * 53 + 17) & 0xFF;
        hex += digits[v >> 4];
        hex += digits[v & 15];
    }
    return "<" + hex + ">";
}

struct ImageCase {
    const char* name;
    std::string dict;  // of the image, without type and subtype
    std::string data;
    std::string content;  // draws /Im
};

std::vector<ImageCase> Cases()
{
    const std::string indexed8 = "/Width 37 /Height 29 /BitsPerComponent 8 /ColorSpace [/Indexed /DeviceRGB 255 " +
                                 Palette(256) + "]";
    const std::string place = "q 80 0 0 80 10 10 cm /Im Do Q";
    return {
        {"indexed 8-bit", indexed8, Samples(37, 29), place},
        // Indices past the palette's last entry.
        {"indexed 4-bit, short palette",
         "/Width 13 /Height 17 /BitsPerComponent 4 /ColorSpace [/Indexed /DeviceRGB 9 " + Palette(10) + "]",
         Samples(7, 17), place},
        {"indexed 1-bit",
         "/Width 19 /Height 23 /BitsPerComponent 1 /ColorSpace [/Indexed /DeviceRGB 1 <ff2000 0030c0>]",
         Samples(3, 23), place},
        {"grey 1-bit, inverted", "/Width 21 /Height 9 /BitsPerComponent 1 /ColorSpace /DeviceGray /Decode [1 0]",
         Samples(3, 9), place},
        {"grey 8-bit", "/Width 31 /Height 30 /BitsPerComponent 8 /ColorSpace /DeviceGray", Samples(31, 30), place},
        {"RGB 8-bit", "/Width 11 /Height 14 /BitsPerComponent 8 /ColorSpace /DeviceRGB", Samples(33, 14), place},
        {"RGB interpolated", "/Width 11 /Height 14 /BitsPerComponent 8 /ColorSpace /DeviceRGB /Interpolate true",
         Samples(33, 14), place},
        {"indexed interpolated", indexed8 + " /Interpolate true", Samples(37, 29), place},
        {"mirrored", indexed8, Samples(37, 29), "q -80 0 0 80 90 10 cm /Im Do Q"},
        {"rows upside down", indexed8, Samples(37, 29), "q 80 0 0 -80 10 90 cm /Im Do Q"},
        {"turned a quarter", indexed8, Samples(37, 29), "q 0 80 -80 0 90 10 cm /Im Do Q"},
        {"turned 30 degrees", indexed8, Samples(37, 29), "q 52 30 -30 52 40 5 cm /Im Do Q"},
        {"sheared", indexed8, Samples(37, 29), "q 70 0 25 60 5 20 cm /Im Do Q"},
        {"partly off the page", indexed8, Samples(37, 29), "q 80 0 0 80 -37.3 45.6 cm /Im Do Q"},
        {"under a clip", indexed8, Samples(37, 29), "q 20 20 50 47 re W n 80 0 0 80 10 10 cm /Im Do Q"},
        {"half opaque", indexed8, Samples(37, 29), "q /Half gs 80 0 0 80 10.4 12.7 cm /Im Do Q"},
        {"multiplied", indexed8, Samples(37, 29), "0 0 1 rg 0 0 100 60 re f q /Mul gs 80 0 0 80 10 10 cm /Im Do Q"},
        {"stencil mask", "/Width 19 /Height 23 /ImageMask true", Samples(3, 23),
         "1 0 0 rg q 80 0 0 80 10 10 cm /Im Do Q"},
        {"soft mask", "/Width 13 /Height 17 /BitsPerComponent 8 /ColorSpace /DeviceGray /SMask 5 0 R",
         Samples(13, 17), place},
        {"colour key", indexed8 + " /Mask [0 120]", Samples(37, 29), place},
    };
}

// Each image over a page of several sizes (one larger than a band of rows
// the drawing works in), against the decoder's drawing, and not blank.
TEST(ImageRows, DrawTheDecodersPixels)
{
    for (const ImageCase& c : Cases()) {
        SCOPED_TRACE(c.name);
        std::vector<Obj> objects = {
            {2, "<< >>", c.content},
            Plain(3, "<< /XObject << /Im 4 0 R >> /ExtGState << /Half << /ca 0.5 >> /Mul << /BM /Multiply >> >> >>"),
            {4, "<< /Type /XObject /Subtype /Image " + c.dict + " >>", c.data},
            {5, "<< /Type /XObject /Subtype /Image /Width 13 /Height 17 /BitsPerComponent 8 /ColorSpace /DeviceGray >>",
             Samples(13, 17).substr(0, 13 * 17)},
        };
        for (int32_t size : {50, 97, 300}) {
            SCOPED_TRACE(size);
            FilePage page(objects, 2, 3);
            ASSERT_EQ(page.Result(), 1);
            const std::vector<uint32_t> drawn = page.Render(size);
            DecodingOutput decoding;
            const std::vector<uint32_t> decoded = page.Render(size, 0, &decoding);
            ASSERT_EQ(drawn.size(), size_t(size) * size_t(size));
            ASSERT_EQ(decoded.size(), drawn.size());
            size_t marked = 0, differing = 0;
            for (size_t i = 0; i < drawn.size(); ++i) {
                marked += drawn[i] != 0xFFFFFFFFu;
                differing += drawn[i] != decoded[i];
            }
            EXPECT_GT(marked, 0u);
            EXPECT_EQ(differing, 0u);
        }
    }
}

}  // namespace
