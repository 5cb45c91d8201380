// The DRUX-side output system: targets, grey conversion, gamma, text mode,
// clipping, layers, image drawing and the backdrop blend, with the numbers
// its arithmetic gives.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>

#include "OutputTestSupport.h"
#include "render/CPKSkiaOutputSystem.h"
#include "render/RenderCanvas.h"
#include "render/SkiaOutputBrush.h"
#include "render/SkiaOutputPen.h"
#include "render/SkiaOutputRegion.h"

namespace {

using namespace rendertest;

// As an argument it stands for input that is not a number: a gamma, an opacity, a clip corner or a
// matrix entry. It compares false with everything, itself included, so results are checked through
// what was stored or drawn.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// The clip as a region of whole device pixels.
CRenderRegion ClipOf(CCPKSkiaOutputSystem& s) {
    // Needs an attached target: SaveClip gives null without one, and the next line would read
    // through it. The region is copied out before FreeClip takes the object back, so the returned
    // value stays valid.
    IDKOutputRegion* r = s.SaveClip();
    CRenderRegion region = static_cast<CSkiaOutputRegion*>(r)->GetRegion();
    s.FreeClip(r);
    return region;
}

TEST(CPKOutputSystemTest, TargetsAreCheckedBeforeAttaching) {
    Target good(20, 10, kDKPixelKindRGB32);
    // A refused row departs from the accepted one in a single respect where it can. A 32-bit row
    // of 20 pixels needs 20 * 4 = 80 bytes, so 76 is too short. The unaligned row has width 19,
    // needing only 76, so that its 78 bytes fail for not being a multiple of 4. The 40000-pixel
    // row has its full 160000 bytes and fails on width alone. Grey takes one byte a pixel: 19 is
    // one short of 20.
    struct Row {
        const char* what;
        int type;
        __DK_BITMAPBUFFER_DEV dev;
        int result;
    } rows[] = {
        {"kind 1", 1, good.dev, 1},
        {"type 2", 2, good.dev, 0},
        {"width 0", 1, {0, 10, 1, 80, 96, good.buffer.data()}, 0},
        {"height 0", 1, {20, 0, 1, 80, 96, good.buffer.data()}, 0},
        {"resolution 0", 1, {20, 10, 1, 80, 0, good.buffer.data()}, 0},
        {"no buffer", 1, {20, 10, 1, 80, 96, nullptr}, 0},
        {"kind 4", 1, {20, 10, 4, 80, 96, good.buffer.data()}, 0},
        {"rows too short", 1, {20, 10, 1, 76, 96, good.buffer.data()}, 0},
        {"rows not on a word", 1, {19, 10, 1, 78, 96, good.buffer.data()}, 0},
        {"wider than a surface", 1, {40000, 1, 1, 160000, 96, good.buffer.data()}, 0},
        {"grey rows too short", 1, {20, 10, 2, 19, 96, good.buffer.data()}, 0},
    };
    for (const Row& r : rows) {
        // A new system for each row, so that no row sees the state of the one before. The accepted
        // row is still attached when s goes away; good is declared outside the loop and outlives
        // it.
        CCPKSkiaOutputSystem s;
        EXPECT_EQ(s.BeginDevice(r.type, &r.dev, 0, nullptr, nullptr), r.result) << r.what;
        double x = 0, y = 0;
        s.GetResolution(&x, &y);
        EXPECT_EQ(x, 96) << r.what;  // the targets' own resolution is 96 too
    }
    CCPKSkiaOutputSystem s;
    EXPECT_EQ(s.BeginDevice(1, nullptr, 0, nullptr, nullptr), 0);

    // The resolution is the target's while attached, 96 otherwise.
    Target sharp(4, 4, kDKPixelKindARGB32, 0, 300);
    double x = 0, y = 0;
    s.GetResolution(&x, &y);
    EXPECT_EQ(x, 96);
    // The third argument, 1, marks the target as a printer's, which turns on both IsPrinting and
    // the preference for text outlines. EndDevice takes the printing state back along with the
    // resolution.
    ASSERT_EQ(s.BeginDevice(1, &sharp.dev, 1, nullptr, nullptr), 1);
    s.GetResolution(&x, &y);
    EXPECT_EQ(x, 300);
    EXPECT_EQ(y, 300);
    EXPECT_EQ(s.IsPrinting(), 1);
    EXPECT_EQ(s.PrefersTextOutlines(), 1);
    EXPECT_EQ(s.EndDevice(), 1);
    s.GetResolution(&x, &y);
    EXPECT_EQ(x, 96);
    EXPECT_EQ(s.IsPrinting(), 0);
}

TEST(CPKOutputSystemTest, StateIsKeptAndClearedWithTheTarget) {
    CCPKSkiaOutputSystem s;
    Target t(8, 8, kDKPixelKindRGB32);
    const double view[3] = {2, 3, 90};
    CPKPrintOptions options{};
    ASSERT_EQ(s.BeginDevice(1, &t.dev, 0x101, &options, view), 1);
    EXPECT_EQ(s.IsPrinting(), 1);  // the low 8 bits
    ASSERT_TRUE(s.GetViewTransform());
    EXPECT_EQ(s.GetViewTransform()[2], 90);
    s.SetDisplayFlags(0xABC);
    EXPECT_EQ(s.GetDisplayFlags(), 0xABCu);
    // Two of the three bits behind the queries below are set, so two answer 1 and the third must
    // stay 0.
    s.SetRenderFlags(2 | 4);
    EXPECT_EQ(s.UsesImageSmoothing(), 1);
    EXPECT_EQ(s.UsesAntialiasing(), 1);
    EXPECT_EQ(s.UsesFineRendering(), 0);
    int dummy = 0;
    EXPECT_EQ(s.EchoHandle(&dummy), &dummy);
    s.SetGamma(2);
    EXPECT_EQ(s.EndDevice(), 1);
    EXPECT_EQ(s.GetViewTransform(), nullptr);
    EXPECT_EQ(s.GetDisplayFlags(), 0u);
    EXPECT_EQ(s.GetRenderFlags(), 0u);
    // Gamma, pen and brush outlive the target.
    EXPECT_EQ(s.GetGamma(), 2);
    // Two calls give the same object, so colours set through one GetBrush call hold for the
    // drawing that follows.
    EXPECT_EQ(s.GetBrush(), s.GetBrush());
}

TEST(CPKOutputSystemTest, GreyTargetsGetTheWeightedSumOfTheColours) {
    Target t(4, 1, kDKPixelKindGrey8, 100);
    CCPKSkiaOutputSystem s;
    ASSERT_EQ(s.BeginDevice(1, &t.dev, 0, nullptr, nullptr), 1);
    FillBox(s, 0, 0, 1, 1, 0xFFFFFFFF);
    FillBox(s, 1, 0, 1, 1, 0xFFFF0000);
    FillBox(s, 2, 0, 1, 1, 0xFF00FF00);
    // The grey bytes are read only after EndDevice, so the colours need not have reached the
    // caller's buffer any earlier.
    ASSERT_EQ(s.EndDevice(), 1);
    EXPECT_EQ(t.Grey(0, 0), 255);                 // white
    // The weights are sixteenths: 5 for red and 7 for green, which leaves 4 for blue if white is
    // to give (16 * 255) >> 4 = 255. Red is 1275 >> 4 = 79 and green 1785 >> 4 = 111, both rounded
    // down.
    EXPECT_EQ(t.Grey(1, 0), (5 * 255) >> 4);      // pure red: 79
    EXPECT_EQ(t.Grey(2, 0), (7 * 255) >> 4);      // pure green
    EXPECT_EQ(t.Grey(3, 0), 100);                 // not drawn over: as it was

    // Un-premultiplied first: half-transparent white still counts as white.
    CRenderBitmap colour, grey;
    ASSERT_TRUE(colour.Configure(CRenderBitmap::kARGB32, 2, 1) && colour.AllocPixels());
    ASSERT_TRUE(grey.Configure(CRenderBitmap::kIndex8, 2, 1) && grey.AllocPixels());
    // Alpha 128 with channels of 128: dividing by alpha first gives 255 a channel and so grey 255.
    // Weighing the stored channels as they are would give 128.
    colour.Row32(0)[0] = 0x80808080;
    // With alpha 0 there is nothing to divide by; such a pixel comes out 0.
    colour.Row32(0)[1] = 0;
    EXPECT_EQ(s.ConvertToGrey(&colour, &grey), 1);
    EXPECT_EQ(grey.Row8(0)[0], 255);
    EXPECT_EQ(grey.Row8(0)[1], 0);
    CRenderBitmap other;
    ASSERT_TRUE(other.Configure(CRenderBitmap::kIndex8, 3, 1) && other.AllocPixels());
    // Source and destination must agree in size: 2 by 1 against 3 by 1 is refused, as a null on
    // either side is.
    EXPECT_EQ(s.ConvertToGrey(&colour, &other), 0);
    EXPECT_EQ(s.ConvertToGrey(nullptr, &grey), 0);
    EXPECT_EQ(s.ConvertToGrey(&colour, nullptr), 0);
}

TEST(CPKOutputSystemTest, GammaTable) {
    CCPKSkiaOutputSystem s;
    EXPECT_EQ(s.GetGamma(), 1.0);
    for (int i = 0; i < 256; ++i) ASSERT_EQ(s.GetGammaTable()[i], i);
    s.SetGamma(2.0);
    // The exponent is 1 / gamma. The exact value is about 180.67, so rounding instead of
    // truncating would give 181 and fail here.
    EXPECT_EQ(s.GetGammaTable()[128], 180);  // trunc(255 * (128/255)^0.5)
    EXPECT_EQ(s.GetGammaTable()[255], 255);
    EXPECT_EQ(s.GetGammaTable()[0], 0);
    // The range runs from 0.1 to 10 with both ends allowed. A value outside it is not clamped to
    // the nearer end but stored as 1. The first row shows that it does not keep the old gamma
    // either, which is 2 at that point.
    struct Row {
        double requested, stored;
    } rows[] = {{0.05, 1.0}, {10.5, 1.0}, {kNaN, 1.0}, {0.1, 0.1}, {10, 10}, {2.2, 2.2}};
    for (const Row& r : rows) {
        s.SetGamma(r.requested);
        EXPECT_EQ(s.GetGamma(), r.stored) << r.requested;
    }
    // The last row left 2.2 behind, so going back to 1 has to rebuild the table as the identity.
    s.SetGamma(1.0);
    for (int i = 0; i < 256; ++i) ASSERT_EQ(s.GetGammaTable()[i], i);
}

TEST(CPKOutputSystemTest, SubpixelTextOnlyOnKindOneOutsideLayers) {
    // Bit 8 switches subpixel text on, and 16 or 32 picks mode 1 or 2; with both, 16 wins. Bit 8
    // without a pick, or a pick without bit 8, gives 0. The last three rows have a valid pair and
    // get 0 because of the target's kind or the open layer.
    struct Row {
        int kind;
        uint32_t flags;
        bool inLayer;
        int mode;
    } rows[] = {
        {1, 8 | 16, false, 1}, {1, 8 | 32, false, 2}, {1, 8 | 16 | 32, false, 1}, {1, 8, false, 0},
        {1, 16, false, 0},     {3, 8 | 16, false, 0}, {2, 8 | 16, false, 0},      {1, 8 | 16, true, 0},
    };
    for (const Row& r : rows) {
        Target t(8, 8, r.kind);
        CCPKSkiaOutputSystem s;
        ASSERT_EQ(s.BeginDevice(1, &t.dev, 0, nullptr, nullptr), 1);
        IDKOutputImage* layer = r.inLayer ? s.BeginLayer(4, 4) : nullptr;
        s.SetRenderFlags(r.flags);
        EXPECT_EQ(s.GetTextMode(), r.mode) << r.kind << " " << r.flags << " " << r.inLayer;
        // Rows without a layer come through here too, where the call changes nothing. The order
        // matters for the others: the system draws into the layer's image until EndLayer, so the
        // image is deleted after it.
        s.EndLayer();
        delete layer;
    }
}

TEST(CPKOutputSystemTest, ClipModesCombineWithTheCurrentClip) {
    Target t(40, 40, kDKPixelKindRGB32);
    CCPKSkiaOutputSystem s;
    ASSERT_EQ(s.BeginDevice(1, &t.dev, 0, nullptr, nullptr), 1);
    const CRenderIRect a{5, 5, 25, 25}, b{15, 10, 35, 30};
    // The rectangles overlap in (15, 10) to (25, 25), so the modes give different areas. Mode 4
    // keeps a without b, mode 5 keeps b without a. Numbers outside 0 to 5, here 7 and -1,
    // intersect.
    struct Row {
        int mode;
        CRenderRegion::Op op;
    } rows[] = {{0, CRenderRegion::kReplace},    {1, CRenderRegion::kIntersect},  {2, CRenderRegion::kUnion},
                {3, CRenderRegion::kXor},        {4, CRenderRegion::kDifference}, {5, CRenderRegion::kReverseDifference},
                {7, CRenderRegion::kIntersect},  {-1, CRenderRegion::kIntersect}};
    for (const Row& r : rows) {
        // Saved for each row because the clips below replace it. RestoreClip at the end of the row
        // takes the region over, so no FreeClip follows.
        IDKOutputRegion* saved = s.SaveClip();
        // Mode 0 replaces whatever clip there was, so the second call combines b with exactly a.
        s.ClipRect(0, a.left, a.top, a.right, a.bottom);
        s.ClipRect(r.mode, b.left, b.top, b.right, b.bottom);
        CRenderRegion expected(a);
        expected.Combine(b, r.op);
        CRenderRegion got = ClipOf(s);
        std::vector<CRenderIRect> g = got.Rectangles(), e = expected.Rectangles();
        // Must stop the test on a mismatch: the loop below indexes e by the size of g.
        ASSERT_EQ(g.size(), e.size()) << r.mode;
        for (size_t i = 0; i < g.size(); ++i) {
            EXPECT_TRUE(g[i].left == e[i].left && g[i].top == e[i].top && g[i].right == e[i].right &&
                        g[i].bottom == e[i].bottom)
                << r.mode;
        }
        s.RestoreClip(saved);
    }
    // What is drawn follows the clip: the difference leaves b's part blank.
    s.ClipRect(0, a.left, a.top, a.right, a.bottom);
    s.ClipRect(4, b.left, b.top, b.right, b.bottom);
    FillBox(s, 0, 0, 40, 40, 0xFF000000);
    // The three points lie in a alone, in both rectangles and in b alone; a without b lets only
    // the first be painted.
    EXPECT_EQ(t.Pixel(6, 6) & 0xFFFFFF, 0u);
    EXPECT_EQ(t.Pixel(20, 20) & 0xFFFFFF, 0xFFFFFFu);
    EXPECT_EQ(t.Pixel(30, 20) & 0xFFFFFF, 0xFFFFFFu);

    // Conservative bounds: one pixel wider on each side.
    s.ClipRect(0, 10, 12, 20, 22);
    __DK_BOX bounds = s.GetClipBounds();
    EXPECT_EQ(bounds.x0, 9);
    EXPECT_EQ(bounds.y0, 11);
    EXPECT_EQ(bounds.x1, 21);
    EXPECT_EQ(bounds.y1, 23);
    // Numbers that are not finite leave the clip as it was.
    s.ClipRect(1, kNaN, 0, 5, 5);
    EXPECT_EQ(s.GetClipBounds().x0, 9);
    // A path clip: its pixels whose centres it covers.
    IDKOutputPath* tri = s.CreatePath(nullptr);
    tri->MoveTo(0, 0);
    tri->LineTo(40, 0);
    tri->LineTo(0, 40);
    tri->CloseFigure();
    s.ClipPath(tri, 0);
    CRenderRegion clip = ClipOf(s);
    // The slanted edge is x + y = 40. Pixel (0, 38) has its centre at (0.5, 38.5), sum 39, inside;
    // (1, 39) has 1.5 + 39.5 = 41, outside.
    EXPECT_TRUE(clip.ContainsPoint(0, 38));
    EXPECT_FALSE(clip.ContainsPoint(1, 39));
    EXPECT_FALSE(clip.ContainsPoint(39, 39));
    s.ReleaseObject(tri);
    EXPECT_EQ(s.EndDevice(), 1);
    // Without a target the clip calls do nothing.
    EXPECT_EQ(s.SaveClip(), nullptr);
    // The new region is given up to RestoreClip even with no target, so it is not deleted here.
    // These last two calls pass by returning without a crash.
    s.RestoreClip(new CSkiaOutputRegion());
    s.ClipRect(0, 1, 1, 2, 2);
}

TEST(CPKOutputSystemTest, LayersDrawIntoTheirImage) {
    Target t(16, 16, kDKPixelKindRGB32);
    CCPKSkiaOutputSystem s;
    ASSERT_EQ(s.BeginDevice(1, &t.dev, 0, nullptr, nullptr), 1);
    s.EndLayer();  // no layer: nothing changes
    EXPECT_EQ(s.GetLayerDepth(), 0);
    EXPECT_EQ(s.BeginLayer(0, 5), nullptr);
    EXPECT_EQ(s.BeginLayer(40000, 5), nullptr);
    IDKOutputImage* layer = s.BeginLayer(8, 8);
    ASSERT_TRUE(layer);
    // One, not three: the two refused calls above opened no layer.
    EXPECT_EQ(s.GetLayerDepth(), 1);
    uint8_t px[4];
    layer->GetPixel(3, 3, px);
    EXPECT_EQ(px[3], 0);  // cleared to transparent
    // Covers columns and rows 2 to 5 of the layer. Drawn later into a box of the layer's own size
    // at (8, 8), layer pixel (3, 3) lands on (11, 11) in blue, while the clear pixel (0, 0) leaves
    // (8, 8) white.
    FillBox(s, 2, 2, 4, 4, 0xFF0000FF);
    s.EndLayer();
    EXPECT_EQ(t.Pixel(3, 3) & 0xFFFFFF, 0xFFFFFFu);  // the target untouched
    layer->GetPixel(3, 3, px);
    EXPECT_EQ(px[0], 255);
    EXPECT_EQ(px[3], 255);
    __DK_BOX box{8, 8, 16, 16};
    s.DrawImage(layer, &box, nullptr, 1.0);
    EXPECT_EQ(t.Pixel(11, 11) & 0xFFFFFF, 0x0000FFu);
    EXPECT_EQ(t.Pixel(8, 8) & 0xFFFFFF, 0xFFFFFFu);
    s.ReleaseObject(layer);
    // A layer left open is released with the target.
    IDKOutputImage* open = s.BeginLayer(4, 4);
    EXPECT_EQ(s.EndDevice(), 1);
    // EndDevice closes the layer but leaves its image to the caller, who still has to delete it.
    delete open;
}

TEST(CPKOutputSystemTest, ImageOpacityAndMatrices) {
    Dib white = SolidPicture(1, 1, 255, 255, 255);
    struct Row {
        double opacity;
        uint32_t red;  // the red channel drawn over black
    } rows[] = {{1.0, 255}, {0.5, 127}, {0.0, 0}, {2.0, 255}};
    for (const Row& r : rows) {
        // Declared before s, here and in the tests below that call no EndDevice, so that the
        // pixels outlive the system still attached to them.
        Target t(4, 4, kDKPixelKindRGB32, 0);
        CCPKSkiaOutputSystem s;
        ASSERT_EQ(s.BeginDevice(1, &t.dev, 0, nullptr, nullptr), 1);
        IDKOutputImage* image = s.CreateImageFromDIB(white.Header(), white.data.data(), white.data.size());
        ASSERT_TRUE(image);
        __DK_POS at{1, 1};
        s.DrawImageAt(image, &at, nullptr, r.opacity);
        EXPECT_NEAR(double((t.Pixel(1, 1) >> 16) & 0xFF), r.red, 1) << r.opacity;
        // The paint's alpha is back at 255 afterwards.
        __DK_POS next{2, 2};
        s.DrawImageAt(image, &next, nullptr, 1.0);
        EXPECT_EQ((t.Pixel(2, 2) >> 16) & 0xFF, 255u) << r.opacity;
        s.ReleaseObject(image);
    }
    Target t(8, 8, kDKPixelKindRGB32, 0);
    CCPKSkiaOutputSystem s;
    ASSERT_EQ(s.BeginDevice(1, &t.dev, 0, nullptr, nullptr), 1);
    IDKOutputImage* image = s.CreateImageFromDIB(white.Header(), white.data.data(), white.data.size());
    __DK_BOX box{0, 0, 8, 8};
    s.DrawImage(image, &box, nullptr, -1);  // negative opacity: nothing
    s.DrawImage(image, &box, nullptr, kNaN);
    // The first matrix has determinant 0 and cannot be inverted; the second has a NaN among its
    // scale entries. These bad calls share one black target, which the loop below checks once for
    // them all.
    const __DK_MATRIX singular{0, 0, 0, 0, 3, 3}, broken{1, 0, 0, float(kNaN), 0, 0};
    s.DrawImage(image, &box, &singular, 1);
    s.DrawImage(image, &box, &broken, 1);
    __DK_BOX endless{0, 0, INFINITY, 8};
    s.DrawImage(image, &endless, nullptr, 1);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) ASSERT_EQ(t.Pixel(x, y) & 0xFFFFFF, 0u) << x << ", " << y;
    // An upright matrix moves the box, which snaps to whole pixels.
    const __DK_MATRIX moved{1, 0, 0, 1, 2.4f, 3.6f};
    __DK_BOX unit{0, 0, 2, 2};
    // The box moves to 2.4..4.4 across and 3.6..5.6 down and rounds to 2..4 and 4..6, so columns 2
    // and 3 of rows 4 and 5 turn white.
    s.DrawImage(image, &unit, &moved, 1);
    EXPECT_EQ(t.Pixel(2, 4) & 0xFFFFFF, 0xFFFFFFu);
    EXPECT_EQ(t.Pixel(3, 5) & 0xFFFFFF, 0xFFFFFFu);
    EXPECT_EQ(t.Pixel(2, 3) & 0xFFFFFF, 0u);
    EXPECT_EQ(t.Pixel(4, 4) & 0xFFFFFF, 0u);
    // A mirroring matrix replaces the canvas's: x runs to the left of 7.
    const __DK_MATRIX mirror{-1, 0, 0, 1, 7, 0};
    __DK_BOX strip{0, 6, 2, 7};
    // x becomes 7 - x, so 0..2 lands on 5..7 and fills pixels 5 and 6. Row 6 was still black
    // before this. Pixel 0 would be white if the matrix were ignored.
    s.DrawImage(image, &strip, &mirror, 1);
    EXPECT_EQ(t.Pixel(6, 6) & 0xFFFFFF, 0xFFFFFFu);
    EXPECT_EQ(t.Pixel(5, 6) & 0xFFFFFF, 0xFFFFFFu);
    EXPECT_EQ(t.Pixel(7, 6) & 0xFFFFFF, 0u);
    EXPECT_EQ(t.Pixel(0, 6) & 0xFFFFFF, 0u);
    s.ReleaseObject(image);
    // Images that cannot be decoded are not made.
    DKBitmapInfoHeader bad = *white.Header();
    bad.bitCount = 7;
    EXPECT_EQ(s.CreateImageFromDIB(&bad, white.data.data(), white.data.size()), nullptr);
    EXPECT_EQ(s.CreateImage(0, 4), nullptr);
    EXPECT_EQ(s.CreateImageFromFile(L"/nonexistent/picture.png"), nullptr);
}

