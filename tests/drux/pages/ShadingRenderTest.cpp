// A page of shadings and a pattern drawn by the render command into real
// pixels. The probed colours are computed from the units' rules: an axial
// shading in Repeat starts its ramp again every period; a radial shading
// blends from its start circle to its end circle and continues the end
// colour beyond it when the end is extended; a triangle weighs its corners'
// colours by the barycentric coordinates of the point; a pattern reflected
// by rows and columns mirrors every other tile across both axes.
#include <gtest/gtest.h>

#include "../core/DocumentTestSupport.h"
#include "DruxPageRender.h"
#include "RunProgram.h"

#include <cstdlib>
#include <string>
#include <vector>

namespace {

// On an A4 page of millimetre units:
//   (20, 20)  axial 210, red to blue along x over 40, Repeat every 20,
//             clipped to 40 x 20;
//   (100, 40) radial 220, concentric circles of radius 0 (red) and 10
//             (blue, extended), clipped to the 40 x 40 square from (80, 20);
//   (20, 80)  triangle 230, red (0, 0), green (40, 0), blue (0, 40);
//   (100, 80) pattern 240 of 40 x 40, cells of 10 x 10 holding a 5 x 5 red
//             square at their top left, reflected by rows and columns.
const char kShadingBook[] = R"(version 1.3
subset DRUX_Full
document
unit 1
maxid 400
publicres Res/Res.xml
page 1001|Pages/Page_1.xml
pagepart Doc_1/Pages/Page_1.xml
layer Body
block 10
object 11|210|1 0 0 1 20 20
clip 202|1 0 0 1 20 20|
object 12|220|1 0 0 1 100 40
clip 203|1 0 0 1 80 20|
object 13|230|1 0 0 1 20 80
object 14|240|1 0 0 1 100 80
endblock
resource Doc_1/Res/Res.xml|.
resunit ColorSpaces|<ColorSpace ID="200" Type="RGB" BitsPerComponent="8"/>
resunit DrawParams|<DrawParam ID="201"><ColorSpace>200</ColorSpace><FillColor Value="[R #FF #0 #0]"/></DrawParam>
resunit Paths|<Path ID="202" Fill="true" Stroke="false"><Start>0 0</Start><Line>40 0</Line><Line>40 20</Line><Line>0 20</Line><Close>true</Close></Path>
resunit Paths|<Path ID="203" Fill="true" Stroke="false"><Start>0 0</Start><Line>40 0</Line><Line>40 40</Line><Line>0 40</Line><Close>true</Close></Path>
resunit Paths|<Path ID="204" Fill="true" Stroke="false"><Start>0 0</Start><Line>5 0</Line><Line>5 5</Line><Line>0 5</Line><Close>true</Close></Path>
axial 210|200||0 0|40 0|[R #FF #0 #0]|[R #0 #0 #FF]|Repeat|20|
radial 220|200||Repeat|5|||0 0;0;[R #FF #0 #0];|0 0;10;[R #0 #0 #FF];true
triangle 230|200||0 0;[R #FF #0 #0]|40 0;[R #0 #FF #0]|0 40;[R #0 #0 #FF]
pattern 240|40|40|10|10||||RowAndColumn
pobject 241|204|1 0 0 1 0 0|201
)";

double ShadingPxOfMM(double mm)
{
    return mm * 96 / 25.4;
}

TEST(ShadingRender, TheRenderCommandDrawsShadingsAndPatterns)
{
    std::vector<druxgen::Book> states;
    ASSERT_EQ("", druxgen::Parse(kShadingBook, states));
    druxtest::KitSession kit;
    const std::wstring bookPath = kit.Book(states);
    const std::string book(bookPath.begin(), bookPath.end());
    const std::wstring pngPath = kit.Dir.WFile("shadings.png");
    const std::string png(pngPath.begin(), pngPath.end());
    ASSERT_EQ(0, lectrapdf::RunProgram({LECTRA_RENDER_COMMAND, book, "--page", "1", "-o", png}));
    lectrarender::PageBitmap bitmap;
    std::string error;
    ASSERT_TRUE(lectrarender::ReadPng(png, &bitmap, &error)) << error;
    if (const char* keep = std::getenv("LECTRA_KEEP_SHADING_PNG"))
        lectrapdf::RunProgram({"cp", png, keep});

    // Red to blue at t: (255 (1 - t), 0, 255 t).
    const auto ramp = [](double t) {
        const auto red = static_cast<uint32_t>(255 * (1 - t)), blue = static_cast<uint32_t>(255 * t);
        return red << 16 | blue;
    };
    struct Probe {
        const char* what;
        double x, y;
        uint32_t rgb;
        int tolerance;
    };
    const Probe probes[] = {
        {"axial, a quarter into the first period", 25, 30, ramp(0.25), 8},
        {"axial, three quarters into the first period", 35, 30, ramp(0.75), 8},
        {"axial, a quarter into the second period", 45, 30, ramp(0.25), 8},
        {"axial, outside its clip", 45, 50, 0xFFFFFF, 0},
        {"radial, centre", 100, 40, ramp(0), 12},
        {"radial, half way out", 105, 40, ramp(0.5), 12},
        {"radial, beyond the end circle, extended", 100, 55, ramp(1), 4},
        {"radial, outside its clip", 125, 40, 0xFFFFFF, 0},
        {"triangle, half red, a quarter green and blue", 30, 90, 0x7F4040, 6},
        {"triangle, near the green corner", 58, 81, 0x06F206, 12},
        {"outside the triangle", 55, 115, 0xFFFFFF, 0},
        {"pattern, first tile", 102.5, 82.5, 0xFF0000, 2},
        {"pattern, first tile, right half", 107.5, 82.5, 0xFFFFFF, 2},
        {"pattern, second column mirrored", 112.5, 82.5, 0xFFFFFF, 2},
        {"pattern, second column mirrored, right half", 117.5, 82.5, 0xFF0000, 2},
        {"pattern, third column as the first", 122.5, 82.5, 0xFF0000, 2},
        {"pattern, second row mirrored", 102.5, 92.5, 0xFFFFFF, 2},
        {"pattern, second row mirrored, lower half", 102.5, 97.5, 0xFF0000, 2},
        {"pattern, both mirrored", 117.5, 97.5, 0xFF0000, 2},
        {"beyond the pattern's box", 145, 82.5, 0xFFFFFF, 0},
    };
    for (const Probe& p : probes) {
        const uint32_t got = bitmap.RGB(static_cast<int32_t>(ShadingPxOfMM(p.x)),
                                        static_cast<int32_t>(ShadingPxOfMM(p.y)));
        for (int shift : {16, 8, 0}) {
            const int expected = static_cast<int>((p.rgb >> shift) & 0xFF);
            const int actual = static_cast<int>((got >> shift) & 0xFF);
            EXPECT_LE(std::abs(expected - actual), p.tolerance)
                << p.what << ": expected " << std::hex << p.rgb << ", got " << got;
        }
    }
}

}  // namespace
