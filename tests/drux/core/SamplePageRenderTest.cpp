// The render tool's page drawing over the sample book written by druxgen:
// the page through the kit into a white bitmap of the page's size, turned
// and scaled, the codes of what cannot be drawn, the PNG it writes, and
// the command's exit codes; and what the page draws, probed in its pixels,
// the same with its parts written as binary XML.
#include <gtest/gtest.h>

#include "DocumentTestSupport.h"
#include "DruxPageRender.h"
#include "RunProgram.h"
#include "SampleBook.h"
#include "package/xda/XDAFormat.h"

#include <fstream>
#include <iterator>
#include <string>
#include <tuple>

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

// The sample with a filled square beside its units: a 30 x 20 mm path
// placed at (20, 120) mm with the resource part's red drawing parameter.
druxgen::Book SampleWithSquare()
{
    druxgen::Book book = lectrarender::SampleBook();
    for (druxgen::Element& collection : book.Resources[0].Collections) {
        if (collection.Name != L"Paths")
            continue;
        druxgen::Element square{L"Path", {{L"ID", L"150"}, {L"Fill", L"true"}}, L"", {}};
        for (const auto& [name, text] : {std::pair{L"Start", L"0 0"}, std::pair{L"Line", L"30 0"},
                                         std::pair{L"Line", L"30 20"}, std::pair{L"Line", L"0 20"},
                                         std::pair{L"Close", L"true"}})
            square.Children.push_back({name, {}, text, {}});
        collection.Children.push_back(square);
    }
    druxgen::BlockItem item;
    item.Object.ID = L"13";
    item.Object.BaseRef = L"150";
    item.Object.CTM = L"1 0 0 1 20 120";
    item.Object.DrawParam = L"101";
    book.Pages[0].Layers[0].Blocks[0].Items.push_back(item);
    return book;
}

// Millimetres on the page to pixels at 96 pixels per inch.
int32_t Px(double mm)
{
    return static_cast<int32_t>(mm * 96 / 25.4);
}

bool AnyInk(const PageBitmap& bitmap, double x0, double y0, double x1, double y1)
{
    for (int32_t y = Px(y0); y <= Px(y1); ++y) {
        for (int32_t x = Px(x0); x <= Px(x1); ++x) {
            if (bitmap.RGB(x, y) != 0xFFFFFF)
                return true;
        }
    }
    return false;
}

TEST(SamplePageRender, PageContentReachesThePixels)
{
    KitSession kit;
    druxgen::Book book = SampleWithSquare();
    PageBitmap plain;
    std::string error;
    ASSERT_EQ(0, lectrarender::RenderBookPage(kit.Book(book), RenderOptions{}, &plain, &error)) << error;

    // The page's margins and its empty lower right stay white.
    EXPECT_TRUE(MarginsWhite(plain));
    EXPECT_FALSE(AnyInk(plain, 60, 100, 200, 290));
    // The text placed at (20, 80) covers pixels of its line.
    EXPECT_TRUE(AnyInk(plain, 19, 80, 60, 94));
    // The square is filled with its drawing parameter's red.
    EXPECT_EQ(0xFF0000u, plain.RGB(Px(35), Px(130)));

    // The same book in binary XML draws the same bitmap.
    book.BinaryXML = true;
    PageBitmap binary;
    ASSERT_EQ(0, lectrarender::RenderBookPage(kit.Book(book, "binary.drux"), RenderOptions{}, &binary, &error))
        << error;
    EXPECT_EQ(plain.width, binary.width);
    EXPECT_EQ(plain.height, binary.height);
    EXPECT_TRUE(plain.pixels == binary.pixels);
}

// A 4 x 2 picture of one colour as the bytes of a PNG file.
druxgen::Bytes SolidPng(KitSession& kit, uint8_t r, uint8_t g, uint8_t b)
{
    PageBitmap picture;
    picture.width = 4;
    picture.height = 2;
    for (int i = 0; i < 8; ++i)
        picture.pixels.insert(picture.pixels.end(), {b, g, r, 0xFF});
    const std::string path = kit.Dir.File("solid.png");
    std::string error;
    EXPECT_TRUE(lectrarender::WritePng(picture, path, &error)) << error;
    std::ifstream in(path, std::ios::binary);
    return druxgen::Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

TEST(SamplePageRender, PicturesReachThePixels)
{
    KitSession kit;
    druxgen::Book book = lectrarender::SampleBook();
    // IDs 300 to 303: a grey colour space, the cluster, the PNG picture and
    // the cluster's tiny grey ramp, both 4 x 2.
    druxgen::ResourcePart pictures;
    pictures.Path = L"Doc_1/Res/Img.xml";
    pictures.BaseLoc = L".";
    for (druxgen::Part& data : druxgen::ImageUnits(pictures, 300, SolidPng(kit, 0, 0, 255)))
        book.Parts.push_back(std::move(data));
    book.Resources.push_back(pictures);
    book.Documents[0].PublicRes.push_back(L"Res/Img.xml");
    for (const auto& [id, unit, ctm] : {std::tuple{L"20", L"302", L"10 0 0 10 100 30"},
                                        std::tuple{L"21", L"303", L"10 0 0 10 100 60"}}) {
        druxgen::BlockItem item;
        item.Object.ID = id;
        item.Object.BaseRef = unit;
        item.Object.CTM = ctm;
        book.Pages[0].Layers[0].Blocks[0].Items.push_back(item);
    }
    PageBitmap plain;
    std::string error;
    ASSERT_EQ(0, lectrarender::RenderBookPage(kit.Book(book), RenderOptions{}, &plain, &error)) << error;
    EXPECT_TRUE(AnyInk(plain, 99, 29, 150, 55));
    EXPECT_TRUE(AnyInk(plain, 99, 59, 150, 85));
    EXPECT_TRUE(MarginsWhite(plain));

    book.BinaryXML = true;
    PageBitmap binary;
    ASSERT_EQ(0, lectrarender::RenderBookPage(kit.Book(book, "binary.drux"), RenderOptions{}, &binary, &error))
        << error;
    EXPECT_TRUE(plain.pixels == binary.pixels);
}

}  // namespace
