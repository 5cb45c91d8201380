// The kit's faces of a document's outline (its table of contents): an
// entry (identifier 59), the root (58), and their editors (145, 144).
//
// A reader walks the root's entry face: each entry's title, its children
// and, through its actions, the first operation of the first action as the
// entry's target. Texts point into the entry and stay valid while it lives
// unchanged.
#pragma once

#include "drux/core/XEKUnknown.h"

#include <cstdint>

class IXEKActions;

class IXEKOutlineElem : public IXEKUnknown {
public:
    // Null when the entry has no title.
    virtual const wchar_t* GetTitle() = 0;
    virtual bool IsExpanded() = 0;
    virtual uint8_t GetTextStyle() = 0;
    // Alpha, red, green and blue, 0 to 255 each.
    virtual void GetTextColor(int32_t argb[4]) = 0;
    // Null when the entry has none.
    virtual IXEKActions* GetActions() = 0;
    virtual uint32_t GetChildCount() = 0;
    // Null when the index is not below the count.
    virtual IXEKOutlineElem* GetChild(uint32_t index) = 0;
};

// The root's own face; its entries are reached through its IXEKOutlineElem.
class IXEKOutlines : public IXEKUnknown {};

class IXEKOutlineElemEditor : public IXEKUnknown {
public:
    // Null empties the title.
    virtual int SetTitle(const wchar_t* title) = 0;
    virtual int SetExpanded(bool expanded) = 0;
    virtual int SetTextColor(int32_t red, int32_t green, int32_t blue) = 0;
    virtual int SetTextStyle(uint8_t style) = 0;
    // The entry's actions, made (and owned by the entry) when it has none.
    virtual IXEKActions* GetActions() = 0;
    virtual int RemoveActions() = 0;
    // A new empty entry at the index (clamped to the count).
    virtual int InsertNewChild(uint32_t index, IXEKOutlineElem** child) = 0;
    virtual int AppendNewChild(IXEKOutlineElem** child) = 0;
    virtual int RemoveChild(uint32_t index) = 0;
    virtual int RemoveAllChildren() = 0;
    virtual int MoveChild(uint32_t from, uint32_t to) = 0;
    virtual int MoveChildFrom(uint32_t to, IXEKOutlineElem* source, uint32_t sourceIndex) = 0;
};

class IXEKOutlinesEditor : public IXEKUnknown {};
