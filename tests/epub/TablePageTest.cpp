// Pages of tables.epub drawn and probed by pixel: cell borders where the
// column and row spans and the widths put them, a row over a page break
// with its borders on both pages, a colspan of 2147483647 drawn, and text
// beside a floated image and at the full width below it.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "EpubPageRender.h"
#include "EpubTestSupport.h"

using epubtest::FixturePath;
using lectraepub::PageBitmap;

namespace {

// Spine positions of tables.epub.
enum TableChapter : int32_t {
    kSpans = 1,
    kWidths,
    kAlign,
    kTallRow,
    kNested,
    kHugeSpan,
    kFloatImage,
};

constexpr uint32_t kBlue = 0x0000FF;

bool IsRed(uint32_t rgb)
{
    return (rgb >> 16) > 0xC0 && ((rgb >> 8) & 0xFF) < 0x40 && (rgb & 0xFF) < 0x40;
}

// Text ink: dark in all three channels.
bool IsInk(uint32_t rgb)
{
    return (rgb >> 16) < 0x80 && ((rgb >> 8) & 0xFF) < 0x80 && (rgb & 0xFF) < 0x80;
}

// Where runs of red pixels start along a row (y fixed) or a column.
std::vector<int32_t> RedRunsAlongRow(const PageBitmap& bitmap, int32_t y)
{
    std::vector<int32_t> starts;
    bool inRun = false;
    for (int32_t x = 0; x < bitmap.width; ++x) {
        const bool red = IsRed(bitmap.RGB(x, y));
        if (red && !inRun)
            starts.push_back(x);
        inRun = red;
    }
    return starts;
}

std::vector<int32_t> RedRunsAlongColumn(const PageBitmap& bitmap, int32_t x)
{
    std::vector<int32_t> starts;
    bool inRun = false;
    for (int32_t y = 0; y < bitmap.height; ++y) {
        const bool red = IsRed(bitmap.RGB(x, y));
        if (red && !inRun)
            starts.push_back(y);
        inRun = red;
    }
    return starts;
}

// The leftmost ink in rows y0 to y1 (exclusive), or -1.
int32_t LeftmostInk(const PageBitmap& bitmap, int32_t y0, int32_t y1)
{
    int32_t left = -1;
    for (int32_t y = y0; y < y1; ++y)
        for (int32_t x = 0; x < bitmap.width && (left < 0 || x < left); ++x)
            if (IsInk(bitmap.RGB(x, y))) {
                left = x;
                break;
            }
    return left;
}

class TablePageTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_session.Started()) << m_session.Error();
        // A 400 by 300 pixel page with 20-pixel margins: the table space is
        // 360 pixels wide, from x = 20.
        EKReaderSettings settings;
        settings.pageWidth = 400;
        settings.pageHeight = 300;
        std::string error;
        ASSERT_TRUE(m_document.Open(FixturePath("tables.epub"), settings, &error)) << error;
    }
    PageBitmap Draw(int32_t chapter, int32_t page = 1, int32_t* pages = nullptr)
    {
        PageBitmap bitmap;
        EXPECT_EQ(0, m_document.RenderPage(chapter, page, &bitmap, pages));
        return bitmap;
    }

    lectraepub::EpubKitSession m_session;
    lectraepub::EpubDocument m_document;
};

TEST_F(TablePageTest, CellBordersStandWhereSpansAndWidthsPutThem)
{
    struct Row {
        const char* name;
        int32_t chapter;
        int32_t row;                  // which row of the chapter's cells, from the top
        int32_t column;               // the x down which the rows' horizontal borders are found
        std::vector<int32_t> borders;  // where the vertical borders start, 2 pixels wide
    };
    const Row rows[] = {
        {"colspan 2: one cell over both columns", kSpans, 0, 60, {20, 378}},
        {"the row of two cells below it", kSpans, 1, 60, {20, 198, 378}},
        {"rowspan 2 beside its first row", kSpans, 2, 300, {20, 214, 378}},
        {"and pushing the next row's cell right", kSpans, 3, 300, {20, 214, 378}},
        {"30 % and 70 %", kWidths, 0, 60, {20, 126, 378}},
        {"50 % and none", kWidths, 1, 60, {20, 198, 378}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        const PageBitmap page = Draw(r.chapter);
        // The horizontal borders down the left column of cells: each row's
        // top and bottom, the bottom of one row against the top of the next.
        const std::vector<int32_t> lines = RedRunsAlongColumn(page, r.column);
        ASSERT_GT(lines.size(), size_t(r.row + 1));
        const int32_t middle = (lines[r.row] + lines[r.row + 1]) / 2 + 2;
        const std::vector<int32_t> borders = RedRunsAlongRow(page, middle);
        ASSERT_EQ(r.borders.size(), borders.size()) << "at y " << middle;
        for (size_t i = 0; i < borders.size(); ++i)
            EXPECT_NEAR(r.borders[i], borders[i], 1) << i;
    }
}

TEST_F(TablePageTest, ARowOverAPageBreakIsBorderedOnBothPages)
{
    int32_t pages = 0;
    const PageBitmap first = Draw(kTallRow, 1, &pages);
    ASSERT_GE(pages, 2);
    const PageBitmap second = Draw(kTallRow, 2);
    // The top side on the first page, the bottom side on the second, the
    // left and right sides on both down to the content area's edge.
    const std::vector<int32_t> top = RedRunsAlongColumn(first, 200);
    ASSERT_EQ(1u, top.size());
    EXPECT_TRUE(IsRed(first.RGB(20, 279)));
    EXPECT_TRUE(IsRed(first.RGB(379, 279)));
    const std::vector<int32_t> bottom = RedRunsAlongColumn(second, 200);
    ASSERT_EQ(1u, bottom.size());
    EXPECT_GT(bottom[0], 25);
    EXPECT_TRUE(IsRed(second.RGB(20, 21)));
    EXPECT_TRUE(IsRed(second.RGB(379, 21)));
}

TEST_F(TablePageTest, AHugeColumnSpanIsDrawn)
{
    const PageBitmap page = Draw(kHugeSpan);
    EXPECT_FALSE(RedRunsAlongColumn(page, 200).empty());
    EXPECT_GE(LeftmostInk(page, 20, 60), 20);
    const PageBitmap nested = Draw(kNested);
    EXPECT_EQ(2u, RedRunsAlongColumn(nested, 200).size());  // the outer cell's top and bottom
}

TEST_F(TablePageTest, TextRunsBesideAFloatedImageAndAtFullWidthBelowIt)
{
    const PageBitmap page = Draw(kFloatImage);
    EXPECT_EQ(kBlue, page.RGB(25, 25));
    EXPECT_EQ(kBlue, page.RGB(115, 115));
    EXPECT_NE(kBlue, page.RGB(125, 60));
    // The image ends at 120; the text beside it starts 10 pixels after.
    const int32_t beside = LeftmostInk(page, 25, 110);
    EXPECT_GE(beside, 130);
    EXPECT_LE(beside, 133);
    const int32_t below = LeftmostInk(page, 140, 280);
    EXPECT_GE(below, 20);
    EXPECT_LE(below, 23);
}

}  // namespace
