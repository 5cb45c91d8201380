// Images, bitmap contexts and drawing, checked with pixel probes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>

#include "core/Text.h"
#include "testkit/Harness.h"
#include "testkit/Probe.h"
#include "ui/Draw.h"

namespace plat {
namespace {

using test::ExpectColor;

// The pixel block has one owner at a time: after adopt the image holds it, and the deleter passed
// in must run exactly once, when the last reference to the image goes.
TEST(Image, AdoptTakesOwnershipAndCopyDoesNot) {
    int released = 0;
    auto* pixels = new uint8_t[2 * 2 * 4];
    // Each byte gets its own value, up to 150, so a swapped channel or a wrong offset shows in the
    // checks below.
    for (int i = 0; i < 16; ++i) pixels[i] = static_cast<uint8_t>(i * 10);
    {
        auto image = Image::adopt(pixels, 2, 2, 8, [&](uint8_t* p) { ++released, delete[] p; }, true);
        ASSERT_TRUE(image);
        // The first byte of each word is skipped: alpha becomes opaque.
        EXPECT_EQ(image->pixel(0, 0) >> 24, 255u);
        // Pixel (1, 1) starts at byte 1 * 8 + 1 * 4 = 12, so its bytes are 120, 130, 140 and 150.
        // Blue comes first in memory, and the fourth byte, alpha, is masked off here.
        EXPECT_EQ(image->pixel(1, 1) & 0xFFFFFF, (140u << 16) | (130u << 8) | 120u);
        // Column 2 is one past the width of 2; such a read gives 0 and not the first pixel of the
        // next row.
        EXPECT_EQ(image->pixel(2, 0), 0u);
        EXPECT_EQ(released, 0);
    }
    // The block above exists only to end the image's life before this count is read.
    EXPECT_EQ(released, 1);
    uint32_t own[4] = {0xFF112233, 0xFF445566, 0x80402010, 0};
    // The last argument is the scale: two pixels at scale 2 make the one-point size checked below.
    auto copy = Image::copy(reinterpret_cast<uint8_t*>(own), 2, 2, 8, false, 2);
    // Changing the source after the copy shows whether the image still reads the caller's memory.
    own[0] = 0;
    EXPECT_EQ(copy->pixel(0, 0), 0xFF112233u);
    EXPECT_EQ(copy->size(), (Size{1, 1}));
    // Bad input gives a null image, so callers have to test the result before they use it.
    EXPECT_FALSE(Image::adopt(nullptr, 2, 2, 8, nullptr, false));
    EXPECT_FALSE(Image::copy(reinterpret_cast<uint8_t*>(own), 2, 2, 4, false));  // stride too small
}

// An opaque buffer gets alpha 255 in every pixel of every row and keeps its
// colours; the bytes a stride leaves after a row are not touched, whether
// the stride is whole words or not.
TEST(Image, AdoptMakesEveryPixelOfEveryRowOpaque) {
    // A stride of 12 fits three pixels exactly and 20 leaves two spare words. With 13, the second
    // row starts at byte 13, so rows are not aligned to words. The wide sizes give long rows, with
    // 4 spare bytes at 272 and none at 4000.
    const struct {
        int width, height, stride;
    } cases[] = {{1, 1, 4}, {3, 5, 12}, {3, 5, 20}, {3, 5, 13}, {67, 9, 272}, {1000, 3, 4000}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height) + " at " + std::to_string(c.stride));
        const size_t size = static_cast<size_t>(c.stride) * c.height;
        auto* pixels = new uint8_t[size];
        // Since 7 is odd, the pattern runs through all 256 byte values before it repeats, so a
        // byte moved by a short distance is noticed.
        for (size_t i = 0; i < size; ++i) pixels[i] = static_cast<uint8_t>(i * 7 + 3);
        auto image = Image::adopt(pixels, c.width, c.height, c.stride, [](uint8_t* p) { delete[] p; }, true);
        ASSERT_TRUE(image);
        int wrong = 0;
        for (size_t i = 0; i < size; ++i) {
            const size_t column = i % c.stride;
            // Only the fourth byte of a real pixel counts as alpha. At stride 13 and width 3, byte
            // 16 is column 3 and must become 255, while byte 12 is column 12, past the row's 12
            // pixel bytes, and must stay 12 * 7 + 3 = 87.
            const bool alpha = column < static_cast<size_t>(c.width) * 4 && column % 4 == 3;
            if (image->pixels()[i] != (alpha ? 255 : static_cast<uint8_t>(i * 7 + 3))) ++wrong;
        }
        EXPECT_EQ(wrong, 0);
    }
}

