// The modification states of the editable objects of a PDF document
// (pages, annotation lists, annotations), which saving reads.
#pragma once

#include <cstdint>

enum : int32_t {
    kDLUnchanged = 0,
    kDLModified = 1,
    kDLNew = 2,
    kDLRemoved = 3,
};
