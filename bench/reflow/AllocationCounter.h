// Counts the bytes that the program holds through operator new: this
// executable replaces the global allocation functions with ones that count
// each block's usable size (what the C library really sets aside for it).
// The layout benchmarks read the live total and its peak around a layout to
// report memory per character. Blocks that C code takes with malloc itself
// (FreeType's) are not counted.
#pragma once

#include <cstddef>

namespace allocationcounter {

// Bytes held through operator new right now.
size_t LiveBytes();
// The largest LiveBytes() since the last ResetPeak().
size_t PeakBytes();
// Starts a new peak from the bytes held now.
void ResetPeak();

}  // namespace allocationcounter
