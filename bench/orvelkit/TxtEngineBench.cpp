// Speed of the SDK's plain-text engine over books of 10 MB made when the
// benchmark starts: the prose of the project's river-town text, paragraph
// after paragraph with a "第N章" heading every twelve paragraphs, once in
// GB 18030 and once in UTF-8, and the English prose of its field notes with
// a "Chapter N" heading every twelve paragraphs, in UTF-8. Measured on a
// headless phone profile with the reader's default fonts and settings:
//   open and first page (ms), a page forward and a page back (ms each),
//   the page-break run, the chapter scan and a search walked to the end
//   (MB/s of the file), and loading the word segmenter's dictionaries (ms).
// Beside them, in the same run, plain baselines: the file read in 64 KiB
// positioned reads and decoded whole (MB/s), the decoded text searched with
// std::u16string::find (MB/s), and the dictionaries' lines read without
// being parsed (ms). The page-break run reads and decodes the book once
// more beside each run and prints its time over that baseline's
// ("x_read_decode").
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "support/CMKSegmentor.h"
#include "engines/base/CMKDocDictKeys.h"
#include "engines/txt/CMKTXTCatalog.h"
#include "engines/txt/CMKTXTEngine.h"
#include "engines/txt/CMKTXTPage.h"
#include "director/CMKKitStartup.h"
#include "shared/CMKSettingData.h"
#include "core/Env.h"
#include "core/Files.h"
#include "core/Text.h"

namespace {

constexpr size_t kTxtBenchBookBytes = 10u << 20;
constexpr int64_t kTxtBenchReadChunk = 64 << 10;

// The process's world: sandbox, bundle, kit, default fonts and the two books.
struct TxtBenchWorld {
    plat::fs::TempFolder home{"lectra-txt-bench-home-"};
    plat::fs::TempFolder work{"lectra-txt-bench-kit-"};
    std::string bundlePath;
    std::string gbBook, utf8Book, englishBook;
    bool ready = false;

    TxtBenchWorld() {
        plat::Env& env = plat::Env::current();
        env.resources = LECTRA_BUILD_RESOURCES;
        env.home = home.path();
        env.profile = plat::DeviceProfile::phone667();
        if (!plat::Sandbox::open(env.home)) return;
        auto bundle = plat::Bundle::named("OrvelKitResources");
        if (!bundle) return;
        bundlePath = bundle->resourcePath();
        // The DRUX kit with the default fonts, its work files in `work`.
        if (CMKKitStartup::start(CMKKitStartup::kDRUXKit, plat::str::fromUtf8(bundle->resourcePath() + "/"),
                                 plat::str::fromUtf8(work.path() + "/")) != CMKKitStartup::kDRUXKit)
            return;
        std::string utf8 = MakeBookText("river-town.txt", "河边的小镇上有一家开了四十年的书店。",
                                        [](size_t n) { return "第" + std::to_string(n) + "章 河边的书店"; });
        plat::Str text = plat::str::fromUtf8(utf8);
        auto gb = plat::text::encode(text, "GB18030");
        if (!gb.ok) return;
        utf8Book = plat::fs::join(work.path(), "bench-utf8.txt");
        gbBook = plat::fs::join(work.path(), "bench-gb18030.txt");
        englishBook = plat::fs::join(work.path(), "bench-english.txt");
        std::ofstream(utf8Book, std::ios::binary) << utf8;
        std::ofstream(gbBook, std::ios::binary) << gb.bytes;
        std::ofstream(englishBook, std::ios::binary)
            << MakeBookText("field-notes.txt", "The ferry left the mainland a little after seven.",
                            [](size_t n) { return "Chapter " + std::to_string(n); });
        ready = true;
    }

    // The prose of a text without its own headings, its paragraphs in turn
    // with a numbered chapter heading every twelve, until 10 MB of UTF-8.
    template <typename Heading>
    static std::string MakeBookText(const char* source, const char* fallback, Heading heading) {
        std::ifstream in(std::string(LECTRA_TXT_BENCH_TEXTS) + "/" + source, std::ios::binary);
        std::vector<std::string> paragraphs;
        std::string line;
        while (std::getline(in, line))
            if (line.size() > 120) paragraphs.push_back(line);
        if (paragraphs.empty()) paragraphs.push_back(fallback);
        std::string text;
        for (size_t i = 0; text.size() < kTxtBenchBookBytes; ++i) {
            if (i % 12 == 0) text += heading(i / 12 + 1) + "\r\n";
            text += paragraphs[i % paragraphs.size()] + "\r\n";
        }
        return text;
    }