TEST(Image, PngAndJpegRoundTrip) {
    ImageContext context(Size{20, 10}, false, 1);
    context.gc().setFillColor(Color::rgba(1, 0, 0, 1));
    context.gc().fillRect(Rect(0, 0, 10, 10));
    // The half-transparent side is there for the PNG, which has to bring alpha back as well as
    // colour.
    context.gc().setFillColor(Color::rgba(0, 0, 1, 0.5));
    context.gc().fillRect(Rect(10, 0, 10, 10));
    auto image = context.image();
    auto png = Image::fromData(image->encodePng());
    ASSERT_TRUE(png);
    // PNG loses nothing, so the pixels must match exactly; the JPEG below is lossy and gets a
    // tolerance, and only its opaque side is probed because JPEG carries no alpha.
    EXPECT_EQ(png->pixel(3, 3), image->pixel(3, 3));
    EXPECT_EQ(png->pixel(15, 3), image->pixel(15, 3));
    auto jpeg = Image::fromData(image->encodeJpeg(0.9));
    ASSERT_TRUE(jpeg);
    ExpectColor(*jpeg, 3, 3, 0xFFFF0000, 12);
    EXPECT_FALSE(Image::fromData("GIF89a"));
    // A valid signature with junk behind it gets past a check of the first bytes, so the decoder
    // itself has to fail and give null. The length of 8 is the whole PNG signature.
    EXPECT_FALSE(Image::fromData(std::string("\x89PNG\r\n\x1a\n", 8) + std::string(16, '\xff')));
    EXPECT_FALSE(Image::fromData("\xFF\xD8\xFF garbage"));
}

// A few bytes may declare a huge image: a JPEG whose frame header is made
// to declare a size decodes at that size (its missing data filled in) only
// within the decoding's bounds.
TEST(Image, JpegDeclaringTooManyPixelsIsNotDecoded) {
    ImageContext context(Size{16, 16}, false, 1);
    context.gc().setFillColor(Color::rgba(0, 0.5, 0, 1));
    context.gc().fillRect(Rect(0, 0, 16, 16));
    const std::string small = context.image()->encodeJpeg(0.9);
    // FF C0 marks the baseline frame header. After the marker come two length bytes and one
    // precision byte, which puts the height at offsets 5 and 6 and the width at 7 and 8.
    const size_t frame = small.find("\xFF\xC0");
    // Without this stop, npos + 5 would wrap round to 4 and the edits would land in unrelated
    // bytes at the start.
    ASSERT_NE(std::string::npos, frame);
    const auto declaring = [&](int width, int height) {
        std::string bytes = small;
        // Sizes are stored high byte first, so 8193 is written as 0x20, 0x01.
        bytes[frame + 5] = static_cast<char>(height >> 8);
        bytes[frame + 6] = static_cast<char>(height & 0xFF);
        bytes[frame + 7] = static_cast<char>(width >> 8);
        bytes[frame + 8] = static_cast<char>(width & 0xFF);
        return bytes;
    };
    struct Case {
        int width, height;
        bool decoded;
    };
    // The first refused case has 8193 * 8192 = 67,117,056 pixels, just over 2^26. The second has
    // only 16,385 pixels but one very long side, so a limit on the area alone would let it
    // through.
    for (const Case& c : {Case{64, 48, true}, Case{8193, 8192, false}, Case{16385, 1, false}}) {
        const auto image = Image::fromData(declaring(c.width, c.height));
        ASSERT_EQ(c.decoded, image != nullptr) << c.width << " x " << c.height;
        if (image) {
            EXPECT_EQ(c.width, image->pixelWidth());
            EXPECT_EQ(c.height, image->pixelHeight());
        }
    }
}

