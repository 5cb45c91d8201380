// Lattice-form triangle meshes and Coons and tensor-product patch meshes:
// the vertices and patches as read (edge flags taking the previous patch's
// edges, Decode mapping, functions, data cut short, hostile flags), the
// bounds on patches, grid cells and painting work, and pixels where patches
// meet or fold over themselves. Whole pages are judged against the
// reference renderers by the peer fixtures (mesh-*).
#include "MeshTestSupport.h"
#include "PaintTestSupport.h"

#include "foundation/EosDiagnostic.h"
#include "pdf/content/SLLatticeMeshShadingPattern.h"
#include "pdf/content/SLMeshShading.h"
#include "pdf/content/SLPatchMeshShadingPattern.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

using painttest::FilePage;
using painttest::Plain;
using Lattice = CSLLatticeFormTriangleMeshesShadingPattern;
using Patches = CSLPatchMeshesShadingPattern;

// Coordinates of 8 bits mapped onto 0..255 as written, 8-bit components.
const std::string kPatchBits = "/BitsPerCoordinate 8 /BitsPerComponent 8 /BitsPerFlag 8 ";
const std::string kPatchRGB = "/ColorSpace /DeviceRGB " + kPatchBits + "/Decode [0 255 0 255 0 1 0 1 0 1] ";

FilePage PatchPage(const std::string& dict, const std::string& data, const std::string& content = "/Sh sh")
{
    return FilePage({{2, "<< >>", content}, Plain(3, "<< /Shading << /Sh 4 0 R >> >>"), {4, dict, data}}, 2, 3);
}

// The shading of object 4 when it is of the kind T's type.
template <typename T>
std::unique_ptr<T> ShadingOf(FilePage& page, int32_t type)
{
    CSLShadingPattern* made = CSLShadingPattern::Create(page.Parser()->GetObject(4, 0));
    if (made && made->GetShadingType() != type) {
        delete made;
        return nullptr;
    }
    return std::unique_ptr<T>(static_cast<T*>(made));
}

using PatchPoint = std::pair<uint32_t, uint32_t>;

// The points of a square patch of side 3s at (x, y), in the order a patch
// of flag 0 gives them (12, or 16 with the inner points).
std::vector<PatchPoint> SquarePatchPoints(uint32_t x, uint32_t y, uint32_t s, size_t count)
{
    const uint32_t at[16][2] = {{0, 0}, {0, 1}, {0, 2}, {0, 3}, {1, 3}, {2, 3}, {3, 3}, {3, 2},
                                {3, 1}, {3, 0}, {2, 0}, {1, 0}, {1, 1}, {1, 2}, {2, 2}, {2, 1}};
    std::vector<PatchPoint> points;
    for (size_t k = 0; k < count; ++k)
        points.emplace_back(x + s * at[k][0], y + s * at[k][1]);
    return points;
}

// One patch's fields of 8 bits: the flag, the points, the colours.
std::vector<uint32_t> PatchFields(uint32_t flag, const std::vector<PatchPoint>& points,
                                  const std::vector<std::vector<uint32_t>>& colours)
{
    std::vector<uint32_t> fields{flag};
    for (const PatchPoint& p : points) {
        fields.push_back(p.first);
        fields.push_back(p.second);
    }
    for (const auto& colour : colours)
        fields.insert(fields.end(), colour.begin(), colour.end());
    return fields;
}

const std::vector<uint32_t> kR{255, 0, 0}, kG{0, 255, 0}, kB{0, 0, 255}, kY{255, 255, 0}, kW{255, 255, 255},
    kK{0, 0, 0};

struct PatchPointProbe {
    size_t patch;
    int32_t i;
    int32_t j;
    double x;
    double y;
};

struct PatchColourProbe {
    size_t patch;
    int32_t corner;
    std::vector<double> values;
};

