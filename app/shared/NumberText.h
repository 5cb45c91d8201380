// Single-precision numbers as the page and JSON should see them: the double
// nearest the float's shortest decimal text (0.1f as 0.1, not
// 0.100000001490116), without the locale.
#pragma once

#include <charconv>
#include <cmath>

namespace app {

inline double FloatAsShortestDouble(float value) {
    if (!std::isfinite(value)) return static_cast<double>(value);
    char text[32];
    auto written = std::to_chars(text, text + sizeof text, value);
    double result = static_cast<double>(value);
    std::from_chars(text, written.ptr, result);
    return result;
}

}  // namespace app
