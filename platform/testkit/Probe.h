// Pixel probes for tests: a colour at a point within a tolerance, and the
// box of pixels that differ from a background (a label's ink box).
#pragma once

#include <cstdint>
#include <vector>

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

// A line of text as drawn: a band of pixel rows holding ink, [top, bottom),
// and its ink's first and last columns.
struct InkLine {
    int top = 0, bottom = 0, left = 0, right = 0;
};
// The lines drawn inside `box`, top to bottom: bands of rows holding pixels
// that differ from `background` by more than `tolerance`, split by rows that
// hold none. Lines that touch (no blank row between) count as one.
std::vector<InkLine> InkLines(const Image& image, Rect box, uint32_t background, int tolerance = 80);

}  // namespace plat::test
