// Throughput of the wide string's conversions and of MD5 over a buffer.
#include "foundation/CodePage.h"
#include "foundation/EosMD5.h"
#include "foundation/UnicodeString.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace {

// Adds whole pieces of 7, 7 and 6 bytes, so no multi-byte character is cut and the result may pass
// the requested size: 64 gives three rounds of 60 bytes plus one more piece, 67 in all.
std::string MixedUTF8(size_t bytes) {
    std::string text;
    const char* pieces[] = {"Lectra ", "\xE4\xB8\xAD\xE6\x96\x87 ", "caf\xC3\xA9 "};
    for (size_t i = 0; text.size() < bytes; ++i) text += pieces[i % 3];
    return text;
}

void BM_UTF8ToWide(benchmark::State& state) {
    std::string text = MixedUTF8(static_cast<size_t>(state.range(0)));
    for (auto _ : state) {
        CUnicodeString s(text.c_str(), kCodePageUTF8);
        benchmark::DoNotOptimize(s.GetBuffer());
    }
    // Uses the real text size, which can exceed the argument.
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_UTF8ToWide)->Arg(64)->Arg(64 << 10);

void BM_WideToUTF8(benchmark::State& state) {
    // Converted once, outside the loop, so only the way back to UTF-8 is timed.
    CUnicodeString s(MixedUTF8(static_cast<size_t>(state.range(0))).c_str(), kCodePageUTF8);
    for (auto _ : state) benchmark::DoNotOptimize(s.ToMultiByte(kCodePageUTF8));
    // Reports items from the wide string's length, so this rate is not in the same unit as the
    // bytes per second of BM_UTF8ToWide.
    state.SetItemsProcessed(state.iterations() * s.GetLength());
}
BENCHMARK(BM_WideToUTF8)->Arg(64)->Arg(64 << 10);

void BM_ComputeMD5(benchmark::State& state) {
    std::vector<unsigned char> data(static_cast<size_t>(state.range(0)), 0x5A);
    unsigned char digest[16];
    for (auto _ : state) {
        ComputeMD5(data.data(), static_cast<int64_t>(data.size()), digest);
        // Marks the digest as used, so the compiler cannot drop the work that fills it.
        benchmark::DoNotOptimize(digest);
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(data.size()));
}
BENCHMARK(BM_ComputeMD5)->Arg(1 << 20);

void BM_XorBytes(benchmark::State& state) {
    std::vector<unsigned char> data(static_cast<size_t>(state.range(0)), 0x5A);
    for (auto _ : state) benchmark::DoNotOptimize(XorBytes(data.data(), static_cast<int64_t>(data.size())));
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(data.size()));
}
BENCHMARK(BM_XorBytes)->Arg(1 << 20);

}  // namespace
