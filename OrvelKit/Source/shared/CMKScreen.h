// The main screen as the SDK reads it: its scale and its size in points,
// from the device profile of the platform's environment.
#pragma once

#include "core/Geometry.h"

// The main screen's scale; 1 when the device reports none (no positive,
// finite scale).
double CMKMainScreenScale();

// The main screen's bounds in points.
plat::Rect CMKMainScreenBounds();
