// CDLNameTree, a name tree of a PDF document (the named destinations under
// the catalogue's "Names"): values found by their name through "Names"
// arrays of key and value pairs and "Kids" nodes, both searched by
// bisection over keys in byte order (DLNameTreeLookup, DLAction.h).
#pragma once

#include "pdf/parser/DPKObjectHandle.h"

#include <string>

class CDLNameTree {
public:
    explicit CDLNameTree(const CDPKObjectHandle& root) : m_root(root) {}
    virtual ~CDLNameTree() = default;

    const CDPKObjectHandle& GetRoot() const { return m_root; }
    // The value filed under the name (a byte string), or the null handle.
    CDPKObjectHandle Lookup(const std::string& name) const;

private:
    CDPKObjectHandle m_root;
};
