// The value types of the document model that cross kit boundaries and have
// attribute text forms: positions, boxes, matrices, durations, repeat counts
// and integer arrays.
#pragma once

#include <cstdint>
#include <vector>

struct __DK_POS {
    double x;
    double y;
};

// Two corners: left x0, top y0, right x1, bottom y1.
struct __DK_BOX {
    double x0;
    double y0;
    double x1;
    double y1;
};

// Row-vector convention: (x, y) maps to (a*x + c*y + e, b*x + d*y + f).
struct __DK_MATRIX {
    float a;
    float b;
    float c;
    float d;
    float e;
    float f;
};

// A duration in milliseconds, or indefinite.
struct DK_CLOCKTIME {
    double value;
    bool indefinite;
};

// A repeat count, or indefinite.
struct DK_REPEATCOUNT {
    double count;
    bool indefinite;
};

// A growable array of signed 64-bit integers.
struct DK_ARRAY {
    std::vector<int64_t> items;
};
