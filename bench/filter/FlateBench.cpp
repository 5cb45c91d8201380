// Decodes a flate stream of 32 MiB of data through the flate decoder, beside
// zlib's own inflate of the same data, both into a 64 KiB destination; the
// rates are of decoded bytes.
#include "filter/Header/FlateDe.h"
#include "FilterBenchSupport.h"

#include <benchmark/benchmark.h>
#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

namespace {

// 33,554,432 bytes. Both benchmarks check their decoded total against this and report it as the
// bytes of one iteration, so a new size needs changing only here.
constexpr size_t kPlainSize = size_t(32) << 20;
using filterbench::kChunk;

// Two kinds of data: page-content-like text (words from a small vocabulary
// and digits, about 5:1 under the default level) and image-like samples (a
// gradient with noise, about 1.7:1), where the cost per compressed byte counts
// most.
std::vector<uint8_t> MakePlain(int kind)
{
    static const char* const kWords[] = {"the ", "page ", "stream ", "0 0 1 rg ", "BT ", "ET ",
                                         "12.5 ", "Tf ", "(text) Tj ", "q ", "Q\n", "re f "};
    std::vector<uint8_t> plain;
    // The loop tests the size before it appends, so a last digit and word can overshoot by up to
    // 10 bytes; the 16 spare ones avoid a reallocation.
    plain.reserve(kPlainSize + 16);
    // A fixed seed gives the same data, and so the same ratio, in every run.
    uint32_t state = 12345;
    size_t i = 0;
    while (plain.size() < kPlainSize) {
        state = state * 1103515245u + 12345u;
        if (kind == 0) {
            // Taken from the upper half because the low bits of this generator repeat after very
            // short periods.
            const char* w = kWords[(state >> 16) % 12];
            if ((state >> 8) % 17 == 0)
                plain.push_back(uint8_t('0' + (state >> 4) % 10));
            plain.insert(plain.end(), w, w + std::strlen(w));
        } else {
            const size_t x = i % 3072;
            const size_t y = i / 3072;
            // At x = 300, y = 20 this is (100 + 20) / 4 = 30 plus noise of 0 to 3; larger sums
            // wrap modulo 256.
            plain.push_back(uint8_t((x / 3 + y) / 4 + ((state >> 16) & 3)));
            ++i;
        }
    }
    plain.resize(kPlainSize);
    return plain;
}

const std::vector<uint8_t>& Compressed(int kind)
{
    // Filled on first use and then kept, so both decoders read identical bytes; `kind` must be 0
    // or 1.
    static std::vector<uint8_t> data[2];
    if (data[kind].empty()) {
        const std::vector<uint8_t> plain = MakePlain(kind);
        // The worst-case size serves as the capacity; compress2 replaces it with the length
        // written, to which the second resize trims.
        uLongf size = compressBound(uLong(plain.size()));
        data[kind].resize(size);
        compress2(data[kind].data(), &size, plain.data(), uLong(plain.size()), Z_DEFAULT_COMPRESSION);
        data[kind].resize(size);
    }
    return data[kind];
}

void BM_FlateFilterDecode(benchmark::State& state, int kind)
{
    // Fetched ahead of the loop, so generating and compressing the data is not timed.
    const auto& compressed = Compressed(kind);
    std::vector<uint8_t> out(kChunk);
    for (auto _ : state) {
        const size_t total = filterbench::DecodeWhole<CFlateDe>(compressed, nullptr, out);
        if (total != kPlainSize)
            state.SkipWithError("wrong decoded size");
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kPlainSize));
    state.counters["ratio"] = double(kPlainSize) / double(compressed.size());
}
BENCHMARK_CAPTURE(BM_FlateFilterDecode, text, 0)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_FlateFilterDecode, image, 1)->Unit(benchmark::kMillisecond);

void BM_ZlibInflate(benchmark::State& state, int kind)
{
    const auto& compressed = Compressed(kind);
    std::vector<uint8_t> out(kChunk);
    for (auto _ : state) {
        // Zeroed allocator fields make zlib use its own default allocation.
        z_stream stream{};
        inflateInit(&stream);
        stream.next_in = const_cast<Bytef*>(compressed.data());
        stream.avail_in = uInt(compressed.size());
        size_t total = 0;
        int rc = Z_OK;
        // Z_STREAM_END leaves the loop, and so does any error, which then shows as a wrong total.
        while (rc == Z_OK) {
            stream.next_out = out.data();
            stream.avail_out = kChunk;
            rc = inflate(&stream, Z_NO_FLUSH);
            // `avail_out` is now the unused room, so a last, partly filled chunk counts only its
            // decoded bytes.
            total += kChunk - stream.avail_out;
        }
        inflateEnd(&stream);
        if (total != kPlainSize)
            state.SkipWithError("wrong decoded size");
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kPlainSize));
    state.counters["ratio"] = double(kPlainSize) / double(compressed.size());
}
BENCHMARK_CAPTURE(BM_ZlibInflate, text, 0)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ZlibInflate, image, 1)->Unit(benchmark::kMillisecond);

}  // namespace
