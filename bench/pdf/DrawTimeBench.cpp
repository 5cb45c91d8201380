// Drawing PDF pages in-process beside mutool's own drawing time: every page
// of every file of the shared corpus (LECTRA_PDF_CORPUS, default
// ../shared/corpus/pdf beside the checkout) and of the peer fixtures
// (tests/data/pdf/peers) drawn at 150 dpi through the kit's render call,
// the document opened before the clock starts, and the same file drawn by
// `mutool draw -s t` (no output file), whose "total" line gives its own
// time without its start-up. A file drawn in a few milliseconds is drawn
// several times over on both sides (the passes, counted from a probe of
// mutool's), since mutool counts whole milliseconds a page. Each side runs a few times interleaved and keeps its
// median; the table gives per file both times for one pass and ours /
// mutool, then the median ratio over the files. The text of the table goes to
// standard output; the counters hold the median and the largest ratio.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "PdfPageRender.h"
#include "pdf/document/DPKDoc.h"
#include "pdf/document/PdfKit.h"

extern char** environ;

namespace drawtime {

constexpr double kDpi = 150;
// The least total a file is drawn for on each side, in seconds.
constexpr double kLeastSeconds = 0.1;
// The least total of the probe that counts the passes, and the most passes.
constexpr double kProbeSeconds = 0.02;
constexpr int kMostPasses = 2000;
// Runs per file and side, LECTRA_DRAWTIME_RUNS when it is set.
int Runs()
{
    const char* text = std::getenv("LECTRA_DRAWTIME_RUNS");
    int runs = 5;
    if (text && *text)
        std::from_chars(text, text + std::strlen(text), runs);
    return std::clamp(runs, 1, 1000);
}

// The user passwords of the corpus's encrypted files (from its README).
std::string PasswordOf(const std::string& name)
{
    return name == "libreoffice-writer-password.pdf" ? "openpassword" : "";
}

double Median(std::vector<double> values)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const size_t half = values.size() / 2;
    return values.size() % 2 ? values[half] : (values[half - 1] + values[half]) / 2;
}

// The folders read: LECTRA_PDF_FOLDERS (folders parted by ':') when it is
// set, else the shared corpus and the peer fixtures.
std::vector<std::string> Folders()
{
    const char* chosen = std::getenv("LECTRA_PDF_FOLDERS");
    std::vector<std::string> folders;
    if (chosen && *chosen) {
        std::stringstream list(chosen);
        for (std::string folder; std::getline(list, folder, ':');)
            folders.push_back(folder);
        return folders;
    }
    const char* corpus = std::getenv("LECTRA_PDF_CORPUS");
    folders.push_back(corpus && *corpus ? corpus : std::string(LECTRA_SOURCE_ROOT) + "/../shared/corpus/pdf");
    folders.push_back(std::string(LECTRA_SOURCE_ROOT) + "/tests/data/pdf/peers");
    return folders;
}

std::vector<std::string> Files()
{
    namespace fs = std::filesystem;
    std::vector<std::string> files;
    for (const std::string& folder : Folders()) {
        std::error_code error;
        std::vector<std::string> found;
        for (const fs::directory_entry& entry : fs::directory_iterator(folder, error))
            if (entry.path().extension() == ".pdf")
                found.push_back(entry.path().string());
        std::sort(found.begin(), found.end());
        files.insert(files.end(), found.begin(), found.end());
    }
    return files;
}

