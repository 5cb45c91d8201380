// Shading units read from a resource part and drawn: the records the
// axial, radial and triangle shadings hand to the recording output system,
// what the real output system paints from them, their boxes, the colour
// callback over a function unit, and the kit's faces.
#include <gtest/gtest.h>

#include "../model/ResourceTestSupport.h"
#include "DrawingTestSupport.h"
#include "drux/core/XPLOwnedList.h"
#include "drux/pages/XPLAxialShd.h"
#include "drux/pages/XPLColorRecords.h"
#include "drux/pages/XPLColorSpace.h"
#include "drux/pages/XPLFunction.h"
#include "drux/pages/XPLRadialShd.h"
#include "drux/pages/XPLShadingEditor.h"
#include "drux/pages/XPLTriShd.h"
#include "drux/schema/SchemaBuilder.h"
#include "render/OutputSystemFactory.h"

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace {

using drawingtest::Output;
using namespace modeltest;

// The shadings in these tests name this space by its ID of 1. The shadings use IDs 2 to 5 and the
// functions 8 to 11, so they can share one resource without a clash.
const std::string kShadingSpaces =
    "<ColorSpaces><ColorSpace ID=\"1\" Type=\"RGB\" BitsPerComponent=\"8\"/></ColorSpaces>";

// Functions of the position t: 8 gives RGB (t, 1 - t, 0), 9 gray t, 10
// CMYK (0, 0, 0, t), 11 ACMYK (0.5, 0, 0, 0, 0).
const std::string kShadingFunctions =
    "<Functions>"
    "<Function ID=\"8\" Name=\"rgb\"><InOutArgs>[t r g b]</InOutArgs><Expression>[set r t]</Expression>"
    "<Expression>[set g [sub 1.0 t]]</Expression><Expression>[set b 0.0]</Expression></Function>"
    "<Function ID=\"9\" Name=\"gray\"><InOutArgs>[t g]</InOutArgs><Expression>[set g t]</Expression></Function>"
    "<Function ID=\"10\" Name=\"cmyk\"><InOutArgs>[t c m y k]</InOutArgs><Expression>[set k t]</Expression>"
    "</Function>"
    "<Function ID=\"11\" Name=\"acmyk\"><InOutArgs>[t a c m y k]</InOutArgs><Expression>[set a 0.5]</Expression>"
    "</Function>"
    "</Functions>";

// Reads shadings together with the space and functions they refer to. Test is declared before
// Resource and so is destroyed after it. Codes holds the notices of the loading, which the tests
// compare before drawing.
struct LoadedShadings {
    TestDocument Test{kXPLVersion1_3};
    std::unique_ptr<CXPLSingleResource> Resource;
    std::vector<int64_t> Codes;

    explicit LoadedShadings(const std::string& shadings)
    {
        Resource = LoadResource(Test, ResWith(kShadingSpaces + kShadingFunctions + "<Shadings>" + shadings +
                                                  "</Shadings>",
                                              "."));
        Codes = Test.TakeCodes();
    }
    template <typename T>
    T* Unit(int64_t id) const
    {
        // The lookup is given 0 in place of a unit type, so it is the cast that checks the class:
        // an ID that is missing or belongs to another class gives null.
        return dynamic_cast<T*>(Resource->LookupUnit(id, 0));
    }
};

std::string ShadingColorXml(const char* name, const char* value)
{
    // The name becomes the element itself, so one helper serves StartColor, EndColor and the plain
    // Color of stops, ellipses and corners.
    return std::string("<") + name + " Value=\"" + value + "\"/>";
}

std::string ShadingStopXml(const char* position, const char* value)
{
    return std::string("<SamplePoint Position=\"") + position + "\">" + ShadingColorXml("Color", value) + "</SamplePoint>";
}

// Red to blue from (10, 20) to (110, 20), stops green at 0.25 and white at
// 0.75, repeated every 25.
const std::string kAxialXml = "<AxialShd ID=\"2\" StartPoint=\"10 20\" EndPoint=\"110 20\" MapType=\"Repeat\" "
                              "MapUnit=\"25\"><ColorSpace>1</ColorSpace>" +
                              ShadingColorXml("StartColor", "[R #FF #0 #0]") + ShadingColorXml("EndColor", "[R #0 #0 #FF]") +
                              ShadingStopXml("0.25", "[R #0 #FF #0]") + ShadingStopXml("0.75", "[R #FF #FF #FF]") + "</AxialShd>";

// Circles at (0, 0) radius 10 (red) and (30, 0) radius 5 (blue, extended).
const std::string kRadialXml = "<RadialShd ID=\"3\" Angle=\"10\" MapType=\"Reflect\" MapUnit=\"5\">"
                               "<ColorSpace>1</ColorSpace><Ellipse Center=\"0 0\" Radius=\"10\">" +
                               ShadingColorXml("Color", "[R #FF #0 #0]") +
                               "</Ellipse><Ellipse Center=\"30 0\" Radius=\"5\" Extend=\"true\">" +
                               ShadingColorXml("Color", "[R #0 #0 #FF]") + "</Ellipse></RadialShd>";

// Red at (0, 0), green at (100, 0), blue at (0, 100).
const std::string kTriangleXml = "<TriShd ID=\"4\"><ColorSpace>1</ColorSpace><Point Pos=\"0 0\">" +
                                 ShadingColorXml("Color", "[R #FF #0 #0]") + "</Point><Point Pos=\"100 0\">" +
                                 ShadingColorXml("Color", "[R #0 #FF #0]") + "</Point><Point Pos=\"0 100\">" +
                                 ShadingColorXml("Color", "[R #0 #0 #FF]") + "</Point></TriShd>";

void ExpectShadingNumbers(const std::vector<double>& expected, const std::vector<double>& actual)
{
    // The record may hold more numbers than are expected; only the leading ones are compared. A
    // shorter record stops here, before the loop could read past its end.
    ASSERT_GE(actual.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i)
        EXPECT_NEAR(expected[i], actual[i], 1e-3) << "number " << i;
}

TEST(ShadingDraw, AxialRecordCarriesThePointsTheRampAndTheScaledPeriod)
{
    LoadedShadings loaded(kAxialXml);
    EXPECT_EQ((std::vector<int64_t>{}), loaded.Codes);
    auto* axial = loaded.Unit<CXPLAxialShd>(2);
    ASSERT_NE(nullptr, axial);

    Output output;
    // The matrix doubles and then moves by 5: the start (10, 20) becomes (25, 45) and the end
    // (110, 20) becomes (225, 45).
    axial->Draw(&output, {2, 0, 0, 2, 5, 5}, nullptr);
    std::vector<RecordedCall> calls = output.CallsNamed("FillAxialShading");
    ASSERT_EQ(1u, calls.size());
    // Start, end, stop count, map type, map unit (25 times the axis's
    // scale 2), extend.
    ExpectShadingNumbers({25, 45, 225, 45, 4, 1, 50, 0}, calls[0].numbers);
    // The start and end colours become the stops at 0 and 1 around the two sample points, which
    // makes the count of 4 in the numbers.
    EXPECT_EQ("stops=0:#ffff0000,0.25:#ff00ff00,0.75:#ffffffff,1:#ff0000ff", calls[0].detail);

    // Half the alpha halves every stop's alpha byte.
    output.Clear();
    // Half of 255 is 127.5 and is cut down to 127, so the stops show 7f and not 80. The colour
    // bytes are not multiplied by the alpha.
    axial->Alpha = 0.5f;
    axial->Draw(&output, {1, 0, 0, 1, 0, 0}, nullptr);
    calls = output.CallsNamed("FillAxialShading");
    ASSERT_EQ(1u, calls.size());
    EXPECT_EQ("stops=0:#7fff0000,0.25:#7f00ff00,0.75:#7fffffff,1:#7f0000ff", calls[0].detail);

    // A period below a device pixel is one pixel: Repeat always ends.
    output.Clear();
    // At scale 1 this would be a period of a thousandth of a pixel, 100000 repeats along the axis
    // of 100. The seventh number, the map unit, must come out as 1 instead.
    axial->MapUnit = 1e-3;
    axial->Draw(&output, {1, 0, 0, 1, 0, 0}, nullptr);
    calls = output.CallsNamed("FillAxialShading");
    ASSERT_EQ(1u, calls.size());
    EXPECT_EQ(1.0, calls[0].numbers[6]);

    // Invisible units and a missing output draw nothing.
    output.Clear();
    axial->Invisible = true;
    axial->Draw(&output, {1, 0, 0, 1, 0, 0}, nullptr);
    // This call must simply return; the count below covers both drawings.
    axial->Draw(nullptr, {1, 0, 0, 1, 0, 0}, nullptr);
    EXPECT_EQ(0u, output.Count("FillAxialShading"));
}

TEST(ShadingDraw, RadialRecordFollowsAUniformScaleAndRotation)
{
    LoadedShadings loaded(kRadialXml);
    EXPECT_EQ((std::vector<int64_t>{}), loaded.Codes);
    auto* radial = loaded.Unit<CXPLRadialShd>(3);
    ASSERT_NE(nullptr, radial);

    Output output;
    // Scale 2 and a quarter turn.
    radial->Draw(&output, {0, 2, -2, 0, 100, 0}, nullptr);
    // The matrix sends (x, y) to (100 - 2y, 2x), so the centre (0, 0) goes to (100, 0) and (30, 0)
    // to (100, 60). The centres are then 60 apart instead of 30, which doubles the map unit from 5
    // to 10, and the angle goes from 10 to 100.
    std::vector<RecordedCall> calls = output.CallsNamed("FillRadialShading");
    ASSERT_EQ(1u, calls.size());
    // Centres, radii doubled, eccentricity, the angle plus 90 degrees, stop
    // count, map type, map unit scaled as the centres' distance, extend bits
    // (the end ellipse's only).
    ExpectShadingNumbers({100, 0, 100, 60, 20, 10, 0, 100, 2, 2, 10, 2}, calls[0].numbers);
    EXPECT_EQ("stops=0:#ffff0000,1:#ff0000ff", calls[0].detail);

    // Unequal scales or a shear: not drawn at all.
    output.Clear();
    // The first matrix scales x by 2 and y by 1, the second keeps both scales at 1 but shears.
    // Either would turn a circle into a shape that two radii and one angle taken from a uniform
    // scale do not describe.
    radial->Draw(&output, {2, 0, 0, 1, 0, 0}, nullptr);
    radial->Draw(&output, {1, 0, 1, 1, 0, 0}, nullptr);
    EXPECT_EQ(0u, output.Count("FillRadialShading"));

    // Filled with ones so that a side GetBoundary failed to write would show. The box joins both
    // circles: the first spans -10 to 10 each way, and the second reaches from 25 to 35 in x but
    // only -5 to 5 in y.
    __DK_BOX box{1, 1, 1, 1};
    EXPECT_TRUE(radial->GetBoundary(nullptr, &box));
    EXPECT_EQ(-10.0, box.x0);
    EXPECT_EQ(-10.0, box.y0);
    EXPECT_EQ(35.0, box.x1);
    EXPECT_EQ(10.0, box.y1);

    // With one ellipse left: an empty box, and nothing drawn.
    delete radial->Ellipses->back();
    // The list holds plain pointers, so the ellipse is deleted first and its entry removed after;
    // popping alone would leak it.
    radial->Ellipses->pop_back();
    // The call still succeeds, and since the box held the earlier values, the zeros show that it
    // was really overwritten.
    EXPECT_TRUE(radial->GetBoundary(nullptr, &box));
    EXPECT_EQ(0.0, box.x0);
    EXPECT_EQ(0.0, box.x1);
    radial->Draw(&output, {1, 0, 0, 1, 0, 0}, nullptr);
    EXPECT_EQ(0u, output.Count("FillRadialShading"));
}

TEST(ShadingDraw, TriangleRecordCarriesTheCornersWithAlpha)
{
    LoadedShadings loaded(kTriangleXml);
    EXPECT_EQ((std::vector<int64_t>{}), loaded.Codes);
    auto* triangle = loaded.Unit<CXPLTriShd>(4);
    ASSERT_NE(nullptr, triangle);
    triangle->Alpha = 0.5f;

    Output output;
    // The two scales differ, which the radial shading refuses but a triangle can take, as each
    // corner is mapped by itself: (0, 100) becomes (0 + 10, 100 * 2 + 10) = (10, 210).
    triangle->Draw(&output, {1, 0, 0, 2, 10, 10}, nullptr);
    std::vector<RecordedCall> calls = output.CallsNamed("FillTriangleShading");
    ASSERT_EQ(1u, calls.size());
    ExpectShadingNumbers({10, 10, 110, 10, 10, 210}, calls[0].numbers);
    EXPECT_EQ("#7fff0000 #7f00ff00 #7f0000ff ", calls[0].detail);

    // The box is in the unit's own coordinates, so the matrix and the alpha used above leave no
    // trace in it.
    __DK_BOX box{};
    EXPECT_TRUE(triangle->GetBoundary(nullptr, &box));
    EXPECT_EQ(0.0, box.x0);
    EXPECT_EQ(0.0, box.y0);
    EXPECT_EQ(100.0, box.x1);
    EXPECT_EQ(100.0, box.y1);
}

// The real output system on a 200 by 200 white page.
struct ShadingPaintedPage {
    // The system is handed a pointer into this vector, so the vector must neither be resized nor
    // go away while the device is open. The destructor's body ends the device before any member is
    // destroyed.
    std::vector<uint8_t> Pixels = std::vector<uint8_t>(200 * 200 * 4, 0xFF);
    __DK_BITMAPBUFFER_DEV Target;
    std::unique_ptr<ICPKOutputSystem> System{CreateSkiaOutputSystem()};

    ShadingPaintedPage()
    {
        Target.lWidth = 200;
        Target.lHeight = 200;
        Target.nKind = kDKPixelKindRGB32;
        Target.lStride = 800;
        Target.pbyBuffer = Pixels.data();
        // A fatal ASSERT cannot be used in a constructor, so a device that fails to begin is
        // reported and the test carries on.
        EXPECT_EQ(1, System->BeginDevice(1, &Target, 0, nullptr, nullptr));
    }
    ~ShadingPaintedPage() { System->EndDevice(); }
    // Red, green and blue of the pixel.
    std::vector<int> At(int x, int y) const
    {
        // A pixel's bytes lie in the order blue, green, red, so they are read backwards. Pixel
        // (125, 100), for example, starts at byte 100 * 800 + 125 * 4 = 80500.
        const uint8_t* p = &Pixels[static_cast<size_t>(y) * 800 + static_cast<size_t>(x) * 4];
        return {p[2], p[1], p[0]};
    }
    bool AllWhite() const
    {
        // Every byte is compared, the fourth of each pixel included, so even a change that leaves
        // the colour alone is noticed.
        for (uint8_t byte : Pixels) {
            if (byte != 0xFF)
                return false;
        }
        return true;
    }
};

void ExpectShadingColor(const std::vector<int>& expected, const std::vector<int>& actual, int tolerance)
{
    ASSERT_EQ(3u, actual.size());
    for (size_t i = 0; i < 3; ++i)
        EXPECT_NEAR(expected[i], actual[i], tolerance) << "channel " << i;
}

TEST(ShadingDraw, TheOutputSystemPaintsTheRecords)
{
    // An axis of no length paints nothing.
    {
        LoadedShadings loaded(kAxialXml);
        auto* axial = loaded.Unit<CXPLAxialShd>(2);
        ASSERT_NE(nullptr, axial);
        // Start and end coincide, so no position along the axis can be worked out and the page
        // must stay as it was.
        axial->EndPoint = axial->StartPoint;
        ShadingPaintedPage page;
        axial->Draw(page.System.get(), {1, 0, 0, 1, 0, 0}, nullptr);
        EXPECT_TRUE(page.AllWhite());
    }
    // Concentric circles red to blue with Repeat: one period over the
    // whole radius, blue continuing outside with the end's extend.
    {
        LoadedShadings loaded("<RadialShd ID=\"3\" MapType=\"Repeat\" MapUnit=\"5\"><ColorSpace>1</ColorSpace>"
                              "<Ellipse Center=\"100 100\" Radius=\"0\">" +
                              ShadingColorXml("Color", "[R #FF #0 #0]") +
                              "</Ellipse><Ellipse Center=\"100 100\" Radius=\"50\" Extend=\"true\">" +
                              ShadingColorXml("Color", "[R #0 #0 #FF]") + "</Ellipse></RadialShd>");
        auto* radial = loaded.Unit<CXPLRadialShd>(3);
        ASSERT_NE(nullptr, radial);
        ShadingPaintedPage page;
        radial->Draw(page.System.get(), {1, 0, 0, 1, 0, 0}, nullptr);
        ExpectShadingColor({255, 0, 0}, page.At(100, 100), 12);
        // 25 pixels from the centre is half the radius of 50, hence the even mix of red and blue.
        // If the map unit of 5 were used as the period, this point would fall on the seam after
        // five whole repeats.
        ExpectShadingColor({128, 0, 127}, page.At(125, 100), 12);
        // 90 pixels out is well beyond the radius of 50. The colour there is constant, so the
        // tolerance can be tighter than on the ramp.
        ExpectShadingColor({0, 0, 255}, page.At(190, 100), 4);
    }
    // The triangle blends its corners.
    {
        LoadedShadings loaded(kTriangleXml);
        auto* triangle = loaded.Unit<CXPLTriShd>(4);
        ASSERT_NE(nullptr, triangle);
        ShadingPaintedPage page;
        triangle->Draw(page.System.get(), {1, 0, 0, 1, 0, 0}, nullptr);
        // Halfway along the edge from red to green each gives half. At (33, 33) the three corners
        // weigh about a third each, which is 85 a channel. The point (90, 90) lies beyond the edge
        // x + y = 100 and must be exactly white.
        ExpectShadingColor({127, 127, 0}, page.At(50, 0), 8);
        ExpectShadingColor({85, 85, 85}, page.At(33, 33), 10);
        ExpectShadingColor({255, 255, 255}, page.At(90, 90), 0);
    }
}

TEST(ShadingColorCallback, FunctionsGiveTheColoursOfEverySpace)
{
    LoadedShadings loaded("");
    // The lambda returns a value, so a missing function can only be reported with EXPECT, and the
    // null is passed on.
    auto function = [&](int64_t id) {
        auto* unit = dynamic_cast<CXPLFunction*>(loaded.Resource->LookupUnit(id, kXPLUnitFunction));
        EXPECT_NE(nullptr, unit);
        return unit;
    };
    struct Case {
        const char* name;
        int64_t function;
        int32_t type;
        float alpha;
        int code;
        // The expected values follow from the functions. At 0.5 function 8 gives (0.5, 0.5, 0),
        // which is 7F7F00 after the alpha byte. CMYK with only black ink runs from white to black.
        // The ACMYK function sets just its alpha, so all three stops are white with alpha 7F.
        std::vector<uint32_t> colors;  // at 0, 0.5 and 1
    } const cases[] = {
        {"RGB with alpha 0.5", 8, 2, 0.5f, 0, {0x7F00FF00, 0x7F7F7F00, 0x7FFF0000}},
        {"scRGB", 8, 4, 1.0f, 0, {0xFF00FF00, 0xFF7F7F00, 0xFFFF0000}},
        {"gray spread to three channels", 9, 1, 1.0f, 0, {0xFF000000, 0xFF7F7F7F, 0xFFFFFFFF}},
        {"CMYK through the colour conversion", 10, 5, 1.0f, 0, {0xFFFFFFFF, 0xFF7F7F7F, 0xFF000000}},
        {"ACMYK takes alpha from its first output", 11, 6, 1.0f, 0, {0x7FFFFFFF, 0x7FFFFFFF, 0x7FFFFFFF}},
        {"a count that does not fit the space", 8, 1, 1.0f, kXPLShadingCallbackCount, {1, 2, 3}},
        {"a space of no known kind", 9, 0, 1.0f, kXPLShadingCallbackCount, {1, 2, 3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The colours start as 1, 2 and 3, values no successful case yields, so a refused call can
        // be seen to have left the stops alone.
        CPKColorStop stops[3] = {{0, 1}, {0.5, 2}, {1, 3}};
        EXPECT_EQ(c.code, XPLShadingColorCallback(function(c.function), c.type, stops, 3, c.alpha));
        // On success the tolerance leaves room for a difference of one in each byte, such as 80
        // for 7F. After a refusal it is 0, and the stops must still hold 1, 2 and 3.
        for (size_t i = 0; i < 3; ++i)
            EXPECT_NEAR(c.colors[i], stops[i].color, c.code == 0 ? 0x01010101u : 0u) << "stop " << i;
    }
    CPKColorStop stop{0, 0};
    // A null function and a count of 0 are refused with the same code, which differs from the one
    // for a count of outputs that does not fit.
    EXPECT_EQ(kXPLShadingCallbackArguments, XPLShadingColorCallback(nullptr, 2, &stop, 1, 1.0f));
    EXPECT_EQ(kXPLShadingCallbackArguments, XPLShadingColorCallback(function(8), 2, &stop, 0, 1.0f));
}

TEST(ShadingColorCallback, ABoundFunctionComesWithTheRecord)
{
    LoadedShadings loaded("<AxialShd ID=\"2\" StartPoint=\"0 0\" EndPoint=\"100 0\"><ColorSpace>1</ColorSpace>"
                          "<Function>8</Function>" +
                          ShadingColorXml("StartColor", "[R #0 #0 #0]") + ShadingColorXml("EndColor", "[R #0 #0 #0]") +
                          "</AxialShd><AxialShd ID=\"5\" StartPoint=\"0 0\" EndPoint=\"100 0\">"
                          "<ColorSpace>1</ColorSpace><Function>9</Function>" +
                          ShadingColorXml("StartColor", "[R #0 #0 #0]") + ShadingColorXml("EndColor", "[R #0 #0 #0]") + "</AxialShd>");
    // The gray function does not fit the RGB space: notice 1074, stops used.
    EXPECT_EQ((std::vector<int64_t>{kXPLShadingBadFunction}), loaded.Codes);
    // Both shadings are recorded by one output, so calls[0] belongs to unit 2 and calls[1] to unit
    // 5. The word sampler at the end of the detail marks the record that carries a function; unit
    // 5 lost its own at loading.
    Output output;
    loaded.Unit<CXPLAxialShd>(2)->Draw(&output, {1, 0, 0, 1, 0, 0}, nullptr);
    loaded.Unit<CXPLAxialShd>(5)->Draw(&output, {1, 0, 0, 1, 0, 0}, nullptr);
    const std::vector<RecordedCall> calls = output.CallsNamed("FillAxialShading");
    ASSERT_EQ(2u, calls.size());
    EXPECT_EQ("stops=0:#ff000000,1:#ff000000 sampler", calls[0].detail);
    EXPECT_EQ("stops=0:#ff000000,1:#ff000000", calls[1].detail);

    // Drawn for real, the function's colours replace the black stops: red
    // rises along the axis, green falls.
    ShadingPaintedPage page;
    loaded.Unit<CXPLAxialShd>(2)->Draw(page.System.get(), {1, 0, 0, 1, 0, 0}, nullptr);
    // The axis runs from x = 0 to 100, and the colour does not change across it, so any y will do.
    // At x = 1 the position is about 0.01, almost pure green, and at 50 it is an even mix. At 150
    // the axis has ended without an extend, so the page stays white.
    ExpectShadingColor({0, 255, 0}, page.At(1, 50), 12);
    ExpectShadingColor({127, 127, 0}, page.At(50, 50), 12);
    ExpectShadingColor({255, 255, 255}, page.At(150, 50), 0);
}

TEST(ShadingFaces, GettersAnswerDefaultsForWhatIsMissing)
{
    LoadedShadings loaded(kAxialXml + kRadialXml + kTriangleXml);
    auto* axial = loaded.Unit<CXPLAxialShd>(2);
    auto* radial = loaded.Unit<CXPLRadialShd>(3);
    auto* triangle = loaded.Unit<CXPLTriShd>(4);
    ASSERT_NE(nullptr, axial);
    ASSERT_NE(nullptr, radial);
    ASSERT_NE(nullptr, triangle);

    for (CXPLShading* shading : {static_cast<CXPLShading*>(axial), static_cast<CXPLShading*>(radial),
                                 static_cast<CXPLShading*>(triangle)}) {
        auto* face = static_cast<IXEKShading*>(shading->QueryInterface(kXEKIIDShading));
        ASSERT_NE(nullptr, face);
        EXPECT_EQ(shading->GetUnitSubtype(), face->GetShadingType());
        // The getter must answer with the same unit the shading holds. The cast is needed because
        // the interface part may have another address than the whole object.
        EXPECT_EQ(static_cast<IXEKColorSpace*>(shading->ColorSpaceUnit), face->GetColorSpace());
        EXPECT_EQ(1, shading->GetInputCount());
        EXPECT_NE(nullptr, shading->QueryInterface(kXEKIIDShadingEditor));
        EXPECT_NE(nullptr, shading->QueryInterface(kXEKIIDGraphicUnit));
    }

    auto* axialFace = static_cast<IXEKAxialShd*>(axial->QueryInterface(kXEKIIDAxialShd));
    ASSERT_NE(nullptr, axialFace);
    // Only the two sample points are counted, not the start and end colours, although the drawn
    // record has four stops.
    EXPECT_EQ(2u, axialFace->GetSamplePointCount());
    double position = -1;
    DKColorARGB argb{};
    EXPECT_EQ(0, axialFace->GetSamplePointARGB(1, &position, &argb));
    EXPECT_EQ(0.75, position);
    EXPECT_EQ(255, argb.green);
    EXPECT_EQ(kXPLShadingNoSamplePoint, axialFace->GetSamplePointARGB(2, &position, &argb));
    // The entry is set to null but stays in the list, so index 0 is still in range. That separates
    // the two failures: an empty entry has its own code, and index 2 above was past the end.
    delete (*axial->SamplePoints)[0];
    (*axial->SamplePoints)[0] = nullptr;
    EXPECT_EQ(kXPLShadingNullSamplePoint, axialFace->GetSamplePointARGB(0, &position, &argb));
    // The accessors keep a stop between its neighbours.
    axial->SetSamplePosition(1, 2.0);
    // The position 2.0 is cut back to 1.0, the end of the ramp, as this is the last stop. An index
    // past the list gives 0 for both position and colour instead of an error code.
    EXPECT_EQ(1.0, axial->GetSamplePosition(1));
    EXPECT_EQ(0.0, axial->GetSamplePosition(7));
    EXPECT_EQ(0u, axial->GetSampleColor(7).argb);

    auto* radialFace = static_cast<IXEKRadialShd*>(radial->QueryInterface(kXEKIIDRadialShd));
    ASSERT_NE(nullptr, radialFace);
    // An index above 1 is taken as the end ellipse, so 5 answers with the centre (30, 0).
    EXPECT_EQ(30.0, radialFace->GetEllipseCenter(5).x);
    delete radial->Ellipses->back();
    radial->Ellipses->pop_back();
    // The end ellipse is gone: the defaults, no crash.
    EXPECT_EQ(0.0, radialFace->GetEllipseCenter(1).x);
    EXPECT_EQ(0.0, radialFace->GetEllipseRadius(1));
    EXPECT_EQ(0, radialFace->GetEllipseExtend(1));
    radialFace->GetEllipseColorARGB(1, &argb);
    // The default colour is opaque black: alpha is 255 while the colour channels are 0.
    EXPECT_EQ(255, argb.alpha);
    EXPECT_EQ(0, argb.red);

    auto* triangleFace = static_cast<IXEKTriShd*>(triangle->QueryInterface(kXEKIIDTriShd));
    ASSERT_NE(nullptr, triangleFace);
    // Corner 5 is corner 2 for the position; its colour is left untouched.
    EXPECT_EQ(100.0, triangleFace->GetVertexPosition(5).y);
    // The fields are alpha, red, green and blue in that order, so blue starts as 4. It keeps that
    // value for corner 5 and becomes 255 once the valid corner 2, the blue one, is asked for.
    DKColorARGB untouched{1, 2, 3, 4};
    triangleFace->GetVertexColorARGB(5, &untouched);
    EXPECT_EQ(4, untouched.blue);
    triangleFace->GetVertexColorARGB(2, &untouched);
    EXPECT_EQ(255, untouched.blue);
    // The whole list goes here, where the radial shading lost a single entry. The getters must
    // then cope with having no corners at all.
    XPLDeleteOwnedList(triangle->Points);
    EXPECT_EQ(0.0, triangleFace->GetVertexPosition(1).x);
    triangleFace->GetVertexColorARGB(1, &untouched);
    EXPECT_EQ(255, untouched.alpha);
    // Blue was 255 from corner 2, so the 0 shows that the default black was written and not that
    // the value was left alone.
    EXPECT_EQ(0, untouched.blue);
}

}  // namespace
