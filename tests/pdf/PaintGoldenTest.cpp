// The paint fixtures of tests/data/pdf/paint (made by
// tools/paint-fixtures/make_paint_pdfs.py) drawn at 100 x 100 pixels and
// compared with goldens reviewed by eye against an independent renderer:
// images with keys, soft masks and stencils, inline images, forms with
// transparency and self-reference, luminosity and alpha soft masks, coloured and uncoloured tiling
// patterns, shadings and a shading pattern fill, JPEG and JPEG 2000 data.
#include "PaintTestSupport.h"

#include "../render/RenderGolden.h"

#include <gtest/gtest.h>

#include <string>

namespace {

class PaintGolden : public ::testing::TestWithParam<const char*> {};

TEST_P(PaintGolden, MatchesTheReviewedPicture)
{
    const std::string name = GetParam();
    const std::string bytes = pdffile::LoadFixture("pdf/paint/" + name + ".pdf");
    ASSERT_FALSE(bytes.empty());
    painttest::FilePage page(bytes, 2, 3);
    ASSERT_EQ(page.Result(), 1);
    std::vector<uint32_t> pixels = page.Render(100, kSLRenderAntialias);
    ASSERT_EQ(pixels.size(), 10000u);
    cairo_surface_t* surface =
        rendertest::SurfaceOfTarget(reinterpret_cast<const uint8_t*>(pixels.data()), 1, 100, 100, 400);
    EXPECT_EQ(rendertest::CompareWithGolden(surface, name, 8, "pdf/paint"), "");
    cairo_surface_destroy(surface);
}

INSTANTIATE_TEST_SUITE_P(Fixtures, PaintGolden,
                         ::testing::Values("images", "inline", "forms", "soft-mask", "patterns", "shadings",
                                           "shading-pattern-fill", "jpeg-jpx"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                             std::string name = info.param;
                             std::replace(name.begin(), name.end(), '-', '_');
                             return name;
                         });

}  // namespace
