// A small JBIG2 encoder for the benchmarks: one page holding one immediate
// lossless generic region, coded with the arithmetic coder under template 0
// and the nominal adaptive pixels, as an embedded stream (no file header).
#pragma once

#include <cstdint>
#include <vector>

class GenericRegionEncoder {
public:
    // The stream of a page of `width` x `height` pixels; `bits` holds rows of
    // (width + 7) / 8 bytes, most significant bit first, 1 = black.
    static std::vector<uint8_t> EncodePage(const uint8_t* bits, uint32_t width, uint32_t height);
};
