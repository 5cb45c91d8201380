// Tiling patterns: the dictionary's defaults, the cell built once, tiles
// against cell-by-cell drawing, zero and negative steps, and what paths
// and stencils painted with a pattern show.
#include "PaintTestSupport.h"

#include "pdf/content/SLTilingPattern.h"

#include <gtest/gtest.h>

#include <cmath>

#include <string>
#include <vector>

using painttest::FilePage;
using painttest::kRed;
using painttest::kWhite;
using painttest::Obj;
using painttest::Plain;

namespace {

// A page painting with pattern /P (object 4: dictionary entries and cell
// content given).
FilePage PatternPage(const std::string& dict, const std::string& cell,
                     const std::string& content = "/Pattern cs /P scn 0 0 100 100 re f",
                     const std::vector<Obj>& extra = {})
{
    std::vector<Obj> objects = {{2, "<< >>", content},
                                Plain(3, "<< /Pattern << /P 4 0 R >> /XObject << /Im 5 0 R >> >>"),
                                {4, "<< /PatternType 1 /PaintType 1 /TilingType 1 " + dict + " >>", cell}};
    objects.insert(objects.end(), extra.begin(), extra.end());
    return FilePage(objects, 2, 3);
}

CSLTilingPattern* FirstPattern(const FilePage& page)
{
    for (const SLGraphicsItem& item : page.Items())
        if (item.object->GetType() == kSLGraphicsTilingPattern)
            return static_cast<CSLTilingPattern*>(item.object);
    return nullptr;
}

TEST(TilingPattern, DictionaryDefaultsAndSteps)
{
    struct Case {
        const char* dict;
        double bbox[4];
        double xStep;
        double yStep;
        double matrixE;
    };
    for (const Case& c : {Case{"", {0, 0, 1, 1}, 1, 1, 0},
                          Case{"/BBox [0 0 8 6] /XStep 10 /YStep 12 /Matrix [1 0 0 1 3 0]", {0, 0, 8, 6}, 10, 12, 3},
                          // A step of 0 repeats nothing: the cell is as wide as its box.
                          Case{"/BBox [0 0 8 6] /XStep 0 /YStep 0", {0, 0, 8, 6}, 8, 6, 0},
                          Case{"/BBox [0 0 (x) 6] /XStep /A /Matrix [1 0 0]", {0, 0, 1, 6}, 1, 1, 0}}) {
        SCOPED_TRACE(c.dict);
        FilePage page = PatternPage(c.dict, "0 0 1 1 re f");
        CSLTilingPattern* pattern = FirstPattern(page);
        ASSERT_NE(pattern, nullptr);
        for (int i = 0; i < 4; ++i)
            EXPECT_DOUBLE_EQ(pattern->GetBBoxValues()[i], c.bbox[i]);
        EXPECT_DOUBLE_EQ(pattern->GetXStep(), c.xStep);
        EXPECT_DOUBLE_EQ(pattern->GetYStep(), c.yStep);
        EXPECT_DOUBLE_EQ(pattern->GetMatrix().e, c.matrixE);
    }
    // PatternType must be the integer 1.
    FilePage wrong({{2, "<< >>", "/Pattern cs /P scn 0 0 1 1 re f"},
                    Plain(3, "<< /Pattern << /P 4 0 R >> >>"),
                    {4, "<< /PatternType 1.0 /PaintType 1 >>", "0 0 1 1 re f"}},
                   2, 3);
    EXPECT_EQ(FirstPattern(wrong), nullptr);
}

// Selecting a pattern again neither rebuilds its cell nor appends it again.
TEST(TilingPattern, CellBuiltOnce)
{
    FilePage page = PatternPage("/BBox [0 0 10 10] /XStep 10 /YStep 10", "0 0 5 5 re f",
                                "/Pattern cs /P scn 0 0 10 10 re f /P scn 0 0 20 20 re f");
    size_t patterns = 0, paths = 0;
    for (const SLGraphicsItem& item : page.Items()) {
        patterns += item.object->GetType() == kSLGraphicsTilingPattern;
        paths += item.object->GetType() == kSLGraphicsPath;
    }
    EXPECT_EQ(patterns, 1u);
    EXPECT_EQ(paths, 2u);
}

// What the page shows: a red square in each 10 x 10 cell, whether the tile
// is made once or, for a cell larger than the view, the cells are drawn
// one by one; a negative step tiles as its absolute value.
TEST(TilingPattern, PaintedCells)
{
    struct Case {
        const char* name;
        std::string dict;
        int32_t size;
        bool direct;
    };
    for (const Case& c : {Case{"Tile", "/BBox [0 0 10 10] /XStep 10 /YStep 10", 100, false},
                          Case{"NegativeSteps", "/BBox [0 0 10 10] /XStep -10 /YStep -10", 100, false},
                          Case{"CellsOneByOne", "/BBox [0 0 10 10] /XStep 10 /YStep 10 /Matrix [30 0 0 30 0 0]", 10,
                               true}}) {
        SCOPED_TRACE(c.name);
        FilePage page = PatternPage(c.dict, "1 0 0 rg 0 0 5 5 re f");
        const std::vector<uint32_t> pixels = page.Render(c.size);
        CSLTilingPattern* pattern = FirstPattern(page);
        ASSERT_NE(pattern, nullptr);
        EXPECT_EQ(pattern->DrewDirectly(), c.direct);
        // Page points: the lower-left quarter of each cell is red.
        const double cell = c.direct ? 300 : 10;
        for (double px : {0.2, 0.7, 1.2, 3.2}) {
            for (double py : {0.2, 0.7, 2.2}) {
                const double x = px * cell, y = py * cell;
                if (x >= 100 || y >= 100)
                    continue;
                const int32_t dx = int32_t(x * c.size / 100), dy = c.size - 1 - int32_t(y * c.size / 100);
                const bool red = std::fmod(px, 1.0) < 0.5 && std::fmod(py, 1.0) < 0.5;
                EXPECT_LE(painttest::Distance(painttest::At(pixels, c.size, dx, dy), red ? kRed : kWhite), 8)
                    << x << "," << y;
            }
        }
    }
}

// A stencil painted with a pattern shows it only where its samples paint
// (0, or 1 with Decode [1 0]).
TEST(TilingPattern, StencilPaintedWithAPattern)
{
    for (const char* decode : {"", "/Decode [1 0]"}) {
        SCOPED_TRACE(decode);
        FilePage page = PatternPage(
            "/BBox [0 0 10 10] /XStep 10 /YStep 10", "1 0 0 rg 0 0 10 10 re f",
            "/Pattern cs /P scn q 100 0 0 100 0 0 cm /Im Do Q",
            {{5, std::string("<< /Subtype /Image /Width 2 /Height 1 /ImageMask true ") + decode + " >>",
              std::string("\x80", 1)}});
        const std::vector<uint32_t> pixels = page.Render(20);
        const bool inverted = *decode != 0;
        EXPECT_LE(painttest::Distance(painttest::At(pixels, 20, 4, 10), inverted ? kRed : kWhite), 8);
        EXPECT_LE(painttest::Distance(painttest::At(pixels, 20, 15, 10), inverted ? kWhite : kRed), 8);
    }
}

// Strokes with a pattern: a tiling pattern's tile paints the stroke's
// outline where the fill would put it, a pattern space without a pattern
// strokes nothing; the fill of the same path still paints solid.
TEST(TilingPattern, StrokesPaintedWithAPattern)
{
    constexpr uint32_t kGreen = 0xFF00FF00;
    struct Case {
        const char* name;
        std::string content;
        uint32_t onLine;   // at (50, 45), inside the path and on the stroke
        uint32_t offLine;  // at (50, 70), inside the path and off the stroke
    };
    for (const Case& c : {Case{"TilingStroke", "/Pattern CS /P SCN 20 w 0 1 0 rg 0 40 100 60 re B", kRed, kGreen},
                          Case{"NoPattern", "/Pattern CS 20 w 0 1 0 rg 0 40 100 60 re B", kGreen, kGreen}}) {
        SCOPED_TRACE(c.name);
        FilePage page = PatternPage("/BBox [0 0 10 10] /XStep 10 /YStep 10", "1 0 0 rg 0 0 10 10 re f", c.content);
        const std::vector<uint32_t> pixels = page.Render(100);
        EXPECT_LE(painttest::Distance(painttest::At(pixels, 100, 50, 100 - 45), c.onLine), 8);
        EXPECT_LE(painttest::Distance(painttest::At(pixels, 100, 50, 100 - 70), c.offLine), 8);
    }
}

}  // namespace
