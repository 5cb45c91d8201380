// DPKRenderRequest, the render request of one page that the page-rendering
// kits share (PDF pages, EPUB pages): the page, the output kind and device,
// the page area, the scales and offset, the render flags and gamma, and the
// values handed back to a drawing target. Each kit reads the fields it
// needs; the rest keep their defaults.
#pragma once

#include <cstdint>

#include "render/DPKBox.h"

struct __DK_BITMAPBUFFER_DEV;

struct DPKRenderRequest {
    int32_t pageNumber = 0;
    int32_t deviceKind = 0;  // the output kind handed to CreateOutputSystem
    __DK_BITMAPBUFFER_DEV* device = nullptr;
    DPKBox area;
    double scaleX = 1;
    double scaleY = 1;
    double reserved = 0;
    DPKPos offset;
    int32_t flags = 0;  // render flags of the output system
    double gamma = 1;
    void* reserved1 = nullptr;
    void* reserved2 = nullptr;
    void* tag = nullptr;  // handed back to the drawing target
};
