// Free-form triangle meshes: the packed vertices as read (bits given as
// reals, flags taken modulo 4, Decode ranges divided by 2^n, colours of
// grey and RGB spaces and through functions), the vertex bound and the
// image bounded by the clip, and whole pages drawn as pdftoppm draws them.
#include "MeshTestSupport.h"
#include "PaintTestSupport.h"
#include "PeerRenderers.h"
#include "support/TestTempDirectory.h"

#include "pdf/content/SLFreeFormMeshShadingPattern.h"
#include "pdf/document/PdfKit.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

using painttest::FilePage;
using painttest::Obj;
using painttest::Plain;
using Mesh = CSLFreeFormTriangleMeshesShadingPattern;

// One expected pixel of a rendered page: x from the left, y from the top, and the colour as
// 0xAARRGGBB, so 0xFF0000FF is opaque blue.
struct MeshProbe {
    int32_t x;
    int32_t y;
    uint32_t color;
};

// Each field is a value and its width in bits, written one after another, so a vertex takes as
// many fields as it has numbers.
std::string MeshPack(const std::vector<std::pair<uint32_t, int32_t>>& fields) { return meshtest::Pack(fields); }

// Vertices of 8-bit flag, 8-bit coordinates and 8-bit components.
std::string MeshBytes(const std::vector<std::vector<uint32_t>>& vertices) { return meshtest::Pack8(vertices); }

// The mesh of a shading stream (object 4) with the dictionary and data.
std::unique_ptr<Mesh> MeshOf(FilePage& page)
{
    // The number 4 is the one MeshPage gives its shading stream; the two have to change together.
    const CDPKObjectHandle stream = page.Parser()->GetObject(4, 0);
    CSLShadingPattern* made = CSLShadingPattern::Create(stream);
    // The cast below is valid only for a type 4 pattern, so another type is deleted here and
    // reported as null. A null from Create passes on as an empty pointer.
    if (made && made->GetShadingType() != 4) {
        delete made;
        return nullptr;
    }
    return std::unique_ptr<Mesh>(static_cast<Mesh*>(made));
}

// Object 2 holds the content, object 3 the resources naming the shading /Sh, and object 4 the mesh
// itself. The default content paints the shading without any matrix of its own.
FilePage MeshPage(const std::string& dict, const std::string& data, const std::string& content = "/Sh sh")
{
    return FilePage({{2, "<< >>", content}, Plain(3, "<< /Shading << /Sh 4 0 R >> >>"), {4, dict, data}}, 2, 3);
}