    static TxtBenchWorld& get() {
        static TxtBenchWorld* world = new TxtBenchWorld();
        return *world;
    }

    const std::string& book(int64_t which) const { return which == 0 ? gbBook : which == 1 ? utf8Book : englishBook; }
};

// Books: 0 Chinese in GB 18030, 1 Chinese in UTF-8, 2 English in UTF-8.
const char* TxtBenchLabel(int64_t which) {
    return which == 0 ? "GB 18030" : which == 1 ? "UTF-8" : "English UTF-8";
}
const char* TxtBenchEncoding(int64_t which) { return which == 0 ? "GB18030" : "UTF-8"; }
std::u16string TxtBenchSought(int64_t which) { return which == 2 ? u"library" : u"旧书"; }

std::shared_ptr<CMKTXTDocPageData> TxtBenchPageAt(int64_t offset) {
    auto page = std::make_shared<CMKTXTDocPageData>();
    page->setRcPage(plat::Rect(0, 0, 375, 667));
    page->setStartOffset(offset);
    page->setCurrentOffset(offset);
    return page;
}

std::shared_ptr<CMKTXTDocPageData> TxtBenchStep(CMKTXTEngine& engine, const std::shared_ptr<CMKTXTDocPageData>& page,
                                                bool forward) {
    return std::dynamic_pointer_cast<CMKTXTDocPageData>(forward ? engine.getPageDownPageData(page)
                                                                : engine.getPageUpPageData(page));
}

std::shared_ptr<CMKTXTEngine> TxtBenchOpen(benchmark::State& state, const std::string& path) {
    auto engine = std::make_shared<CMKTXTEngine>();
    if (engine->openBookfromPath(plat::str::fromUtf8(path)) != CMKDocEngine::kOpenDone) {
        state.SkipWithError("the book did not open");
        return nullptr;
    }
    return engine;
}

bool TxtBenchReady(benchmark::State& state) {
    if (TxtBenchWorld::get().ready) return true;
    state.SkipWithError("no resource bundle, kit or default fonts");
    return false;
}

void BM_TxtOpenAndFirstPage(benchmark::State& state) {
    if (!TxtBenchReady(state)) return;
    const std::string& path = TxtBenchWorld::get().book(state.range(0));
    for (auto _ : state) {
        auto engine = TxtBenchOpen(state, path);
        if (!engine) return;
        auto page = TxtBenchStep(*engine, TxtBenchPageAt(engine->fileStartPos()), true);
        benchmark::DoNotOptimize(page);
        engine->closeBook();
    }
    state.SetLabel(TxtBenchLabel(state.range(0)));
}

// Pages forward from the start (back from the end for range(1) == 0),
// starting over when the book runs out; time per page.
void BM_TxtPageStep(benchmark::State& state) {
    if (!TxtBenchReady(state)) return;
    bool forward = state.range(1) != 0;
    auto engine = TxtBenchOpen(state, TxtBenchWorld::get().book(state.range(0)));
    if (!engine) return;
    auto first = [&] { return TxtBenchPageAt(forward ? engine->fileStartPos() : engine->totalFileLength()); };
    auto page = first();
    int64_t bytes = 0;
    for (auto _ : state) {
        auto next = TxtBenchStep(*engine, page, forward);
        if (!next) {
            state.PauseTiming();
            page = first();
            state.ResumeTiming();
            continue;
        }
        bytes += next->currentOffset() - next->startOffset();
        page = next;
    }
    engine->closeBook();
    state.SetBytesProcessed(bytes);
    state.SetLabel(std::string(TxtBenchLabel(state.range(0))) + (forward ? ", forward" : ", back"));
}

class TxtBenchDelegate : public CMKDocEngineDelegate {
public:
    void generatingProcess(double) override {}
    void completedCatalog() override {}
    bool isPageBreakExists(double) override { return false; }
    void startingProcessPages() override {}
    void processingPages(double) override {}
    void savePagesBreakInfo(const std::shared_ptr<plat::Array>& info) override { pages = info ? info->size() : 0; }
    size_t pages = 0;
};

// The file read in 64 KiB positioned reads and each read decoded (a read
// ends where it ends; the part of a character it cut is read again with
// the next): the UTF-16 units decoded.
size_t TxtBenchReadAndDecode(plat::fs::File& file, int64_t size, const char* encoding) {
    size_t units = 0;
    std::string carry;
    for (int64_t offset = 0; offset < size; offset += kTxtBenchReadChunk) {
        std::string bytes = carry + file.readAt(static_cast<uint64_t>(offset), kTxtBenchReadChunk);
        plat::text::Decoded decoded = plat::text::decode(bytes, encoding);
        units += decoded.text.size();
        carry = decoded.ok ? std::string() : bytes.substr(decoded.errorOffset);
    }
    return units;
}

// The page-break run from the book's start to its end, each run followed
// by the baseline's read and decode of the same file.
void BM_TxtPageBreakRun(benchmark::State& state) {
    if (!TxtBenchReady(state)) return;
    const std::string& path = TxtBenchWorld::get().book(state.range(0));
    auto engine = TxtBenchOpen(state, path);
    auto file = plat::fs::File::open(path);
    if (!engine || !file) return;
    auto listener = std::make_shared<TxtBenchDelegate>();
    engine->setDelegate(listener);
    CMKSettingData::sharedSetting()->setBEnablePagesBreak(true);
    using Clock = std::chrono::steady_clock;
    double runSeconds = 0, baselineSeconds = 0;
    for (auto _ : state) {
        const auto start = Clock::now();
        engine->getPagesBreak(TxtBenchPageAt(engine->fileStartPos()));
        const auto between = Clock::now();
        benchmark::DoNotOptimize(TxtBenchReadAndDecode(*file, engine->totalFileLength(), TxtBenchEncoding(state.range(0))));
        const auto end = Clock::now();
        runSeconds += std::chrono::duration<double>(between - start).count();
        baselineSeconds += std::chrono::duration<double>(end - between).count();
        state.SetIterationTime(std::chrono::duration<double>(between - start).count());
    }
    state.SetBytesProcessed(state.iterations() * engine->totalFileLength());
    state.counters["pages"] = static_cast<double>(listener->pages);
    state.counters["x_read_decode"] = baselineSeconds > 0 ? runSeconds / baselineSeconds : 0;
    engine->closeBook();
    state.SetLabel(TxtBenchLabel(state.range(0)));
}

void BM_TxtChapterScan(benchmark::State& state) {
    if (!TxtBenchReady(state)) return;
    plat::Str path = plat::str::fromUtf8(TxtBenchWorld::get().book(state.range(0)));
    int32_t coding = state.range(0) == 0 ? CMKTXTCodec::kCodingGB18030 : CMKTXTCodec::kCodingUTF8;
    size_t chapters = 0;
    for (auto _ : state) {
        CMKTXTCatalog catalog(path, coding);
        catalog.deleteOutline(path);
        catalog.analyseCatalogFromFile(path);
        auto entries = catalog.getOutline();
        chapters = entries ? entries->size() : 0;
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(plat::fs::fileSize(plat::str::toUtf8(path)).value_or(0)));
    state.counters["chapters"] = static_cast<double>(chapters);
    state.SetLabel(TxtBenchLabel(state.range(0)));
}

void BM_TxtSearchWholeBook(benchmark::State& state) {
    if (!TxtBenchReady(state)) return;
    auto engine = TxtBenchOpen(state, TxtBenchWorld::get().book(state.range(0)));
    if (!engine) return;
    size_t hits = 0;
    for (auto _ : state) {
        hits = 0;
        int64_t offset = engine->fileStartPos();
        for (;;) {
            auto search = plat::Dict::make();
            search->set(kCMKSearchTitle, plat::Str(TxtBenchSought(state.range(0))));
            search->set(kCMKSearchOffset, offset);
            engine->searchingFor(search);
            if (auto results = search->get(kCMKSearchResultsArray).array()) hits += results->size();
            int64_t next = search->get(kCMKSearchOffset).toInt();
            if (search->get(kCMKSearchIsEnd).toBool() || next <= offset) break;
            offset = next;
        }
    }
    state.SetBytesProcessed(state.iterations() * engine->totalFileLength());
    state.counters["hits"] = static_cast<double>(hits);
    engine->closeBook();
    state.SetLabel(TxtBenchLabel(state.range(0)));
}

// Baseline: the file read in 64 KiB positioned reads and each read decoded
// (a read ends where it ends; the converter sees whole files of this
// prose cut at arbitrary bytes only at chunk ends, which it reports).
void BM_TxtBaselineReadAndDecode(benchmark::State& state) {
    if (!TxtBenchReady(state)) return;
    const std::string& path = TxtBenchWorld::get().book(state.range(0));
    auto file = plat::fs::File::open(path);
    if (!file) {
        state.SkipWithError("the book did not open");
        return;
    }
    int64_t size = static_cast<int64_t>(plat::fs::fileSize(path).value_or(0));
    size_t units = 0;
    for (auto _ : state) units = TxtBenchReadAndDecode(*file, size, TxtBenchEncoding(state.range(0)));
    state.SetBytesProcessed(state.iterations() * size);
    state.counters["units"] = static_cast<double>(units);
    state.SetLabel(TxtBenchLabel(state.range(0)));
}

// Baseline of the search: the book decoded once, then searched with
// std::u16string::find (MB/s of the file).
void BM_TxtBaselineFind(benchmark::State& state) {
    if (!TxtBenchReady(state)) return;
    const std::string& path = TxtBenchWorld::get().book(state.range(0));
    std::ifstream in(path, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    plat::text::Decoded decoded = plat::text::decode(bytes, TxtBenchEncoding(state.range(0)));
    const std::u16string sought = TxtBenchSought(state.range(0));
    size_t hits = 0;
    for (auto _ : state) {
        hits = 0;
        for (size_t at = decoded.text.find(sought); at != std::u16string::npos;
             at = decoded.text.find(sought, at + sought.size()))
            ++hits;
        benchmark::DoNotOptimize(hits);
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(bytes.size()));
    state.counters["hits"] = static_cast<double>(hits);
    state.SetLabel(TxtBenchLabel(state.range(0)));
}

std::string TxtBenchBundleFile(const char* name) { return TxtBenchWorld::get().bundlePath + "/" + name; }

void BM_TxtSegmentorDictionaryLoad(benchmark::State& state) {
    if (!TxtBenchReady(state)) return;
    for (auto _ : state) {
        CMKSegmentor segmentor(TxtBenchBundleFile("jieba.dict.small.utf8"), TxtBenchBundleFile("hmm_model.utf8"),
                               TxtBenchBundleFile("user.dict.utf8"));
        if (!segmentor.hasDictionaries()) {
            state.SkipWithError("the dictionaries did not load");
            return;
        }
    }
}

// Baseline of the dictionary load: the same three files' lines read, not
// parsed.
void BM_TxtBaselineDictionaryLines(benchmark::State& state) {
    if (!TxtBenchReady(state)) return;
    size_t lines = 0;
    for (auto _ : state) {
        lines = 0;
        for (const char* name : {"jieba.dict.small.utf8", "hmm_model.utf8", "user.dict.utf8"}) {
            std::ifstream in(TxtBenchBundleFile(name), std::ios::binary);
            std::string line;
            while (std::getline(in, line)) ++lines;
        }
        benchmark::DoNotOptimize(lines);
    }
    state.counters["lines"] = static_cast<double>(lines);
}

}  // namespace

BENCHMARK(BM_TxtOpenAndFirstPage)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TxtPageStep)
    ->ArgsProduct({{0, 1, 2}, {1, 0}})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TxtPageBreakRun)->DenseRange(0, 2)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TxtChapterScan)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TxtSearchWholeBook)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TxtBaselineReadAndDecode)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TxtBaselineFind)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TxtSegmentorDictionaryLoad)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TxtBaselineDictionaryLines)->Unit(benchmark::kMillisecond);
