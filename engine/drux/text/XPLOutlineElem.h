// The outline of a document (its table of contents): entries with a title,
// a title colour and style, an expanded flag, the actions that open their
// target and their sub-entries in order. The outline root is an entry
// without a title whose children are the top-level entries.
#pragma once

#include "drux/core/XPLObject.h"
#include "foundation/ColorValue.h"
#include "foundation/UnicodeString.h"

#include <cstdint>
#include <vector>

class CXPLActions;
struct __DK_COLORDATA;

// Results of an entry's check.
enum : int {
    kXPLOutlineNoTitle = 1250,
};

class CXPLOutlineElem : public CXPLObject {
public:
    CXPLOutlineElem() = default;
    // Frees what the entry holds, its sub-entries included.
    ~CXPLOutlineElem() override;

    int32_t GetObjectKind() const override { return 22; }

    // The end of an entry's element: an empty title fails it (1250).
    // Otherwise a non-empty style text is read as a hexadecimal number of at
    // most two digits (leading blanks skipped, 0 when no digit comes first)
    // into StyleFlags, and a colour as read gives its value to Color (an
    // outline has no colour space, so a palette index alone changes
    // nothing); both loading fields are then freed. 0.
    int CompleteLoad();

    CUnicodeString Title;
    __DK_COLORDATA* TextColor = nullptr;  // owned; only while the entry is read
    __DK_COLOR Color;                     // the title's colour
    uint8_t StyleFlags = 0;
    CXPLActions* Actions = nullptr;       // owned
    bool Expanded = true;
    std::vector<CXPLOutlineElem*>* Children = nullptr;  // owned, with the entries
    CUnicodeString* TextStyle = nullptr;  // owned; only while the entry is read
};

class CXPLOutlines : public CXPLOutlineElem {
public:
    CXPLOutlines() = default;
};
