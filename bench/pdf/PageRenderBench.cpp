// Page rendering: a generated US Letter page of 200,000 path operators
// (rectangles filled, lines stroked with changing widths and dashes, curves,
// clips in saved states) drawn at 150 dpi into a PNG file by the lectra-pdf
// command and by mutool draw, each as its own process, in the same
// iterations; "ratio" above 1 means lectra-pdf is faster. A time compares
// only when both drew the same page (content past a graphics budget left
// out would make one faster): after the timed runs the pages the two
// commands wrote are judged against each other and against pdftoppm's
// drawing, as bench/pdf-peers.sh judges, and the benchmark fails unless
// lectra-pdf's page agrees with both ("differ_mutool" and
// "differ_pdftoppm" are the shares of the page that differ after the
// blur). The in-process render without the PNG file is timed apart.
#include "PdfGen.h"
#include "PdfPageRender.h"
#include "PeerJudge.h"
#include "RunProgram.h"

#include "foundation/EosFile.h"
#include "pdf/document/PdfKit.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

constexpr int kOperators = 200000;

// The content: operators counted one by one until kOperators.
std::string PageContent()
{
    std::string content;
    int count = 0;
    uint32_t seed = 12345;
    const auto next = [&seed](int range) {
        seed = seed * 1103515245u + 12345u;
        return static_cast<int>((seed >> 8) % static_cast<uint32_t>(range));
    };
    const auto add = [&content, &count](const std::string& text, int operators) {
        content += text;
        content += '\n';
        count += operators;
    };
    // The numbers are appended one statement each: in a chain of + the
    // operands are evaluated in no fixed order, and each draw moves the seed.
    std::string text;
    const auto number = [&text, &next](int range, int plus = 0) {
        text += std::to_string(next(range) + plus);
        text += ' ';
    };
    for (int group = 0; count < kOperators; ++group) {
        const std::string x = std::to_string(next(580)), y = std::to_string(next(760));
        switch (group % 5) {
        case 0:
            text = x + " " + y + " ";
            number(30, 1);
            number(30, 1);
            add(text + "re f", 2);
            break;
        case 1:
            text.clear();
            number(4);
            text.append("w ").append(x).append(" ").append(y).append(" m ");
            number(612);
            number(792);
            add(text + "l S", 4);
            break;
        case 2:
            text.clear();
            text += '[';
            number(9, 1);
            text.append("3] 0 d ").append(x).append(" ").append(y).append(" m ");
            number(612);
            number(792);
            add(text + "l S [] 0 d", 5);
            break;
        case 3:
            text = x + " " + y + " m ";
            for (int point = 0; point < 3; ++point) {
                number(612);
                number(792);
            }
            add(text + "c h f", 4);
            break;
        default:
            add("q " + x + " " + y + " 40 40 re W n " + x + " " + y + " 60 20 re f Q", 6);
            break;
        }
    }
    return content;
}

