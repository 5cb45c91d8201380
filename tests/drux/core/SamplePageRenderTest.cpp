// The render tool's page drawing over the sample book written by druxgen:
// the page through the kit into a white bitmap of the page's size, turned
// and scaled, the codes of what cannot be drawn, the PNG it writes, and
// the command's exit codes.
#include <gtest/gtest.h>

#include "DocumentTestSupport.h"
#include "DruxPageRender.h"
#include "RunProgram.h"
#include "SampleBook.h"
#include "package/xda/XDAFormat.h"

#include <string>

namespace {

using namespace druxtest;
using lectrarender::PageBitmap;
using lectrarender::RenderOptions;

std::string Narrowed(const std::wstring& text)
{
    return std::string(text.begin(), text.end());
}

// The page's margins, where the sample places nothing, stay white.
bool MarginsWhite(const PageBitmap& bitmap)
{
    const int32_t w = bitmap.width - 1;
    const int32_t h = bitmap.height - 1;
    for (const auto& [x, y] : {std::pair{0, 0}, std::pair{w, 0}, std::pair{0, h}, std::pair{w, h}, std::pair{w / 2, h}}) {
        if (bitmap.RGB(x, y) != 0xFFFFFF)
            return false;
    }
    return true;
}

TEST(SamplePageRender, DrawsPageOneAtItsSize)
{
    KitSession kit;
    const std::wstring book = kit.Book(lectrarender::SampleBook());
    struct Case {
        double scale;
        double rotation;
        int32_t width;
        int32_t height;
    };
    // A4 at 96 pixels per inch: 793.7 x 1122.5, each side rounded up.
    for (const Case& c : {Case{1, 0, 794, 1123}, Case{0.5, 0, 397, 562}, Case{1, 90, 1123, 794},
                          Case{2, 180, 1588, 2246}}) {
        RenderOptions options;
        options.Scale = c.scale;
        options.Rotation = c.rotation;
        PageBitmap bitmap;
        std::string error;
        ASSERT_EQ(0, lectrarender::RenderBookPage(book, options, &bitmap, &error)) << error;
        EXPECT_EQ(c.width, bitmap.width) << c.scale << " " << c.rotation;
        EXPECT_EQ(c.height, bitmap.height) << c.scale << " " << c.rotation;
    }
    // The kit was stopped as often as it was started.
    EXPECT_EQ(1, DruxKitGetStartCount());
}

TEST(SamplePageRender, WhatCannotBeDrawnGivesTheKitsCode)
{
    KitSession kit;
    const std::wstring book = kit.Book(lectrarender::SampleBook());
    druxgen::Book locked = lectrarender::SampleBook();
    locked.Documents[0].SecurityPath = L"Doc_1/Security.xml";
    locked.Parts.push_back({L"/Doc_1/Security.xml", {'<', 'S', '/', '>'}});
    const std::wstring protectedBook = kit.Book(locked, "locked.drux");
    struct Case {
        const char* name;
        std::wstring path;
        int32_t page;
        double scale;
        int code;
    };
    for (const Case& c : {Case{"page 0", book, 0, 1, kXPLRenderBadPage},
                          Case{"page past the end", book, 2, 1, kXPLRenderBadPage},
                          Case{"scale 0", book, 1, 0, 5},
                          Case{"a page too large", book, 1, 1000, 5},
                          Case{"no such file", kit.Dir.WFile("none.drux"), 1, 1, kXDANoPackageStream},
                          Case{"a protected book", protectedBook, 1, 1, kXPLFileWrongPassword}}) {
        RenderOptions options;
        options.Page = c.page;
        options.Scale = c.scale;
        options.Password = L"anything";
        PageBitmap bitmap;
        std::string error;
        EXPECT_EQ(c.code, lectrarender::RenderBookPage(c.path, options, &bitmap, &error)) << c.name;
        EXPECT_FALSE(error.empty()) << c.name;
    }
}

TEST(SamplePageRender, TheCommandWritesThePngAndExitsWithTheCode)
{
    KitSession kit;
    const std::string book = Narrowed(kit.Book(lectrarender::SampleBook()));
    const std::string png = Narrowed(kit.Dir.WFile("p1.png"));
    const std::string command = LECTRA_RENDER_COMMAND;
    EXPECT_EQ(0, lectrapdf::RunProgram({command, book, "--page", "1", "-o", png, "--scale", "0.5"}));
    PageBitmap read;
    std::string error;
    ASSERT_TRUE(lectrarender::ReadPng(png, &read, &error)) << error;
    EXPECT_EQ(397, read.width);
    EXPECT_EQ(562, read.height);
    EXPECT_TRUE(MarginsWhite(read));

    for (const std::vector<std::string>& args :
         {std::vector<std::string>{command, book, "-o", png}, {command, book, "--page", "x", "-o", png},
          {command, "--page", "1", "-o", png}, {command, book, "--page", "1"},
          {command, book, "--page", "1", "-o", png, "--unknown"}})
        EXPECT_EQ(2, lectrapdf::RunProgram(args)) << args.size();
    // The page code does not fit an exit status; a bad scale's does.
    EXPECT_EQ(1, lectrapdf::RunProgram({command, book, "--page", "9", "-o", png}));
    EXPECT_EQ(5, lectrapdf::RunProgram({command, book, "--page", "1", "-o", png, "--scale", "-1"}));
}

}  // namespace
