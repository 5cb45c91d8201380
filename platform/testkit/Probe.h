// Pixel probes for tests: a colour at a point within a tolerance, and the
// box of pixels that differ from a background (a label's ink box).
#pragma once

#include <cstdint>

#include "core/Geometry.h"
#include "ui/Draw.h"

namespace plat::test {

// Checks pixel (x, y) against 0xAARRGGBB (premultiplied), each channel within
// `tolerance`; reports a test failure with both values otherwise.
void ExpectColor(const Image& image, int x, int y, uint32_t expected, int tolerance);
// Whether the pixel matches, without reporting.
bool ColorNear(uint32_t actual, uint32_t expected, int tolerance);
// The smallest pixel rectangle holding every pixel that differs from
// `background` by more than `tolerance`; null when none does.
Rect InkBox(const Image& image, uint32_t background, int tolerance = 24);

}  // namespace plat::test