TEST(PatchShading, PatchesAsRead)
{
    const std::string coons = "<< /ShadingType 6 " + kPatchRGB + ">>";
    const std::string tensor = "<< /ShadingType 7 " + kPatchRGB + ">>";
    std::vector<PatchPoint> pulled = SquarePatchPoints(0, 0, 30, 16);
    pulled[12] = {45, 45};  // p[1][1]
    pulled[14] = {50, 80};  // p[2][2]
    // B, given after A with flag 1, then C with flag 2, D with flag 3.
    const std::vector<PatchPoint> restOfB{{90, 120}, {90, 150}, {90, 180}, {60, 180},
                                     {30, 180}, {0, 180},  {0, 150},  {0, 120}};
    const std::vector<PatchPoint> restOfC{{120, 180}, {150, 180}, {180, 180}, {180, 150},
                                     {180, 120}, {180, 90},  {150, 90},  {120, 90}};
    const std::vector<PatchPoint> restOfD{{200, 0}, {200, 30}, {200, 60}, {200, 90}, {210, 0}, {220, 0}, {230, 0}, {240, 0}};
    const struct {
        const char* what;
        std::string dict;
        std::string data;
        size_t patches;
        std::vector<PatchPointProbe> points;
        std::vector<PatchColourProbe> colours;
    } cases[] = {
        // A Coons patch's inner points are those of the bilinear surface
        // when its edges are straight and evenly divided.
        {"Coons square", coons,
         meshtest::Pack8({PatchFields(0, SquarePatchPoints(0, 0, 30, 12), {kR, kG, kB, kY})}),
         1,
         {{0, 0, 0, 0, 0}, {0, 0, 3, 0, 90}, {0, 3, 3, 90, 90}, {0, 3, 0, 90, 0}, {0, 1, 2, 30, 60}, {0, 1, 1, 30, 30},
          {0, 2, 2, 60, 60}, {0, 2, 1, 60, 30}, {0, 2, 0, 60, 0}},
         {{0, 0, {1, 0, 0}}, {0, 1, {0, 1, 0}}, {0, 2, {0, 0, 1}}, {0, 3, {1, 1, 0}}}},
        {"tensor-product inner points as given", tensor, meshtest::Pack8({PatchFields(0, pulled, {kR, kG, kB, kY})}),
         1,
         {{0, 1, 1, 45, 45}, {0, 2, 2, 50, 80}, {0, 1, 2, 30, 60}, {0, 2, 1, 60, 30}},
         {}},
        // Flag 1 takes the top edge (points 4 to 7) and colours 2 and 3,
        // flag 2 the far edge, flag 3 the bottom edge back to the first
        // point.
        {"flags 1, 2, 3", coons,
         meshtest::Pack8({PatchFields(0, SquarePatchPoints(0, 0, 30, 12), {kR, kG, kB, kY}),
                          PatchFields(1, restOfB, {kW, kK}), PatchFields(2, restOfC, {kR, kG}),
                          PatchFields(3, restOfD, {kB, kY})}),
         4,
         {{1, 0, 0, 0, 90},   {1, 0, 1, 30, 90},  {1, 0, 3, 90, 90},   {1, 1, 3, 90, 120}, {2, 0, 0, 90, 180},
          {2, 0, 1, 60, 180}, {2, 0, 3, 0, 180},  {2, 3, 3, 180, 180}, {3, 0, 0, 180, 90}, {3, 0, 1, 150, 90},
          {3, 0, 2, 120, 90}, {3, 0, 3, 90, 180}, {3, 1, 3, 200, 0}},
         {{1, 0, {0, 1, 0}}, {1, 1, {0, 0, 1}}, {1, 2, {1, 1, 1}}, {2, 0, {1, 1, 1}}, {2, 1, {0, 0, 0}},
          {3, 0, {0, 1, 0}}, {3, 1, {1, 1, 1}}, {3, 3, {1, 1, 0}}}},
        {"a shared edge with no patch before it is read past", coons,
         meshtest::Pack8({PatchFields(1, restOfB, {kW, kK}),
                          PatchFields(0, SquarePatchPoints(3, 6, 10, 12), {kR, kG, kB, kY})}),
         1,
         {{0, 0, 0, 3, 6}, {0, 3, 3, 33, 36}},
         {{0, 0, {1, 0, 0}}}},
        {"a flag above 3 ends the mesh", coons,
         meshtest::Pack8({PatchFields(0, SquarePatchPoints(0, 0, 30, 12), {kR, kG, kB, kY}),
                          PatchFields(4, SquarePatchPoints(9, 9, 9, 12), {kR, kG, kB, kY}),
                          PatchFields(0, SquarePatchPoints(9, 9, 9, 12), {kR, kG, kB, kY})}),
         1,
         {{0, 3, 3, 90, 90}},
         {}},
        {"a patch the data end inside is dropped", coons,
         meshtest::Pack8({PatchFields(0, SquarePatchPoints(0, 0, 30, 12), {kR, kG, kB, kY}),
                          PatchFields(1, restOfB, {kW})}),
         1,
         {},
         {}},
        // The largest code gives the range's end.
        {"Decode ranges as written", "<< /ShadingType 6 /ColorSpace /DeviceGray " + kPatchBits +
                                         "/Decode [10.5 20 -1 1 0 0.5] >>",
         meshtest::Pack8({PatchFields(0, {{0, 255}, {255, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0},
                                          {0, 0}, {0, 0}, {0, 0}, {0, 0}},
                                      {{255}, {0}, {51}, {0}})}),
         1,
         {{0, 0, 0, 10.5, 1}, {0, 0, 1, 20, -1}},
         {{0, 0, {0.5}}, {0, 1, {0}}, {0, 2, {0.1}}}},
        // With functions each corner has one value, its parameter.
        {"one parameter per corner with a function",
         "<< /ShadingType 7 /ColorSpace /DeviceRGB " + kPatchBits +
             "/Decode [0 255 0 255 0 2] /Function << /FunctionType 2 /Domain [0 2] /C0 [1 0 0] /C1 [0 0 1] /N 1 >> >>",
         meshtest::Pack8({PatchFields(0, SquarePatchPoints(0, 0, 30, 16), {{0}, {51}, {255}, {102}})}),
         1,
         {},
         {{0, 0, {0}}, {0, 1, {0.4}}, {0, 2, {2}}, {0, 3, {0.8}}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        FilePage page = PatchPage(c.dict, c.data);
        const int32_t type = c.dict.find("ShadingType 7") != std::string::npos ? 7 : 6;
        std::unique_ptr<Patches> mesh = ShadingOf<Patches>(page, type);
        ASSERT_NE(mesh, nullptr);
        const std::vector<Patches::Patch>& patches = mesh->GetPatches();
        ASSERT_EQ(patches.size(), c.patches);
        for (const PatchPointProbe& p : c.points) {
            EXPECT_NEAR(patches[p.patch].x[p.i][p.j], p.x, 1e-9) << p.patch << " p" << p.i << p.j;
            EXPECT_NEAR(patches[p.patch].y[p.i][p.j], p.y, 1e-9) << p.patch << " p" << p.i << p.j;
        }
        for (const PatchColourProbe& p : c.colours)
            for (size_t k = 0; k < p.values.size(); ++k)
                EXPECT_NEAR(patches[p.patch].colour[p.corner][k], p.values[k], 1e-9)
                    << p.patch << " corner " << p.corner << " " << k;
    }
    // No stream data, or a function that cannot be made: no shading.
    FilePage plain({{2, "<< >>", "/Sh sh"},
                    Plain(3, "<< /Shading << /Sh 4 0 R >> >>"),
                    Plain(4, "<< /ShadingType 6 /ColorSpace /DeviceRGB >>")},
                   2, 3);
    EXPECT_EQ(ShadingOf<Patches>(plain, 6), nullptr);
    FilePage badFunction = PatchPage("<< /ShadingType 7 " + kPatchRGB + "/Function 12 >>",
                                     meshtest::Pack8({PatchFields(0, SquarePatchPoints(0, 0, 30, 16), {{0}})}));
    EXPECT_EQ(ShadingOf<Patches>(badFunction, 7), nullptr);
}

TEST(LatticeShading, RowsAsRead)
{
    const std::string rgb = "/ShadingType 5 /ColorSpace /DeviceRGB /BitsPerCoordinate 8 /BitsPerComponent 8 "
                            "/Decode [0 255 0 255 0 1 0 1 0 1] ";
    std::vector<std::vector<uint32_t>> seven;
    for (uint32_t k = 0; k < 7; ++k)
        seven.push_back({10 * k, 20 * k, 255, 0, 51 * (k % 6)});
    // Two whole rows of three; the seventh vertex starts a row the data end
    // inside.
    FilePage page = PatchPage("<< " + rgb + "/VerticesPerRow 3 >>", meshtest::Pack8(seven));
    std::unique_ptr<Lattice> lattice = ShadingOf<Lattice>(page, 5);
    ASSERT_NE(lattice, nullptr);
    EXPECT_EQ(lattice->GetVerticesPerRow(), 3);
    ASSERT_EQ(lattice->GetVertices().size(), 6u);
    EXPECT_DOUBLE_EQ(lattice->GetVertices()[5].x, 50);
    EXPECT_DOUBLE_EQ(lattice->GetVertices()[5].y, 100);
    EXPECT_NEAR(lattice->GetVertices()[4].rgb[2], 0.8, 1e-9);
    // A parameter per vertex through the function.
    FilePage withFunction = PatchPage("<< /ShadingType 5 /ColorSpace /DeviceRGB /BitsPerCoordinate 8 "
                                      "/BitsPerComponent 8 /Decode [0 255 0 255 0 1] /VerticesPerRow 2 /Function "
                                      "<< /FunctionType 2 /Domain [0 1] /C0 [1 0 0] /C1 [0 0 1] /N 1 >> >>",
                                      meshtest::Pack8({{0, 0, 0}, {9, 0, 51}, {0, 9, 204}, {9, 9, 255}}));
    lattice = ShadingOf<Lattice>(withFunction, 5);
    ASSERT_NE(lattice, nullptr);
    ASSERT_EQ(lattice->GetVertices().size(), 4u);
    EXPECT_NEAR(lattice->GetVertices()[1].rgb[0], 0.8, 1e-9);
    EXPECT_NEAR(lattice->GetVertices()[2].rgb[2], 0.8, 1e-9);
    // Rows need at least two vertices, given as an integer.
    for (const char* perRow : {"", "/VerticesPerRow 1", "/VerticesPerRow 2.5", "/VerticesPerRow -4"}) {
        FilePage refused = PatchPage("<< " + rgb + perRow + " >>", meshtest::Pack8(seven));
        EXPECT_EQ(ShadingOf<Lattice>(refused, 5), nullptr) << perRow;
    }
}

TEST(PatchShading, PatchesAndCellsStayBounded)
{
    // One patch more than the bound, each a square of 255 units.
    std::vector<std::vector<uint32_t>> patches;
    for (size_t k = 0; k <= Patches::kMaxPatches; ++k)
        patches.push_back(PatchFields(0, SquarePatchPoints(0, 0, 85, 12), {kR, kG, kB, kY}));
    FilePage page = PatchPage("<< /ShadingType 6 " + kPatchRGB + ">>", meshtest::Pack8(patches));
    std::unique_ptr<Patches> mesh = ShadingOf<Patches>(page, 6);
    ASSERT_NE(mesh, nullptr);
    ASSERT_EQ(mesh->GetPatches().size(), Patches::kMaxPatches);
    SLMeshBox visible;
    visible.Add(0, 0);
    visible.Add(4000, 4000);
    // Each patch alone would take the finest grid; together they are made
    // coarser, every one keeping at least one cell.
    const std::vector<Patches::Grid> grids = mesh->PlanGrids({10, 0, 0, 10, 0, 0}, visible);
    ASSERT_EQ(grids.size(), Patches::kMaxPatches);
    int64_t cells = 0;
    for (const Patches::Grid& grid : grids) {
        EXPECT_GE(grid.u, 1);
        EXPECT_GE(grid.v, 1);
        cells += int64_t(grid.u) * grid.v;
    }
    EXPECT_LE(cells, Patches::kMaxCells);
    EXPECT_GT(cells, Patches::kMaxCells / 2);

    // A single patch: cells of about three device pixels along each side,
    // at most kMaxSteps; none for a patch outside the visible box.
    FilePage one = PatchPage("<< /ShadingType 6 " + kPatchRGB + ">>",
                             meshtest::Pack8({PatchFields(0, SquarePatchPoints(0, 0, 30, 12), {kR, kG, kB, kY})}));
    mesh = ShadingOf<Patches>(one, 6);
    ASSERT_NE(mesh, nullptr);
    const struct {
        SLMatrix m;
        int32_t u;
        int32_t v;
    } plans[] = {
        {{1, 0, 0, 1, 0, 0}, 30, 30},
        {{2, 0, 0, 0.5, 0, 0}, 60, 15},
        {{0, 0.1, 10, 0, 0, 0}, 3, Patches::kMaxSteps},
        {{1, 0, 0, 1, 5000, 0}, 0, 0},
    };
    for (const auto& plan : plans) {
        const std::vector<Patches::Grid> grid = mesh->PlanGrids(plan.m, visible);
        ASSERT_EQ(grid.size(), 1u);
        EXPECT_EQ(grid[0].u, plan.u) << plan.m.a << " " << plan.m.e;
        EXPECT_EQ(grid[0].v, plan.v) << plan.m.a << " " << plan.m.e;
    }
}

void PatchCountWarnings(int level, const char*, const char* message, void* context)
{
    if (level == kEosDiagWarning && std::string(message).find("mesh shading") != std::string::npos)
        ++*static_cast<int*>(context);
}

TEST(MeshCanvas, PaintingStopsAtTheBudget)
{
    // Triangles that each cover the whole 100 x 100 image, far more than
    // the budget allows.
    painttest::ImageRecorder output;
    SLDrawContext context;
    context.output = &output;
    SLMeshBox box;
    box.Add(0, 0);
    box.Add(100, 100);
    int warnings = 0;
    void* previousContext = nullptr;
    const EosDiagnosticHook previous = EosSetDiagnosticHook(PatchCountWarnings, &warnings, &previousContext);
    {
        CSLMeshCanvas canvas(context, box);
        ASSERT_TRUE(canvas.Ready());
        SLMeshCorner a, b, c;
        b.x = 250;
        c.y = 250;
        const int64_t image = 101 * 101;
        const int64_t triangles = 2 * CSLMeshCanvas::kMaxPixelTests / image + 100;
        for (int64_t k = 0; k < triangles; ++k) {
            if (k % 2)
                canvas.Fill(a, b, c);
            else
                canvas.FillExact(a, b, c, 0.5);
        }
        EXPECT_TRUE(canvas.Exhausted());
        EXPECT_LE(canvas.GetPixelTests(), CSLMeshCanvas::kMaxPixelTests + image);
        canvas.Finish();
    }
    EosSetDiagnosticHook(previous, previousContext);
    EXPECT_EQ(warnings, 1);
    EXPECT_EQ(output.composites.size(), 1u);
}

// Keeps the pixels of the image a canvas composes.
class CanvasPixels : public painttest::ImageRecorder {
public:
    void DrawImageAlpha(CRenderCanvas* canvas, IDKOutputImage* image, double x, double y, double opacity) override
    {
        painttest::ImageRecorder::DrawImageAlpha(canvas, image, x, y, opacity);
        width = image->GetWidth();
        height = image->GetHeight();
        pixels.assign(size_t(width) * size_t(height), 0);
        for (int32_t j = 0; j < height; ++j)
            for (int32_t i = 0; i < width; ++i) {
                uint8_t bgra[4];
                image->GetPixel(i, j, bgra);
                pixels[size_t(j) * size_t(width) + size_t(i)] =
                    uint32_t(bgra[3]) << 24 | uint32_t(bgra[2]) << 16 | uint32_t(bgra[1]) << 8 | bgra[0];
            }
    }
    int32_t width = 0;
    int32_t height = 0;
    std::vector<uint32_t> pixels;
};

// A triangle painted with its exact corners covers just the pixels whose
// centres lie inside it or within the margin of its edges (and of its
// corners' box), tested here
// pixel by pixel over the whole image: wide and thin triangles, both
// windings, edges flat, steep and slanted, corners off the image.
TEST(MeshCanvas, ExactTrianglesCoverThePixelsTheirEdgesHold)
{
    struct Triangle {
        double x[3];
        double y[3];
        double margin;
    };
    const Triangle triangles[] = {
        {{3.2, 57.9, 20.4}, {4.1, 12.6, 58.3}, 0.5},    // wide
        {{20.4, 57.9, 3.2}, {58.3, 12.6, 4.1}, 0.5},    // the other winding
        {{10.5, 11.7, 50.2}, {2.0, 59.0, 30.5}, 0},     // thin and steep
        {{1.1, 62.3, 30.0}, {30.2, 31.4, 30.9}, 0.5},   // thin and flat
        {{5.0, 45.0, 45.0}, {10.0, 10.0, 40.0}, 0.25},  // an edge along a row and one along a column
        {{-30.7, 90.2, 20.6}, {-12.3, 25.1, 95.4}, 0.5},  // corners off the image
        {{12.25, 14.75, 13.5}, {7.5, 7.5, 9.9}, 0.5},   // smaller than a few pixels
    };
    for (const Triangle& t : triangles) {
        SCOPED_TRACE(testing::Message() << t.x[0] << "," << t.y[0] << " " << t.x[1] << "," << t.y[1] << " " << t.x[2]
                                        << "," << t.y[2]);
        CanvasPixels output;
        SLDrawContext context;
        context.output = &output;
        SLMeshBox box;
        box.Add(0, 0);
        box.Add(64, 64);
        SLMeshCorner corners[3];
        for (int32_t k = 0; k < 3; ++k) {
            corners[k].x = t.x[k];
            corners[k].y = t.y[k];
            corners[k].rgb[0] = 1;
        }
        {
            CSLMeshCanvas canvas(context, box);
            ASSERT_TRUE(canvas.Ready());
            canvas.FillExact(corners[0], corners[1], corners[2], t.margin);
            canvas.Finish();
        }
        ASSERT_GT(output.width, 0);
        const double area = (t.x[1] - t.x[0]) * (t.y[2] - t.y[0]) - (t.x[2] - t.x[0]) * (t.y[1] - t.y[0]);
        const double sign = area > 0 ? 1 : -1;
        int64_t painted = 0;
        for (int32_t j = 0; j < output.height; ++j) {
            for (int32_t i = 0; i < output.width; ++i) {
                const double x = i + 0.5, y = j + 0.5;
                // Within the corners' box grown by the margin, and on the
                // inner side of each edge less the margin.
                bool inside = x >= *std::min_element(t.x, t.x + 3) - t.margin &&
                              x <= *std::max_element(t.x, t.x + 3) + t.margin &&
                              y >= *std::min_element(t.y, t.y + 3) - t.margin &&
                              y <= *std::max_element(t.y, t.y + 3) + t.margin;
                for (int32_t k = 0; k < 3; ++k) {
                    const double ex = t.x[(k + 1) % 3] - t.x[k], ey = t.y[(k + 1) % 3] - t.y[k];
                    inside = inside && sign * (ex * (y - t.y[k]) - ey * (x - t.x[k])) >= -t.margin * std::hypot(ex, ey);
                }
                const uint32_t pixel = output.pixels[size_t(j) * size_t(output.width) + size_t(i)];
                EXPECT_EQ(pixel, inside ? 0xFFFF0000u : 0u) << i << "," << j;
                painted += inside;
            }
        }
        EXPECT_GT(painted, 0);
    }
}

TEST(PatchShading, SeamsAndFolds)
{
    // Two Coons patches that share a wavy edge (the second with flag 2)
    // fill the square 10..90 whole: no pixel between them is left white.
    const std::vector<PatchPoint> left{{10, 10}, {10, 37}, {10, 63}, {10, 90}, {37, 90}, {63, 90},
                                  {50, 90}, {80, 63}, {20, 36}, {50, 10}, {37, 10}, {23, 10}};
    // The second patch's far edge stays on x = 90 but its control points
    // overshoot, so its grid has more rows than the first's and the two
    // cut the shared edge into different chords.
    const std::vector<PatchPoint> right{{63, 10}, {76, 10}, {90, 10}, {90, 200}, {90, 0}, {90, 90}, {76, 90}, {63, 90}};
    FilePage seam = PatchPage("<< /ShadingType 6 " + kPatchRGB + ">>",
                              meshtest::Pack8({PatchFields(0, left, {kR, kG, kB, kY}), PatchFields(2, right, {kR, kG})}));
    const int32_t size = 400;
    const std::vector<uint32_t> pixels = seam.Render(size);
    int64_t white = 0;
    for (int32_t y = 44; y < 356; ++y)
        for (int32_t x = 44; x < 356; ++x)
            white += painttest::At(pixels, size, x, y) == painttest::kWhite;
    EXPECT_EQ(white, 0);

    // A patch whose sides rise past its top edge and come back down to it:
    // the band near the top edge (v near 1, blue) lies over the one near
    // the bottom (v near 0.25, red) and shows.
    const std::vector<PatchPoint> folded{{10, 10},  {10, 110}, {10, 110}, {10, 40},  {37, 40}, {63, 40},
                                    {90, 40},  {90, 110}, {90, 110}, {90, 10},  {63, 10}, {37, 10}};
    FilePage fold = PatchPage("<< /ShadingType 6 " + kPatchRGB + ">>",
                              meshtest::Pack8({PatchFields(0, folded, {kR, kB, kB, kR})}));
    const std::vector<uint32_t> drawn = fold.Render(100);
    // Page (50, 60) is pixel (50, 39).
    const uint32_t at = painttest::At(drawn, 100, 50, 39);
    EXPECT_GT(at & 0xFF, (at >> 16) & 0xFF) << std::hex << at;
}

}  // namespace
