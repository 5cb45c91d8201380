// A page of composite units drawn by the render command into real pixels:
// one masked by an alpha array (placed at two scales), one masked by a
// grey image and one whose function inverts its colours. The probed
// colours are computed from the masks' rules: an alpha sample g of 8 bits
// scales the premultiplied pixel by g / 255; a mask image without a
// function scales the alpha by its luminosity; the inverting function
// gives (1 - r, 1 - g, 1 - b). Each red square is drawn over the white
// page.
#include <gtest/gtest.h>

#include "../core/DocumentTestSupport.h"
#include "DruxPageRender.h"
#include "RunProgram.h"

#include <cstdlib>
#include <string>
#include <vector>

namespace {

// On an A4 page of millimetre units, every composite is a 20 x 20 red
// square: 210 masked by the 2 x 2 alpha samples FF 00 / 80 FF at (20, 20)
// and twice as large at (60, 20); 220 masked by the image 303, whose
// quadrants are grey 30 90 / C0 F0, at (20, 80); 230 with the inverting
// function at (120, 20).
const char kCompositeBook[] = R"(version 1.3
subset DRUX_Full
document
unit 1
maxid 400
publicres Img/Img.xml
page 1001|Pages/Page_1.xml
pagepart Doc_1/Pages/Page_1.xml
layer Body
block 10
object 11|210|1 0 0 1 20 20
object 12|210|2 0 0 2 60 20
object 13|220|1 0 0 1 20 80
object 14|230|1 0 0 1 120 20
endblock
imageres Doc_1/Img/Img.xml|.|300|hex:89504E470D0A1A0A0000000D4948445200000004000000020802000000F0CAEA34000000104944415478DA6350683800470CC81C008A1A0B012588B3AE0000000049454E44AE426082|4x4|hex:C0C0F0F0C0C0F0F03030909030309090
resunit ColorSpaces|<ColorSpace ID="200" Type="RGB" BitsPerComponent="8"/>
resunit DrawParams|<DrawParam ID="201"><ColorSpace>200</ColorSpace><FillColor Value="[R #FF #0 #0]"/></DrawParam>
resunit Paths|<Path ID="202" Fill="true" Stroke="false"><Start>0 0</Start><Line>20 0</Line><Line>20 20</Line><Line>0 20</Line><Close>true</Close></Path>
function 203|invert|[a r g b oa or og ob]||[set oa a or [sub 1.0 r] og [sub 1.0 g] ob [sub 1.0 b]]
composite 210|20|20|||2x2x8:Alpha.dat
cobject 211|202||201
composite 220|20|20||303|
cobject 221|202||201
composite 230|20|20|203||
cobject 231|202||201
part /Doc_1/Img/Alpha.dat|hex:FF0080FF
)";

int32_t CompositePxOfMM(double mm)
{
    return static_cast<int32_t>(mm * 96 / 25.4);
}

TEST(CompositeRender, TheRenderCommandAppliesMasksAndFunctions)
{
    std::vector<druxgen::Book> states;
    ASSERT_EQ("", druxgen::Parse(kCompositeBook, states));
    druxtest::KitSession kit;
    const std::wstring bookPath = kit.Book(states);
    const std::string book(bookPath.begin(), bookPath.end());
    const std::wstring pngPath = kit.Dir.WFile("composites.png");
    const std::string png(pngPath.begin(), pngPath.end());
    ASSERT_EQ(0, lectrapdf::RunProgram({LECTRA_RENDER_COMMAND, book, "--page", "1", "-o", png}));
    lectrarender::PageBitmap bitmap;
    std::string error;
    ASSERT_TRUE(lectrarender::ReadPng(png, &bitmap, &error)) << error;

    // Red at alpha a over white: (255, 255 - a, 255 - a).
    const auto redOver = [](uint32_t a) { return 0xFF0000u | ((255 - a) << 8) | (255 - a); };
    struct Probe {
        const char* what;
        double x, y;
        uint32_t rgb;
    };
    const Probe probes[] = {
        {"alpha FF", 25, 25, 0xFF0000},
        {"alpha 00", 35, 25, 0xFFFFFF},
        {"alpha 80", 25, 35, redOver(128)},
        {"alpha FF, bottom right", 35, 35, 0xFF0000},
        {"twice as large, alpha FF", 70, 30, 0xFF0000},
        {"twice as large, alpha 00", 90, 30, 0xFFFFFF},
        {"twice as large, alpha 80", 70, 50, redOver(128)},
        {"twice as large, alpha FF, bottom right", 90, 50, 0xFF0000},
        {"image grey 30", 25, 85, redOver(0x30)},
        {"image grey 90", 35, 85, redOver(0x90)},
        {"image grey C0", 25, 95, redOver(0xC0)},
        {"image grey F0", 35, 95, redOver(0xF0)},
        {"inverted", 130, 30, 0x00FFFF},
        {"outside every unit", 150, 80, 0xFFFFFF},
    };
    for (const Probe& p : probes) {
        const uint32_t got = bitmap.RGB(CompositePxOfMM(p.x), CompositePxOfMM(p.y));
        for (int shift : {16, 8, 0}) {
            const int expected = static_cast<int>((p.rgb >> shift) & 0xFF);
            const int actual = static_cast<int>((got >> shift) & 0xFF);
            EXPECT_LE(std::abs(expected - actual), 2) << p.what << ": expected " << std::hex << p.rgb << ", got "
                                                      << got;
        }
    }
}

}  // namespace
