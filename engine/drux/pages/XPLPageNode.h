// The nodes of a document's page tree: page sets hold pages and further
// page sets in reading order; a page (a leaf) names the part that holds it
// and the template pages that apply to it (inherited from the nearest
// enclosing set that names some).
#pragma once

#include "foundation/UnicodeString.h"

#include <cstdint>
#include <map>
#include <vector>

class IEosXMLSAXWriter;
class CXPLPageLeaf;

using XPLPageIDIndex = std::map<int64_t, CXPLPageLeaf*>;

// Result codes of the page tree's call sites.
enum : int {
    kXPLPageLeafNoID = 21010064,
    kXPLPageLeafWriteID = 21010065,
    kXPLPageLeafNoBaseLoc = 21010068,
    kXPLPageLeafWriteBaseLoc = 21010072,
    kXPLPageSetWriteCount = 21010104,
    kXPLPageSetWriteTemplates = 21010113,
    kXPLPageSetWriteTemplate = 21010116,
    kXPLPageSetWritePageStart = 21010129,
    kXPLPageSetWritePage = 21010130,
    kXPLPageSetWritePageEnd = 21010131,
    kXPLPageSetWriteSetStart = 21010137,
    kXPLPageSetWriteSet = 21010138,
    kXPLPageSetWriteSetEnd = 21010139,
};

class CXPLPageNode {
public:
    enum : int32_t { kLeaf = 0, kSet = 1 };

    CXPLPageNode() = default;
    CXPLPageNode(const CXPLPageNode&) = delete;
    CXPLPageNode& operator=(const CXPLPageNode&) = delete;
    virtual ~CXPLPageNode() = default;

    // kLeaf for a page, kSet for a page set.
    virtual int32_t GetNodeType() const = 0;
    // Writes the node's attributes and children into the element the caller
    // opened. 5 for a null writer.
    virtual int Write(IEosXMLSAXWriter* writer, int32_t mode, int32_t version) const = 0;
    bool IsSet() const { return GetNodeType() == kSet; }
};

// One page of the tree.
class CXPLPageLeaf : public CXPLPageNode {
public:
    int32_t GetNodeType() const override { return kLeaf; }
    // "ID" and "BaseLoc" (relative to the writer's base folder):
    // 21010064 for ID 0, 21010068 for an empty BaseLoc.
    int Write(IEosXMLSAXWriter* writer, int32_t mode, int32_t version) const override;

    int64_t ID = 0;
    CUnicodeString BaseLoc;  // relative to the document part's folder as read; absolute once numbered
    uint32_t PageNumber = 0;  // 1-based position in reading order; 0 until numbered
    const std::vector<int64_t>* Templates = nullptr;  // not owned: the nearest enclosing set's list
};

// A set of pages.
class CXPLPageSet : public CXPLPageNode {
public:
    CXPLPageSet() = default;
    // Destroys the children, then the lists.
    ~CXPLPageSet() override;

    int32_t GetNodeType() const override { return kSet; }
    // "Count", "Template" (from version 257: the first ID alone at 257, the
    // bracketed list above), then one "PageSet" or "Page" per child.
    int Write(IEosXMLSAXWriter* writer, int32_t mode, int32_t version) const override;

    // The end of a page set's element: Count becomes the number of pages
    // below the set (a leaf counts 1, a set its own Count), whatever the
    // part said; inner sets end first, so every Count is exact. Always 0.
    int UpdateCount();

    // Puts the leaf (taken over on success) so that it becomes page n below
    // this set: before the page that was page n, inside the same set; n =
    // Count + 1 appends at this level, never inside a trailing child set.
    // The leaf takes the template list of the nearest set that has one
    // (`inherited` from above). 1 when n is not 1 to Count + 1; nothing
    // changes then.
    int InsertLeaf(uint32_t n, CXPLPageLeaf* leaf, const std::vector<int64_t>* inherited);
    // Removes page n below this set: its ID leaves the index, the leaf is
    // destroyed. A set that becomes empty stays. 1 when there is no page n.
    int RemoveLeaf(uint32_t n, XPLPageIDIndex& idIndex);

    uint32_t Count = 0;
    std::vector<int64_t>* Template = nullptr;      // owned; IDs of template pages
    std::vector<CXPLPageNode*>* Children = nullptr;  // owned, with the nodes, in reading order
};
