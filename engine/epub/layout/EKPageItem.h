// EKPageItem, one laid-out item of a page as the chapter stores it: a text
// run (EKTextItem) or an image (EKImageItem), with the link it belongs to.
// The item owns its data; ReleasePageItem frees both. Positions and boxes are
// millimetres from the page's top-left corner, font sizes points.
#pragma once

#include <cstdint>
#include <memory>

#include "epub/css/StyleValues.h"

struct EKLinkTarget;

// Kinds of a page item.
enum : int32_t {
    kEKPageItemText = 0,   // data is an EKTextItem
    kEKPageItemImage = 1,  // data is an EKImageItem
};

struct EKPageItem {
    int32_t kind = kEKPageItemText;
    void* data = nullptr;
    EKLinkTarget* linkTarget = nullptr;  // the chapter's kept record; not owned
    const wchar_t* linkText = nullptr;   // points into the link's href; not owned
    void* reserved = nullptr;
};
static_assert(sizeof(EKPageItem) == 40, "a page item is copied whole by the enumerator");

// A run of characters of one content element on one line of one page.
struct EKTextItem {
    int64_t id = 0;
    int64_t fontId = 0;
    float fontSize = 0;    // points
    uint32_t charset = 0;
    EKColor color = kEKUnsetOpaqueColor;
    // The first character of the run inside the content element's text (not
    // owned), the one-character "-" of a hyphen the line breaking added, or
    // none.
    const wchar_t* text = nullptr;
    std::unique_ptr<double[]> origins;  // x, y per character
    std::unique_ptr<double[]> boxes;    // x0, y0, x1, y1 per character
    int32_t count = 0;                  // characters filled in
    int32_t capacity = 0;               // characters the arrays hold
};

struct EKImageItem {
    int64_t id = 0;
    double x = 0;
    double y = 0;
    double width = 0;
    double height = 0;
    int64_t imageKey = 0;  // the book's image registry key; 0 for none
};

// Frees the item's data by its kind, then the item; null is ignored.
inline void ReleasePageItem(EKPageItem* item)
{
    if (!item)
        return;
    if (item->kind == kEKPageItemText)
        delete static_cast<EKTextItem*>(item->data);
    else if (item->kind == kEKPageItemImage)
        delete static_cast<EKImageItem*>(item->data);
    delete item;
}

struct EKPageItemDeleter {
    void operator()(EKPageItem* item) const { ReleasePageItem(item); }
};
using EKPageItemPtr = std::unique_ptr<EKPageItem, EKPageItemDeleter>;
