// Shadings: which dictionaries make one, and what axial, radial and
// function-based shadings paint through the sh operator and as pattern
// fills: extension, bands, coincident points, equal radii, empty and
// backward functions, flipped and huge domains, and the BBox clip.
#include "PaintTestSupport.h"

#include "pdf/content/SLShadingPattern.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using painttest::FilePage;
using painttest::kBlack;
using painttest::kRed;
using painttest::kWhite;
using painttest::Obj;
using painttest::Plain;

namespace {

constexpr uint32_t kBlue = 0xFF0000FF;
// Red to blue over the parameter.
constexpr const char* kRedToBlue = "<< /FunctionType 2 /Domain [0 1] /C0 [1 0 0] /C1 [0 0 1] /N 1 >>";

// A page that paints shading /Sh (object 4, a dictionary) with sh.
FilePage ShadingPage(const std::string& shading, const std::string& content = "/Sh sh",
                     const std::vector<Obj>& extra = {})
{
    std::vector<Obj> objects = {{2, "<< >>", content},
                                Plain(3, "<< /Shading << /Sh 4 0 R >> /Pattern << /P 5 0 R >> >>"),
                                Plain(4, shading),
                                // Red from the first input, blue from the second.
                                {6, "<< /FunctionType 4 /Domain [0 1 0 1] /Range [0 1 0 1 0 1] >>", "{0 exch}"}};
    objects.insert(objects.end(), extra.begin(), extra.end());
    return FilePage(objects, 2, 3);
}

size_t ShadingCount(const FilePage& page)
{
    size_t count = 0;
    for (const SLGraphicsItem& item : page.Items())
        count += item.object->GetType() == kSLGraphicsShadingPattern;
    return count;
}

struct ColorProbe {
    int32_t x;  // device pixels of a 100 x 100 page, y down
    int32_t y;
    uint32_t color;
    int32_t tolerance;
};

struct PaintCase {
    const char* name;
    std::string shading;
    std::vector<ColorProbe> probes;
    std::string content = "/Sh sh";
};

class ShadingPaint : public ::testing::TestWithParam<PaintCase> {};

TEST_P(ShadingPaint, PixelsAtProbes)
{
    const PaintCase& c = GetParam();
    FilePage page = ShadingPage(c.shading, c.content,
                                {Plain(5, "<< /PatternType 2 /Matrix [1 0 0 1 30 0] /Shading 4 0 R >>")});
    ASSERT_EQ(ShadingCount(page) + (c.content == "/Sh sh" ? 0 : 1), 1u);
    const std::vector<uint32_t> pixels = page.Render(100);
    for (const ColorProbe& p : c.probes)
        EXPECT_LE(painttest::Distance(painttest::At(pixels, 100, p.x, p.y), p.color), p.tolerance)
            << p.x << "," << p.y << " " << std::hex << painttest::At(pixels, 100, p.x, p.y);
}

std::string Axial(const std::string& coords, const std::string& extra = "")
{
    return "<< /ShadingType 2 /ColorSpace /DeviceRGB /Coords [" + coords + "] /Function " + kRedToBlue + " " + extra +
           " >>";
}

std::string Radial(const std::string& coords, const std::string& extra = "")
{
    return "<< /ShadingType 3 /ColorSpace /DeviceRGB /Coords [" + coords + "] /Function " + kRedToBlue + " " + extra +
           " >>";
}

INSTANTIATE_TEST_SUITE_P(
    Shadings, ShadingPaint,
    ::testing::Values(
        // Without Extend only the strip between the end perpendiculars.
        PaintCase{"AxialPlain", Axial("20 0 80 0"),
                  {{10, 50, kWhite, 0}, {21, 50, kRed, 12}, {50, 50, 0xFF800080, 12}, {78, 50, kBlue, 12},
                   {90, 50, kWhite, 0}}},
        PaintCase{"AxialExtendStart", Axial("20 0 80 0", "/Extend [true false]"),
                  {{2, 50, kRed, 4}, {90, 50, kWhite, 0}}},
        PaintCase{"AxialExtendBoth", Axial("20 0 80 0", "/Extend [true true]"),
                  {{2, 50, kRed, 4}, {98, 50, kBlue, 4}}},
        PaintCase{"AxialBBoxClips", Axial("0 0 100 0", "/Extend [true true] /BBox [0 0 50 100]"),
                  {{20, 50, 0xFFCC0033, 12}, {70, 50, kWhite, 0}}},
        // Domain backwards: the gradient runs the other way.
        PaintCase{"AxialDomainBackwards", Axial("0 0 100 0", "/Domain [1 0]"),
                  {{2, 50, kBlue, 8}, {97, 50, kRed, 8}}},
        PaintCase{"AxialEmptyFunctionsPaintBlack",
                  "<< /ShadingType 2 /ColorSpace /DeviceRGB /Coords [0 0 100 0] /Function [] >>",
                  {{50, 50, kBlack, 0}}},
        PaintCase{"RadialPlain", Radial("50 50 10 50 50 40"),
                  {{50, 50, kWhite, 0}, {50 + 12, 50, kRed, 24}, {50 + 38, 50, kBlue, 24}, {95, 50, kWhite, 0}}},
        // Extended from the apex, where the radius is 0.
        PaintCase{"RadialExtendStartFromApex", Radial("50 50 10 50 50 40", "/Extend [true false]"),
                  {{50, 50, kRed, 4}, {95, 50, kWhite, 0}}},
        // Equal radii with both ends extended: no division by zero, and the
        // circles go on past the last one (blue over the first one's right
        // half) and before the first (red left of it), as both references
        // draw them.
        PaintCase{"RadialEqualRadii", Radial("40 50 10 60 50 10", "/Extend [true true]"),
                  {{50, 50, kBlue, 16}, {75, 50, kBlue, 16}, {25, 50, kRed, 16}, {5, 5, kWhite, 0}}},
        PaintCase{"RadialDomainBackwards", Radial("50 50 0 50 50 40", "/Domain [1 0]"),
                  {{50, 50, kBlue, 16}, {50 + 38, 50, kRed, 16}}},
        // u and v of the unit domain as red and blue; the device y axis
        // turns the box over, which draws it flipped.
        PaintCase{"FunctionBasedFlipped",
                  "<< /ShadingType 1 /ColorSpace /DeviceRGB /Matrix [100 0 0 100 0 0] /Function 6 0 R >>",
                  {{1, 98, kBlack, 8}, {98, 98, kRed, 8}, {1, 1, kBlue, 8}, {98, 1, 0xFFFF00FF, 8}}},
        // A shading pattern fill draws under the pattern Matrix.
        PaintCase{"PatternFillUsesItsMatrix", Axial("0 0 40 0"), {{10, 50, kWhite, 0}, {32, 50, kRed, 20}, {68, 50, kBlue, 20}},
                  "/Pattern cs /P scn 0 0 100 100 re f"}),
    [](const ::testing::TestParamInfo<PaintCase>& info) { return std::string(info.param.name); });

// What makes no shading: other types, too many functions, functions whose
// outputs do not fit, wrong Coords and colour spaces.
TEST(Shading, RefusedDictionaries)
{
    const std::string f1 = "<< /FunctionType 2 /Domain [0 1] /C0 [0] /C1 [1] /N 1 >>";
    // One function more than a colour has components, and as many with one
    // of two outputs last.
    std::string tooMany, overflowing;
    for (int i = 0; i < CSLShadingPattern::kMaxComps; ++i) {
        tooMany += f1 + " ";
        if (i + 1 < CSLShadingPattern::kMaxComps)
            overflowing += f1 + " ";
    }
    tooMany += f1;
    for (const std::string& shading :
         {std::string("<< /ShadingType 5 /ColorSpace /DeviceRGB >>"),
          std::string("<< /ShadingType 2.0 /ColorSpace /DeviceRGB /Coords [0 0 1 0] /Function ") + kRedToBlue + " >>",
          std::string("<< /ShadingType 2 /ColorSpace /DeviceRGB /Coords [0 0 1] /Function ") + kRedToBlue + " >>",
          std::string("<< /ShadingType 3 /ColorSpace /DeviceRGB /Coords [0 0 1 0] /Function ") + kRedToBlue + " >>",
          std::string("<< /ShadingType 2 /ColorSpace /Nope /Coords [0 0 1 0] /Function ") + kRedToBlue + " >>",
          "<< /ShadingType 2 /ColorSpace /DeviceGray /Coords [0 0 1 0] /Function [" + tooMany + "] >>",
          "<< /ShadingType 2 /ColorSpace /DeviceGray /Coords [0 0 1 0] /Function [" + overflowing +
              " << /FunctionType 2 /Domain [0 1] /C0 [0 0] /C1 [1 1] /N 1 >> ] >>",
          std::string("<< /ShadingType 2 /ColorSpace /DeviceGray /Coords [0 0 1 0] /Function 7 >>")}) {
        SCOPED_TRACE(shading);
        FilePage page = ShadingPage(shading);
        EXPECT_EQ(ShadingCount(page), 0u);
    }
}

// An axial or radial shading is painted into one image over the clip's box
// and composed once; where that box is too large for one image it is drawn
// in bands: one band where the colour does not change, at most 256 for the
// red-to-blue axis. One whose points coincide paints nothing; a
// function-based shading over a huge domain makes an image no larger than
// the clip.
TEST(Shading, BandsAndBounds)
{
    for (const std::string& shading : {Axial("0 0 100 0"), Radial("50 50 0 50 50 40")}) {
        SCOPED_TRACE(shading);
        FilePage page = ShadingPage(shading);
        painttest::ImageRecorder output;
        page.Draw(&output);
        EXPECT_EQ(output.composites, std::vector<std::string>{"alpha"});
        ASSERT_EQ(output.created.size(), 1u);
        EXPECT_LE(output.created[0].first, 103);
        EXPECT_LE(output.created[0].second, 103);
        EXPECT_EQ(std::count_if(output.log.begin(), output.log.end(),
                                [](const std::string& l) { return l.rfind("fill", 0) == 0; }),
                  0);
    }
    // A box of 5000 x 5000 pixels is more than one image may hold.
    const __DK_BOX huge{0, 0, 5000, 5000};
    {
        FilePage page = ShadingPage(
            "<< /ShadingType 2 /ColorSpace /DeviceRGB /Coords [0 0 100 0] /Extend [true true] /Function "
            "<< /FunctionType 2 /Domain [0 1] /C0 [0 1 0] /C1 [0 1 0] /N 1 >> >>");
        painttest::ImageRecorder output;
        output.clip = huge;
        page.Draw(&output);
        EXPECT_EQ(std::count(output.log.begin(), output.log.end(), "fill 0 0 ff00ff00"), 1);
        EXPECT_TRUE(output.created.empty());
    }
    {
        FilePage page = ShadingPage(Axial("50 50 50 50", "/Extend [true true]"));
        painttest::ImageRecorder output;
        page.Draw(&output);
        EXPECT_TRUE(output.log.empty());
        EXPECT_TRUE(output.composites.empty());
    }
    {
        // The red-to-blue axis gives at most 256 bands.
        FilePage page = ShadingPage(Axial("0 0 100 0"));
        painttest::ImageRecorder output;
        output.clip = huge;
        page.Draw(&output);
        const auto fills = std::count_if(output.log.begin(), output.log.end(),
                                         [](const std::string& l) { return l.rfind("fill", 0) == 0; });
        EXPECT_GT(fills, 100);
        EXPECT_LE(fills, 256);
    }
    {
        FilePage page = ShadingPage(
            "<< /ShadingType 1 /ColorSpace /DeviceRGB /Domain [0 1 0 1] /Matrix [1e9 0 0 1e9 -5e8 -5e8] "
            "/Function 6 0 R >>");
        painttest::ImageRecorder output;
        page.Draw(&output);
        ASSERT_EQ(output.created.size(), 1u);
        EXPECT_LE(output.created[0].first, 101);
        EXPECT_LE(output.created[0].second, 101);
    }
}

}  // namespace

