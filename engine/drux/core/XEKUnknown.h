// The root of the DRUX kit's interfaces and the identifiers by which an
// interface is asked for.
//
// Every kit interface starts with QueryInterface: it answers the object's
// interface of the given identifier, or null when the object has none of
// that kind; identifier 0 answers the implementing object itself. Objects
// that a caller gives back are destroyed through their virtual destructor.
#pragma once

#include "drux/core/XEKIdentifiers.h"

#include <cstdint>


class IXEKUnknown {
public:
    virtual void* QueryInterface(int32_t identifier) = 0;
    virtual ~IXEKUnknown() = default;
};
