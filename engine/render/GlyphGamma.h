// The gamma table both output systems keep for glyph coverage: the gamma
// value a request stores and the 256 entries it gives.
#pragma once

#include <cstdint>

// A gamma below 0.1 or above 10 (or not a number) is stored as 1.0.
double StoredGamma(double requested);
// table[i] = trunc(255 * (i / 255)^(1 / gamma)), clamped to 0..255.
void FillGammaTable(double gamma, uint8_t table[256]);