// Reads meshes without drawing them. In the truncation case, the range -10.5 to 246 becomes -10 to
// 246, so y code 128 gives -10 + 128 * 256 / 256 = 118; the untruncated range would give 117.75.
TEST(MeshShading, VerticesAsRead)
{
    // Only the inside of a dictionary: each user adds the opening and closing brackets and its own
    // entries.
    const std::string rgb = "/ShadingType 4 /ColorSpace /DeviceRGB ";
    const struct {
        const char* what;
        std::string dict;
        std::string data;
        std::vector<Mesh::Vertex> expected;
    } cases[] = {
        {"8 bits, Decode over 0..256",
         "<< " + rgb + "/BitsPerCoordinate 8 /BitsPerComponent 8 /BitsPerFlag 8 /Decode [0 256 0 512 0 1 0 1 0 1] >>",
         MeshBytes({{0, 10, 20, 255, 128, 0}, {5, 255, 0, 0, 0, 0}}),
         // The last code maps just below the top: 255 / 256.
         {{0, 10, 40, {255 / 256.0, 0.5, 0}}, {1, 255, 0, {0, 0, 0}}}},
        {"reals for bits count as 8", "<< " + rgb + "/BitsPerCoordinate 16.0 /BitsPerComponent 4.0 /BitsPerFlag 2.5 "
                                                    "/Decode [0 256 0 256 0 1 0 1 0 1] >>",
         MeshBytes({{2, 1, 2, 0, 64, 192}}), {{2, 1, 2, {0, 0.25, 0.75}}}},
        {"Decode ranges truncated toward zero", "<< " + rgb + "/BitsPerCoordinate 8 /BitsPerComponent 8 "
                                                              "/BitsPerFlag 8 /Decode [0.9 256.7 -10.5 246 0 1 0 1 0 1] >>",
         MeshBytes({{0, 128, 128, 0, 0, 0}}), {{0, 128, 118, {0, 0, 0}}}},
        {"a vertex cut off by the end of the data is dropped",
         "<< " + rgb + "/BitsPerCoordinate 8 /BitsPerComponent 8 /BitsPerFlag 8 /Decode [0 256 0 256 0 1 0 1 0 1] >>",
         MeshBytes({{0, 1, 1, 0, 0, 0}}) + std::string("\x00\x01\x02", 3), {{0, 1, 1, {0, 0, 0}}}},
        {"a grey space reads one component per vertex",
         "<< /ShadingType 4 /ColorSpace /DeviceGray /BitsPerCoordinate 16 /BitsPerComponent 8 /BitsPerFlag 8 "
         "/Decode [0 65536 0 65536 0 1] >>",
         MeshPack({{1, 8}, {300, 16}, {400, 16}, {128, 8}}), {{1, 300, 400, {0.5, 0.5, 0.5}}}},
        // 64 of 256 over 0..2 is 0.5 (read as it stands it would pass the
        // Domain and give blue).
        {"with a function the value goes through Decode and the function",
         "<< " + rgb + "/BitsPerCoordinate 8 /BitsPerComponent 8 /BitsPerFlag 8 /Decode [0 256 0 256 0 2] "
                       "/Function << /FunctionType 2 /Domain [0 2] /C0 [1 0 0] /C1 [0 0 1] /N 1 >> >>",
         MeshBytes({{0, 1, 2, 64}}), {{0, 1, 2, {0.5, 0, 0.5}}}},
    };
    for (const auto& c : cases) {
        FilePage page = MeshPage(c.dict, c.data);
        std::unique_ptr<Mesh> mesh = MeshOf(page);
        // Stops here on a null mesh, since the next line reads through the pointer.
        ASSERT_NE(mesh, nullptr) << c.what;
        const std::vector<Mesh::Vertex>& vertices = mesh->GetVertices();
        // The sizes must agree before the loop, which counts over the vertices read and uses the
        // same index into the expected ones.
        ASSERT_EQ(vertices.size(), c.expected.size()) << c.what;
        for (size_t k = 0; k < vertices.size(); ++k) {
            // The flag is stored already reduced: the 5 in the first case comes back as 5 modulo 4
            // = 1.
            EXPECT_EQ(vertices[k].flag, c.expected[k].flag) << c.what << " " << k;
            EXPECT_DOUBLE_EQ(vertices[k].x, c.expected[k].x) << c.what << " " << k;
            EXPECT_DOUBLE_EQ(vertices[k].y, c.expected[k].y) << c.what << " " << k;
            // The tolerance is far smaller than the gap between the two likely divisors: code 128
            // is 0.5 when divided by 256 but about 0.50196 when divided by 255.
            for (int32_t i = 0; i < 3; ++i)
                EXPECT_NEAR(vertices[k].rgb[i], c.expected[k].rgb[i], 1e-9) << c.what << " " << k << " " << i;
        }
    }
    // No stream data, or a function that cannot be made: no mesh.
    FilePage plain = FilePage({{2, "<< >>", "/Sh sh"},
                               Plain(3, "<< /Shading << /Sh 4 0 R >> >>"),
                               Plain(4, "<< /ShadingType 4 /ColorSpace /DeviceRGB >>")},
                              2, 3);
    EXPECT_EQ(MeshOf(plain), nullptr);
    // A bare number stands where a function dictionary belongs. The vertex data is present, so the
    // null result does not come from an empty stream.
    FilePage badFunction = MeshPage("<< " + rgb + "/Function 12 >>", MeshBytes({{0, 1, 1, 1}}));
    EXPECT_EQ(MeshOf(badFunction), nullptr);
}

