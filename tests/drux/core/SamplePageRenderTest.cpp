// The render tool's page drawing over the sample book written by druxgen:
// the page through the kit into a white bitmap of the page's size, turned
// and scaled, the codes of what cannot be drawn, the PNG it writes, and
// the command's exit codes; and what page 1 draws, probed in its pixels
// where the book places its paths, clips, pictures and texts, the same
// with its parts written as binary XML.
#include <gtest/gtest.h>

#include "DocumentTestSupport.h"
#include "DruxPageRender.h"
#include "RunProgram.h"
#include "SampleBook.h"
#include "package/xda/XDAFormat.h"

#include <string>
#include <vector>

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

// The boxes (millimetres) of the text in the font the book carries and of
// the Chinese run, and a band between them.
constexpr double kEmbeddedTextBox[] = {19, 174, 40, 182};
constexpr double kChineseRunBox[] = {19, 203, 36, 212};

bool InkIn(const PageBitmap& bitmap, const double (&box)[4])
{
    return AnyInk(bitmap, box[0], box[1], box[2], box[3]);
}

// Whether the pixels of the box are the same in both bitmaps.
bool SameIn(const PageBitmap& a, const PageBitmap& b, const double (&box)[4])
{
    for (int32_t y = Px(box[1]); y <= Px(box[3]); ++y) {
        for (int32_t x = Px(box[0]); x <= Px(box[2]); ++x) {
            if (a.RGB(x, y) != b.RGB(x, y))
                return false;
        }
    }
    return true;
}

// The colours page 1 of the sample has where sample-book.txt places its
// paths and pictures, and white where the clips cut the paths off and in
// the margins; ink in both text boxes and none between them.
void ExpectSamplePage(const PageBitmap& bitmap)
{
    struct Probe {
        const char* what;
        double x, y;
        uint32_t rgb;
    };
    for (const Probe& p : {Probe{"square, inside the clip", 30, 130, 0xFF0000},
                           Probe{"square, by the clip's edge", 38, 138, 0xFF0000},
                           Probe{"square, outside the clip", 45, 130, 0xFFFFFF},
                           Probe{"frame's left side", 70, 130, 0x0000FF},
                           Probe{"frame's top", 80, 120, 0x0000FF},
                           Probe{"frame's bottom", 80, 140, 0x0000FF},
                           Probe{"inside the frame", 80, 130, 0xFFFFFF},
                           Probe{"frame's top, outside the clip", 95, 120, 0xFFFFFF},
                           Probe{"frame's right side, outside the clip", 100, 130, 0xFFFFFF},
                           Probe{"PNG picture", 121, 31, 0x2080C0},
                           Probe{"PNG picture", 140, 40, 0x2080C0},
                           Probe{"PNG picture", 159, 49, 0x2080C0},
                           Probe{"cluster picture, top left", 140, 80, 0x303030},
                           Probe{"cluster picture, top right", 180, 80, 0x909090},
                           Probe{"cluster picture, bottom left", 140, 120, 0xC0C0C0},
                           Probe{"cluster picture, bottom right", 180, 120, 0xF0F0F0},
                           Probe{"between the pictures", 140, 55, 0xFFFFFF},
                           Probe{"left margin", 5, 150, 0xFFFFFF},
                           Probe{"right margin", 205, 100, 0xFFFFFF},
                           Probe{"top margin", 100, 5, 0xFFFFFF},
                           Probe{"empty lower half", 150, 250, 0xFFFFFF}})
        EXPECT_EQ(p.rgb, bitmap.RGB(Px(p.x), Px(p.y))) << p.what << " at " << p.x << ", " << p.y;
    EXPECT_TRUE(MarginsWhite(bitmap));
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
                          Case{"page past the end", book, 4, 1, kXPLRenderBadPage},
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
    // At its own size the page shows what the book places.
    EXPECT_EQ(0, lectrapdf::RunProgram({command, book, "--page", "1", "-o", png}));
    ASSERT_TRUE(lectrarender::ReadPng(png, &read, &error)) << error;
    ExpectSamplePage(read);
    EXPECT_TRUE(InkIn(read, kEmbeddedTextBox));
    EXPECT_TRUE(InkIn(read, kChineseRunBox));

    for (const std::vector<std::string>& args :
         {std::vector<std::string>{command, book, "-o", png}, {command, book, "--page", "x", "-o", png},
          {command, "--page", "1", "-o", png}, {command, book, "--page", "1"},
          {command, book, "--page", "1", "-o", png, "--unknown"}})
        EXPECT_EQ(2, lectrapdf::RunProgram(args)) << args.size();
    // The page code does not fit an exit status; a bad scale's does.
    EXPECT_EQ(1, lectrapdf::RunProgram({command, book, "--page", "9", "-o", png}));
    EXPECT_EQ(5, lectrapdf::RunProgram({command, book, "--page", "1", "-o", png, "--scale", "-1"}));
}

