// The render-target record and the recording fake output system that other
// libraries' tests draw into: its target checks, state answers, the clip it
// keeps through the six modes, and the log of drawing calls.
#include <gtest/gtest.h>

#include <cstddef>
#include <memory>
#include <type_traits>
#include <vector>

#include "RecordingOutputSystem.h"
#include "render/DPKOutputSystem.h"
#include "render/PixelMath.h"
#include "render/RenderBitmap.h"
#include "render/SkiaOutputPath.h"

namespace {

// Checked at compile time: neither interface can be created by itself, and deleting an object
// through a pointer to either one runs the full destructor.
static_assert(std::is_abstract_v<ICPKOutputSystem> && std::is_abstract_v<IDPKOutputSystem>);
static_assert(std::has_virtual_destructor_v<ICPKOutputSystem> && std::has_virtual_destructor_v<IDPKOutputSystem>);

TEST(BitmapBufferTest, FieldOrderAndDefaults) {
    // Declared without an initializer on purpose: the values below must come from the record
    // itself, including the one default that isn't zero, 96 dots per inch.
    __DK_BITMAPBUFFER_DEV b;
    EXPECT_EQ(b.lWidth, 0);
    EXPECT_EQ(b.lHeight, 0);
    EXPECT_EQ(b.nKind, 0);
    EXPECT_EQ(b.lStride, 0);
    EXPECT_EQ(b.nDPI, 96);
    EXPECT_EQ(b.pbyBuffer, nullptr);
    std::vector<size_t> offsets = {offsetof(__DK_BITMAPBUFFER_DEV, lWidth), offsetof(__DK_BITMAPBUFFER_DEV, lHeight),
                                   offsetof(__DK_BITMAPBUFFER_DEV, nKind), offsetof(__DK_BITMAPBUFFER_DEV, lStride),
                                   offsetof(__DK_BITMAPBUFFER_DEV, nDPI), offsetof(__DK_BITMAPBUFFER_DEV, pbyBuffer)};
    // Rising offsets show that the fields lie in memory in the order listed, so swapping two of
    // them fails here.
    EXPECT_TRUE(std::is_sorted(offsets.begin(), offsets.end()));
    EXPECT_EQ(kDKPixelKindRGB32, 1);
    EXPECT_EQ(kDKPixelKindGrey8, 2);
    EXPECT_EQ(kDKPixelKindARGB32, 3);
}

class FakeTest : public ::testing::Test {
protected:
    // Must stay declared before target, whose initializer takes this buffer's address; members are
    // initialized in the order of their declaration.
    std::vector<uint8_t> pixels = std::vector<uint8_t>(40 * 30 * 4, 0xFF);
    __DK_BITMAPBUFFER_DEV target = [this] {
        __DK_BITMAPBUFFER_DEV t;
        t.lWidth = 40;
        t.lHeight = 30;
        t.nKind = kDKPixelKindRGB32;
        t.lStride = 160;
        // Differs from the default of 96, so the resolution read after BeginDevice can be told
        // apart from the one before it.
        t.nDPI = 144;
        t.pbyBuffer = pixels.data();
        return t;
    }();
    CRecordingOutputSystem fake;
};

TEST_F(FakeTest, TargetChecksAndState) {
    double x = 0, y = 0;
    fake.GetResolution(&x, &y);
    EXPECT_EQ(x, 96);
    // Each refused call has one thing wrong with it, so the copy is taken afresh from the good
    // target before the next field is spoilt.
    __DK_BITMAPBUFFER_DEV bad = target;
    bad.nKind = 4;
    EXPECT_EQ(fake.BeginDevice(1, &bad, 0, nullptr, nullptr), 0);
    EXPECT_EQ(fake.BeginDevice(2, &target, 0, nullptr, nullptr), 0);
    bad = target;
    bad.pbyBuffer = nullptr;
    EXPECT_EQ(fake.BeginDevice(1, &bad, 0, nullptr, nullptr), 0);
    double view[3] = {2, 2, 90};
    // Asserted, not just expected, because everything after it needs an attached target.
    ASSERT_EQ(fake.BeginDevice(1, &target, 1, nullptr, view), 1);
    fake.GetResolution(&x, &y);
    EXPECT_EQ(y, 144);
    EXPECT_EQ(fake.IsPrinting(), 1);
    EXPECT_EQ(fake.PrefersTextOutlines(), 1);
    ASSERT_NE(fake.GetViewTransform(), nullptr);
    EXPECT_EQ(fake.GetViewTransform()[2], 90);

    fake.SetRenderFlags(ICPKOutputSystem::kFlagFineRendering | ICPKOutputSystem::kFlagSubpixelOrder1 |
                        ICPKOutputSystem::kFlagAntialias);
    EXPECT_EQ(fake.GetTextMode(), 1);
    EXPECT_EQ(fake.UsesAntialiasing(), 1);
    EXPECT_EQ(fake.UsesImageSmoothing(), 0);
    // The test owns the layer's image, while EndLayer only ends the drawing into it; the two are
    // separate duties.
    std::unique_ptr<IDKOutputImage> layer(fake.BeginLayer(10, 10));
    ASSERT_NE(layer, nullptr);
    EXPECT_EQ(layer->GetBitmap()->PixelAt(3, 3), 0u);  // cleared to transparent
    fake.SetRenderFlags(ICPKOutputSystem::kFlagFineRendering | ICPKOutputSystem::kFlagSubpixelOrder1);
    EXPECT_EQ(fake.GetTextMode(), 0);  // not inside a layer
    fake.EndLayer();
    // One call more than there are layers. The depth must stop at 0 and not turn negative.
    fake.EndLayer();
    EXPECT_EQ(fake.LayerDepth(), 0);

    // A value this small isn't taken, and the gamma reads 1.0 afterwards.
    fake.SetGamma(0.05);
    EXPECT_EQ(fake.GetGamma(), 1.0);
    fake.SetDisplayFlags(0x55);
    EXPECT_EQ(fake.GetDisplayFlags(), 0x55u);
    int handle = 0;
    EXPECT_EQ(fake.EchoHandle(&handle), &handle);
    // The same pen comes back on each call, so settings made through the pointer last until the
    // next drawing call.
    EXPECT_EQ(fake.GetPen(), fake.GetPen());
    EXPECT_EQ(fake.EndDevice(), 1);
    EXPECT_FALSE(fake.IsAttached());
    // Ending the device also drops the view transform, so it has to be read before EndDevice.
    EXPECT_EQ(fake.GetViewTransform(), nullptr);
}

// The clip carries over from one step to the next, so each check depends on all the clip calls
// before it.
TEST_F(FakeTest, ClipModesAndTheCallLog) {
    ASSERT_EQ(fake.BeginDevice(1, &target, 0, nullptr, nullptr), 1);
    __DK_BOX b = fake.GetClipBounds();
    EXPECT_EQ(b.x1, 40);
    EXPECT_EQ(b.y1, 30);

    fake.ClipRect(7, 5, 5, 20, 20);  // any other mode intersects
    b = fake.GetClipBounds();
    EXPECT_EQ(b.x0, 5);
    EXPECT_EQ(b.x1, 20);
    // Keeps the box (5, 5) to (20, 20) for the triangle check further down, which starts from it
    // again.
    IDKOutputRegion* saved = fake.SaveClip();
    ASSERT_NE(saved, nullptr);
    fake.ClipRect(ICPKOutputSystem::kClipReplace, 0, 0, 10, 10);
    EXPECT_EQ(fake.GetClipBounds().x1, 10);

    std::unique_ptr<IDKOutputPath> path(fake.CreatePath(nullptr));
    path->AddRect(1, 2, 3, 4);
    // The colour must be set before the fill, since the log writes the brush as it is at the time
    // of the call.
    fake.GetBrush()->SetColor(0xFF102030);
    fake.FillPath(path.get());
    ASSERT_EQ(fake.Count("FillPath"), 1u);
    RecordedCall fill = fake.CallsNamed("FillPath")[0];
    // The rectangle is logged counter-clockwise from its left-top corner, with right = 1 + 3 and
    // bottom = 2 + 4. The text is compared whole, so a change of the log's format shows up here.
    EXPECT_EQ(fill.detail, "M 1 2 L 1 6 L 4 6 L 4 2 Z brush=#ff102030");
    EXPECT_EQ(fill.clip.x1, 10);

    // The two boxes don't touch, but the bounds span both, from 0 to 40.
    fake.ClipRect(ICPKOutputSystem::kClipUnion, 30, 0, 40, 5);
    EXPECT_EQ(fake.GetClipBounds().x1, 40);
    fake.ClipRect(ICPKOutputSystem::kClipDifference, 0, 0, 5, 10);
    EXPECT_FALSE(fake.Clip().ContainsPoint(2, 2));
    EXPECT_TRUE(fake.Clip().ContainsPoint(7, 2));
    // Takes the old clip away from the new box, so the two points change places: (2, 2) was
    // outside and is now in, (7, 2) the reverse.
    fake.ClipRect(ICPKOutputSystem::kClipReverseDifference, 0, 0, 40, 30);
    EXPECT_TRUE(fake.Clip().ContainsPoint(2, 2));
    EXPECT_FALSE(fake.Clip().ContainsPoint(7, 2));
    // The point (2, 2) lies in both the clip and the new box, and what both cover drops out.
    fake.ClipRect(ICPKOutputSystem::kClipXor, 0, 0, 4, 4);
    EXPECT_FALSE(fake.Clip().ContainsPoint(2, 2));

    // A triangle clips to its pixels.
    std::unique_ptr<IDKOutputPath> tri(fake.CreatePath(nullptr));
    tri->MoveTo(0, 0);
    tri->LineTo(20, 0);
    tri->LineTo(0, 20);
    tri->CloseFigure();
    fake.RestoreClip(saved);
    // Both points lie inside the restored box, so the triangle alone decides. Its slanted side is
    // x + y = 20: (6, 6) adds up to 12 and is in, (12, 12) to 24 and is out.
    fake.ClipPath(tri.get(), ICPKOutputSystem::kClipIntersect);
    EXPECT_TRUE(fake.Clip().ContainsPoint(6, 6));
    EXPECT_FALSE(fake.Clip().ContainsPoint(12, 12));

    std::unique_ptr<IDKOutputImage> image(fake.CreateImage(4, 3));
    __DK_POS at{2, 3};
    // Logged under the name DrawImage with the whole target box, worked out from the image's size:
    // 2 + 4 and 3 + 3 give the corner (6, 6), followed by the opacity.
    fake.DrawImageAt(image.get(), &at, nullptr, 0.5);
    RecordedCall draw = fake.CallsNamed("DrawImage").at(0);
    EXPECT_EQ(draw.numbers, (std::vector<double>{2, 3, 6, 6, 0.5}));
    EXPECT_EQ(draw.detail, "image=4x3");
    // Here b still holds the box (5, 5) to (20, 20) from the first clip check, so the opacity is
    // the reason nothing is logged.
    fake.DrawImage(image.get(), &b, nullptr, -1);  // negative opacity: nothing
    EXPECT_EQ(fake.Count("DrawImage"), 1u);

    uint8_t coverage[4] = {255, 0, 0, 255};
    CPKGlyphBitmap glyph{CPKGlyphBitmap::kGrey, 2, 2, 2, coverage};
    fake.DrawGlyph(&glyph, 3.5, 4);
    EXPECT_EQ(fake.CallsNamed("DrawGlyph").at(0).numbers, (std::vector<double>{0, 2, 2, 3.5, 4}));
    EXPECT_NE(fake.Transcript().find("DrawGlyph 0 2 2 3.5 4"), std::string::npos);

    IDKOutputRegion* region = fake.CreateRegion();
    fake.ReleaseObject(region);
    fake.ReleaseObject(nullptr);
    EXPECT_EQ(fake.CreateImage(0, 5), nullptr);  // no pixels, no image
}

TEST_F(FakeTest, GreyConversion) {
    CRenderBitmap colour, grey;
    // The order matters: a bitmap needs its format and size before its pixels can be allocated,
    // and && stops at the first failure.
    ASSERT_TRUE(colour.Configure(CRenderBitmap::kARGB32, 2, 1) && colour.AllocPixels());
    ASSERT_TRUE(grey.Configure(CRenderBitmap::kIndex8, 2, 1) && grey.AllocPixels());
    colour.Row32(0)[0] = 0xFFFFFFFF;
    colour.Row32(0)[1] = PixelMath::Pack(255, 255, 0, 0);
    ASSERT_EQ(fake.ConvertToGrey(&colour, &grey), 1);
    EXPECT_EQ(grey.Row8(0)[0], 255);
    // Pure red comes out at about 0.31 of 255. A weight of 0.299 would give 76, so this pins the
    // weights the fake uses.
    EXPECT_EQ(grey.Row8(0)[1], 79);
    CRenderBitmap small;
    // The target was never configured, so there is nothing to write to and the conversion reports
    // 0.
    EXPECT_EQ(fake.ConvertToGrey(&colour, &small), 0);
}

}  // namespace
