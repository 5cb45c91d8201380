// The engine builder: page sizes and paint boxes, box intersection,
// character classes, file names, kit strings, render targets that the
// output system accepts, and images made from page buffers.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "LiveHeap.h"
#include "support/CMKBitMap.h"
#include "annotations/CMKPageObject.h"
#include "engines/base/CMKDocEngineBuilder.h"
#include "shared/CMKSettingData.h"
#include "render/DKBitmapBuffer.h"
#include "render/OutputSystemFactory.h"
#include "testkit/Harness.h"
#include "ui/Draw.h"

namespace {

// Checks the engine builder's static helpers against worked values: page geometry, character
// tests, string conversion, render targets and images. Tests that depend on the screen's scale or
// density, the settings or the shared bitmap set up a harness first; the pure computations run
// without one. The later tests turn on who owns a pixel buffer: a render target only points at it,
// an image made from a PixelBuffer takes it over, and an image made from a raw pointer copies it.
// The shared bitmap can be reached only while a hold on it exists.
bool BuilderSameBox(const __DK_BOX& a, const __DK_BOX& b) {
    return a.x0 == b.x0 && a.y0 == b.y0 && a.x1 == b.x1 && a.y1 == b.y1;
}

// Margins and page size are in points and are multiplied by the scale of 2: 320 × 480 becomes 640
// × 960, and margins 10 and 20 become 20 and 40. The far edges are then 640 - 20 = 620 and 960 -
// 40 = 920, but for book type 3 they are 640 + 20 = 660 and 960 + 40 = 1000.
TEST(DocEngineBuilder, PageSizeAndPaintBoxFollowMarginsAndScale) {
    plat::test::Harness h;  // tablet, scale 2
    auto setting = CMKSettingData::sharedSetting();
    setting->setNMarginX(10);
    setting->setNMarginY(20);
    struct Row {
        int32_t bookType;
        __DK_BOX paint;
    } rows[] = {
        {0, {20, 40, 620, 920}},    // DRUX: inside the margins
        {1, {20, 40, 620, 920}},    // PDF
        {2, {20, 40, 620, 920}},    // plain text
        {3, {20, 40, 660, 1000}},   // EPUB: the margins added at the far edges
    };
    for (const Row& row : rows) {
        __DK_BOX paint{};
        int64_t width = 0, height = 0;
        CMKDocEngineBuilder::getRenderPageSizeRcPaintWidthHeightWithBookType(plat::Size{320, 480}, &paint, &width,
                                                                              &height, row.bookType);
        EXPECT_EQ(width, 640);
        EXPECT_EQ(height, 960);
        EXPECT_TRUE(BuilderSameBox(paint, row.paint)) << "book type " << row.bookType << ": (" << paint.x0 << ", "
                                                << paint.y0 << ", " << paint.x1 << ", " << paint.y1 << ")";
    }
    // Fractions of a pixel are cut.
    int64_t width = 0, height = 0;
    // 100.7 × 2 = 201.4 gives 201 and 50.3 × 2 = 100.6 gives 100, where rounding would give 101.
    // The null box shows that a caller may ask for the size alone.
    CMKDocEngineBuilder::getRenderPageSizeRcPaintWidthHeightWithBookType(plat::Size{100.7, 50.3}, nullptr, &width,
                                                                          &height, 0);
    EXPECT_EQ(width, 201);
    EXPECT_EQ(height, 100);

    __DK_POS offset{};
    // The offset is the near margins in pixels, the same corner at which the paint boxes above
    // begin.
    CMKDocEngineBuilder::getRenderOffset(&offset);
    EXPECT_EQ(offset.x, 20);
    EXPECT_EQ(offset.y, 40);
}

// The result takes the larger near edges and the smaller far edges: the overlapping pair gives (5,
// 2) to (10, 8). Boxes that only touch give a box of no width or height placed where they meet,
// while boxes apart give all zeros, so the two cases can be told apart.
TEST(DocEngineBuilder, BoxIntersection) {
    struct Row {
        const char* name;
        __DK_BOX a, b, expected;
    } rows[] = {
        {"overlapping", {0, 0, 10, 10}, {5, 2, 20, 8}, {5, 2, 10, 8}},
        {"touching along an edge", {0, 0, 10, 10}, {10, 0, 20, 10}, {10, 0, 10, 10}},
        {"touching at a corner", {0, 0, 10, 10}, {10, 10, 20, 20}, {10, 10, 10, 10}},
        {"apart", {0, 0, 10, 10}, {11, 0, 20, 10}, {0, 0, 0, 0}},
        {"apart vertically", {5, 5, 10, 10}, {5, 11, 10, 20}, {0, 0, 0, 0}},
        {"one inside the other", {0, 0, 100, 100}, {20, 30, 40, 50}, {20, 30, 40, 50}},
    };
    for (const Row& row : rows) {
        EXPECT_TRUE(BuilderSameBox(CMKDocEngineBuilder::getBoxIntersectWith(row.a, row.b), row.expected)) << row.name;
        // Swapping the arguments must not change the result.
        EXPECT_TRUE(BuilderSameBox(CMKDocEngineBuilder::getBoxIntersectWith(row.b, row.a), row.expected)) << row.name;
    }
}

// The classes neither exclude each other nor cover everything: a space is both punctuation and
// special, while a newline, an underscore and 0x4E2D belong to none. Neighbouring codes can
// differ, as 8216 and 8217 do, so the sets cannot be replaced by simple ranges.
TEST(DocEngineBuilder, CharacterClasses) {
    struct Row {
        uint32_t c;
        bool alnum, punct, special;
    } rows[] = {
        {'a', true, false, false},    {'Z', true, false, false},     {'7', true, false, false},
        {',', false, true, false},    {'@', false, true, false},     {' ', false, true, true},
        {'\t', false, true, true},    {'\n', false, false, false},   {'_', false, false, false},
        {'~', false, false, false},   {'[', false, false, false},    {'{', false, false, false},
        {215, false, true, false},    {0xE9, false, true, false},    {255, false, false, false},
        {0x3002, false, true, false}, {0x3001, false, true, false},  {8216, false, true, false},
        {8217, false, false, false},  {12305, false, true, false},   {12306, false, false, false},
        {12307, false, true, false},  {65509, false, true, false},   {65510, false, false, false},
        {0x4E2D, false, false, false}, {0x20000, false, false, false},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(CMKDocEngineBuilder::isAlphaOrNumber(row.c), row.alnum) << row.c;
        EXPECT_EQ(CMKDocEngineBuilder::isPunct(row.c), row.punct) << row.c;
        EXPECT_EQ(CMKDocEngineBuilder::isSpecial(row.c), row.special) << row.c;
    }
}

TEST(DocEngineBuilder, FileNameAfterTheLastSlash) {
    EXPECT_EQ(CMKDocEngineBuilder::getFileNameByExt(u"a/b/c.txt"), u"c.txt");
    EXPECT_EQ(CMKDocEngineBuilder::getFileNameByExt(u"c.txt"), u"c.txt");
    EXPECT_EQ(CMKDocEngineBuilder::getFileNameByExt(u"a/"), u"");
}

TEST(DocEngineBuilder, KitStringsKeepCharactersAboveTheBasicPlane) {
    const plat::Str text = u"a\U00020000\u4E2Dz";  // 5 UTF-16 units, 4 characters
    wchar_t* kit = CMKDocEngineBuilder::NSStringToWCharArray(text);
    ASSERT_NE(kit, nullptr);
    // wchar_t has to be 32 bits wide for this: the two UTF-16 units of U+20000 are joined into one
    // element. The array's closing zero is part of the comparison, so the terminator is checked
    // too.
    const wchar_t expected[] = {L'a', static_cast<wchar_t>(0x20000), static_cast<wchar_t>(0x4E2D), L'z', 0};
    EXPECT_EQ(std::memcmp(kit, expected, sizeof expected), 0);
    EXPECT_EQ(CMKDocEngineBuilder::WCharArrayToNSString(kit), text);

    // Word selection's record of one character keeps it whole too.
    FixedTextInfo info;
    // Reads from kit, so it has to come before deleteWChar frees it.
    info.setWChar(static_cast<char32_t>(kit[1]));
    const wchar_t single[] = {static_cast<wchar_t>(info.wChar()), 0};
    EXPECT_EQ(CMKDocEngineBuilder::WCharArrayToNSString(single), u"\U00020000");
    CMKDocEngineBuilder::deleteWChar(kit);

    // An empty string converts to null, and null converts back to no string, so an empty string
    // does not survive the round trip. A buffer holding just the terminator does give an empty
    // string.
    EXPECT_EQ(CMKDocEngineBuilder::NSStringToWCharArray(u""), nullptr);
    EXPECT_EQ(CMKDocEngineBuilder::WCharArrayToNSString(nullptr), std::nullopt);
    const wchar_t empty[] = {0};
    EXPECT_EQ(CMKDocEngineBuilder::WCharArrayToNSString(empty), plat::Str());
    CMKDocEngineBuilder::deleteWChar(nullptr);
}

TEST(DocEngineBuilder, RenderTargetTheOutputSystemAccepts) {
    plat::test::Harness h;  // tablet: 264 dpi
    // Four bytes a pixel, 4800 in all. The device record keeps only the pointer, so the vector has
    // to outlive its use.
    std::vector<uint8_t> pixels(40 * 30 * 4, 0xFF);
    __DK_BITMAPBUFFER_DEV device;
    CMKDocEngineBuilder::setBaseDevOptionWidthHeightImageData(&device, 40, 30, pixels.data());
    EXPECT_EQ(device.lWidth, 40);
    EXPECT_EQ(device.lHeight, 30);
    // The stride is in bytes: 40 pixels × 4 = 160.
    EXPECT_EQ(device.lStride, 160);
    EXPECT_EQ(device.nKind, 1);
    EXPECT_EQ(device.nDPI, 264);
    EXPECT_EQ(device.pbyBuffer, pixels.data());

    ICPKOutputSystem* system = nullptr;
    // Success is 0 for the creation but 1 for BeginDevice and EndDevice. The created system
    // belongs to the caller, who deletes it below.
    ASSERT_EQ(CreateOutputSystem(1, &device, &system), 0);
    EXPECT_EQ(system->BeginDevice(1, &device, 0, nullptr, nullptr), 1);
    EXPECT_EQ(system->EndDevice(), 1);
    delete system;

    // A null buffer leaves the one the record has.
    CMKDocEngineBuilder::setBaseDevOptionWidthHeightImageData(&device, 20, 10, nullptr);
    EXPECT_EQ(device.pbyBuffer, pixels.data());
    EXPECT_EQ(device.lStride, 80);
    // With false as the last argument the shared bitmap is not used, and the pointer stays as it
    // was.
    CMKDocEngineBuilder::setBaseDevOptionWidthHeightWithImage(&device, 20, 10, false);
    EXPECT_EQ(device.pbyBuffer, pixels.data());
}

TEST(DocEngineBuilder, SharedBitmapTargetOnlyUnderAHoldAndOnlyWhenItFits) {
    plat::test::Harness h;  // the bitmap starts at 1536 × 2048
    __DK_BITMAPBUFFER_DEV device;
    {
        // Without a hold the target gets no buffer, in every build.
        plat::test::RefusalWatch refusals;
        uint8_t own[4];
        // A pointer that is not null beforehand proves that the refused call clears the field
        // instead of leaving the old buffer in it.
        device.pbyBuffer = own;
        plat::ClearRefusal();
        CMKDocEngineBuilder::setBaseDevOptionWidthHeightWithImage(&device, 100, 100, true);
        EXPECT_EQ(device.pbyBuffer, nullptr);
        EXPECT_EQ(plat::LastRefusal(), plat::Refusal::NotHeld);
        EXPECT_EQ(CMKDocEngineBuilder::getPageImageByte(), nullptr);
        CMKDocEngineBuilder::releasePageImageByte();
        // One line for each refused call: setting the target, getting the bytes and releasing
        // them.
        EXPECT_EQ(refusals.lines().size(), 3u);
    }

    // Stands until the end of the test, so the calls below may reach the bitmap.
    CMKBitMap::Hold hold;
    uint8_t* shared = CMKDocEngineBuilder::getPageImageByte();
    ASSERT_NE(shared, nullptr);
    CMKDocEngineBuilder::setBaseDevOptionWidthHeightWithImage(&device, 1536, 2048, true);
    EXPECT_EQ(device.pbyBuffer, shared);
    // A page larger than the bitmap is not pointed at it: the renderer
    // would write past its end.
    CMKDocEngineBuilder::setBaseDevOptionWidthHeightWithImage(&device, 1536, 2049, true);
    EXPECT_EQ(device.pbyBuffer, nullptr);
    ASSERT_TRUE(CMKBitMap::reSizeMap(plat::Size{1536, 2049}));
    CMKDocEngineBuilder::setBaseDevOptionWidthHeightWithImage(&device, 1536, 2049, true);
    // The bytes are asked for again because the earlier pointer was taken before the resize.
    EXPECT_EQ(device.pbyBuffer, CMKDocEngineBuilder::getPageImageByte());
    CMKDocEngineBuilder::releasePageImageByte();
}

TEST(DocEngineBuilder, ImageOverABufferFreesItOnce) {
    plat::test::Harness h;
    LiveHeapMark mark;
    {
        // The inner scope ends the images before the heap is compared. The buffer is 8 × 4 pixels
        // of four bytes, and moving it hands over the duty to free it.
        CMKDocEngineBuilder::PixelBuffer buffer(new uint8_t[8 * 4 * 4]);
        std::memset(buffer.get(), 0x40, 8 * 4 * 4);
        auto image = CMKDocEngineBuilder::createImageByARGBDataWidthHeight(std::move(buffer), 8, 4);
        ASSERT_TRUE(image);
        EXPECT_EQ(image->pixelWidth(), 8);
        EXPECT_EQ(image->scale(), 2);  // the screen's
        // The last pixel of the image. Its fourth byte was 0x40 as well, yet it reads as 0xFF: the
        // image is opaque whatever that byte holds.
        EXPECT_EQ(image->pixel(7, 3), 0xFF404040u);
        auto second = CMKDocEngineBuilder::generateBMPDatafromBytes(CMKDocEngineBuilder::PixelBuffer(new uint8_t[16]),
                                                                    3, 9, 2, 2);
        EXPECT_TRUE(second);
        // Refused sizes free the buffer at once.
        EXPECT_FALSE(CMKDocEngineBuilder::createImageByARGBDataWidthHeight(
            CMKDocEngineBuilder::PixelBuffer(new uint8_t[4]), 0, 1));
        EXPECT_FALSE(CMKDocEngineBuilder::createImageByARGBDataWidthHeight(nullptr, 4, 4));
    }
    // Covers the refused calls too: the buffer given with width 0 must be gone as well.
    EXPECT_EQ(mark.Change(), 0);
}

TEST(DocEngineBuilder, CopiedImageLeavesTheBufferToTheCaller) {
    plat::test::Harness h;
    std::unique_ptr<uint8_t[]> buffer(new uint8_t[4 * 2 * 4]);
    for (int i = 0; i < 8; ++i) {
        buffer[i * 4 + 0] = 0x30;  // blue
        buffer[i * 4 + 1] = 0x20;  // green
        buffer[i * 4 + 2] = 0x10;  // red
        buffer[i * 4 + 3] = 0x00;  // ignored
    }
    auto image = CMKDocEngineBuilder::createImageByARGBDataWithContextWidthHeight(buffer.get(), 4, 2);
    ASSERT_TRUE(image);
    std::memset(buffer.get(), 0, 4 * 2 * 4);  // the caller's again: the image has its own pixels
    // The bytes 30 20 10 00 are blue, green, red and an ignored one, which reads as 0x102030 with
    // full alpha in front.
    EXPECT_EQ(image->pixel(3, 1), 0xFF102030u);
    image.reset();
    buffer[0] = 1;  // still the caller's to use and free
    EXPECT_FALSE(CMKDocEngineBuilder::createImageByARGBDataWithContextWidthHeight(nullptr, 4, 2));
    // A negative height is refused before it can be used to compute a size.
    EXPECT_FALSE(CMKDocEngineBuilder::createImageByARGBDataWithContextWidthHeight(buffer.get(), 4, -2));
}

}  // namespace
