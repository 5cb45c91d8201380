// CDLNameTree, a name tree of a PDF document (the named destinations under
// the catalogue's "Names"): values found by their name through "Names"
// arrays of key and value pairs and "Kids" nodes.
#pragma once

#include "pdf/parser/DPKObjectHandle.h"

#include <cstdint>
#include <string>

class CDLNameTree {
public:
    // Nodes below the root that a lookup descends through at the most, so a
    // cycle of Kids or a hostile depth ends.
    static constexpr int32_t kMaxDepth = 32;
    // Nodes a lookup visits at the most.
    static constexpr int32_t kMaxNodes = 4096;

    explicit CDLNameTree(const CDPKObjectHandle& root) : m_root(root) {}
    virtual ~CDLNameTree() = default;

    const CDPKObjectHandle& GetRoot() const { return m_root; }
    // The value filed under the name (a byte string), or the null handle.
    CDPKObjectHandle Lookup(const std::string& name) const;

private:
    CDPKObjectHandle Search(const CDPKObjectHandle& node, const std::string& name, int32_t depth,
                            int32_t* visited) const;

    CDPKObjectHandle m_root;
};
