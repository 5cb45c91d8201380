// The page sections of a document: runs of pages with a title and their own
// displayed numbering (first number, number style, prefix and suffix).
#pragma once

#include "drux/pages/XPLPageRecords.h"

#include <cstdint>
#include <map>
#include <vector>

class CXPLPageSections {
public:
    CXPLPageSections() = default;
    CXPLPageSections(const CXPLPageSections&) = delete;
    CXPLPageSections& operator=(const CXPLPageSections&) = delete;
    ~CXPLPageSections() { delete PageSections; }

    uint32_t Count() const { return PageSections != nullptr ? static_cast<uint32_t>(PageSections->size()) : 0; }
    // Section i, or null.
    const __XPL_PAGESECTION* GetSection(uint32_t i) const;
    // Rebuilds the number index from the page list (entry n: the ID of page
    // n, entry 0 unused), so that the sections can follow their pages when
    // pages move. 0.
    int RebuildIndex(const std::vector<int64_t>& pageIDs);

    std::vector<__XPL_PAGESECTION>* PageSections = nullptr;  // owned; by value
    std::map<uint32_t, int64_t> NumberIndex;  // page number to page ID when last indexed
};
