// Draws a letter-size page holding a 4,000 x 3,000 JPEG image, an axial and
// a radial shading at 150 dpi (1,275 x 1,650 pixels): the file opened from
// memory, its page interpreted and drawn through the PDF output system.
// The Ratio benchmark times the same file drawn by `mutool draw` at the
// same resolution in the same run (the whole process, as a reader would
// start it) and reports ours / peer; it is skipped without mutool.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "../support/SyntheticJpeg.h"
#include "PdfGen.h"
#include "PdfGenFile.h"
#include "pdf/content/SLContentStream.h"
#include "pdf/content/SLDocResourceCache.h"
#include "pdf/content/SLGraphics.h"
#include "pdf/content/SLGraphicsList.h"
#include "pdf/parser/PDFParser.h"
#include "render/DKBitmapBuffer.h"
#include "render/DPKSkiaOutputSystem.h"

// Builds one PDF in memory and feeds the same bytes to both contestants: DrawOnce opens them
// directly, while mutool reads them from a file that Scratch writes. OursSeconds and PeerSeconds
// each return wall-clock seconds for one drawing. BM_PaintPage hands the first to the library as
// manual time; BM_PaintPageRatio sums both over its iterations and reports them as counters.
extern char** environ;

namespace {

// These sizes must agree with the /Width 4000 and /Height 3000 written out in object 6 below.
constexpr int kImageWidth = 4000;
constexpr int kImageHeight = 3000;
// PDF units are 1/72 inch, so 612 units become 612 * 150 / 72 = 1275 pixels. Keep it a whole
// number, since mutool is given int(kDpi).
constexpr double kDpi = 150;

std::string Jpeg()
{
    const std::vector<uint8_t> bytes = SyntheticPhotoJpeg(kImageWidth, kImageHeight);
    return std::string(bytes.begin(), bytes.end());
}

const std::string& PaintPageFile()
{
    // Built on the first call and then shared by reference, so the JPEG is encoded once per
    // process.
    static const std::string file = [] {
        const char* ramp = "<< /FunctionType 2 /Domain [0 1] /C0 [1 0 0] /C1 [0 0 1] /N 1 >>";
        pdfgen::Builder b;
        b.Object(1, "<< /Type /Catalog /Pages 2 0 R >>");
        b.Object(2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
        b.Object(3, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 4 0 R /Resources 5 0 R >>");
        // The image fills the width and the top of the page: 333 + 459 = 792, and 612 x 459 keeps
        // its 4:3 shape. The shadings share the 333 units below, each clipped to a half 306 wide;
        // q and Q keep one clip from narrowing the next.
        b.Stream(4, "<< >>",
                 "q 612 0 0 459 0 333 cm /Im Do Q q 0 0 306 333 re W n /Ax sh Q q 306 0 306 333 re W n /Ra sh Q");
        b.Object(5, "<< /XObject << /Im 6 0 R >> /Shading << /Ax 7 0 R /Ra 8 0 R >> >>");
        b.Stream(6, "<< /Type /XObject /Subtype /Image /Width 4000 /Height 3000 /BitsPerComponent 8 "
                    "/ColorSpace /DeviceRGB /Filter /DCTDecode >>",
                 Jpeg());
        b.Object(7, std::string("<< /ShadingType 2 /ColorSpace /DeviceRGB /Coords [0 0 306 333] /Extend [true true] "
                                "/Function ") +
                        ramp + " >>");
        // The centre (459, 166) is the middle of the right half. Extend carries the end colours
        // inside radius 10 and beyond radius 160, so the corners of the clip are painted too.
        b.Object(8, std::string("<< /ShadingType 3 /ColorSpace /DeviceRGB /Coords [459 166 10 459 166 160] "
                                "/Extend [true true] /Function ") +
                        ramp + " >>");
        b.Trailer("/Root 1 0 R");
        b.XRefTable();
        b.StartXRef();
        return b.Bytes();
    }();
    return file;
}

// Opens, interprets and draws the page once.
void DrawOnce(std::vector<uint32_t>& pixels, int32_t width, int32_t height)
{
    // Locals are destroyed in reverse order, so the document and its parser outlive the cache, the
    // list and the interpreter declared after them.
    pdfgen::MemoryDocument document(PaintPageFile());
    CPDFParser* parser = document.Parser();
    CSLDocResourceCache cache(parser);
    CSLGraphicsList list;
    CSLContentStream interpreter;
    SLPageSetup setup;
    setup.parser = parser;
    // Contents and resources are fetched by object number, without walking the page tree, so 4 and
    // 5 must match the numbers used in PaintPageFile.
    setup.contents = parser->GetObject(4, 0);
    setup.resources = parser->GetObject(5, 0);
    const double box[4] = {0, 792, 612, 0};
    std::copy(box, box + 4, setup.box);
    setup.list = &list;
    setup.cache = &cache;
    interpreter.ProcessPage(setup, CSLContentStream::kModeDraw);

    __DK_BITMAPBUFFER_DEV target;
    target.lWidth = width;
    target.lHeight = height;
    target.nKind = 1;
    // Rows are packed at four bytes a pixel (1275 * 4 = 5100). The target only borrows the
    // vector's memory, which must hold width * height pixels until drawing ends.
    target.lStride = int64_t(width) * 4;
    target.pbyBuffer = reinterpret_cast<uint8_t*>(pixels.data());
    CDPKSkiaOutputSystem output;
    int32_t rx = 0, ry = 0;
    CRenderCanvas* canvas = output.CreateDeviceCanvas(1, &target, &rx, &ry);
    SLDrawContext context;
    context.output = &output;
    context.device = canvas;
    const double s = kDpi / 72;
    // Scales by 150 / 72 and flips y, because PDF counts upwards and the bitmap downwards: y = 792
    // lands on row 0 and y = 0 on row 1650.
    context.deviceMatrix = {s, 0, 0, -s, 0, double(height)};
    const double view[4] = {0, 0, double(width), double(height)};
    std::copy(view, view + 4, context.viewBox);
    context.renderFlags = 4;
    list.BuildDrawList(true);
    list.DrawPage(context);
    list.ClearDrawList();
    output.ReleaseDeviceCanvas(canvas);
}

double OursSeconds()
{
    const int32_t width = int32_t(612 * kDpi / 72), height = int32_t(792 * kDpi / 72);
    // The buffer is allocated and filled with white before the clock starts, so that cost stays
    // out of the measured time.
    std::vector<uint32_t> pixels(size_t(width) * size_t(height), 0xFFFFFFFF);
    const auto start = std::chrono::steady_clock::now();
    DrawOnce(pixels, width, height);
    benchmark::DoNotOptimize(pixels.data());
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// A private folder holding the page file, removed when done.
class Scratch {
public:
    Scratch()
    {
        const char* tmp = std::getenv("TMPDIR");
        std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/lectra-paint-XXXXXX";
        // mkdtemp overwrites the X's in place, so it needs a writable, null-terminated copy. If it
        // fails, m_dir stays empty, Ok() is false and the destructor does nothing.
        std::vector<char> name(pattern.begin(), pattern.end());
        name.push_back('\0');
        if (mkdtemp(name.data()))
            m_dir = name.data();
        if (!m_dir.empty()) {
            std::ofstream out(File(), std::ios::binary);
            out << PaintPageFile();
        }
    }
    ~Scratch()
    {
        if (m_dir.empty())
            return;
        // Both files go first because rmdir removes only an empty folder. A page.ppm that was
        // never written just makes its remove fail, which is ignored.
        std::remove(File().c_str());
        std::remove(Output().c_str());
        rmdir(m_dir.c_str());
    }
    bool Ok() const { return !m_dir.empty(); }
    std::string File() const { return m_dir + "/page.pdf"; }
    std::string Output() const { return m_dir + "/page.ppm"; }

private:
    std::string m_dir;
};

// The seconds mutool takes for the page, or a negative number when it
// cannot be run.
double PeerSeconds(const Scratch& scratch)
{
    const std::string resolution = std::to_string(int(kDpi));
    const std::string output = scratch.Output(), file = scratch.File();
    std::vector<std::string> args = {"mutool", "draw", "-q", "-r", resolution, "-o", output, file};
    // argv points into the strings of args, so args must not change before the spawn; the closing
    // null ends the list.
    std::vector<char*> argv;
    for (std::string& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    const auto start = std::chrono::steady_clock::now();
    pid_t pid = 0;
    // The peer's own messages stay out of the benchmark's report.
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    // Returns an error number rather than setting errno. A program that cannot be started may
    // instead show up as a child exiting with 127, which the status check below turns into -1 as
    // well.
    const int spawned = posix_spawnp(&pid, "mutool", &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0)
        return -1;
    int status = 0;
    if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return -1;
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void BM_PaintPage(benchmark::State& state)
{
    for (auto _ : state)
        state.SetIterationTime(OursSeconds());
}
BENCHMARK(BM_PaintPage)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_PaintPageRatio(benchmark::State& state)
{
    Scratch scratch;
    // This first run is a probe whose time is discarded; it also lets mutool load once before the
    // counted runs.
    if (!scratch.Ok() || PeerSeconds(scratch) < 0) {
        state.SkipWithError("mutool is not available");
        return;
    }
    double ours = 0, peer = 0;
    for (auto _ : state) {
        ours += OursSeconds();
        peer += PeerSeconds(scratch);
    }
    state.counters["ours_ms"] = 1000 * ours / double(state.iterations());
    state.counters["peer_ms"] = 1000 * peer / double(state.iterations());
    // A ratio of the totals, not a mean of ratios: 0.3 s against 0.6 s gives 0.5, and below 1
    // means ours is faster.
    state.counters["ratio"] = peer > 0 ? ours / peer : 0;
}
BENCHMARK(BM_PaintPageRatio)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
