// Decodes a large JPEG (4,096 x 3,072, 12.6 megapixels) whole and sampled
// by 4 through the back end's decoder, beside libjpeg-turbo's own decode of
// the same stream into the same pixel layout (whole, and scaled by 1/4 in
// the codec). Rates are source megapixels per second; the Ratio benchmarks
// time both in the same run and report ours / peer.
#include <benchmark/benchmark.h>
#include <jpeglib.h>

#include <chrono>
#include <cstdlib>
#include <vector>

#include "../support/SyntheticJpeg.h"
#include "render/DecoderStream.h"
#include "render/ImageDecoder.h"
#include "render/RenderBitmap.h"

namespace {

constexpr int kWidth = 4096;
constexpr int kHeight = 3072;

const std::vector<uint8_t>& Jpeg() {
    static const std::vector<uint8_t> data = SyntheticPhotoJpeg(kWidth, kHeight);
    return data;
}

bool DecodeOurs(int factor) {
    CMemoryDecoderStream stream(Jpeg().data(), Jpeg().size());
    CRenderBitmap bitmap;
    bool ok = DecodeImageStream(stream, bitmap, kDecodePixels, ImageSampling::Of(factor, factor));
    benchmark::DoNotOptimize(bitmap.Pixels());
    return ok;
}

// libjpeg-turbo alone: BGRA rows into one buffer, the codec scaling by
// 1/factor.
bool DecodePeer(int factor) {
    jpeg_decompress_struct c;
    jpeg_error_mgr err;
    c.err = jpeg_std_error(&err);
    jpeg_create_decompress(&c);
    jpeg_mem_src(&c, Jpeg().data(), Jpeg().size());
    jpeg_read_header(&c, TRUE);
    c.scale_num = 8 / factor;
    c.scale_denom = 8;
    c.out_color_space = JCS_EXT_BGRA;
    jpeg_start_decompress(&c);
    std::vector<uint8_t> pixels(size_t(c.output_width) * c.output_height * 4);
    while (c.output_scanline < c.output_height) {
        JSAMPROW r = pixels.data() + size_t(c.output_scanline) * c.output_width * 4;
        jpeg_read_scanlines(&c, &r, 1);
    }
    jpeg_finish_decompress(&c);
    jpeg_destroy_decompress(&c);
    benchmark::DoNotOptimize(pixels.data());
    return true;
}

void Report(benchmark::State& state) {
    state.counters["MPix/s"] = benchmark::Counter(double(kWidth) * kHeight / 1e6 * double(state.iterations()),
                                                  benchmark::Counter::kIsRate);
}

void BM_OursWhole(benchmark::State& state) {
    for (auto _ : state)
        if (!DecodeOurs(1)) state.SkipWithError("decode failed");
    Report(state);
}
void BM_PeerWhole(benchmark::State& state) {
    for (auto _ : state) DecodePeer(1);
    Report(state);
}
void BM_OursSampled4(benchmark::State& state) {
    for (auto _ : state)
        if (!DecodeOurs(4)) state.SkipWithError("decode failed");
    Report(state);
}
void BM_PeerScaled4(benchmark::State& state) {
    for (auto _ : state) DecodePeer(4);
    Report(state);
}

// Both decoders in each iteration, timed apart: ratio > 1 means ours is
// faster.
void Ratio(benchmark::State& state, int factor) {
    double ours = 0, peer = 0;
    for (auto _ : state) {
        auto t0 = std::chrono::steady_clock::now();
        DecodeOurs(factor);
        auto t1 = std::chrono::steady_clock::now();
        DecodePeer(factor);
        auto t2 = std::chrono::steady_clock::now();
        ours += std::chrono::duration<double>(t1 - t0).count();
        peer += std::chrono::duration<double>(t2 - t1).count();
    }
    double mp = double(kWidth) * kHeight / 1e6 * double(state.iterations());
    state.counters["ours_MPix/s"] = mp / ours;
    state.counters["peer_MPix/s"] = mp / peer;
    state.counters["ratio"] = peer / ours;
}
void BM_RatioWhole(benchmark::State& state) { Ratio(state, 1); }
void BM_RatioSampled4(benchmark::State& state) { Ratio(state, 4); }

}  // namespace

BENCHMARK(BM_OursWhole)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PeerWhole)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OursSampled4)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PeerScaled4)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RatioWhole)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RatioSampled4)->Unit(benchmark::kMillisecond);