// Hatching drawn at a half, a third and an eighth of its size (a little
// less, so that sampling one source pixel per device pixel would beat with
// the lines into wide bands) comes out an even grey, with and without
// image smoothing.
TEST(CPKOutputSystemTest, ReducedImagesAverageInsteadOfAliasing) {
    for (double factor : {2.3, 3.3, 8.3}) {
        for (bool columns : {true, false}) {
            for (int flags : {0, int(ICPKOutputSystem::kFlagImageSmoothing)}) {
                SCOPED_TRACE(::testing::Message() << factor << (columns ? " columns" : " rows") << " flags " << flags);
                // The side is 60 times the factor, rounded: 138, 198 and 498 pixels, all drawn
                // into 60.
                const Dib hatch = HatchPicture(int(std::lround(60 * factor)), int(std::lround(60 * factor)), columns);
                Target t(60, 60, kDKPixelKindRGB32, 0x80);
                CCPKSkiaOutputSystem s;
                ASSERT_EQ(s.BeginDevice(1, &t.dev, 0, nullptr, nullptr), 1);
                s.SetRenderFlags(flags);
                IDKOutputImage* image = s.CreateImageFromDIB(hatch.Header(), hatch.data.data(), hatch.data.size());
                ASSERT_TRUE(image);
                __DK_BOX box{0, 0, 60, 60};
                s.DrawImage(image, &box, nullptr, 1.0);
                s.ReleaseObject(image);
                EXPECT_LE(HatchBanding(t, 0, 0, 60, 60), 40);
            }
        }
    }
}

