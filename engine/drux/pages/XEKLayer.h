// IXEKLayer and IXEKLayerEditor: the kit's faces of a layer (identifier
// 55) and of its editor (identifier 141).
#pragma once

#include "drux/core/XEKUnknown.h"

#include <cstdint>

class IXEKPageBlock;

class IXEKLayer : public IXEKUnknown {
public:
    // 0 annotation, 1 form, 2 foreground, 3 custom, 4 body, 5 background.
    virtual int32_t GetType() = 0;
    virtual uint32_t GetPageBlockCount() = 0;
    // Null for an index that is negative or not below the count.
    virtual IXEKPageBlock* GetPageBlock(int32_t index) = 0;
    // The block of the ID, nested ones included; null when none.
    virtual IXEKPageBlock* FindPageBlock(int64_t id) = 0;
};

class IXEKLayerEditor : public IXEKUnknown {
public:
    // The custom name is dropped.
    virtual void SetType(int32_t type) = 0;
    // A new block at the index (an index above the count appends). 0.
    virtual int InsertPageBlock(uint32_t index, IXEKPageBlock** block) = 0;
    virtual int AppendPageBlock(IXEKPageBlock** block) = 0;
    // 5 for an index not below the count.
    virtual int RemovePageBlock(uint32_t index) = 0;
    virtual int MovePageBlock(uint32_t from, uint32_t to) = 0;
};
