// Premultiplying by arithmetic and un-premultiplying from a table built on
// first use.
#include "render/PixelMath.h"

#include <algorithm>

namespace PixelMath {
namespace {

struct UnmultiplyTable {
    uint8_t values[256][256];
    UnmultiplyTable() {
        for (int a = 0; a < 256; ++a)
            for (int v = 0; v < 256; ++v)
                values[v][a] = a == 0 ? 0 : static_cast<uint8_t>(std::min(255, (v * 255 + a / 2) / a));
    }
};

}  // namespace

// t / 255 rounded, for t = value x alpha: (t + 128 + ((t + 128) >> 8)) >> 8
// is exact for every pair of bytes, and costs no table of 64 KiB built (a
// million steps) in every process that draws a glyph.
uint8_t Multiply(uint8_t value, uint8_t alpha) {
    const uint32_t t = uint32_t(value) * alpha + 128;
    return static_cast<uint8_t>((t + (t >> 8)) >> 8);
}

uint8_t Unmultiply(uint8_t value, uint8_t alpha) {
    static const UnmultiplyTable kTable;
    return kTable.values[value][alpha];
}

uint32_t Premultiply(uint32_t c) {
    uint8_t a = Alpha(c);
    if (a == 255) return c;
    return Pack(a, Multiply(Red(c), a), Multiply(Green(c), a), Multiply(Blue(c), a));
}

uint32_t Unpremultiply(uint32_t c) {
    uint8_t a = Alpha(c);
    if (a == 255) return c;
    return Pack(a, Unmultiply(Red(c), a), Unmultiply(Green(c), a), Unmultiply(Blue(c), a));
}

}  // namespace PixelMath
