// CDPKArrayHandle: a handle that creates and holds a new empty COLArray.
#pragma once

#include "pdf/parser/OLArray.h"

class CDPKArrayHandle {
public:
    CDPKArrayHandle(CPDFParser* parser, bool indirect, int32_t number, int32_t generation)
        : m_handle(COLArray::Create(parser, indirect, number, generation)) {}
    virtual ~CDPKArrayHandle() = default;

    COLArray* GetArray() const { return static_cast<COLArray*>(m_handle.GetObject()); }
    const CDPKObjectHandle& GetHandle() const { return m_handle; }

private:
    CDPKObjectHandle m_handle;
};
