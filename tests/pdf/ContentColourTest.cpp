// The interpreter's colour operators (device colours, colour spaces by
// name, components with and without patterns) and its marked-content
// groups.
#include "ContentTestSupport.h"
#include "PaintTestSupport.h"

#include "pdf/content/SLColorSpace.h"
#include "pdf/content/SLTilingPattern.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using contenttest::Page;

namespace {

// A DeviceN space of five colorants whose tint transform keeps the first
// four as CMYK; one of twelve, more than a state's colour holds, alone and
// under a pattern.
constexpr const char* kFiveColorants =
    "<< /ColorSpace << /Five [/DeviceN [/A /B /C /D /E] /DeviceCMYK 10 0 R] /Rgb /DeviceRGB "
    "/Twelve [/DeviceN [/A /B /C /D /E /F /G /H /I /J /K /L] /DeviceCMYK 11 0 R] "
    "/TwelvePattern [/Pattern [/DeviceN [/A /B /C /D /E /F /G /H /I /J /K /L] /DeviceCMYK 11 0 R]] >> >>";

struct ColourCase {
    const char* name;
    std::string content;
    int32_t fillMode;  // -1: no space
    std::vector<double> fill;
    int32_t strokeMode;
    std::vector<double> stroke;
};

class ColourOperators : public ::testing::TestWithParam<ColourCase> {};

TEST_P(ColourOperators, StateOfThePaintedPath)
{
    const ColourCase& c = GetParam();
    Page page;
    page.Book().Define(10, page.Book().Stream("<< /FunctionType 4 /Domain [0 1 0 1 0 1 0 1 0 1] "
                                              "/Range [0 1 0 1 0 1 0 1] >>",
                                              "{pop}"));
    page.Book().Define(11, page.Book().Stream("<< /FunctionType 4 /Domain [0 1 0 1 0 1 0 1 0 1 0 1 0 1 0 1 0 1 0 1 "
                                              "0 1 0 1] /Range [0 1 0 1 0 1 0 1] >>",
                                              "{pop pop pop pop pop pop pop pop}"));
    ASSERT_EQ(page.Run({c.content + " 0 0 1 1 re B"}, false, kFiveColorants), 1);
    const auto paths = page.Paths();
    ASSERT_EQ(paths.size(), 1u);
    const CSLState* state = paths[0].second;
    auto check = [](const CSLColorSpace* space, const double* values, int32_t mode, const std::vector<double>& want) {
        if (mode < 0) {
            EXPECT_EQ(space, nullptr);
        } else {
            ASSERT_NE(space, nullptr);
            EXPECT_EQ(space->GetMode(), mode);
        }
        for (size_t i = 0; i < CSLState::kMaxColorComps; ++i)
            EXPECT_DOUBLE_EQ(values[i], i < want.size() ? want[i] : 0) << i;
    };
    check(state->GetFillColorSpace(), state->FillColor(), c.fillMode, c.fill);
    check(state->GetStrokeColorSpace(), state->StrokeColor(), c.strokeMode, c.stroke);
    EXPECT_EQ(state->GetFillPattern(), nullptr);
}

INSTANTIATE_TEST_SUITE_P(
    Colours, ColourOperators,
    ::testing::Values(
        ColourCase{"Defaults", "", kSLColorSpaceDeviceGray, {}, kSLColorSpaceDeviceGray, {}},
        ColourCase{"DeviceOperators", "0.5 g 0.1 0.2 0.3 0.4 K", kSLColorSpaceDeviceGray, {0.5},
                   kSLColorSpaceDeviceCMYK, {0.1, 0.2, 0.3, 0.4}},
        ColourCase{"RgbBothRoles", "1 0 0 rg 0 1 0 RG", kSLColorSpaceDeviceRGB, {1, 0, 0}, kSLColorSpaceDeviceRGB,
                   {0, 1, 0}},
        // A missing name keeps the space and clears the components.
        ColourCase{"MissingSpaceName", "1 0 0 rg /Missing cs", kSLColorSpaceDeviceRGB, {}, kSLColorSpaceDeviceGray,
                   {}},
        ColourCase{"NamedSpaceThenComponents", "/Rgb cs 0.2 0.4 0.6 sc /Rgb CS 1 SC", kSLColorSpaceDeviceRGB,
                   {0.2, 0.4, 0.6}, kSLColorSpaceDeviceRGB, {1}},
        // Five numbers in a five-colorant space: the first four are kept.
        ColourCase{"FiveNumbersKeepFour", "/Five cs 0.1 0.2 0.3 0.4 0.5 scn", kSLColorSpaceDeviceN,
                   {0.1, 0.2, 0.3, 0.4}, kSLColorSpaceDeviceGray, {}},
        // A space of more colorants than the state's colour holds is not
        // taken, as a missing one.
        ColourCase{"TwelveColorantsNotTaken", "1 0 0 rg /Twelve cs 0.5 0.5 0.5 0.5 scn /TwelvePattern CS",
                   kSLColorSpaceDeviceRGB, {0.5, 0.5, 0.5, 0.5}, kSLColorSpaceDeviceGray, {}},
        ColourCase{"WrongOperandKindsIgnored", "0.5 g /X g 1 2 rg (s) G", kSLColorSpaceDeviceGray, {0.5},
                   kSLColorSpaceDeviceGray, {}}),
    [](const ::testing::TestParamInfo<ColourCase>& info) { return std::string(info.param.name); });

// An uncoloured tiling pattern takes the components given with scn, in the
// pattern space's underlying space: the page shows red tiles.
TEST(ColourOperators, UncolouredPatternTakesTheComponents)
{
    // Chosen twice, with red and then blue: each use paints the cell's
    // marks in its own colour.
    painttest::FilePage page(
        {{2, "<< >>", "/P cs 1 0 0 /Tile scn 0 0 100 50 re f 0 0 1 /Tile scn 0 50 100 50 re f"},
         painttest::Plain(3, "<< /ColorSpace << /P [/Pattern /DeviceRGB] >> /Pattern << /Tile 4 0 R >> >>"),
         {4, "<< /PatternType 1 /PaintType 2 /TilingType 1 /BBox [0 0 10 10] /XStep 10 /YStep 10 >>",
          "0 0 5 5 re f"}},
        2, 3);
    const std::vector<SLGraphicsItem> items = page.Items();
    ASSERT_EQ(items.size(), 3u);
    ASSERT_EQ(items[0].object->GetType(), kSLGraphicsTilingPattern);
    auto* pattern = static_cast<CSLTilingPattern*>(items[0].object);
    EXPECT_EQ(pattern->GetPaintType(), 2);
    // The paths paint with the pattern; the space stays the pattern space,
    // whose underlying space reads each use's components.
    for (size_t i : {1u, 2u}) {
        const CSLState* state = items[i].state;
        EXPECT_EQ(state->GetFillPattern(), pattern) << i;
        ASSERT_NE(state->GetFillColorSpace(), nullptr);
        EXPECT_EQ(state->GetFillColorSpace()->GetMode(), kSLColorSpacePattern) << i;
    }
    EXPECT_DOUBLE_EQ(items[2].state->FillColor()[2], 1);
    // The cell's path was made with the given colour.
    ASSERT_EQ(pattern->GetCell()->GetCount(), 1u);
    const CSLState* cell = pattern->GetCell()->GetItem(0).state;
    EXPECT_TRUE(cell->m_colorGiven);
    EXPECT_DOUBLE_EQ(cell->FillColor()[0], 1);
    const std::vector<uint32_t> pixels = page.Render(100);
    EXPECT_LE(painttest::Distance(painttest::At(pixels, 100, 2, 97), 0xFFFF0000), 8);
    EXPECT_LE(painttest::Distance(painttest::At(pixels, 100, 7, 92), 0xFFFFFFFF), 8);
    EXPECT_LE(painttest::Distance(painttest::At(pixels, 100, 52, 57), 0xFFFF0000), 8);
    EXPECT_LE(painttest::Distance(painttest::At(pixels, 100, 2, 47), 0xFF0000FF), 8);
    EXPECT_LE(painttest::Distance(painttest::At(pixels, 100, 7, 43), 0xFFFFFFFF), 8);
    EXPECT_LE(painttest::Distance(painttest::At(pixels, 100, 52, 7), 0xFF0000FF), 8);
}

// Optional-content marks split the page into named runs in the content's
// order; other marks only count their depth.
TEST(MarkedContent, OptionalContentGroups)
{
    Page page;
    ASSERT_EQ(page.Run({"0 0 1 1 re f /OC /oc1 BDC 0 0 2 2 re f /Span << /MCID 0 >> BDC 0 0 3 3 re f EMC EMC "
                        "/Tag BMC 0 0 4 4 re f EMC EMC 0 0 5 5 re f"}),
              1);
    // The page's own content after the section is a run of its own after
    // it, so that it draws over the section.
    ASSERT_EQ(page.list.GetGroupCount(), 3u);
    const CSLGraphicsGroup* before = page.list.GetGroup(0);
    const CSLGraphicsGroup* oc1 = page.list.GetGroup(1);
    const CSLGraphicsGroup* after = page.list.GetGroup(2);
    EXPECT_EQ(before->GetName(), "PageContent");
    EXPECT_EQ(oc1->GetName(), "oc1");
    EXPECT_EQ(after->GetName(), "PageContent");
    EXPECT_EQ(before->GetCount(), 1u);
    EXPECT_EQ(oc1->GetCount(), 2u);
    EXPECT_EQ(after->GetCount(), 2u);
    auto top = [](const CSLGraphicsGroup* group, size_t i) {
        double box[4];
        group->GetItem(i).object->GetBBox(box, nullptr);
        return box[3];
    };
    EXPECT_DOUBLE_EQ(top(before, 0), 1);
    EXPECT_DOUBLE_EQ(top(oc1, 0), 2);
    EXPECT_DOUBLE_EQ(top(oc1, 1), 3);
    EXPECT_DOUBLE_EQ(top(after, 0), 4);
    EXPECT_DOUBLE_EQ(top(after, 1), 5);
}

}  // namespace
