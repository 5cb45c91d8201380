// The glyph gamma table.
#include "render/GlyphGamma.h"

#include <algorithm>
#include <cmath>

double StoredGamma(double requested) { return requested >= 0.1 && requested <= 10 ? requested : 1.0; }

void FillGammaTable(double gamma, uint8_t table[256]) {
    for (int i = 0; i < 256; ++i) {
        // The nudge keeps exact values (gamma 1) from truncating one below.
        double v = std::trunc(255.0 * std::pow(i / 255.0, 1.0 / gamma) + 1e-9);
        table[i] = static_cast<uint8_t>(std::clamp(v, 0.0, 255.0));
    }
}
