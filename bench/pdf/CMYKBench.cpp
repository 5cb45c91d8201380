// CMYK-to-RGB conversions, 10 million values per run: through the lookup
// table of the resource bundle (cache hits, cache misses and runs of
// nearby colours as page content has them), through the DeviceCMYK space
// with its lock, and through the 16-corner formula. Reports values per
// second.
#include "pdf/content/CMYK2RGBConverter.h"
#include "pdf/content/SLColorSpace.h"
#include "pdf/content/SLDeviceCMYKColorSpace.h"
#include "pdf/content/SLKitServices.h"
#include "pdf/parser/DFESystemFileIO.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

// At four channels each this makes 40 million bytes, and 320 million bytes once they are turned
// into doubles.
constexpr int64_t kValues = 10'000'000;

// The channel values of one run, from a fixed pseudo-random sequence.
enum class Pattern { Hits, Misses, Runs };

// Returns four bytes per value, value i starting at index 4 * i. The generator starts from the
// same state on each call, so a pattern gives identical data every time.
std::vector<uint8_t> Channels(Pattern pattern)
{
    std::vector<uint8_t> channels(size_t(kValues) * 4);
    uint32_t state = 12345;
    // Returns the full 32-bit state. The users below shift down its top bits, since the low bits
    // of such a generator repeat quickly.
    auto next = [&] { return state = state * 1664525u + 1013904223u; };
    uint8_t base[4] = {};
    for (int64_t i = 0; i < kValues; ++i) {
        uint8_t* out = &channels[size_t(i) * 4];
        switch (pattern) {
        case Pattern::Hits:  // three colours in turn, each within the cache's tolerance
            // With i % 3 = 1 the channels are 60, 80, 100 and 120, each plus 0 or 1. The largest
            // possible value is 181, so the byte does not overflow.
            for (int a = 0; a < 4; ++a)
                out[a] = uint8_t(60 * (i % 3) + 20 * a + (next() >> 31));
            break;
        case Pattern::Misses:
            // Each channel takes any value from 0 to 255, so neighbouring values seldom lie close
            // together.
            for (int a = 0; a < 4; ++a)
                out[a] = uint8_t(next() >> 24);
            break;
        case Pattern::Runs:  // a new colour every 64 values, jittering by one
            // The base stays within 1 to 253, so the jitter of -1 to 1 gives 0 to 254 and cannot
            // wrap around. The first value already sets it, so the initial zeros are not used.
            if (i % 64 == 0)
                for (uint8_t& b : base)
                    b = uint8_t(1 + (next() >> 24) % 253);
            for (int a = 0; a < 4; ++a)
                out[a] = uint8_t(base[a] + int(next() >> 30) % 3 - 1);
            break;
        }
    }
    return channels;
}

std::string TablePath() { return std::string(LECTRA_RESOURCE_BUNDLE) + "/Resource/cmyk2rgb.dat"; }

void TableWalk(benchmark::State& state, Pattern pattern)
{
    // Loaded once, outside the timed loop, and kept for all iterations, so whatever it holds after
    // one pass is there for the next.
    CCMYK2RGBConverter converter;
    if (!converter.LoadFile(TablePath().c_str())) {
        state.SkipWithError("the CMYK table is missing from the resource bundle");
        return;
    }
    const std::vector<uint8_t> channels = Channels(pattern);
    for (auto _ : state) {
        uint32_t sum = 0;
        for (int64_t i = 0; i < kValues; ++i) {
            const uint8_t* c = &channels[size_t(i) * 4];
            uint8_t r, g, b;
            converter.Convert(c[0], c[1], c[2], c[3], &r, &g, &b);
            // Uses every result, so the conversions cannot be optimised away. The sum may pass 32
            // bits, which for an unsigned type just wraps.
            sum += r + g + b;
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kValues);
}

void DeviceSpace(benchmark::State& state, bool quick)
{
    // The kit is given the address of this local object, so the function must set the kit's
    // pointer back to null before it returns.
    CDFESystemFileIO_Linux io;
    io.SetWorkingDirectory((std::string(LECTRA_RESOURCE_BUNDLE) + "/").c_str());
    SLReleaseColorCaches();
    SLSetKitFileIO(&io);
    const std::vector<uint8_t> channels = Channels(Pattern::Runs);
    std::vector<double> values(channels.size());
    // Maps bytes to the range 0 to 1: 51 becomes 0.2 and 255 becomes 1. Done ahead of the loop, so
    // it is not timed.
    for (size_t i = 0; i < channels.size(); ++i)
        values[i] = channels[i] / 255.0;
    CSLDeviceCMYKColorSpace space;
    for (auto _ : state) {
        double sum = 0;
        for (int64_t i = 0; i < kValues; ++i) {
            double rgb[3];
            // The flag chooses the path measured: the registrations below pass false for the table
            // with its lock and true for the quick formula.
            space.GetRGB(&values[size_t(i) * 4], rgb, quick);
            sum += rgb[0] + rgb[1] + rgb[2];
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kValues);
    SLReleaseColorCaches();
    SLSetKitFileIO(nullptr);
}

// Needs no resource bundle and no kit set-up, as the formula works from the four values alone.
void Formula(benchmark::State& state)
{
    const std::vector<uint8_t> channels = Channels(Pattern::Misses);
    std::vector<double> values(channels.size());
    for (size_t i = 0; i < channels.size(); ++i)
        values[i] = channels[i] / 255.0;
    for (auto _ : state) {
        double sum = 0;
        for (int64_t i = 0; i < kValues; ++i) {
            double rgb[3];
            SLCMYKToRGBFormula(&values[size_t(i) * 4], rgb);
            sum += rgb[0] + rgb[1] + rgb[2];
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kValues);
}

}  // namespace

// The second argument becomes part of the reported name, as in TableWalk/cache_hits; the third is
// passed on as the pattern.
BENCHMARK_CAPTURE(TableWalk, cache_hits, Pattern::Hits)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(TableWalk, cache_misses, Pattern::Misses)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(TableWalk, page_runs, Pattern::Runs)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(DeviceSpace, table_locked, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(DeviceSpace, quick_formula, true)->Unit(benchmark::kMillisecond);
BENCHMARK(Formula)->Unit(benchmark::kMillisecond);