TEST(CPKOutputSystemTest, BackdropBlend) {
    Target t(6, 6, kDKPixelKindRGB32);
    CCPKSkiaOutputSystem s;
    ASSERT_EQ(s.BeginDevice(1, &t.dev, 0, nullptr, nullptr), 1);
    t.SetPixel(2, 3, 0xFF204060);
    t.SetPixel(5, 5, 0xFF102030);
    IDKOutputImage* image = s.CreateImage(4, 4);
    for (int y = 0; y < 4; ++y) {
        for (int x = 0; x < 4; ++x) {
            const uint8_t bgra[4] = {0x40, 0x80, 0xC0, 0xFF};
            image->SetPixel(x, y, bgra);
        }
    }
    // (1.5, 2.5) rounds to column 2, row 3.
    s.BlendBackdropIntoImage(image, 1.5, 2.5);
    uint8_t px[4];
    image->GetPixel(0, 0, px);  // over (2, 3)
    // The weights 225 and 31 add up to 256, so the shift by 8 divides by their sum. Blue: (14400 +
    // 2976) >> 8 = 67. Two opaque alphas give 255 again.
    EXPECT_EQ(px[0], (225 * 0x40 + 31 * 0x60) >> 8);
    EXPECT_EQ(px[1], (225 * 0x80 + 31 * 0x40) >> 8);
    EXPECT_EQ(px[2], (225 * 0xC0 + 31 * 0x20) >> 8);
    EXPECT_EQ(px[3], (225 * 0xFF + 31 * 0xFF) >> 8);
    image->GetPixel(3, 2, px);  // over (5, 5)
    EXPECT_EQ(px[2], (225 * 0xC0 + 31 * 0x10) >> 8);
    image->GetPixel(3, 3, px);  // beyond the target: unchanged
    EXPECT_EQ(px[2], 0xC0);
    EXPECT_EQ(t.Pixel(2, 3), 0xFF204060u);  // the target is not changed
    s.ReleaseObject(image);
}

