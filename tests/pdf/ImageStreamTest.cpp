// Image data read line by line as one byte per sample.
#include "PDFFileTestSupport.h"
#include "PDFTestSupport.h"

#include "pdf/parser/PDFImageStream.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::vector<uint8_t> Samples(std::initializer_list<int> values) { return std::vector<uint8_t>(values.begin(), values.end()); }

}  // namespace

TEST(PDFImageStream, UnpacksEveryDepth)
{
    const struct {
        int32_t width, components, bits;
        std::string data;
        int32_t lineSize;
        std::vector<uint8_t> firstLine;
    } cases[] = {
        // The line of 1-bit samples is rounded up to a multiple of 8.
        {3, 1, 1, "\xA0", 8, Samples({1, 0, 1, 0, 0, 0, 0, 0})},
        {2, 3, 16, "\x01\x02\x03\x04\x05\x06\x07\x08\x09\x0A\x0B\x0C", 6, Samples({1, 3, 5, 7, 9, 11})},
        {4, 1, 4, "\x12\x34", 4, Samples({1, 2, 3, 4})},
        {3, 1, 2, "\xE4", 3, Samples({3, 2, 1})},
        {2, 2, 8, "abcd", 4, Samples({'a', 'b', 'c', 'd'})},
        // Samples past the end of the data are 0.
        {4, 1, 8, "xy", 4, Samples({'x', 'y', 0, 0})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.components << " at " << c.bits);
        auto* source = pdftest::CMemoryStream::Make(c.data);
        CPDFImageStream image(source, c.width, c.components, c.bits);
        EXPECT_EQ(image.GetLineSize(), c.lineSize);
        std::vector<uint8_t> line(size_t(c.lineSize), 0xEE);
        ASSERT_EQ(image.GetPixels(line.data(), c.lineSize), 1);
        EXPECT_EQ(line, c.firstLine);
        source->Release();
    }
}

// Each GetPixels call hands out the next line; a packed line passes as it
// is; sizes the stream cannot read give 0.
TEST(PDFImageStream, LinesInTurnAndUnreadableSizes)
{
    auto* source = pdftest::CMemoryStream::Make(std::string("\xF0\x0F\xAA", 3));
    CPDFImageStream image(source, 8, 1, 1);
    uint8_t line[8];
    ASSERT_EQ(image.GetPixels(line, 8), 1);
    EXPECT_EQ(std::vector<uint8_t>(line, line + 8), Samples({1, 1, 1, 1, 0, 0, 0, 0}));
    ASSERT_EQ(image.GetPixels(line, 3), 1);
    EXPECT_EQ(std::vector<uint8_t>(line, line + 3), Samples({0, 0, 0}));
    uint8_t packed = 0;
    ASSERT_EQ(image.ReadPackedLine(&packed), 1);
    EXPECT_EQ(packed, 0xAA);
    EXPECT_EQ(image.GetPixels(nullptr, 8), 0);
    source->Release();

    auto* empty = pdftest::CMemoryStream::Make("");
    for (auto size : {std::vector<int32_t>{0, 1, 8}, {1, 1, 3}, {1 << 20, 1 << 10, 8}, {-1, 3, 8}}) {
        CPDFImageStream unreadable(empty, size[0], size[1], size[2]);
        EXPECT_EQ(unreadable.ReadLine(), 0);
        EXPECT_EQ(unreadable.GetPixels(line, 8), 0);
    }
    empty->Release();
}
