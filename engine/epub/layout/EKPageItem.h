// EKPageItem, one laid-out item of a page as the chapter stores it: a text
// run or an image, with the link it belongs to. The item owns its data; the
// chapter frees items with its layout.
#pragma once

#include <cstdint>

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