TEST(CPKOutputSystemTest, DrawPathFillsThenStrokesWithFineRendering) {
    Target t(20, 20, kDKPixelKindRGB32);
    CCPKSkiaOutputSystem s;
    ASSERT_EQ(s.BeginDevice(1, &t.dev, 0, nullptr, nullptr), 1);
    IDKOutputPath* p = s.CreatePath(nullptr);
    // The rectangle runs from 4 to 16. A stroke 4 wide reaches 2 to either side of the edge, so it
    // covers 2 to 6 on the left and leaves (10, 10) to the fill.
    p->AddRect(4, 4, 12, 12);
    s.DrawPath(p, 1, 1);  // no pen or brush yet: nothing
    EXPECT_EQ(t.Pixel(10, 10), 0xFFFFFFFFu);
    s.SetRenderFlags(ICPKOutputSystem::kFlagImageSmoothing);
    s.GetBrush()->SetColor(0xFFFF0000);
    s.GetPen()->SetColor(0xFF0000FF);
    s.GetPen()->SetWidth(4);
    s.DrawPath(p, 1, 1);
    EXPECT_EQ(t.Pixel(10, 10) & 0xFFFFFF, 0xFF0000u);  // inside: the fill
    EXPECT_EQ(t.Pixel(4, 10) & 0xFFFFFF, 0x0000FFu);   // on the edge: the stroke over it
    // Both paints are given the pen's flags back.
    EXPECT_EQ(static_cast<CSkiaOutputBrush*>(s.GetBrush())->GetPaint().GetFlags(), CRenderPaint::kFilterBitmap);
    EXPECT_EQ(static_cast<CSkiaOutputPen*>(s.GetPen())->GetPaint().GetFlags(), CRenderPaint::kFilterBitmap);
    IDKOutputPath* copy = s.CreatePath(p);
    IDKOutputPath* empty = s.CreatePath(nullptr);
    __DK_BOX b0, b1;
    EXPECT_TRUE(copy->GetBounds(&b0, 0));
    // An empty path may either report no bounds or report bounds without width. The && also keeps
    // b1 from being read when GetBounds did not fill it.
    EXPECT_FALSE(empty->GetBounds(&b1, 0) && b1.x1 > b1.x0);
    s.ReleaseObject(copy);
    s.ReleaseObject(empty);
    s.ReleaseObject(p);
    s.ReleaseObject(nullptr);
}

TEST(CPKOutputSystemTest, DrawingWithoutATargetDoesNothing) {
    CCPKSkiaOutputSystem s;
    IDKOutputPath* p = s.CreatePath(nullptr);
    p->AddRect(0, 0, 5, 5);
    // Paths can be made and filled in without a target. The drawing calls have no result to check,
    // so they pass by returning; the calls after them answer with an empty box, null and, for
    // EndDevice, still 1.
    s.FillPath(p);
    s.StrokePath(p);
    s.DrawPath(p, 1, 1);
    CPKShadingTriangle tri{{{0, 0, 0xFFFF0000}, {5, 0, 0xFF00FF00}, {0, 5, 0xFF0000FF}}};
    s.FillTriangleShading(&tri);
    EXPECT_EQ(s.GetClipBounds().x1, 0);
    EXPECT_EQ(s.BeginLayer(4, 4), nullptr);
    EXPECT_EQ(s.EndDevice(), 1);
    s.ReleaseObject(p);
}

}  // namespace
