// IXEKContent and IXEKContentEditor: the kit's faces of a content
// (identifier 31) and of its editor (identifier 119).
#pragma once

#include "drux/core/XEKUnknown.h"

#include <cstdint>

class IXEKLayer;

class IXEKContent : public IXEKUnknown {
public:
    virtual uint32_t GetLayerCount() = 0;
    // Null for an index not below the count.
    virtual IXEKLayer* GetLayer(uint32_t index) = 0;
    // The first layer, in drawing order, of the type; null when none.
    virtual IXEKLayer* GetLayerByType(int32_t type) = 0;
};

class IXEKContentEditor : public IXEKUnknown {
public:
    // A new body layer at the index (clamped to the count). 0.
    virtual int InsertLayer(uint32_t index, IXEKLayer** layer) = 0;
    virtual int AppendLayer(IXEKLayer** layer) = 0;
    // 5 for an index not below the count.
    virtual int RemoveLayer(uint32_t index) = 0;
    virtual int MoveLayer(uint32_t from, uint32_t to) = 0;
};
