// IXEKPageBlock and IXEKPageBlockEditor: the kit's faces of a page block
// (identifier 60) and of its editor (identifier 146).
#pragma once

#include "drux/core/XEKBaseUnit.h"
#include "drux/schema/Enumerations.h"
#include "foundation/DKTypes.h"

#include <cstdint>

class IXEKGraphicRef;

class IXEKPageBlock : public IXEKUnknown {
public:
    virtual const __DK_BOX* GetBlockBoundary() = 0;
    virtual XEK_PAGEBLOCKFLAG_TYPE GetFlag() = 0;
    virtual XEK_PAGEBLOCKLAYOUT_TYPE GetLayout() = 0;
    // The anchor name's characters, or null.
    virtual const wchar_t* GetBlockAnchorName() = 0;
    // The number of page objects (references and nested blocks).
    virtual uint32_t GetObjectCount() = 0;
    // The object's base unit face (query it with 51 or 60); null for an
    // index that is negative or not below the count.
    virtual IXEKBaseUnit* GetObject(int32_t index) = 0;
};

class IXEKPageBlockEditor : public IXEKUnknown {
public:
    virtual void SetBlockBoundary(const __DK_BOX& box) = 0;
    virtual void SetFlag(XEK_PAGEBLOCKFLAG_TYPE flag) = 0;
    virtual void SetLayout(XEK_PAGEBLOCKLAYOUT_TYPE layout) = 0;
    // Null or empty text removes the anchor name.
    virtual void SetBlockAnchorName(const wchar_t* name) = 0;
    // A new nested block (or reference) at the index; an index above the
    // count appends. 0.
    virtual int InsertPageBlock(uint32_t index, IXEKPageBlock** block) = 0;
    virtual int InsertGraphicRef(uint32_t index, IXEKGraphicRef** reference) = 0;
    virtual int AppendPageBlock(IXEKPageBlock** block) = 0;
    virtual int AppendGraphicRef(IXEKGraphicRef** reference) = 0;
    // 5 for an index not below the count.
    virtual int RemoveObject(uint32_t index) = 0;
    virtual int MoveObject(uint32_t from, uint32_t to) = 0;
    // Moves the source block's object at the source index into this block
    // at the index.
    virtual int MoveObjectFrom(uint32_t index, IXEKPageBlock* source, uint32_t sourceIndex) = 0;
};