TEST(MeshShading, ReadingStopsAtTheVertexBound)
{
    // One vertex more than the bound, then garbage that is never read.
    std::string data;
    data.reserve((Mesh::kMaxVertices + 1) * 4);
    // The loop includes kMaxVertices itself, which makes one vertex too many; a reader that
    // stopped one late would already fail the count below.
    for (size_t k = 0; k <= Mesh::kMaxVertices; ++k) {
        // A flag of 0, then the low and the next byte of k as x and y, then a grey. Vertex 300
        // lies at (44, 1), because 300 = 256 + 44.
        const char vertex[4] = {0, char(k & 0xFF), char((k >> 8) & 0xFF), char(200)};
        // The length is given because the first byte is zero; appended as a C string, the vertex
        // would add nothing.
        data.append(vertex, 4);
    }
    data += std::string(4096, '\xFF');
    // No bit counts are given, so the four-byte vertices line up only if each absent count is
    // taken as 8.
    FilePage page = MeshPage("<< /ShadingType 4 /ColorSpace /DeviceGray /Decode [0 256 0 256 0 1] >>", data);
    std::unique_ptr<Mesh> mesh = MeshOf(page);
    ASSERT_NE(mesh, nullptr);
    EXPECT_EQ(mesh->GetVertices().size(), Mesh::kMaxVertices);
}

TEST(MeshShading, TheImageCoversOnlyTheClip)
{
    // A triangle of 10^7 units scaled up tenfold, under a 40 x 30 clip.
    const std::string dict = "<< /ShadingType 4 /ColorSpace /DeviceRGB /BitsPerCoordinate 32 /BitsPerComponent 8 "
                             "/BitsPerFlag 8 /Decode [-10000000 10000000 -10000000 10000000 0 1 0 1 0 1] >>";
    // Code 0 maps to -10^7, 0xFFFFFFFF to just below 10^7 and 0x80000000 to exactly 0. The corners
    // are thus bottom left in red, bottom right in green and top centre in blue, and the clip lies
    // well inside.
    const std::string data = MeshPack({{0, 8}, {0, 32}, {0, 32}, {255, 8}, {0, 8}, {0, 8},
                                       {0, 8}, {0xFFFFFFFF, 32}, {0, 32}, {0, 8}, {255, 8}, {0, 8},
                                       {0, 8}, {0x80000000, 32}, {0xFFFFFFFF, 32}, {0, 8}, {0, 8}, {255, 8}});
    FilePage page = MeshPage(dict, data, "10 0 0 10 0 0 cm /Sh sh");
    painttest::ImageRecorder output;
    output.clip = {10, 20, 50, 50};
    page.Draw(&output);
    ASSERT_EQ(output.created.size(), 1u);
    // One pixel more than the clip is allowed each way for rounding outwards. The product is taken
    // in 64 bits so that an image of the whole triangle's size could not wrap round to a small
    // number.
    EXPECT_LE(int64_t(output.created[0].first) * output.created[0].second, int64_t(41) * 31);
    EXPECT_EQ(output.composites.size(), 1u);
    // A mesh wholly outside the clip makes no image at all.
    output.created.clear();
    output.clip = {-500, -500, -400, -400};
    // The scale shrinks the triangle to about 1000 units either side of (5000, 5000), so it starts
    // near x = 4000, far to the right of a clip that ends at -400.
    FilePage outside = MeshPage(dict, data, "0.0001 0 0 0.0001 5000 5000 cm /Sh sh");
    outside.Draw(&output);
    EXPECT_TRUE(output.created.empty());
}

