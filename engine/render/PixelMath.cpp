// The premultiply and un-premultiply tables, built once.
#include "render/PixelMath.h"

#include <algorithm>

namespace PixelMath {
namespace {

struct Tables {
    uint8_t multiply[256][256];
    uint8_t unmultiply[256][256];
    Tables() {
        for (int a = 0; a < 256; ++a) {
            for (int v = 0; v < 256; ++v) {
                multiply[v][a] = static_cast<uint8_t>((v * a + 127) / 255);
                unmultiply[v][a] = a == 0 ? 0 : static_cast<uint8_t>(std::min(255, (v * 255 + a / 2) / a));
            }
        }
    }
};

const Tables& Get() {
    static const Tables kTables;
    return kTables;
}

}  // namespace

uint8_t Multiply(uint8_t value, uint8_t alpha) { return Get().multiply[value][alpha]; }
uint8_t Unmultiply(uint8_t value, uint8_t alpha) { return Get().unmultiply[value][alpha]; }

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
