// The page tree of a document as its "Pages" element holds it: the page
// sections and the top page set, with the pages numbered from 1 in reading
// order (depth first, children in order) and an index of pages by ID. The
// document reaches its pages through it by number or by ID, inserts and
// removes pages through it, and writes it back.
#pragma once

#include "drux/interactive/XPLActions.h"
#include "drux/pages/XPLPageNode.h"
#include "drux/pages/XPLPageSections.h"

#include <cstdint>
#include <map>
#include <vector>

// Result codes of the page tree's call sites.
enum : int {
    kXPLPagesRemapSections = 21010469,
    kXPLPagesRebuildSections = 21010478,
    kXPLPagesWriteSectionsStart = 21010491,
    kXPLPagesWriteSections = 21010492,
    kXPLPagesWriteSectionsEnd = 21010493,
    kXPLPagesNoRoot = 21010497,
    kXPLPagesWriteRootStart = 21010498,
    kXPLPagesWriteRoot = 21010499,
    kXPLPagesWriteRootEnd = 21010500,
};

class CXPLPages : public IXPLPageLookup {
public:
    CXPLPages() = default;
    CXPLPages(const CXPLPages&) = delete;
    CXPLPages& operator=(const CXPLPages&) = delete;
    // Destroys the sections and the tree; the list and index own nothing.
    ~CXPLPages() override;

    // The end of the "Pages" element: the page count becomes the top set's
    // Count, and the page list and the ID index are built from the leaves in
    // reading order (entry 0 of the list is empty, so entry n is page n);
    // every leaf takes its page number. When two leaves share an ID the
    // later one is indexed. The walk keeps its own stack, whatever the
    // depth of the sets. Always 0.
    int BuildIndex();
    // For a document being made: an empty top set when there is none, then
    // BuildIndex. 0.
    int EnsurePageSet();
    // Numbers the pages once the document is loaded: every leaf's BaseLoc
    // becomes absolute against the folder and is copied to entry n of
    // `locations` (resized to count + 1, entry 0 empty), and every leaf
    // takes its number and the template list of its nearest set that has
    // one. 0.
    int AppendPages(std::vector<CUnicodeString>& locations, const CUnicodeString& baseFolder);

    uint32_t GetPageCount() const { return PageCount; }
    // The number of the page with that ID; 0 when none has it.
    uint32_t FindPageIndex(int64_t id) const;
    // The ID of page n; 0 for 0 or a number beyond the list.
    int64_t GetPageID(uint32_t n) const override;
    uint32_t GetPageNum(int64_t id) const override { return FindPageIndex(id); }
    // Page n, or null.
    CXPLPageLeaf* GetPage(uint32_t n) const;
    // The template list of page n (not owned), or null.
    const std::vector<int64_t>* GetPageTemplates(uint32_t n) const;

    // A new page n (1 to count + 1) with the ID and the absolute location;
    // the following pages move up one number. The tree's failure 1 changes
    // nothing.
    int InsertPage(uint32_t n, int64_t id, const CUnicodeString& location);
    // Removes page n; the following pages move down one number. 1 when
    // there is no page n.
    int RemovePage(uint32_t n);
    // The page sections follow their pages after an insertion or removal:
    // 0 without sections; 21010469 for a generic failure.
    int RemapSections();
    // The page sections' number index from the pages' numbers: 0 without
    // sections; 21010478 for a generic failure.
    int RebuildSections();

    // The content of the "Pages" element the caller opened: the sections
    // (not for mode 1, from version 257), then the top "PageSet". 5 for a
    // null writer, 21010497 without a top set.
    int Write(IEosXMLSAXWriter* writer, int32_t mode, int32_t version) const;

    CXPLPageSections* PageSections = nullptr;  // owned; null without sections
    CXPLPageSet* PageSet = nullptr;            // owned; the top set
    std::vector<CXPLPageLeaf*> PageList;       // not owned; entry 0 empty
    XPLPageIDIndex PageIndex;                  // not owned
    uint32_t PageCount = 0;

private:
    // Every leaf in reading order with the template list in force for it.
    template <typename Visit>
    void WalkLeaves(Visit visit) const;
    // Entries from n on take their index as page number.
    void Renumber(size_t from);
};
