// The page tree of a document as its "Pages" element holds it: the page
// sections and the top page set, with the pages numbered from 1 in reading
// order (depth first, children in order) and an index of pages by ID.
#pragma once

#include "drux/pages/XPLPageNode.h"
#include "drux/pages/XPLPageSections.h"

#include <cstdint>
#include <map>
#include <vector>

class CXPLPages {
public:
    CXPLPages() = default;
    CXPLPages(const CXPLPages&) = delete;
    CXPLPages& operator=(const CXPLPages&) = delete;
    // Destroys the sections and the tree; the list and index own nothing.
    ~CXPLPages();

    // The end of the "Pages" element: the page count becomes the top set's
    // Count, and the page list and the ID index are built from the leaves in
    // reading order (entry 0 of the list is empty, so entry n is page n);
    // every leaf takes its page number. When two leaves share an ID the
    // later one is indexed. The walk keeps its own stack, whatever the
    // depth of the sets. Always 0.
    int BuildIndex();

    uint32_t GetPageCount() const { return PageCount; }
    // The number of the page with that ID; 0 when none has it.
    uint32_t FindPageIndex(int64_t id) const;
    // The ID of page n; 0 for 0 or a number beyond the list.
    int64_t GetPageID(uint32_t n) const;
    // Page n, or null.
    CXPLPageLeaf* GetPage(uint32_t n) const;
    // The page sections' number index from the page list. 0.
    int RebuildSections();

    CXPLPageSections* PageSections = nullptr;  // owned; null without sections
    CXPLPageSet* PageSet = nullptr;            // owned; the top set
    std::vector<CXPLPageLeaf*> PageList;       // not owned; entry 0 empty
    std::map<int64_t, CXPLPageLeaf*> PageIndex;  // not owned
    uint32_t PageCount = 0;
};
