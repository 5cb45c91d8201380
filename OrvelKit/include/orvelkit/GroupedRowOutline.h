// The outline of a row of a grouped list, shared by the SDK's list rows and
// the application's own: rows are rounded by their place in their group
// (0 a group of one, 1 the first row, 2 the last row, 3 a middle row), and
// the last and middle rows start one point above their bounds so that the
// row above's bottom border is the only line between two rows.
#pragma once

#include <cstdint>

#include "core/Geometry.h"
#include "ui/Draw.h"

// The corner radius of the rounded rows.
inline constexpr double kCMKGroupedRowCornerRadius = 10;

// The top edge of a row's outline at `position`: one point above the bounds
// for the last and middle rows.
double CMKGroupedRowTop(plat::Rect bounds, int32_t position);

// Begins a new path in `gc` with the closed outline of a row at `position`
// within `bounds` (corners of radius 10 drawn as arcs tangent to the
// edges). False, with no path begun, for a position outside 0 to 3. The
// settings lists' row background draws the same outline.
bool CMKAddGroupedRowOutline(plat::Gc& gc, plat::Rect bounds, int32_t position);
