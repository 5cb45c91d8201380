// The three interfaces of the objects that a schema node carries: the object
// factory that makes the node's value, the data writer that converts text
// into a value or stores a finished value into the enclosing one, and the
// hook that runs when an element starts or ends.
//
// Values cross these interfaces as untyped pointers. A value created for an
// element is handed to its attributes, children and hooks as a pointer to the
// type its factory made; the bindings that receive it read it as their owner
// type, so an owner type must be the created type itself or a base class
// that starts at the same address (a first, non-virtual base).
#pragma once

#include "package/xml/SAXReader.h"

#include <cstdint>
#include <cstring>

// Results of the bindings.
enum : int {
    kXPLOK = 0,
    kXPLFailure = 1,      // failure without a code of its own
    kXPLBadArgument = 5,  // missing target or object, or a value of the wrong type
};

// A generic failure 1 becomes the code of the call site; other codes pass.
inline int XPLSiteCode(int rc, int siteCode)
{
    return rc == kXPLFailure ? siteCode : rc;
}

// The value type of an object value: a node's value handed to its link writer.
enum : int32_t { kXPLObjectValue = XMLSAXValue::kObject };

// An object value carrying `object`.
inline XMLSAXValue XPLMakeObjectValue(void* object)
{
    XMLSAXValue value;
    value.type = kXPLObjectValue;
    value.object = object;
    return value;
}

inline void* XPLObjectOf(const XMLSAXValue& value)
{
    return value.type == kXPLObjectValue ? value.object : nullptr;
}

class IXPLParserObjectFactory {
public:
    virtual ~IXPLParserObjectFactory() = default;
    // The value to fill, made for the value of the enclosing element.
    virtual void* Create(void* parent) = 0;
    // The value was read and stored; *value is the caller's copy.
    virtual void Commit(void** value) = 0;
    // The value is dropped; *value is the caller's copy.
    virtual void Destroy(void** value) = 0;
};

class IXPLParserDataWriter {
public:
    virtual ~IXPLParserDataWriter() = default;
    // A value writer converts `value` into the value at `target`; a link
    // writer stores the object that `value` carries into the enclosing value
    // at `target`. 0, 1 or 5.
    virtual int Write(void* target, const XMLSAXValue* value) = 0;
};

class IXPLParserFuncPtr {
public:
    virtual ~IXPLParserFuncPtr() = default;
    // Runs on an element's value (`object`) with the enclosing element's value
    // (`argument`, null for the root). 1 for a null object.
    virtual int Invoke(void* object, void* argument) = 0;
};
