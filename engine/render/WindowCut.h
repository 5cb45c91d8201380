// Cutting device-space geometry down to a window before it reaches Cairo.
// Cairo keeps coordinates in 24.8 fixed point: beyond about 8 million
// pixels they wrap, and its tessellator can spend minutes on the wrapped
// edges. Paths that reach that far are flattened and cut to the window
// they can be seen in (with a margin for strokes), which leaves what is
// drawn inside the window as it was.
#pragma once

#include "render/RenderPath.h"
#include "render/RenderTypes.h"

// Device coordinates up to this size go to Cairo as they are.
constexpr double kCairoSafeCoordinate = 4194304.0;  // 2^22
// The widest stroke drawn, in device pixels; wider ones are drawn this
// wide, which no page can tell apart unless its path lies millions of
// pixels away.
constexpr double kMaxStrokeWidth = 2097152.0;  // 2^21

// True when the rectangle lies within the safe coordinates.
bool IsWithinCairoRange(const CRenderRect& deviceBounds);
// The rectangle's image through the matrix, as a bounding box.
CRenderRect MapBounds(const CRenderMatrix& m, const CRenderRect& r);

// The path's contours flattened (to tolerance) and cut to the window:
// closed polygons for fills (the winding of every point inside the window
// is kept), open pieces for strokes.
CRenderPath CutPathToWindow(const CRenderPath& path, const CRenderRect& window, bool forStroke,
                            double tolerance = 0.1);
