// The TrueType subset builder on a CJK font, beside a plain baseline in the
// same run:
//
// - SubsetCJKFont: 3,000 ideographs (U+4E00 onwards) of WenQuanYi Zen Hei,
//   the first font of its 16 MB collection, subset as font embedding does
//   (the font read whole, each code's glyph found, the subset written into
//   a file), beside copying the collection's file. Counters: the
//   milliseconds of each, subset / copy, and the sizes of source and
//   subset in kilobytes.
#include "drux/text/truetype/TTFSubsetter.h"
#include "foundation/EosFile.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

const char kSubsetBenchSource[] = "/usr/share/fonts/truetype/wqy/wqy-zenhei.ttc";

// A private folder for the subsets and copies, removed at exit.
const std::wstring& SubsetBenchFolder()
{
    static const std::wstring folder = [] {
        wchar_t base[1024] = {};
        wchar_t made[1024] = {};
        if (EosGetTempDirectory(1024, base) <= 0 ||
            EosCreatePrivateTempDirectory(1024, made, base, L"subsetbench-") <= 0)
            return std::wstring();
        std::atexit([] { EosRemoveDirTree(SubsetBenchFolder().c_str()); });
        return std::wstring(made);
    }();
    return folder;
}

void SubsetCJKFont(benchmark::State& state)
{
    const std::filesystem::path folder(SubsetBenchFolder());
    if (folder.empty() || !std::filesystem::exists(kSubsetBenchSource)) {
        state.SkipWithError("no CJK font or no work folder");
        return;
    }
    const std::filesystem::path output = folder / "subset.ttf";
    const std::filesystem::path copied = folder / "copied.ttc";
    std::vector<uint64_t> codes;
    for (uint64_t i = 0; i < 3000; ++i)
        codes.push_back(0x4E00 + i);
    const std::wstring source(kSubsetBenchSource, kSubsetBenchSource + sizeof kSubsetBenchSource - 1);
    double subset = 0;
    double copy = 0;
    for (auto _ : state) {
        const auto start = Clock::now();
        {
            CTTFSubsetter builder;
            builder.SetCollectionIndex(0);
            builder.SetOutputPath(CUnicodeString(output.wstring().c_str()));
            if (builder.Load(source.c_str()) != 0) {
                state.SkipWithError("the font did not load");
                return;
            }
            builder.AddCodes(codes.data(), codes.size());
            if (builder.Write() != 0) {
                state.SkipWithError("the subset was not written");
                return;
            }
        }
        const auto between = Clock::now();
        std::filesystem::copy_file(kSubsetBenchSource, copied, std::filesystem::copy_options::overwrite_existing);
        const auto end = Clock::now();
        subset += std::chrono::duration<double>(between - start).count();
        copy += std::chrono::duration<double>(end - between).count();
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["subset_ms"] = 1000 * subset / n;
    state.counters["copy_ms"] = 1000 * copy / n;
    state.counters["ratio"] = copy > 0 ? subset / copy : 0;
    state.counters["source_kb"] = static_cast<double>(std::filesystem::file_size(kSubsetBenchSource)) / 1024;
    state.counters["subset_kb"] = static_cast<double>(std::filesystem::file_size(output)) / 1024;
}
BENCHMARK(SubsetCJKFont)->Unit(benchmark::kMillisecond);

}  // namespace