TEST(MeshShading, FlagsBuildTheirTriangles)
{
    // Device y runs down on the 100 x 100 page: page (x, y) is pixel
    // (x, 99 - y).
    const std::string dict = "<< /ShadingType 4 /ColorSpace /DeviceRGB /BitsPerCoordinate 8 /BitsPerComponent 8 "
                             "/BitsPerFlag 8 /Decode [0 256 0 256 0 1 0 1 0 1] >>";
    const uint32_t R[3] = {255, 0, 0}, B[3] = {0, 0, 255};
    // Puts the numbers in the order the stream stores them: flag, x, y, then the three colour
    // components.
    auto v = [](uint32_t flag, uint32_t x, uint32_t y, const uint32_t* c) {
        return std::vector<uint32_t>{flag, x, y, c[0], c[1], c[2]};
    };
    const struct {
        const char* what;
        std::string data;
        std::vector<MeshProbe> probes;
    } cases[] = {
        // A first vertex with flag 1 starts a triangle: no corner at the
        // device origin.
        {"flag 1 first", MeshBytes({v(1, 10, 10, R), v(0, 40, 10, R), v(0, 10, 40, R)}),
         {{15, 84, painttest::kRed}, {80, 5, painttest::kWhite}, {2, 2, painttest::kWhite}}},
        // A strip: flag 1 continues over the last edge, flag 2 from the
        // first corner; flag 5 acts as 1 and flag 3 is skipped.
        {"strip", MeshBytes({v(0, 10, 10, R), v(0, 30, 10, R), v(0, 10, 30, R), v(5, 30, 30, B), v(3, 90, 90, B),
                             v(2, 10, 50, B)}),
         {{12, 87, painttest::kRed}, {28, 71, 0xFF0000FF}, {18, 60, 0xFF0000FF}, {80, 15, painttest::kWhite}}},
    };
    for (const auto& c : cases) {
        FilePage page = MeshPage(dict, c.data);
        const std::vector<uint32_t> pixels = page.Render(100);
        // Probes sit near corners or well inside, and colours blend, hence the tolerance. Pixel
        // (18, 60) is page point (18, 39), in the triangle (30, 10), (30, 30), (10, 50), where the
        // red corner still weighs about 0.15.
        for (const auto& p : c.probes)
            EXPECT_LE(painttest::Distance(painttest::At(pixels, 100, p.x, p.y), p.color), 40)
                << c.what << " " << p.x << "," << p.y << " " << std::hex << painttest::At(pixels, 100, p.x, p.y);
    }
}

// Whole pages, as pdftoppm draws them.
std::string MeshPeerFile(const std::string& shading, const std::string& data)
{
    pdfgen::Builder file;
    file.Object(1, "<< /Type /Catalog /Pages 2 0 R >>");
    file.Object(2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
    file.Object(3, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] /Resources << /Shading << /Sh 5 0 R >> >> "
                   "/Contents 4 0 R >>");
    // The sh operator fills the current clip, so the clip is first set to the page's rectangle.
    file.Stream(4, "<< >>", "q 0 0 200 200 re W n /Sh sh Q");
    file.Stream(5, shading, data);
    file.Trailer("/Root 1 0 R");
    file.XRefTable();
    file.StartXRef();
    return file.Bytes();
}

