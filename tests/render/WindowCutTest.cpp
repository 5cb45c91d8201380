// Geometry far beyond what Cairo's fixed point holds: paths, strokes,
// clips and images reaching billions of pixels are cut to what can be seen
// and draw what they would there.
#include <gtest/gtest.h>

#include "OutputTestSupport.h"
#include "render/CPKSkiaOutputSystem.h"
#include "render/RenderRegion.h"
#include "render/WindowCut.h"

namespace {

using namespace rendertest;

TEST(WindowCutTest, FillsKeepTheirWindingInsideTheWindow) {
    // Two squares around the window: with even-odd the inner one is a
    // hole, with winding (same direction) it is not.
    CRenderPath path;
    path.AddRect({-1e30f, -1e30f, 1e30f, 1e30f});
    path.AddRect({2, 2, 6, 6});
    const CRenderRect window{0, 0, 10, 10};
    CRenderPath cut = CutPathToWindow(path, window, false);
    CRenderRect b = cut.ControlBounds();
    EXPECT_EQ(b.left, 0);
    EXPECT_EQ(b.right, 10);
    for (auto rule : {CRenderPath::kEvenOdd, CRenderPath::kWinding}) {
        path.SetFillRule(rule);
        CRenderRegion region = CRenderRegion::FromPath(path, {0, 0, 10, 10});
        EXPECT_TRUE(region.ContainsPoint(1, 1));
        EXPECT_TRUE(region.ContainsPoint(9, 9));
        EXPECT_EQ(region.ContainsPoint(4, 4), rule == CRenderPath::kWinding);
    }
    // A stroke's pieces: the part of a long line inside the window.
    CRenderPath line;
    line.MoveTo(-1e30f, 5);
    line.LineTo(1e30f, 5);
    CRenderPath piece = CutPathToWindow(line, window, true);
    ASSERT_EQ(piece.Points().size(), 2u);
    EXPECT_EQ(piece.Points()[0].x, 0);
    EXPECT_EQ(piece.Points()[1].x, 10);
}

TEST(WindowCutTest, DashesFarFinerThanTheirPathAreDrawnSolid) {
    Target t(16, 16, kDKPixelKindRGB32);
    CCPKSkiaOutputSystem s;
    ASSERT_EQ(s.BeginDevice(1, &t.dev, 0, nullptr, nullptr), 1);
    IDKOutputPen* pen = s.GetPen();
    pen->SetColor(0xFFFFFFFF);
    pen->SetWidth(4);
    pen->SetDashStyle(3);
    struct Row {
        double on, off;
        double from, to;  // the line's ends along y = 8
        bool solid;       // whether (5, 8) and (13, 8) are both drawn
    } rows[] = {
        {4, 4, 1, 15, false},          // four pixels on, four off
        {1, 1, -200000, 200000, true}, // 400,000 pieces: solid
        {4, 4, -2000, 2000, false},    // a long line of sensible dashes
    };
    for (const Row& r : rows) {
        s.GetBrush()->SetColor(0xFF000000);
        IDKOutputPath* all = s.CreatePath(nullptr);
        all->AddRect(0, 0, 16, 16);
        s.FillPath(all);
        const double pattern[] = {r.on, r.off};
        pen->SetDashPattern(pattern, 2, 0);
        IDKOutputPath* line = s.CreatePath(nullptr);
        line->MoveTo(r.from, 8);
        line->LineTo(r.to, 8);
        s.StrokePath(line);
        const bool both = (t.Pixel(5, 8) & 0xFFFFFF) == 0xFFFFFFu && (t.Pixel(13, 8) & 0xFFFFFF) == 0xFFFFFFu;
        EXPECT_EQ(both, r.solid) << r.on << " " << r.from;
        s.ReleaseObject(line);
        s.ReleaseObject(all);
    }
}

TEST(WindowCutTest, FarGeometryDrawsWhatCanBeSeen) {
    Target t(16, 16, kDKPixelKindRGB32);
    CCPKSkiaOutputSystem s;
    ASSERT_EQ(s.BeginDevice(1, &t.dev, 0, nullptr, nullptr), 1);
    s.GetBrush()->SetColor(0xFF102030);
    IDKOutputPath* huge = s.CreatePath(nullptr);
    huge->AddRect(-1e30, -1e30, 2e30, 2e30);
    s.FillPath(huge);
    EXPECT_EQ(t.Pixel(0, 0) & 0xFFFFFF, 0x102030u);
    EXPECT_EQ(t.Pixel(15, 15) & 0xFFFFFF, 0x102030u);

    IDKOutputPen* pen = s.GetPen();
    pen->SetColor(0xFFFFFFFF);
    pen->SetWidth(2);
    IDKOutputPath* line = s.CreatePath(nullptr);
    line->MoveTo(-1e12, 8);
    line->LineTo(1e12, 8);
    s.StrokePath(line);
    EXPECT_EQ(t.Pixel(3, 7) & 0xFFFFFF, 0xFFFFFFu);
    EXPECT_EQ(t.Pixel(3, 8) & 0xFFFFFF, 0xFFFFFFu);
    EXPECT_EQ(t.Pixel(3, 10) & 0xFFFFFF, 0x102030u);

    // A stroke far wider than any page still covers it across its length.
    pen->SetWidth(1e12);
    IDKOutputPath* dot = s.CreatePath(nullptr);
    dot->MoveTo(8, 8);
    dot->LineTo(9, 8);
    s.StrokePath(dot);
    EXPECT_EQ(t.Pixel(8, 0) & 0xFFFFFF, 0xFFFFFFu);
    EXPECT_EQ(t.Pixel(8, 15) & 0xFFFFFF, 0xFFFFFFu);
    EXPECT_EQ(t.Pixel(3, 0) & 0xFFFFFF, 0x102030u);  // butt caps end it

    // Clips and images reaching that far.
    s.ClipPath(huge, ICPKOutputSystem::kClipIntersect);
    __DK_BOX clip = s.GetClipBounds();
    EXPECT_EQ(clip.x0, -1);
    EXPECT_EQ(clip.x1, 17);
    Dib red = SolidPicture(2, 2, 255, 0, 0);
    IDKOutputImage* image = s.CreateImageFromDIB(red.Header(), red.data.data(), red.data.size());
    __DK_BOX far{-1e20, -1e20, 1e20, 1e20};
    s.DrawImage(image, &far, nullptr, 1);
    EXPECT_EQ(t.Pixel(7, 7) & 0xFFFFFF, 0xFF0000u);
    s.ReleaseObject(image);
    s.ReleaseObject(huge);
    s.ReleaseObject(line);
    s.ReleaseObject(dot);
}

}  // namespace
