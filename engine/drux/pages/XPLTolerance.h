// The tolerance with which the page model compares its numbers.
#pragma once

// Two model values (coordinates in units, matrix entries, scales, angles in
// degrees, alpha) closer than this count as equal: a ten-thousandth of a unit
// is far below anything a page shows, and it absorbs the rounding of values
// that were written as text with a few decimals and read back.
inline constexpr double kXPLEpsilon = 1e-4;