TEST(MeshShading, PagesAgreeWithPdftoppm)
{
    const std::filesystem::path folder(testsupport::MakePrivateTestFolder(L"meshpeer"));
    // Checked before anything is written, as the paths below are built on this folder and it is
    // removed at the end.
    ASSERT_FALSE(folder.empty());
    ASSERT_EQ(PdfKitInitialize(nullptr, nullptr, nullptr), kPdfKitOK);
    const std::string bits = "/BitsPerCoordinate 16 /BitsPerComponent 8 /BitsPerFlag 8 ";
    auto vertex = [](std::vector<std::pair<uint32_t, int32_t>>* fields, uint32_t flag, uint32_t x, uint32_t y,
                     std::vector<uint32_t> colour) {
        fields->emplace_back(flag, 8);
        // Coordinates in 1/256 units of 0..256.
        fields->emplace_back(x << 8, 16);
        // Shifting by 8 cancels the Decode range: 190 is stored as 48640, and 48640 * 256 / 65536
        // is 190 again. Coordinates must stay below 256 to fit 16 bits.
        fields->emplace_back(y << 8, 16);
        // The number of components must match the shading: three for RGB, one for grey or a
        // function's parameter. A wrong number would shift every later vertex.
        for (uint32_t c : colour)
            fields->emplace_back(c, 8);
    };
    std::vector<std::pair<uint32_t, int32_t>> separate, strip, parametric;
    // Two separate triangles (flag 0) in RGB.
    vertex(&separate, 0, 10, 10, {255, 0, 0});
    vertex(&separate, 0, 190, 20, {0, 255, 0});
    vertex(&separate, 0, 60, 180, {0, 0, 255});
    vertex(&separate, 0, 120, 120, {255, 255, 0});
    vertex(&separate, 0, 195, 195, {0, 255, 255});
    vertex(&separate, 0, 110, 190, {255, 0, 255});
    // A grey strip of flags 1 and 2.
    vertex(&strip, 0, 10, 10, {0});
    vertex(&strip, 0, 60, 10, {255});
    vertex(&strip, 0, 10, 60, {128});
    // This triangle is (60, 10), (10, 60), (70, 80), and the next is (10, 60), (70, 80), (20,
    // 150). Flag 2 then keeps that one's first and last corners, (10, 60) and (20, 150), and adds
    // (150, 190).
    vertex(&strip, 1, 70, 80, {40});
    vertex(&strip, 1, 20, 150, {220});
    vertex(&strip, 2, 150, 190, {90});
    vertex(&strip, 1, 190, 100, {255});
    // A parameter through a function.
    vertex(&parametric, 0, 20, 20, {0});
    vertex(&parametric, 0, 180, 40, {255});
    vertex(&parametric, 0, 100, 180, {128});
    // The function has exponent 1 and is therefore linear, so blending corner colours gives the
    // same picture as blending the parameter and applying the function at each pixel.
    const struct {
        const char* name;
        std::string shading;
        std::string data;
    } fixtures[] = {
        {"rgb", "<< /ShadingType 4 /ColorSpace /DeviceRGB " + bits + "/Decode [0 256 0 256 0 1 0 1 0 1] >>",
         MeshPack(separate)},
        {"grey-strip", "<< /ShadingType 4 /ColorSpace /DeviceGray " + bits + "/Decode [0 256 0 256 0 1] >>",
         MeshPack(strip)},
        {"function", "<< /ShadingType 4 /ColorSpace /DeviceRGB " + bits +
                         "/Decode [0 256 0 256 0 1] /Function << /FunctionType 2 /Domain [0 1] /C0 [1 0.5 0] "
                         "/C1 [0 0.2 1] /N 1 >> >>",
         MeshPack(parametric)},
    };
    const peertest::Peer* pdftoppm = nullptr;
    for (const peertest::Peer& peer : peertest::kPeers)
        if (std::string(peer.name) == "pdftoppm")
            pdftoppm = &peer;
    // The pointer stays null if the list of peers has no such name, and the loop below reads
    // through it.
    ASSERT_NE(pdftoppm, nullptr);
    for (const auto& f : fixtures) {
        SCOPED_TRACE(f.name);
        const std::string path = (folder / (std::string(f.name) + ".pdf")).string();
        // Binary mode keeps the bytes as built, on which the cross-reference offsets depend. The
        // temporary stream closes at the end of the statement, so the file is complete before
        // either renderer opens it.
        std::ofstream(path, std::ios::binary) << MeshPeerFile(f.shading, f.data);
        lectrapdf::PageBitmap own, other;
        std::string error;
        ASSERT_TRUE(lectrapdf::RenderFilePage(path, "", 1, peertest::kPeerDpi, lectrapdf::kDefaultFlags, &own, &error))
            << error;
        // The same stem goes to the command and to written(), which gives the name of the file to
        // read back.
        const std::string png = (folder / f.name).string();
        if (lectrapdf::RunProgram(pdftoppm->command(path, png)) != 0)
            GTEST_FAIL() << "pdftoppm is missing: run scripts/install-deps.sh";
        ASSERT_TRUE(lectrapdf::ReadPng(pdftoppm->written(png), &other, &error)) << error;
        ASSERT_EQ(own.width, other.width);
        ASSERT_EQ(own.height, other.height);
        // Counts the pixels that are not white, leaving the top byte out of the comparison.
        int64_t inked = 0;
        for (int32_t y = 0; y < own.height; ++y)
            for (int32_t x = 0; x < own.width; ++x)
                inked += (own.RGB(x, y) & 0xFFFFFF) != 0xFFFFFF;
        const peertest::PixelDifference d = peertest::ComparePixels(own, other);
        // More than a tenth of the page must be painted; otherwise two blank pages would count as
        // agreement.
        EXPECT_GT(inked * 10, d.pixels) << "the mesh was drawn";
        EXPECT_LE(d.meanPerChannel, 4);
        // At most 1.5 percent of the pixels may differ: 600 in a page of 40000.
        EXPECT_LE(d.pixelsPaintedOtherwise * 1000, d.pixels * 15) << d.pixelsPaintedOtherwise << " pixels differ";
    }
    PdfKitTerminate();
    // With an error code, a failed removal does not throw, so leftover files cannot fail the test.
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
}

}  // namespace
