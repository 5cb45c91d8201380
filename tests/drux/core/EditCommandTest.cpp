// The edit command on the sample book: page 2 of three deleted and a blank
// page inserted in its place, saved as a new book, whose pages the render
// command draws with the sample's ink on pages 1 and 3 and none on page 2;
// and the kit's code as the exit status of a refused operation.
#include <gtest/gtest.h>

#include "KitTestSupport.h"
#include "PageBitmap.h"
#include "RunProgram.h"
#include "SampleBook.h"

#include <string>
#include <vector>

namespace {

using namespace druxtest;

// The page drawn by the render command; its pixels, empty when it failed.
lectrapage::PageBitmap EditCommandDraw(const std::string& book, int page, const std::string& png)
{
    lectrapage::PageBitmap bitmap;
    if (lectrapdf::RunProgram({LECTRA_RENDER_COMMAND, book, "--page", std::to_string(page), "-o", png}) != 0)
        return bitmap;
    std::string error;
    EXPECT_TRUE(lectrapage::ReadPng(png, &bitmap, &error, 1 << 24)) << error;
    return bitmap;
}

TEST(EditCommand, DeletesAPageInsertsABlankOneAndSavesANewBook)
{
    KitSession kit;
    const std::string book = Narrow(kit.Book(lectrarender::RepeatedSampleBook(3)));
    const std::string edited = kit.Dir.File("edited.drux");
    ASSERT_EQ(0, lectrapdf::RunProgram({LECTRA_EDIT_COMMAND, book, "delete", "2", "1", "insert-blank", "2", "-o",
                                        edited}));
    const std::string png = kit.Dir.File("page.png");
    // The red square of the sample, 30 x 20 mm at (20, 120) mm: its centre
    // at 96 pixels an inch.
    const int x = static_cast<int>(35 * 96 / 25.4);
    const int y = static_cast<int>(130 * 96 / 25.4);
    for (int page = 1; page <= 3; ++page) {
        SCOPED_TRACE(page);
        const lectrapage::PageBitmap bitmap = EditCommandDraw(edited, page, png);
        ASSERT_FALSE(bitmap.pixels.empty());
        size_t ink = 0;
        for (int32_t py = 0; py < bitmap.height; ++py) {
            for (int32_t px = 0; px < bitmap.width; ++px)
                ink += bitmap.RGB(px, py) != 0xFFFFFF ? 1 : 0;
        }
        if (page == 2) {
            EXPECT_EQ(0u, ink);
        } else {
            EXPECT_EQ(0xFF0000u, bitmap.RGB(x, y));
            EXPECT_GT(ink, 1000u);
        }
    }
    // There is no page 4; the original keeps its three pages.
    EXPECT_NE(0, lectrapdf::RunProgram({LECTRA_RENDER_COMMAND, edited, "--page", "4", "-o", png}));
    EXPECT_EQ(0xFF0000u, EditCommandDraw(book, 2, png).RGB(x, y));

    // A refused operation exits with the kit's code, the book untouched.
    const std::vector<uint8_t> before = ReadFileBytes(book);
    EXPECT_EQ(5, lectrapdf::RunProgram({LECTRA_EDIT_COMMAND, book, "delete", "9", "1", "-o", book}));
    EXPECT_EQ(before, ReadFileBytes(book));
    EXPECT_EQ(2, lectrapdf::RunProgram({LECTRA_EDIT_COMMAND, book, "delete", "1", "-o"}));
}

}  // namespace
