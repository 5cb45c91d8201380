// One animated page rendered through its document from two threads at
// once, each at its own moments of the animation: drawing changes the
// model and puts it back, which the document's render lock keeps to one
// drawing at a time, so the threads neither race nor see each other's
// values, and the model is as it was afterwards.

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <thread>
#include <vector>

#include "../core/DocumentTestSupport.h"
#include "DruxGen.h"
#include "drux/pages/XPLDrawParam.h"
#include "drux/pages/XPLDrawState.h"
#include "drux/pages/XPLGraphicRef.h"
#include "drux/pages/XPLPage.h"
#include "render/DKBitmapBuffer.h"

namespace {

using namespace druxtest;

// Both objects name path 201 and draw parameter 211, with object 12 placed 20 lower. Object 11 is
// animated along a path, object 12 by an offset and a fill colour, so a drawing touches three
// kinds of model value. The colour runs from blue to green while 211 itself is red, so a value
// left behind by either end of the animation differs from the resting one.
const char kMovingBook[] = R"(version 1.3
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
object 12|201|1 0 0 1 0 20|211
endblock
timeline main|50
animation [11]|Click
anim motion|Path=S 0 0 L 30 0|RotateType=Auto|End=1
animation [12]|Parallel
anim simple|From=0 0|To=30 0|End=1|AttributeName=_Offset
anim color|From=[R #0 #0 #FF]|To=[R #0 #FF #0]|End=1|AttributeName=FillColor
resource Doc_1/Pages/Res.xml|.
resunit ColorSpaces|<ColorSpace ID="200" Type="RGB" BitsPerComponent="8"/>
resunit Paths|<Path ID="201" Fill="true" Stroke="false"><AbbreviatedData>R 0 0 10 10</AbbreviatedData></Path>
resunit DrawParams|<DrawParam ID="211"><ColorSpace>200</ColorSpace><FillColor Value="[R #FF #0 #0]"/></DrawParam>
)";

TEST(ConcurrentAnimatedRender, TwoThreadsDrawingMomentsOfOnePageAreRaceFree)
{
    std::vector<druxgen::Book> states;
    ASSERT_EQ("", druxgen::Parse(kMovingBook, states));
    OpenedBook book(states);
    ASSERT_EQ(0, book.OpenCode);
    IXEKDoc* doc = book.Face;
    std::atomic<int> failures{0};

    // Pixels, target, record and request are locals of each call, so the two threads share just
    // the document and the failure counter.
    auto draw = [&](double firstTime) {
        std::vector<uint8_t> pixels(60 * 60 * 4, 0xFF);
        __DK_BITMAPBUFFER_DEV target;
        target.lWidth = 60;
        target.lHeight = 60;
        target.nKind = kDKPixelKindRGB32;
        // Bytes per row: 60 pixels of 4 bytes each.
        target.lStride = 240;
        target.pbyBuffer = pixels.data();
        for (int i = 0; i < 30; ++i) {
            XPLTimeLineRecord record;
            // With starts of 0 and 15 and steps of 30, one thread asks for 0, 30, 60 up to 870 and
            // the other for 15, 45, 75 up to 885, so they never ask for the same moment.
            record.Time = {firstTime + i * 30, false};
            // The state holds a pointer to these bytes, so they have to outlive both renders
            // below.
            uint8_t bytes[sizeof record];
            std::memcpy(bytes, &record, sizeof record);
            for (const uint8_t play : {uint8_t(1), uint8_t(0)}) {
                XPLTimeLineState state;
                state.Record = bytes;
                state.PlayFlag = play;
                __DK_PAGERENDEROPTION request;
                request.PageNumber = 1;
                request.OutputKind = 1;
                request.Target = &target;
                request.Area = {0, 0, 60, 60};
                request.AnimationState = &state;
                // Failures are counted here and checked on the main thread once both threads have
                // been joined.
                if (doc->RenderPage(&request, nullptr) != 0)
                    ++failures;
            }
        }
    };
    std::thread first(draw, 0.0);
    std::thread second(draw, 15.0);
    first.join();
    second.join();
    EXPECT_EQ(0, failures.load());

    CXPLPage* page = doc->LoadPage(1);
    ASSERT_NE(nullptr, page);
    const CXPLGraphicRef* moved = page->FindGraphicRef(11);
    const CXPLGraphicRef* offset = page->FindGraphicRef(12);
    ASSERT_NE(nullptr, moved);
    ASSERT_NE(nullptr, offset);
    // Object 11 starts with the identity matrix, so a horizontal shift left over from its path, up
    // to 30, would show here.
    EXPECT_EQ(0, moved->GetCTM()->e);
    if (offset->GetAnimationState() != nullptr) {
        // Starting from -1 makes the check fail if the call leaves x unwritten.
        double x = -1;
        double y = -1;
        offset->GetAnimationOffset(&x, &y);
        EXPECT_EQ(0, x);
    }
    ASSERT_NE(nullptr, offset->GetDrawParamUnit());
    // Opaque red, as resource 211 declares it.
    EXPECT_EQ(0xFFFF0000u, offset->GetDrawParamUnit()->FillColor.argb);
    doc->ReleasePage(page);
}

}  // namespace
