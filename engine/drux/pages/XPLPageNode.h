// The nodes of a document's page tree: page sets hold pages and further
// page sets in reading order; a page (a leaf) names the part that holds it.
#pragma once

#include "foundation/UnicodeString.h"

#include <cstdint>
#include <vector>

class CXPLPageNode {
public:
    enum : int32_t { kLeaf = 0, kSet = 1 };

    CXPLPageNode() = default;
    CXPLPageNode(const CXPLPageNode&) = delete;
    CXPLPageNode& operator=(const CXPLPageNode&) = delete;
    virtual ~CXPLPageNode() = default;

    // kLeaf for a page, kSet for a page set.
    virtual int32_t GetNodeType() const = 0;
    bool IsSet() const { return GetNodeType() == kSet; }
};

// One page of the tree.
class CXPLPageLeaf : public CXPLPageNode {
public:
    int32_t GetNodeType() const override { return kLeaf; }

    int64_t ID = 0;
    CUnicodeString BaseLoc;  // the page part, relative to the document part's folder as read
    uint32_t PageNumber = 0;  // 1-based position in reading order; 0 until numbered
};

// A set of pages.
class CXPLPageSet : public CXPLPageNode {
public:
    CXPLPageSet() = default;
    // Destroys the children, then the lists.
    ~CXPLPageSet() override;

    int32_t GetNodeType() const override { return kSet; }

    // The end of a page set's element: Count becomes the number of pages
    // below the set (a leaf counts 1, a set its own Count), whatever the
    // part said; inner sets end first, so every Count is exact. Always 0.
    int UpdateCount();

    uint32_t Count = 0;
    std::vector<int64_t>* Template = nullptr;      // owned; IDs of template pages
    std::vector<CXPLPageNode*>* Children = nullptr;  // owned, with the nodes, in reading order
};
