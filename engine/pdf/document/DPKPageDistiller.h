// IDPKPageDistiller, the text of one page as lines for hit tests: whether
// a point lies on or beside text, the direction of a drag's selection, and
// what image or link lies under a point. Points are in the page's text
// space (x to the right, y upwards, page units).
#pragma once

#include "pdf/document/DPKUnknown.h"

#include <cstdint>
#include <vector>

// Interface number of IDPKPageDistiller.
enum : int32_t { kDPKInterfacePageDistiller = 4 };

// An image under a point: a copy of its decoded bitmap that the caller
// owns, rows of ((width × bitsPerPixel + 31) / 32) × 4 bytes, the last row
// first (the image's own bitmap is never changed).
struct DPKImageCopy {
    int32_t width = 0;
    int32_t height = 0;
    int32_t bitsPerPixel = 0;
    std::vector<uint8_t> pixels;
};

// An annotation under a point: its rectangle (left, bottom, right, top),
// the pair 1 and 3 that marks the record's kind, and for a link with an
// action the action's type (DPKAction.h), else 0.
struct DPKLinkRecord {
    double rect[4] = {0, 0, 0, 0};
    int32_t kind = 0;
    int32_t flags = 0;
    int32_t actionType = 0;
};

class IDPKPageDistiller : public IDPKUnknown {
public:
    // 1 when (x1, y1) lies in a character or beside a line, for a drag
    // from it towards (x2, y2).
    virtual int32_t IsNearText(int32_t x1, int32_t y1, int32_t x2, int32_t y2) = 0;
    // The direction of the first run selected between the two points
    // (0, 0.25, 0.5 or 0.75), 0 when nothing is selected.
    virtual double GetSelectionDirection(int32_t x1, int32_t y1, int32_t x2, int32_t y2) = 0;
    virtual int32_t IsPointInText(int32_t x, int32_t y) = 0;
    virtual int32_t IsImageAt(int32_t x, int32_t y) = 0;
    // 1 and an upright copy of the image's bitmap.
    virtual int32_t GetImageAt(int32_t x, int32_t y, DPKImageCopy* record) = 0;
    // 1 and the record of the first annotation at the point.
    virtual int32_t GetLinkAt(int32_t x, int32_t y, DPKLinkRecord* record) = 0;
    // 1 when the annotation at the point is a link with an action; the
    // action fills destination, the target record of its type (DPKAction.h).
    virtual int32_t GetLinkDestinationAt(int32_t x, int32_t y, int32_t unused, void* destination) = 0;
};
