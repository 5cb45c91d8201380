// A synthetic page through the DRUX-side system into kind 1, 2 and 3
// targets: paths under the six clip modes, images with opacity and
// rotation, a layer, grey and subpixel glyphs, axial, radial and triangle
// shadings and a mirrored image pattern, compared with reviewed goldens.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "OutputTestSupport.h"
#include "RenderGolden.h"
#include "RenderTestSupport.h"
#include "render/OutputSystemFactory.h"

namespace {

using namespace rendertest;

constexpr int kWidth = 320, kHeight = 240;

IDKOutputPath* Ellipse(ICPKOutputSystem& s, double x, double y, double w, double h) {
    IDKOutputPath* p = s.CreatePath(nullptr);
    p->AddEllipse(x, y, w, h);
    return p;
}

void DrawSyntheticPage(ICPKOutputSystem& s) {
    s.SetRenderFlags(ICPKOutputSystem::kFlagImageSmoothing | ICPKOutputSystem::kFlagAntialias |
                     ICPKOutputSystem::kFlagFineRendering | ICPKOutputSystem::kFlagSubpixelOrder1);
    s.SetGamma(1.4);

    // The six clip modes: the clip is the panel's left part, combined with
    // an ellipse over its right part, then the whole panel is filled.
    for (int mode = 0; mode < 6; ++mode) {
        double x = 5 + mode * 52, y = 5;
        FillBox(s, x, y, 50, 50, 0xFFE0E0E0);
        IDKOutputRegion* saved = s.SaveClip();
        s.ClipRect(ICPKOutputSystem::kClipReplace, x, y, x + 30, y + 50);
        IDKOutputPath* e = Ellipse(s, x + 15, y + 8, 32, 34);
        s.ClipPath(e, mode);
        FillBox(s, x, y, 50, 50, 0xFF2050C0);
        s.ReleaseObject(e);
        s.RestoreClip(saved);
    }

    // Images: half opacity over a dark bar, and turned by 30 degrees.
    Dib picture = TestPicture(32, 32);
    IDKOutputImage* image = s.CreateImageFromDIB(picture.Header(), picture.data.data(), picture.data.size());
    FillBox(s, 5, 85, 60, 12, 0xFF000000);
    __DK_BOX box{5, 65, 53, 113};
    s.DrawImage(image, &box, nullptr, 0.5);
    const double a = 30 * 3.14159265358979 / 180;
    __DK_MATRIX turn{float(std::cos(a)), float(std::sin(a)), float(-std::sin(a)), float(std::cos(a)), 95, 62};
    __DK_BOX unit{0, 0, 40, 40};
    s.DrawImage(image, &unit, &turn, 1.0);

    // A layer: two shapes drawn into it, composited at 60 %.
    IDKOutputImage* layer = s.BeginLayer(60, 50);
    s.GetBrush()->SetColor(0xFF1060FF);
    IDKOutputPath* disc = Ellipse(s, 2, 2, 40, 40);
    s.FillPath(disc);
    FillBox(s, 25, 15, 32, 32, 0xFFE02020);
    s.EndLayer();
    __DK_BOX layerBox{130, 62, 190, 112};
    s.DrawImage(layer, &layerBox, nullptr, 0.6);
    s.ReleaseObject(layer);
    s.ReleaseObject(disc);

    // An image pattern mirrored both ways.
    Dib tile = TestPicture(12, 9);
    IDKOutputImage* tileImage = s.CreateImageFromDIB(tile.Header(), tile.data.data(), tile.data.size());
    __DK_POS origin{200, 64};
    __DK_BOX area{200, 64, 315, 118};
    __DK_MATRIX identity{1, 0, 0, 1, 0, 0};
    s.FillImagePattern(tileImage, &origin, &area, 3, &identity, 14, 11);
    s.ReleaseObject(tileImage);
    s.ReleaseObject(image);

    // Shadings, each in its panel.
    const CPKColorStop stops[] = {{0, 0xFFFF4000}, {0.5, 0xFFFFFF40}, {1, 0xFF0040C0}};
    CPKShadingParams axial{};
    axial.extend = CPKShadingParams::kExtendStart | CPKShadingParams::kExtendEnd;
    axial.startX = 20, axial.startY = 130, axial.endX = 80, axial.endY = 170;
    axial.stops = stops;
    axial.stopCount = 3;
    IDKOutputRegion* saved = s.SaveClip();
    s.ClipRect(ICPKOutputSystem::kClipIntersect, 5, 122, 100, 180);
    s.FillAxialShading(&axial);
    s.RestoreClip(saved);

    CPKShadingParams radial{};
    radial.extend = CPKShadingParams::kExtendEnd;
    radial.startX = 140, radial.startY = 150, radial.endX = 150, radial.endY = 152;
    radial.startRadius = 4, radial.endRadius = 26;
    radial.stops = stops;
    radial.stopCount = 3;
    saved = s.SaveClip();
    s.ClipRect(ICPKOutputSystem::kClipIntersect, 105, 122, 200, 180);
    s.FillRadialShading(&radial);
    s.RestoreClip(saved);

    CPKShadingTriangle triangle{{{215, 178, 0xFFFF0000}, {260, 122, 0xFF00FF00}, {310, 170, 0xC00000FF}}};
    s.FillTriangleShading(&triangle);

    // Glyphs: grey rings in two colours, subpixel rings in both orders.
    Coverage grey = RingCoverage(16, 16);
    Coverage lcd = RingCoverage(48, 16, 3);
    CPKGlyphBitmap g = grey.Glyph(CPKGlyphBitmap::kGrey);
    for (int i = 0; i < 6; ++i) {
        s.GetBrush()->SetColor(i % 2 ? 0xFFC01010 : 0xFF000000);
        s.DrawGlyph(&g, 8 + i * 17.5, 190);
    }
    // As a text renderer does, subpixel glyphs only where the text mode
    // allows them.
    CPKGlyphBitmap l1 = lcd.Glyph(CPKGlyphBitmap::kSubpixelRGB), l2 = lcd.Glyph(CPKGlyphBitmap::kSubpixelBGR);
    s.GetBrush()->SetColor(0xFF000000);
    for (int i = 0; i < 6; ++i) s.DrawGlyph(s.GetTextMode() == 0 ? &g : i % 2 ? &l2 : &l1, 115 + i * 17.4, 190);

    // Strokes: a dashed outline through fine rendering.
    IDKOutputPen* pen = s.GetPen();
    pen->SetColor(0xFF008040);
    pen->SetWidth(2);
    IDKOutputPath* wave = s.CreatePath(nullptr);
    wave->MoveTo(10, 225);
    for (int i = 1; i <= 30; ++i) wave->LineTo(10 + i * 10, 225 + 8 * std::sin(i * 0.7));
    s.DrawPath(wave, 0, 1);
    s.ReleaseObject(wave);
}

TEST(SyntheticPageTest, KindsOneTwoAndThreeMatchTheirGoldens) {
    TempDir dir;
    struct Row {
        int kind;
        uint8_t fill;
        const char* golden;
    } rows[] = {
        {kDKPixelKindRGB32, 0xFF, "synthetic-page-kind1"},
        {kDKPixelKindGrey8, 0xFF, "synthetic-page-kind2"},
        {kDKPixelKindARGB32, 0x00, "synthetic-page-kind3"},
    };
    for (const Row& r : rows) {
        Target target(kWidth, kHeight, r.kind, r.fill);
        ICPKOutputSystem* system = nullptr;
        ASSERT_EQ(CreateOutputSystem(1, &target.dev, &system), 0);
        ASSERT_EQ(system->BeginDevice(1, &target.dev, 0, nullptr, nullptr), 1);
        DrawSyntheticPage(*system);
        EXPECT_EQ(system->EndDevice(), 1);
        delete system;

        cairo_surface_t* surface = SurfaceOfTarget(target.buffer.data(), r.kind, kWidth, kHeight, target.dev.lStride);
        EXPECT_EQ(cairo_surface_write_to_png(surface, dir.File(std::string(r.golden) + ".png").c_str()),
                  CAIRO_STATUS_SUCCESS);
        EXPECT_EQ(CompareWithGolden(surface, r.golden, 3), "") << "kind " << r.kind;
        cairo_surface_destroy(surface);
    }
}

}  // namespace