TEST(Gc, ArcToPointMakesATangentCorner) {
    // A rounded rectangle drawn with arc-to, as the search rows draw theirs.
    ImageContext context(Size{100, 100}, false, 1);
    Gc& gc = context.gc();
    double r = 10;
    // The path starts in the middle of the top edge, not at a corner, because each arc-to call
    // draws a line from the current point to its first tangent point. For the corner at (90, 10)
    // with radius 10 that line ends at (80, 10) and the arc ends at (90, 20), where the next call
    // takes over.
    gc.moveToPoint(50, 10);
    gc.addArcToPoint(90, 10, 90, 90, r);
    gc.addArcToPoint(90, 90, 10, 90, r);
    gc.addArcToPoint(10, 90, 10, 10, r);
    gc.addArcToPoint(10, 10, 90, 10, r);
    // The last arc ends at (20, 10); closing draws the rest of the top edge back to (50, 10).
    gc.closePath();
    gc.setFillColor(Color::rgba(0, 0.5, 0, 1));
    gc.fillPath();
    auto image = context.image();
    ExpectColor(*image, 50, 50, 0xFF008000, 2);
    // The corner's arc is centred on (20, 20). The middle of this pixel is about 12 away, outside
    // the radius of 10; that of pixel (14, 14) is about 7.8 away, inside it.
    ExpectColor(*image, 11, 11, 0x00000000, 2);   // cut off by the corner
    ExpectColor(*image, 14, 14, 0xFF008000, 40);  // inside the arc
    ExpectColor(*image, 50, 10, 0xFF008000, 140);  // the straight edge starts at the tangent
    ExpectColor(*image, 20, 10, 0xFF008000, 140);
}

TEST(Gc, BlendModesTable) {
    struct Case {
        BlendMode mode;
        // With both colours opaque, Darken keeps the smaller value of each channel, (0.2, 0.4,
        // 0.2) or 33 66 33, and Lighten the larger, (0.6, 0.8, 0.4) or 99 CC 66.
        uint32_t expected;  // a source of (0.2, 0.8, 0.4) over a backdrop of (0.6, 0.4, 0.2)
    };
    const Case cases[] = {
        {BlendMode::Normal, 0xFF33CC66},
        {BlendMode::Darken, 0xFF336633},
        {BlendMode::Lighten, 0xFF99CC66},
    };
    for (const auto& c : cases) {
        // A fresh context for each case puts the backdrop down in the normal mode, untouched by
        // the mode of the case before.
        ImageContext context(Size{4, 4}, true, 1);
        context.gc().setFillColor(Color::rgba(0.6, 0.4, 0.2, 1));
        context.gc().fillRect(Rect(0, 0, 4, 4));
        context.gc().setBlendMode(c.mode);
        context.gc().setFillColor(Color::rgba(0.2, 0.8, 0.4, 1));
        context.gc().fillRect(Rect(0, 0, 4, 4));
        ExpectColor(*context.image(), 1, 1, c.expected, 2);
    }
    // Colour: the source's hue and saturation with the backdrop's luminosity.
    ImageContext context(Size{4, 4}, true, 1);
    context.gc().setFillColor(Color::white(0.5));
    context.gc().fillRect(Rect(0, 0, 4, 4));
    context.gc().setBlendMode(BlendMode::Color);
    context.gc().setFillColor(Color::rgba(1, 0, 0, 1));
    context.gc().fillRect(Rect(0, 0, 4, 4));
    uint32_t p = context.image()->pixel(1, 1);
    int red = (p >> 16) & 255, green = (p >> 8) & 255, blue = p & 255;
    EXPECT_GT(red, green + 60);
    // These are the luminosity weights of the blend formula. Red over mid grey works out at about
    // (255, 73, 73), whose weighted sum is again close to 128.
    EXPECT_NEAR(0.3 * red + 0.59 * green + 0.11 * blue, 128, 4);
}

