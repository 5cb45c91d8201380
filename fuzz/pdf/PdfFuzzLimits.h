// Shared by the fuzz targets that interpret PDF pages: every interpretation
// reads at most 2^16 operators instead of a reader's 2^21. A small file that
// repeats a cheap operator millions of times reaches the bound; at the
// reader's bound such a page takes some 7 s to draw in the sanitized,
// coverage-counting build, and 3 s more for its text, at this one a
// thirty-second of that, so that a target reading several pages of it stays
// well inside its time-out for one input. The code that meets the bound is
// the same at either; 2^16 is still six times a dense page of text.
#pragma once

#include "pdf/content/SLContentBudget.h"

#include <cstdint>

namespace pdffuzz {

constexpr uint64_t kFuzzOperatorCap = uint64_t{1} << 16;

inline void LimitContentForFuzzing()
{
    SLSetContentOperatorCap(kFuzzOperatorCap);
}

}  // namespace pdffuzz
