// SLGraphicsItem, the record by which every list of a page's content holds a
// graphics object: the object and the graphics state captured with it.
#pragma once

#include <cstdint>

class CSLState;
class ISLGraphics;

struct SLGraphicsItem {
    // Where an item came from.
    enum : int32_t { kFromPage = 1, kFromNestedStream = 2 };

    ISLGraphics* object = nullptr;
    CSLState* state = nullptr;
    int32_t kind = kFromPage;
};
