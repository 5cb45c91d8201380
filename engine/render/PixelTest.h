// Whether one pixel is covered by a path's non-antialiased fill, or by its
// stroke with a paint (width, caps, joins and dashes; a hairline is one
// pixel wide). Paths are hit-tested this way, pixel by pixel, as they are
// drawn.
#pragma once

#include <cstdint>

class CRenderPath;
class CRenderPaint;

bool IsPixelCovered(const CRenderPath& path, const CRenderPaint* strokePaint, int32_t x, int32_t y);
