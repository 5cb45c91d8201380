// Mesh shadings filling a US Letter page, drawn at 150 dpi into a PNG file
// by the lectra-pdf command and by pdftoppm, each as its own process, in
// the same iterations; "ratio" above 1 means lectra-pdf is faster. The
// meshes: a free-form triangle mesh of 10,000 triangles (a 100 x 50 grid of
// squares, each cut in two, with RGB colours), and a Coons patch mesh of
// 20 x 25 patches with curved edges and RGB corners, each given whole
// (flag 0).
#include "PdfGen.h"
#include "RunProgram.h"

#include "foundation/EosFile.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

constexpr int kMeshColumns = 100;
constexpr int kMeshRows = 50;

void MeshBenchVertex(std::string* data, int flag, int x, int y)
{
    // Flag, 16-bit x and y over 0..612 and 0..792, 8-bit red, green, blue.
    const uint32_t px = uint32_t(x) * 65535 / kMeshColumns, py = uint32_t(y) * 65535 / kMeshRows;
    const char bytes[8] = {char(flag),      char(px >> 8), char(px & 0xFF), char(py >> 8), char(py & 0xFF),
                           char(x * 255 / kMeshColumns), char(y * 255 / kMeshRows), char((x + y) * 255 / (kMeshColumns + kMeshRows))};
    data->append(bytes, 8);
}