TEST(SamplePageRender, PageOneShowsWhatTheBookPlaces)
{
    KitSession kit;
    std::string error;
    druxgen::Book book = lectrarender::SampleBook(&error);
    ASSERT_EQ("", error);
    PageBitmap plain;
    ASSERT_EQ(0, lectrarender::RenderBookPage(kit.Book(book), RenderOptions{}, &plain, &error)) << error;
    ExpectSamplePage(plain);
    EXPECT_TRUE(InkIn(plain, kEmbeddedTextBox));
    EXPECT_TRUE(InkIn(plain, kChineseRunBox));
    EXPECT_FALSE(AnyInk(plain, 19, 184, 60, 201));

    // The same book in binary XML draws the same bitmap.
    book.BinaryXML = true;
    PageBitmap binary;
    ASSERT_EQ(0, lectrarender::RenderBookPage(kit.Book(book, "binary.drux"), RenderOptions{}, &binary, &error))
        << error;
    EXPECT_EQ(plain.width, binary.width);
    EXPECT_EQ(plain.height, binary.height);
    EXPECT_TRUE(plain.pixels == binary.pixels);
}

TEST(SamplePageRender, TextIsDrawnInTheCarriedFontAndChineseInItsCharsetsDefault)
{
    KitSession kit;
    const druxgen::Book book = lectrarender::SampleBook();
    PageBitmap plain;
    std::string error;
    ASSERT_EQ(0, lectrarender::RenderBookPage(kit.Book(book), RenderOptions{}, &plain, &error)) << error;

    // Without its font part the text falls back to another font: its
    // glyphs change, the Chinese run stays.
    druxgen::Book withoutFont = book;
    std::erase_if(withoutFont.Parts, [](const druxgen::Part& part) { return part.Path.ends_with(L".otf"); });
    ASSERT_EQ(book.Parts.size(), withoutFont.Parts.size() + 1);
    PageBitmap fallback;
    ASSERT_EQ(0, lectrarender::RenderBookPage(kit.Book(withoutFont, "nofont.drux"), RenderOptions{}, &fallback, &error))
        << error;
    EXPECT_TRUE(InkIn(fallback, kEmbeddedTextBox));
    EXPECT_FALSE(SameIn(plain, fallback, kEmbeddedTextBox));
    EXPECT_TRUE(SameIn(plain, fallback, kChineseRunBox));

    // The run's font, which no one has, draws as the charset's default
    // font SimSun does.
    druxgen::Book simSun = book;
    bool renamed = false;
    for (druxgen::Element& collection : simSun.Resources[0].Collections) {
        for (druxgen::Element& unit : collection.Children) {
            for (auto& [name, value] : unit.Attributes) {
                if (name == L"FontName" && value == L"SampleSong") {
                    value = L"SimSun";
                    renamed = true;
                }
            }
        }
    }
    ASSERT_TRUE(renamed);
    PageBitmap named;
    ASSERT_EQ(0, lectrarender::RenderBookPage(kit.Book(simSun, "simsun.drux"), RenderOptions{}, &named, &error))
        << error;
    EXPECT_TRUE(SameIn(plain, named, kChineseRunBox));
}

}  // namespace