// Neighbouring colours jump where any byte (alpha too) differs by more than
// the jump, either way: a byte apart by exactly the jump does not, one more
// does, in every lane of four and in the pixels past the last four.
TEST(Shading, ColourJumpsByEveryByte)
{
    std::vector<uint32_t> p, q;
    std::vector<uint8_t> expected;
    for (int32_t shift = 0; shift < 32; shift += 8)
        for (int32_t apart : {0, kSLColourJump, kSLColourJump + 1, 255})
            for (bool down : {false, true}) {
                const uint32_t base = down ? 0xFFFFFFFFu : 0u;
                const uint32_t moved = down ? base - (uint32_t(apart) << shift) : base + (uint32_t(apart) << shift);
                p.push_back(base);
                q.push_back(moved);
                expected.push_back(apart > kSLColourJump);
            }
    // Mixed bytes: 0x10 -> 0x28 is 24, 0x10 -> 0x29 is 25.
    p.insert(p.end(), {0xFF102030u, 0xFF102030u, 0x00000000u});
    q.insert(q.end(), {0xFF283848u, 0xFF293848u, 0xFF000000u});
    expected.insert(expected.end(), {0, 1, 1});
    for (size_t count = 0; count <= p.size(); ++count) {
        std::vector<uint8_t> jumps(count, 7);
        SLMarkColourJumps(p.data(), q.data(), count, jumps.data());
        for (size_t i = 0; i < count; ++i)
            ASSERT_EQ(jumps[i], expected[i]) << "pixel " << i << " of " << count << ": " << std::hex << p[i] << " "
                                             << q[i];
    }
}
