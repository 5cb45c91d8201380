// Shared by the fuzz targets that interpret PDF pages: every interpretation
// reads at most 2^14 operators instead of a reader's 2^21. A small file that
// repeats a cheap operator millions of times reaches the bound; at the
// reader's bound such a page takes some 7 s to draw in the sanitized,
// coverage-counting build, and 3 s more for its text, and a target that
// draws eight pages with their annotations interprets sixteen times; at this
// bound the worst of those inputs stays under 3 s. The code that meets the
// bound is the same at either, and 2^14 is still more than a dense page of
// text reads (some 10,000 operators): the seeds reach as much of the code.
#pragma once

#include "pdf/content/SLContentBudget.h"

#include <cstdint>

namespace pdffuzz {

constexpr uint64_t kFuzzOperatorCap = uint64_t{1} << 14;

inline void LimitContentForFuzzing()
{
    SLSetContentOperatorCap(kFuzzOperatorCap);
}

}  // namespace pdffuzz
