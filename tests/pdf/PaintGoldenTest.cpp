// The paint fixtures of tests/data/pdf/paint (made by
// tools/paint-fixtures/make_paint_pdfs.py) rendered as `lectra-pdf render`
// renders them, at 72 dpi (100 x 100 pixels), and compared with goldens
// reviewed by eye against the independent renderers: images with keys,
// soft masks and stencils, inline images, forms with transparency and
// self-reference, luminosity and alpha soft masks, coloured and uncoloured
// tiling patterns, shadings and a shading pattern fill, JPEG and JPEG 2000
// data.
#include "PaintFixtureNames.h"
#include "PdfPageRender.h"

#include "../render/RenderGolden.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {

class PaintGolden : public ::testing::TestWithParam<const char*> {};

TEST_P(PaintGolden, MatchesTheReviewedPicture)
{
    const std::string name = GetParam();
    const char* root = std::getenv("LECTRA_TEST_DATA");
    const std::string file = std::string(root ? root : "tests/data") + "/pdf/paint/" + name + ".pdf";
    lectrapdf::PageBitmap page;
    std::string error;
    ASSERT_TRUE(lectrapdf::RenderFilePage(file, "", 1, 72, lectrapdf::kDefaultFlags, &page, &error)) << error;
    ASSERT_EQ(page.width, 100);
    ASSERT_EQ(page.height, 100);
    cairo_surface_t* surface = rendertest::SurfaceOfTarget(page.pixels.data(), 1, 100, 100, 400);
    EXPECT_EQ(rendertest::CompareWithGolden(surface, name, 8, "pdf/paint"), "");
    cairo_surface_destroy(surface);
}

INSTANTIATE_TEST_SUITE_P(Fixtures, PaintGolden,
                         ::testing::Values("images", "inline", "forms", "soft-mask", "patterns", "shadings",
                                           "shading-pattern-fill", "jpeg-jpx"),
                         painttest::FixtureTestName);

}  // namespace
