// CDLPageTree, a "Pages" node of a PDF page tree, walked lazily: opening
// records the object numbers of the pages below a node without making page
// objects, and pages are made when they are asked for. Each node covers the
// page indexes first to last and holds the attributes its pages inherit.
#pragma once

#include "pdf/document/DLPageAttributes.h"
#include "pdf/document/DLPageTreeNode.h"
#include "pdf/parser/DPKObjectHandle.h"

#include <cstdint>
#include <memory>
#include <vector>

class CDLCatalog;
class CPDFParser;

class CDLPageTree : public CDLPageTreeNode {
public:
    // A tree deeper than this below the root is not walked further.
    static constexpr int32_t kMaxDepth = 64;

    CDLPageTree() = default;
    ~CDLPageTree() override = default;
    CDLPageTree(const CDLPageTree&) = delete;
    CDLPageTree& operator=(const CDLPageTree&) = delete;

    bool IsPageTree() const override { return true; }

    // Reads the node: its attributes from the parent's and its own; without
    // a dictionary (the detached node) that is all. With one, Count (cut to
    // the pages the catalogue has left from first on) sets the range, and
    // the kids are scanned. False when Count is not an integer.
    bool Init(CPDFParser* parser, CDLCatalog* catalog, const CDPKObjectHandle& node, CDLPageTree* parent,
              const CDLPageAttributes* parentAttributes, int32_t first, int32_t depth);
    // Walks the kids up to the page index limit, recording the pages met and
    // making the subtrees; false when Kids is missing, a kid dictionary is
    // neither a page nor a "Pages" node, or a subtree failed (the pages met
    // stay usable).
    bool ScanKids(int32_t limit) { return Walk(limit, false); }
    // As ScanKids, also making each page met; false as well when a page
    // could not be made.
    bool LoadKids(int32_t limit) { return Walk(limit, true); }
    // Makes the page at the index when it lies in this node's range.
    bool FindPage(int32_t index);
    // The deepest subtree made so far whose range holds the index; this
    // node when none below does.
    CDLPageTree* FindSubtree(int32_t index);

    const CDLPageAttributes& GetAttributes() const { return m_attributes; }
    CDLPageTree* GetParent() const { return m_parent; }
    int32_t GetFirst() const { return m_first; }
    int32_t GetLast() const { return m_last; }

private:
    // The object number and generation of a page, 0 and 0 while unknown;
    // a page dictionary written in place is kept itself, so finding it
    // needs no second walk of the kids.
    struct PageRef {
        int32_t number = 0;
        int32_t generation = 0;
        CDPKObjectHandle inPlace;
    };

    bool Walk(int32_t limit, bool makePages);

    CDPKObjectHandle m_node;
    CDLPageTree* m_parent = nullptr;
    // One slot per kid: the subtree of a "Pages" kid once made.
    std::vector<std::unique_ptr<CDLPageTree>> m_kids;
    CDLPageAttributes m_attributes;
    CPDFParser* m_parser = nullptr;
    CDLCatalog* m_catalog = nullptr;
    int32_t m_first = -1;
    int32_t m_last = -1;
    int32_t m_depth = 0;
    std::vector<PageRef> m_pages;
};