// A one-page Letter file whose content paints the shading stream.
std::string MeshBenchPage(const std::string& shading, const std::string& data)
{
    pdfgen::Builder builder("1.7");
    builder.Object(1, "<< /Type /Catalog /Pages 2 0 R >>");
    builder.Object(2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
    builder.Object(3, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Resources << /Shading << /Sh 5 0 R >> >> "
                      "/Contents 4 0 R >>");
    builder.Stream(4, "<< >>", "/Sh sh");
    builder.Stream(5, shading, pdfgen::Deflate(data));
    builder.Trailer("/Root 1 0 R");
    builder.XRefTable();
    builder.StartXRef();
    return builder.Bytes();
}

std::string MeshBenchPdf()
{
    std::string data;
    for (int row = 0; row < kMeshRows; ++row) {
        for (int column = 0; column < kMeshColumns; ++column) {
            // Two triangles of each square: flag 0 three corners, then
            // flag 1 the fourth over the last edge.
            MeshBenchVertex(&data, 0, column, row);
            MeshBenchVertex(&data, 0, column + 1, row);
            MeshBenchVertex(&data, 0, column, row + 1);
            MeshBenchVertex(&data, 1, column + 1, row + 1);
        }
    }
    return MeshBenchPage("<< /ShadingType 4 /ColorSpace /DeviceRGB /BitsPerCoordinate 16 /BitsPerComponent 8 "
                         "/BitsPerFlag 8 /Decode [0 612 0 792 0 1 0 1 0 1] /Filter /FlateDecode >>",
                         data);
}

constexpr int kPatchColumns = 20;
constexpr int kPatchRows = 25;

// A point of the patch grid in 16-bit units over the page, bent by a wave
// so that the patches' edges are curves.
void PatchBenchPoint(std::string* data, double column, double row)
{
    const double x = column / kPatchColumns + 0.01 * std::sin(row * 1.3);
    const double y = row / kPatchRows + 0.01 * std::sin(column * 1.7);
    const uint32_t px = uint32_t(std::clamp(x, 0.0, 1.0) * 65535), py = uint32_t(std::clamp(y, 0.0, 1.0) * 65535);
    const char bytes[4] = {char(px >> 8), char(px & 0xFF), char(py >> 8), char(py & 0xFF)};
    data->append(bytes, 4);
}

void PatchBenchColour(std::string* data, double column, double row)
{
    const char bytes[3] = {char(column * 255 / kPatchColumns), char(row * 255 / kPatchRows),
                           char((kPatchColumns - column) * 255 / kPatchColumns)};
    data->append(bytes, 3);
}

std::string PatchBenchPdf()
{
    std::string data;
    for (int row = 0; row < kPatchRows; ++row) {
        for (int column = 0; column < kPatchColumns; ++column) {
            const double c = column, r = row, third = 1.0 / 3;
            // Flag 0: up the left edge, along the top, down the right edge,
            // back along the bottom; then the corner colours.
            data.push_back(char(0));
            for (int k = 0; k < 4; ++k)
                PatchBenchPoint(&data, c, r + k * third);
            for (int k = 1; k < 4; ++k)
                PatchBenchPoint(&data, c + k * third, r + 1);
            for (int k = 1; k < 4; ++k)
                PatchBenchPoint(&data, c + 1, r + 1 - k * third);
            for (int k = 1; k < 3; ++k)
                PatchBenchPoint(&data, c + 1 - k * third, r);
            PatchBenchColour(&data, c, r);
            PatchBenchColour(&data, c, r + 1);
            PatchBenchColour(&data, c + 1, r + 1);
            PatchBenchColour(&data, c + 1, r);
        }
    }
    return MeshBenchPage("<< /ShadingType 6 /ColorSpace /DeviceRGB /BitsPerCoordinate 16 /BitsPerComponent 8 "
                         "/BitsPerFlag 8 /Decode [0 612 0 792 0 1 0 1 0 1] /Filter /FlateDecode >>",
                         data);
}

class MeshBenchFile {
public:
    explicit MeshBenchFile(const std::string& pdf)
    {
        wchar_t temp[4096], folder[4096];
        if (EosGetTempDirectory(4096, temp) <= 0 || EosCreatePrivateTempDirectory(4096, folder, temp, L"meshbench") <= 0)
            return;
        m_folder = std::filesystem::path(folder).string();
        std::ofstream(Pdf(), std::ios::binary) << pdf;
    }
    ~MeshBenchFile()
    {
        std::error_code ignored;
        if (!m_folder.empty())
            std::filesystem::remove_all(m_folder, ignored);
    }
    bool Ok() const { return !m_folder.empty(); }
    std::string Pdf() const { return m_folder + "/mesh.pdf"; }
    std::string Png(const char* name) const { return m_folder + "/" + name; }

private:
    std::string m_folder;
};

void MeshBenchRatioToPdftoppm(benchmark::State& state, const std::string& pdf)
{
    MeshBenchFile file(pdf);
    if (!file.Ok()) {
        state.SkipWithError("no page file");
        return;
    }
    auto peer = [&] {
        return lectrapdf::RunProgram({"pdftoppm", "-q", "-r", "150", "-singlefile", "-png", file.Pdf(),
                                      file.Png("peer")}) == 0;
    };
    if (!peer()) {
        state.SkipWithError("pdftoppm is not installed or failed (poppler-utils)");
        return;
    }
    double ours = 0, theirs = 0;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        if (lectrapdf::RunProgram({LECTRA_PDF_COMMAND, "render", file.Pdf(), "--page", "1", "--dpi", "150", "-o",
                                   file.Png("ours.png")}) != 0)
            state.SkipWithError("lectra-pdf failed");
        const auto t1 = std::chrono::steady_clock::now();
        peer();
        const auto t2 = std::chrono::steady_clock::now();
        ours += std::chrono::duration<double>(t1 - t0).count();
        theirs += std::chrono::duration<double>(t2 - t1).count();
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["lectra_ms"] = ours / n * 1000;
    state.counters["pdftoppm_ms"] = theirs / n * 1000;
    state.counters["ratio"] = ours > 0 ? theirs / ours : 0;
}

void BM_MeshPageRatioToPdftoppm(benchmark::State& state) { MeshBenchRatioToPdftoppm(state, MeshBenchPdf()); }

void BM_PatchPageRatioToPdftoppm(benchmark::State& state) { MeshBenchRatioToPdftoppm(state, PatchBenchPdf()); }

}  // namespace

BENCHMARK(BM_MeshPageRatioToPdftoppm)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_PatchPageRatioToPdftoppm)->Unit(benchmark::kMillisecond)->Iterations(3);