// Seconds taken to draw every page of the file in-process `passes` times,
// the document opened before the clock starts; negative when it cannot be
// opened or a page cannot be drawn.
double OursSeconds(const std::string& path, const std::string& password, int passes)
{
    const size_t length = std::mbstowcs(nullptr, path.c_str(), 0);
    if (length == size_t(-1))
        return -1;
    std::vector<wchar_t> wide(length + 1);
    std::mbstowcs(wide.data(), path.c_str(), wide.size());
    IDPKDoc* document = nullptr;
    double seconds = -1;
    if (PdfKitCreateDocument(&document) == kPdfKitOK && document &&
        document->Open(wide.data(), reinterpret_cast<const uint8_t*>(password.data()), int32_t(password.size()))) {
        const int32_t pages = document->GetPageCount();
        const auto start = std::chrono::steady_clock::now();
        bool drawn = pages > 0;
        for (int32_t i = 0; i < int32_t(passes) * pages && drawn; ++i) {
            const int32_t page = i % pages + 1;
            lectrapdf::PageBitmap bitmap;
            const lectrapdf::RenderStatus status =
                lectrapdf::RenderDocumentPage(document, page, kDpi, lectrapdf::kDefaultFlags, &bitmap);
            // A page with no area draws nothing on either side.
            drawn = status == lectrapdf::RenderStatus::kRendered || status == lectrapdf::RenderStatus::kEmptyPage;
            benchmark::DoNotOptimize(bitmap.pixels.data());
        }
        if (drawn)
            seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    PdfKitReleaseDocument(&document);
    return seconds;
}

// mutool's own time for every page of the file drawn `passes` times (the
// page list given that many times), read from the "total" line `-s t`
// writes to its standard error; negative when it cannot run.
double PeerSeconds(const std::string& path, const std::string& password, int passes, const std::string& report)
{
    std::vector<std::string> args = {"mutool", "draw", "-s", "t", "-r", std::to_string(int(kDpi))};
    if (!password.empty()) {
        args.push_back("-p");
        args.push_back(password);
    }
    args.push_back(path);
    std::string pages = "1-N";
    for (int pass = 1; pass < passes; ++pass)
        pages += ",1-N";
    args.push_back(pages);
    std::vector<char*> argv;
    for (std::string& arg : args)
        argv.push_back(arg.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, report.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    pid_t pid = 0;
    const int spawned = posix_spawnp(&pid, "mutool", &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    int status = 0;
    if (spawned != 0 || waitpid(pid, &status, 0) != pid || !WIFEXITED(status))
        return -1;
    std::ifstream in(report);
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind("total ", 0) != 0)
            continue;
        int ms = -1;
        const char* first = line.data() + 6;
        if (std::from_chars(first, line.data() + line.size(), ms).ec == std::errc() && ms >= 0)
            return ms / 1000.0;
    }
    return -1;
}

// The passes both sides draw the file for. mutool counts whole milliseconds
// a page and its first page also reads the document's fonts and resources,
// so the time of a pass comes from a probe of enough passes to hide both
// (ten times more until it takes kProbeSeconds); the passes then make about
// kLeastSeconds, at most kMostPasses.
int Passes(const std::string& path, const std::string& password, const std::string& report)
{
    int probed = 1;
    double total = PeerSeconds(path, password, probed, report);
    while (total >= 0 && total < kProbeSeconds && probed < kMostPasses) {
        probed = std::min(probed * 10, kMostPasses);
        total = PeerSeconds(path, password, probed, report);
    }
    if (total < 0)
        return 1;
    const double pass = std::max(total / probed, 1e-5);
    return std::clamp(int(std::ceil(kLeastSeconds / pass)), 1, kMostPasses);
}

void BM_DrawRatioToMutool(benchmark::State& state)
{
    const std::vector<std::string> files = Files();
    char folder[] = "/tmp/lectra-drawtime-XXXXXX";
    const std::wstring resources = lectrapage::ResourceFolder();
    if (files.empty() || !mkdtemp(folder) ||
        PdfKitInitialize(resources.empty() ? nullptr : resources.c_str(), nullptr, nullptr) != kPdfKitOK) {
        state.SkipWithError("no PDF files or no kit");
        return;
    }
    const std::string report = std::string(folder) + "/mutool.txt";
    const int runs = Runs();
    std::vector<double> ratios;
    double largest = 0;
    for (auto _ : state) {
        ratios.clear();
        std::printf("%-44s %10s %10s %7s %7s\n", "file", "lectra ms", "mutool ms", "ratio", "passes");
        for (const std::string& path : files) {
            const std::string name = std::filesystem::path(path).filename().string();
            const std::string password = PasswordOf(name);
            const int passes = Passes(path, password, report);
            std::vector<double> ours, peer;
            for (int run = 0; run < runs; ++run) {
                const double o = OursSeconds(path, password, passes) / passes;
                const double p = PeerSeconds(path, password, passes, report) / passes;
                if (o < 0 || p < 0)
                    break;
                ours.push_back(o);
                peer.push_back(p);
            }
            if (ours.size() < size_t(runs)) {
                std::printf("%-44s %10s\n", name.c_str(), "skipped (not drawn by both)");
                continue;
            }
            const double o = Median(ours), p = Median(peer);
            // Under a thousandth of a millisecond a pass counts as that.
            const double ratio = o / std::max(p, 1e-6);
            ratios.push_back(ratio);
            std::printf("%-44s %10.2f %10.2f %7.2f %7d\n", name.c_str(), o * 1000, p * 1000, ratio, passes);
        }
        largest = ratios.empty() ? 0 : *std::max_element(ratios.begin(), ratios.end());
        std::printf("median ratio over %zu files: %.2f (largest %.2f)\n", ratios.size(), Median(ratios), largest);
        std::fflush(stdout);
    }
    std::remove(report.c_str());
    rmdir(folder);
    PdfKitTerminate();
    state.counters["median_ratio"] = Median(ratios);
    state.counters["largest_ratio"] = largest;
}
BENCHMARK(BM_DrawRatioToMutool)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace drawtime
