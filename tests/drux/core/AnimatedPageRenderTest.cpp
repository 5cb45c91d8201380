// A druxgen book whose page moves a red square along a path, turns a
// square's fill from blue to green and fades a red text in, drawn by the
// render command's code at moments of the animation: the pixels show each
// animation at that moment, a run Set shows its value, and after every
// drawing the model holds its own values again.
#include <gtest/gtest.h>

#include "DruxPageRender.h"
#include "KitTestSupport.h"
#include "drux/core/XEKDoc.h"
#include "drux/pages/XPLDrawParam.h"
#include "drux/pages/XPLGraphicRef.h"
#include "drux/pages/XPLGraphicUnit.h"
#include "drux/pages/XPLPage.h"

#include <string>
#include <vector>

namespace {

using lectrarender::PageBitmap;

// Units of 1 mm; the squares are 10 mm (201) and 20 mm (202) wide; the
// text "HH" is 20 mm high in a bold sans-serif font the book carries, its
// capitals about 14 mm high over the baseline 20 mm below its origin.
const char kAnimatedBook[] = R"(version 1.3
subset DRUX_Full
document
unit 1
maxid 400
page 1001|Pages/Page_1.xml
pagepart Doc_1/Pages/Page_1.xml
pageres Res.xml
layer Body
block 10
object 11|201|1 0 0 1 0 0|211
object 12|202|1 0 0 1 0 60|212
object 13|203|1 0 0 1 60 60|211
endblock
action page|LMU
set FillColor|[R #FF #FF #0]|[12]
timeline main|50
animation [11]|Click
anim motion|Path=S 10 10 L 110 10|RotateType=Fixed|End=2
animation [12]|Parallel
anim color|From=[R #0 #0 #FF]|To=[R #0 #FF #0]|End=2|AttributeName=FillColor
animation [13]|Parallel
anim simple|From=0|To=1|End=2|AttributeName=Alpha
resource Doc_1/Pages/Res.xml|.
resunit ColorSpaces|<ColorSpace ID="200" Type="RGB" BitsPerComponent="8"/>
resunit Paths|<Path ID="201" Fill="true" Stroke="false"><AbbreviatedData>R 0 0 10 10</AbbreviatedData></Path>
resunit Paths|<Path ID="202" Fill="true" Stroke="false"><AbbreviatedData>R 0 0 20 20</AbbreviatedData></Path>
resunit DrawParams|<DrawParam ID="211"><ColorSpace>200</ColorSpace><FillColor Value="[R #FF #0 #0]"/></DrawParam>
resunit DrawParams|<DrawParam ID="212"><ColorSpace>200</ColorSpace><FillColor Value="[R #0 #0 #FF]"/></DrawParam>
resunit Fonts|<Font ID="204" FontName="FadingSans"><EmbeddedFont><Base FontName="FadingSans"/><FontFile>FadingSans.otf</FontFile></EmbeddedFont></Font>
resunit Texts|<Text ID="203" Font="204" Size="20"><TextCode x="0" y="20">HH</TextCode></Text>
part /Doc_1/Pages/FadingSans.otf|file:/usr/share/fonts/opentype/urw-base35/NimbusSans-Bold.otf
)";

// Millimetres on the page to pixels at 96 pixels per inch.
int32_t AnimPx(double mm)
{
    return static_cast<int32_t>(mm * 96 / 25.4);
}

// Channels within 2 of each other (the blend's rounding).
bool AnimatedNearColour(uint32_t a, uint32_t b)
{
    for (int shift : {0, 8, 16}) {
        const int ca = static_cast<int>((a >> shift) & 0xFF);
        const int cb = static_cast<int>((b >> shift) & 0xFF);
        if (ca - cb > 2 || cb - ca > 2)
            return false;
    }
    return true;
}

uint32_t AnimatedColourAt(const PageBitmap& bitmap, double x, double y)
{
    return bitmap.RGB(AnimPx(x), AnimPx(y));
}

// The most covered pixel of the red text over white (the least green one)
// in the box of millimetres; white when nothing is drawn there.
uint32_t AnimatedTextInk(const PageBitmap& bitmap, double left, double top, double right, double bottom)
{
    uint32_t ink = 0xFFFFFF;
    for (int32_t y = AnimPx(top); y <= AnimPx(bottom); ++y) {
        for (int32_t x = AnimPx(left); x <= AnimPx(right); ++x) {
            const uint32_t colour = bitmap.RGB(x, y);
            if (((colour >> 8) & 0xFF) < ((ink >> 8) & 0xFF))
                ink = colour;
        }
    }
    return ink;
}

// What the model holds of the animated units: the moved reference's CTM,
// the fill of the colour's drawing parameter (and whether it is its own),
// and the faded text's alpha.
std::string AnimatedModelOf(IXEKDoc* document)
{
    CXPLPage* page = document->LoadPage(1);
    if (page == nullptr || page->Load(2) != 0)
        return "no page";
    std::string out;
    const CXPLGraphicRef* moved = page->FindGraphicRef(11);
    const CXPLGraphicRef* coloured = page->FindGraphicRef(12);
    const CXPLGraphicRef* faded = page->FindGraphicRef(13);
    if (moved == nullptr || coloured == nullptr || faded == nullptr || coloured->GetDrawParamUnit() == nullptr)
        out = "no references";
    else
        out = std::to_string(moved->GetCTM()->e) + "," + std::to_string(moved->GetCTM()->f) + " fill " +
              std::to_string(coloured->GetDrawParamUnit()->FillColor.argb) +
              (coloured->GetDrawParamUnit()->HasFillColor ? " own" : " inherited") + " alpha " +
              std::to_string(faded->GetUnit()->Alpha);
    document->ReleasePage(page);
    return out;
}

TEST(AnimatedPageRender, EachMomentShowsItsAnimationsAndTheModelStaysAsItWas)
{
    std::vector<druxgen::Book> states;
    ASSERT_EQ("", druxgen::Parse(kAnimatedBook, states));
    druxtest::KitSession kit;
    const std::wstring book = kit.Book(states);

    const struct {
        double Time;
        double SquareX;       // the moved square's left edge
        uint32_t Fill;        // the changing fill
        uint32_t Faded;       // the fading text's full ink over white
        int32_t RunSet;
    } cases[] = {
        {500, 35, 0x003FC0, 0xFFBFBF, 0},
        {1500, 85, 0x00BF40, 0xFF4040, 0},
        // The Set changes the still content; the colour animation then
        // starts from its own From.
        {500, 35, 0x003FC0, 0xFFBFBF, 1},
    };
    std::string error;
    const int rc = lectrarender::WithBookDocument(book, L"", &error, [&](IXEKDoc* document) {
        const std::string model = AnimatedModelOf(document);
        EXPECT_EQ(model, "0.000000,0.000000 fill 4278190335 own alpha 1.000000");
        // Without a moment the page shows its still content.
        lectrarender::RenderOptions still;
        PageBitmap bitmap;
        EXPECT_EQ(lectrarender::RenderDocumentPage(document, still, &bitmap, &error), 0) << error;
        EXPECT_EQ(AnimatedColourAt(bitmap, 5, 5), 0xFF0000u);
        EXPECT_EQ(AnimatedColourAt(bitmap, 10, 70), 0x0000FFu);
        EXPECT_EQ(AnimatedTextInk(bitmap, 60, 60, 100, 85), 0xFF0000u);
        EXPECT_EQ(AnimatedModelOf(document), model);
        for (const auto& c : cases) {
            SCOPED_TRACE(std::to_string(c.Time) + " run-set " + std::to_string(c.RunSet));
            lectrarender::RenderOptions options;
            options.Animated = true;
            options.Time = c.Time;
            options.RunSetAction = c.RunSet;
            EXPECT_EQ(lectrarender::RenderDocumentPage(document, options, &bitmap, &error), 0) << error;
            EXPECT_EQ(AnimatedColourAt(bitmap, c.SquareX + 5, 15), 0xFF0000u);
            EXPECT_EQ(AnimatedColourAt(bitmap, c.SquareX - 3, 15), 0xFFFFFFu);
            EXPECT_EQ(AnimatedColourAt(bitmap, 5, 5), 0xFFFFFFu);  // the square's own place stays empty
            EXPECT_TRUE(AnimatedNearColour(AnimatedColourAt(bitmap, 10, 70), c.Fill)) << std::hex << AnimatedColourAt(bitmap, 10, 70);
            const uint32_t ink = AnimatedTextInk(bitmap, 60, 60, 100, 85);
            EXPECT_TRUE(AnimatedNearColour(ink, c.Faded)) << std::hex << ink;
            EXPECT_EQ(AnimatedModelOf(document), model);
        }
        // The Set that ran stays with the page: its still content shows it.
        EXPECT_EQ(lectrarender::RenderDocumentPage(document, still, &bitmap, &error), 0) << error;
        EXPECT_EQ(AnimatedColourAt(bitmap, 10, 70), 0xFFFF00u);
        EXPECT_EQ(AnimatedModelOf(document), model);
        // An action the page does not have is refused.
        still.RunSetAction = 9;
        EXPECT_EQ(lectrarender::RenderDocumentPage(document, still, &bitmap, &error), 5);
        return 0;
    });
    EXPECT_EQ(rc, 0) << error;
}

}  // namespace
