// CDLPageTreeNode, the common base of the nodes of a PDF page tree: the
// "Pages" nodes (CDLPageTree) and the pages (CDLPage).
#pragma once

class CDLPageTreeNode {
public:
    virtual ~CDLPageTreeNode() = default;
    // True for a "Pages" node, false for a page.
    virtual bool IsPageTree() const = 0;
};
