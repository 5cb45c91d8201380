// Records of actions and form controls: the attributes a set operation
// changes, the items of list controls, and the properties of custom objects.
#pragma once

#include "foundation/UnicodeString.h"

#include <cstdint>
#include <vector>

// One attribute of a set operation.
struct XPLSETATTRIBUTEOP {
    int32_t AttributeCode = 0;    // an animation attribute's code, set by the editor
    uint32_t AttributeIndex = 0;
    CUnicodeString Name;
    CUnicodeString Value;
    std::vector<int64_t>* RefIDs = nullptr;  // the units to change; owned

    XPLSETATTRIBUTEOP() = default;
    XPLSETATTRIBUTEOP(const XPLSETATTRIBUTEOP&) = delete;
    XPLSETATTRIBUTEOP& operator=(const XPLSETATTRIBUTEOP&) = delete;
    // Frees the ID list, then the strings.
    virtual ~XPLSETATTRIBUTEOP() { delete RefIDs; }
};

// One item of a drop-down list or list box.
struct __XPL_CTRL_LISTITEM {
    CUnicodeString ItemText;
    CUnicodeString ItemValue;
};

// The items of a drop-down list or list box.
struct __XPL_CTRL_LISTITEMS {
    double ItemHeight = 0;
    std::vector<__XPL_CTRL_LISTITEM*>* Items = nullptr;  // owned, with the items

    __XPL_CTRL_LISTITEMS() = default;
    __XPL_CTRL_LISTITEMS(const __XPL_CTRL_LISTITEMS&) = delete;
    __XPL_CTRL_LISTITEMS& operator=(const __XPL_CTRL_LISTITEMS&) = delete;
    // Frees every item, then the list.
    ~__XPL_CTRL_LISTITEMS();

    // Frees every item of the range [first, end) and sets its entry to
    // null; null entries are skipped.
    static void DeleteItems(__XPL_CTRL_LISTITEM** first, __XPL_CTRL_LISTITEM** end);
};

// A property of a custom object.
struct __XPL_CUSTOMOBJPROP {
    CUnicodeString Type;
    CUnicodeString Data;
};
