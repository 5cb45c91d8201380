// IXPLResourceLookup: how references and clips find the units they name
// while they are bound: a unit by ID and kind through the chain of
// resources that applies where they sit (page resources first, then the
// document's), and the document context whose parse log takes the
// binding's warnings.
#pragma once

#include <cstdint>

class CXPLBaseUnit;
class CXPLDocContext;

class IXPLResourceLookup {
public:
    virtual ~IXPLResourceLookup() = default;
    // The unit with the ID and of the kind (0 for any kind), or null.
    virtual CXPLBaseUnit* FindUnit(int64_t id, int32_t kind) = 0;
    // The context of the document the resources belong to; may be null.
    virtual CXPLDocContext* GetDocContext() = 0;
};