TEST(Gc, ClipsDashesGradientsAndPatterns) {
    ImageContext context(Size{40, 40}, false, 2);  // 80 x 80 pixels
    Gc& gc = context.gc();
    // The clip lasts until the state is restored; without the save and restore it would also cut
    // the dashes and the gradient, which run the full width.
    gc.saveGState();
    gc.clipToRect(Rect(0, 0, 20, 40));
    gc.setFillColor(Color::rgba(1, 0, 0, 1));
    gc.fillRect(Rect(0, 0, 40, 10));
    gc.restoreGState();
    auto image = context.image();
    // Probes are in pixels and drawing is in points, two pixels to a point: this one is at point
    // (10, 5), and the next at (30, 5), beyond the clip's edge at 20.
    ExpectColor(*image, 20, 10, 0xFFFF0000, 0);
    ExpectColor(*image, 60, 10, 0x00000000, 0);  // clipped

    gc.setStrokeColor(Color::rgba(0, 0, 1, 1));
    gc.setLineWidth(2);
    gc.setLineDash(0, {4, 4});
    gc.moveToPoint(0, 20);
    gc.addLineToPoint(40, 20);
    gc.strokePath();
    image = context.image();
    ExpectColor(*image, 4, 40, 0xFF0000FF, 0);    // on (points 0..4)
    ExpectColor(*image, 12, 40, 0x00000000, 0);   // off (points 4..8)

    gc.drawLinearGradient({{0, Color::rgba(0, 0, 0, 1)}, {1, Color::rgba(1, 1, 1, 1)}}, Point{0, 30}, Point{40, 30}, 0);
    image = context.image();
    // Row 70 is y 35 in points, away from the gradient's own line at y 30, so this also shows that
    // the shade spreads across its direction. One channel is enough for greys.
    uint32_t left = image->pixel(2, 70) & 255, mid = image->pixel(40, 70) & 255, right = image->pixel(78, 70) & 255;
    EXPECT_LT(left, 10u);
    EXPECT_NEAR(static_cast<int>(mid), 128, 6);
    EXPECT_GT(right, 245u);

    auto tile = Image::solid(2, 2, Color::rgba(0, 1, 0, 1), 1);
    ImageContext patterned(Size{6, 6}, false, 1);
    patterned.gc().setFillColor(Color::colorWithPatternImage(tile));
    patterned.gc().fillRect(Rect(1, 1, 4, 4));
    ExpectColor(*patterned.image(), 3, 3, 0xFF00FF00, 0);
    ExpectColor(*patterned.image(), 0, 0, 0x00000000, 0);
}

TEST(Gc, StretchableImagesKeepTheirCaps) {
    // 5 x 5: a red border of 2 px around one green pixel.
    uint32_t px[25];
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 5; ++x) px[y * 5 + x] = (x == 2 && y == 2) ? 0xFF00FF00 : 0xFFFF0000;
    // Caps of 2 leave 5 - 2 - 2 = 1 pixel to stretch each way. Drawn at 40 x 20, the green must
    // fill x 2 to 38 and y 2 to 18, and the probes at x 38 and y 18 sit on the first pixels of the
    // far caps.
    auto image = Image::copy(reinterpret_cast<uint8_t*>(px), 5, 5, 20, true, 1)
                     ->stretchableImageWithLeftCapWidthTopCapHeight(2, 2);
    ImageContext context(Size{40, 20}, true, 1);
    context.gc().drawImage(Rect(0, 0, 40, 20), *image);
    auto out = context.image();
    ExpectColor(*out, 0, 0, 0xFFFF0000, 0);
    ExpectColor(*out, 1, 10, 0xFFFF0000, 0);    // left cap keeps its width
    ExpectColor(*out, 20, 10, 0xFF00FF00, 0);   // the middle stretches
    ExpectColor(*out, 38, 10, 0xFFFF0000, 0);
    ExpectColor(*out, 20, 18, 0xFFFF0000, 0);
}