std::string PagePdf()
{
    pdfgen::Builder builder("1.7");
    builder.Object(1, "<< /Type /Catalog /Pages 2 0 R >>");
    builder.Object(2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
    builder.Object(3, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Resources << >> /Contents 4 0 R >>");
    builder.Stream(4, "<< /Filter /FlateDecode >>", pdfgen::Deflate(PageContent()));
    builder.Trailer("/Root 1 0 R");
    builder.XRefTable();
    builder.StartXRef();
    return builder.Bytes();
}

// A private folder holding the page's file, removed at the end.
class PageFile {
public:
    PageFile()
    {
        wchar_t temp[4096], folder[4096];
        if (EosGetTempDirectory(4096, temp) <= 0 || EosCreatePrivateTempDirectory(4096, folder, temp, L"pagebench") <= 0)
            return;
        m_folder = std::filesystem::path(folder).string();
        m_pdf = m_folder + "/page.pdf";
        std::ofstream(m_pdf, std::ios::binary) << PagePdf();
    }
    ~PageFile()
    {
        std::error_code ignored;
        if (!m_folder.empty())
            std::filesystem::remove_all(m_folder, ignored);
    }
    bool Ok() const { return !m_folder.empty(); }
    const std::string& Pdf() const { return m_pdf; }
    std::string Png(const char* name) const { return m_folder + "/" + name + ".png"; }

private:
    std::string m_folder;
    std::string m_pdf;
};

bool RunOurs(const PageFile& file)
{
    return lectrapdf::RunProgram({LECTRA_PDF_COMMAND, "render", file.Pdf(), "--page", "1", "--dpi", "150", "-o",
                                  file.Png("ours")}) == 0;
}

bool RunPeer(const PageFile& file)
{
    return lectrapdf::RunProgram({"mutool", "draw", "-q", "-r", "150", "-o", file.Png("peer"), file.Pdf(), "1"}) == 0;
}

// Judges the pages the timed commands wrote against pdftoppm's drawing of
// the same page; "" when lectra-pdf's page agrees with both, else why not.
std::string JudgeTheTimedPages(const PageFile& file, benchmark::State& state)
{
    const std::string second = file.Png("second");
    if (lectrapdf::RunProgram({"pdftoppm", "-png", "-r", "150", "-f", "1", "-l", "1", "-singlefile", file.Pdf(),
                               second.substr(0, second.size() - 4)}) != 0)
        return "pdftoppm is not installed or failed (poppler-utils)";
    lectrapdf::PageBitmap ours, peer, other;
    std::string error;
    if (!lectrapdf::ReadPng(file.Png("ours"), &ours, &error) || !lectrapdf::ReadPng(file.Png("peer"), &peer, &error) ||
        !lectrapdf::ReadPng(second, &other, &error))
        return error;
    const lectrapdf::PeerJudgement judgement = lectrapdf::JudgeAgainstPeers(ours, peer, other);
    state.counters["differ_mutool"] = judgement.first;
    state.counters["differ_pdftoppm"] = judgement.second;
    if (!judgement.referencesAgree)
        return "mutool and pdftoppm drew different pages";
    if (!judgement.agrees)
        return "lectra-pdf drew another page than mutool and pdftoppm";
    return "";
}

void BM_RenderInProcess(benchmark::State& state)
{
    PageFile file;
    if (!file.Ok() || PdfKitInitialize(nullptr, nullptr, nullptr) != kPdfKitOK) {
        state.SkipWithError("no page file");
        return;
    }
    for (auto _ : state) {
        lectrapdf::PageBitmap bitmap;
        std::string error;
        if (!lectrapdf::RenderFilePage(file.Pdf(), "", 1, 150, lectrapdf::kDefaultFlags, &bitmap, &error))
            state.SkipWithError(error.c_str());
        benchmark::DoNotOptimize(bitmap.pixels.data());
    }
    PdfKitTerminate();
}

void BM_RenderRatioToMutool(benchmark::State& state)
{
    PageFile file;
    if (!file.Ok()) {
        state.SkipWithError("no page file");
        return;
    }
    if (!RunPeer(file)) {
        state.SkipWithError("mutool draw is not installed or failed (mupdf-tools)");
        return;
    }
    double ours = 0, peer = 0;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        if (!RunOurs(file))
            state.SkipWithError("lectra-pdf failed");
        const auto t1 = std::chrono::steady_clock::now();
        RunPeer(file);
        const auto t2 = std::chrono::steady_clock::now();
        ours += std::chrono::duration<double>(t1 - t0).count();
        peer += std::chrono::duration<double>(t2 - t1).count();
    }
    const std::string judged = JudgeTheTimedPages(file, state);
    if (!judged.empty())
        state.SkipWithError(judged.c_str());
    const double n = static_cast<double>(state.iterations());
    state.counters["lectra_ms"] = ours / n * 1000;
    state.counters["mutool_ms"] = peer / n * 1000;
    state.counters["ratio"] = ours > 0 ? peer / ours : 0;
}

}  // namespace

BENCHMARK(BM_RenderInProcess)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_RenderRatioToMutool)->Unit(benchmark::kMillisecond)->Iterations(3);
