// IDPKOutline, the outline (bookmarks) of a PDF document: items addressed
// by number, listed lazily as callers ask for children, each with its
// title, whether it has children and is open, and its destination or
// action (see DPKAction.h for the records GetAction fills).
//
// Item 0 is the root (the document's Outlines dictionary); the children of
// an item are numbered when they are first asked for, in their order. The
// numbers fit 16 bits: an outline stops growing at kDPKOutlineMaxItems
// items, the root included.
//
// Every operation takes the kit's render lock, so the outline can be read
// on one thread while pages render on another.
#pragma once

#include "pdf/document/DPKUnknown.h"

#include <cstdint>

// Relations of GetRelative.
enum : int32_t {
    kDPKOutlineFirstChild = 0,
    kDPKOutlineNextSibling = 1,
    kDPKOutlineRoot = 3,
};

// Items an outline lists at the most, the root included.
constexpr int32_t kDPKOutlineMaxItems = 65535;

// One item as callers read it. The title belongs to the outline and lives
// as long as it; null for the root and for an item without a title.
struct DPK_OUTLINEITEM {
    uint16_t id = 0;
    const wchar_t* title = nullptr;
    uint8_t hasChildren = 0;
    uint8_t open = 0;
};

class IDPKOutline : public IDPKUnknown {
public:
    // The outline's Count made positive; without a number Count, the items
    // listed so far (the root included).
    virtual int32_t GetCount() = 0;
    // 1 and the item for a listed number from 1 on; 0 for the root and for
    // numbers not in use.
    virtual int32_t GetItem(int32_t id, DPK_OUTLINEITEM* item) = 0;
    // 1 when the item (the root included) has an action.
    virtual int32_t HasAction(int32_t id) = 0;
    // With a target record of the action's kind: the action fills it and
    // the answer is its (1 or 0). Without one: the action's type goes into
    // *type and the answer is 1. 0 for an item without action.
    virtual int32_t GetAction(int32_t id, int32_t unused, int32_t* type, void* target) = 0;
    // The page (from 1) the item's destination names; 0 without a
    // destination or for a page the document does not have.
    virtual int32_t GetDestPageNumber(int32_t id) = 0;
    // The item that best belongs to the page: one whose destination is the
    // page, else the nearest one before it (at most 1000 pages before);
    // -1 when none.
    virtual int32_t FindItemForPage(int32_t pageNumber) = 0;
    // The first child (listing the children when needed), the next sibling
    // or the root, as a relation says; 1 and the item, or 0.
    virtual int32_t GetRelative(int32_t id, DPK_OUTLINEITEM* item, int32_t relation) = 0;
    // Drops one reference; the outline is destroyed at 0. Answers the count
    // left.
    virtual int32_t Release() = 0;
};