TEST(Gc, BufferContextsCanBeYUp) {
    uint32_t px[4 * 4] = {};
    {
        ImageContext context(reinterpret_cast<uint8_t*>(px), 4, 4, 16, true, true);
        context.gc().setFillColor(Color::rgba(1, 1, 1, 1));
        context.gc().fillRect(Rect(0, 0, 4, 1));  // the bottom row in a y-up context
    }
    // The buffer's rows run from the top down, so y 0 to 1 of a y-up context is the last row,
    // starting at word 12. The buffer began as zeros, so word 0 shows that the top row was left
    // alone.
    EXPECT_EQ(px[3 * 4] & 0xFFFFFF, 0xFFFFFFu);
    EXPECT_EQ(px[0] & 0xFFFFFF, 0u);
    EXPECT_EQ(graphicsGetCurrentContext(), nullptr);
}

TEST(Text, LayoutMeasuresAndDraws) {
    test::Harness h;
    TextLayout layout(u"Lectra 阅读", Font::systemFontOfSize(20));
    Size size = layout.size();
    EXPECT_GT(size.width, 60);
    EXPECT_NEAR(size.height, 24, 6);
    // This text has 33 characters, which the ranges below are chosen against.
    TextLayout wrapped(u"one two three four five six seven", Font::systemFontOfSize(20));
    wrapped.setWidth(80);
    EXPECT_GT(wrapped.lineCount(), 2);
    wrapped.setMaxLines(2);
    EXPECT_EQ(wrapped.lineCount(), 2);
    // Ranges past the text are ignored, not applied out of bounds.
    wrapped.addColorRange(Range{30, 100}, Color::rgba(1, 0, 0, 1));
    // The earlier range starts inside the text at 30 but runs to 130; this one ends at -3, before
    // the text begins.
    wrapped.addColorRange(Range{-5, 2}, Color::rgba(1, 0, 0, 1));
    ImageContext context(Size{100, 40}, true, 1);
    context.gc().setFillColor(Color::whiteColor());
    context.gc().fillRect(Rect(0, 0, 100, 40));
    layout.setColor(Color::blackColor());
    layout.draw(context.gc(), Point{2, 2});
    // The box surrounds whatever differs from the white ground, so it must start no further left
    // than the draw point and end within the measured width, with one pixel allowed for soft
    // edges.
    auto box = test::InkBox(*context.image(), 0xFFFFFFFF);
    EXPECT_GE(box.minX(), 2);
    EXPECT_LE(box.maxX(), 2 + size.width + 1);
    EXPECT_GT(box.size.height, 10);
    EXPECT_FALSE(fonts::fileForFamily("DejaVu Sans").empty());
    EXPECT_TRUE(Font::fontWithNameSize("DejaVuSans-Bold", 12).has_value());
    EXPECT_TRUE(Font::fontWithNameSize("WenQuanYi Zen Hei", 12).has_value());
    // An unknown name gives no font instead of a substitute, so callers can tell that it is
    // missing.
    EXPECT_FALSE(Font::fontWithNameSize("NoSuchFont", 12).has_value());
}

