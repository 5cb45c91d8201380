// IDPKUnknown, the root of every interface of the PDF kit: a virtual
// destructor (the deleting destructor releases a kit object) and the query
// for another interface of the same object.
#pragma once

#include <cstdint>

// Interface numbers answered by QueryInterface.
enum : int32_t {
    kDPKInterfaceObject = 0,  // the object itself
    kDPKInterfaceDoc = 1,
    kDPKInterfacePage = 2,
    kDPKInterfaceOutline = 3,
    kDPKInterfaceImageEnumerator = 5,
};

class IDPKUnknown {
public:
    virtual ~IDPKUnknown() = default;
    // The object seen as the numbered interface, or null.
    virtual void* QueryInterface(int32_t interfaceNumber) = 0;
};