// The lines a layout shows under a limit of lines or of height, whether it
// says the text is cut, and the size of what it shows.
TEST(Text, LayoutsShowTheLinesTheirLimitsAllowAndSayWhenTheTextIsCut) {
    test::Harness h;
    const Str words = u"bold held build hold bald kid lid hid bold held build hold bald kid lid hid";
    const Font font = Font::systemFontOfSize(17);
    TextLayout whole(words, font);
    whole.setWidth(200);
    // The full line count depends on the font, so it is measured and not written down. It must be
    // at least 4 so that the limits of 2 and 3 lines really cut something.
    const int all = whole.lineCount();
    ASSERT_GE(all, 4);
    // A zero width, line limit or height means no limit. When both limits are set the tighter one
    // wins: 3 lines within a height of 45 still gives 2.
    struct Case {
        Str text;
        double width;
        int maxLines;
        double maxHeight;
        LineBreakMode mode;
        int lines;
        // Under a line limit, the truncating mode turns a hard break on the last allowed line into
        // a space, so "bold\nheld" fits on one line uncut. Word wrap keeps the break, loses "held"
        // and reports a cut.
        bool truncated;
    } cases[] = {
        {words, 200, 0, 0, LineBreakMode::TruncateTail, all, false},
        {words, 200, 2, 0, LineBreakMode::TruncateTail, 2, true},
        {words, 200, 0, 45, LineBreakMode::TruncateMiddle, 2, true},
        {words, 200, 3, 45, LineBreakMode::TruncateTail, 2, true},
        {words, 200, 0, 5, LineBreakMode::TruncateTail, 1, true},  // the first line always shows
        {words, 200, 2, 0, LineBreakMode::WordWrap, 2, true},
        {words, 200, 1, 0, LineBreakMode::Clip, 1, true},
        {words, 0, 0, 0, LineBreakMode::TruncateTail, 1, false},
        {u"bold", 200, 1, 0, LineBreakMode::Clip, 1, false},
        {u"bold\nheld", 200, 1, 0, LineBreakMode::TruncateTail, 1, false},  // joined on one line
        {u"bold\nheld", 200, 1, 0, LineBreakMode::WordWrap, 1, true},
        {u"bold\nheld\nbuild", 200, 2, 0, LineBreakMode::TruncateTail, 2, false},
        {u"bold\nheld\nbuild", 200, 0, 0, LineBreakMode::TruncateTail, 3, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(str::toUtf8(c.text) + " / " + std::to_string(c.maxLines) + " lines / " +
                     std::to_string(static_cast<int>(c.maxHeight)) + " high");
        TextLayout layout(c.text, font);
        layout.setWidth(c.width);
        layout.setMaxLines(c.maxLines);
        layout.setMaxHeight(c.maxHeight);
        layout.setLineBreakMode(c.mode);
        EXPECT_EQ(layout.lineCount(), c.lines);
        EXPECT_EQ(layout.isTruncated(), c.truncated);
        const Size size = layout.size();
        // The height is that of the lines shown, not the limit: under a maximum of 5 the single
        // line still measures a full line height.
        EXPECT_NEAR(size.height, c.lines * font.lineHeight(), 1.5);
        if (c.width > 0) { EXPECT_LE(size.width, c.width); }
    }

    // A coloured range past a cut line break lands on the words it names,
    // where the last line shows them ("\r\n" there is one space).
    TextLayout joined(u"bold\r\nheld kid", font);
    joined.setWidth(300);
    joined.setMaxLines(1);
    joined.setLineBreakMode(LineBreakMode::TruncateTail);
    // In the source "kid" starts at 11, after a two-character break; in the joined line it starts
    // at 10. A range used without that shift would miss the "k".
    joined.addColorRange(Range{11, 3}, Color::rgba(1, 0, 0, 1));
    ASSERT_EQ(joined.lineCount(), 1);
    ImageContext context(Size{300, 40}, true, 1);
    context.gc().setFillColor(Color::whiteColor());
    context.gc().fillRect(Rect(0, 0, 300, 40));
    joined.draw(context.gc(), Point{0, 0});
    // The limits start the wrong way round, so if no red is drawn the last check compares -1 with
    // 310 and fails.
    int redLeft = 300, redRight = -1;
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 300; ++x) {
            const uint32_t p = context.image()->pixel(x, y);
            // Only strong red counts; the pale pixels at the letters' soft edges and the black
            // words are left out.
            if (((p >> 16) & 255) > 200 && ((p >> 8) & 255) < 80)
                redLeft = std::min(redLeft, x), redRight = std::max(redRight, x);
        }
    // The widths of the text before and through "kid" give the span in which the red may lie.
    const double before = TextLayout(u"bold held ", font).size().width;
    const double through = TextLayout(u"bold held kid", font).size().width;
    EXPECT_GE(redLeft, before - 1);
    EXPECT_LE(redRight, through + 1);
    EXPECT_GT(redRight, redLeft + 10);
}

}  // namespace
}  // namespace plat
