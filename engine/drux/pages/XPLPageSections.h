// The page sections of a document: runs of pages with a title and their own
// displayed numbering (first number, number style, prefix and suffix).
// Sections store page numbers; a number index (page number -> page ID, as
// last brought up to date) lets them follow their pages when pages are
// inserted or removed.
#pragma once

#include "drux/pages/XPLPageNode.h"
#include "drux/pages/XPLPageRecords.h"

#include <cstdint>
#include <map>
#include <vector>

class IEosXMLSAXWriter;

// Page sections are written from format version 257 on, and never in the
// write mode that leaves them out.
inline constexpr int32_t kXPLWriteModeWithoutSections = 1;
inline constexpr int32_t kXPLVersionWithSections = 257;

// Result codes of the page sections' call sites.
enum : int {
    kXPLSectionsNoList = 21020081,
    kXPLSectionsWriteGated = 21020089,
    kXPLSectionsWriteEmpty = 21020092,
    kXPLSectionsWriteBadRange = 21020097,
    kXPLSectionsWriteTitle = 21020099,
    kXPLSectionsWriteSeqBegin = 21020105,
    kXPLSectionsWriteSeqEnd = 21020111,
    kXPLSectionsWriteNumBegin = 21020117,
    kXPLSectionsWriteStyle = 21020123,
    kXPLSectionsWritePrefix = 21020141,
    kXPLSectionsWriteSuffix = 21020149,
    kXPLSectionsWriteElement = 21020151,
};

// The number styles of a section.
enum : int32_t {
    kXPLNumberDecimal = 0,
    kXPLNumberSimpleChinese = 1,
    kXPLNumberTraditionalChinese = 2,
    kXPLNumberUppercaseChinese = 3,
    kXPLNumberLowercaseChinese = 4,
    kXPLNumberUppercaseRoman = 5,
    kXPLNumberLowercaseRoman = 6,
    kXPLNumberUppercaseLetter = 7,
    kXPLNumberLowercaseLetter = 8,
};

class CXPLPageSections {
public:
    CXPLPageSections() = default;
    CXPLPageSections(const CXPLPageSections&) = delete;
    CXPLPageSections& operator=(const CXPLPageSections&) = delete;
    ~CXPLPageSections() { delete PageSections; }

    uint32_t Count() const { return PageSections != nullptr ? static_cast<uint32_t>(PageSections->size()) : 0; }
    // Section i, or null.
    const __XPL_PAGESECTION* GetSection(uint32_t i) const;
    // A copy of the section at i (clamped to the count). 0.
    int InsertSection(uint32_t i, const __XPL_PAGESECTION& section);
    // 5 when there is no section i; else 0.
    int RemoveSection(uint32_t i);
    // Section `from` moves to index `to` of the shortened list: 1 without a
    // list; 5 for an index beyond the list or from = to; else 0.
    int MoveSection(uint32_t from, uint32_t to);
    // Sets the number index from the pages' current numbers. 0.
    int RebuildIndex(const XPLPageIDIndex& idIndex);
    // After pages were inserted or removed: each section's first and last
    // page become the current numbers of the first and last of its pages
    // that still exist; a section none of whose pages exists is dropped.
    // Then the number index is rebuilt. 0.
    int Remap(const XPLPageIDIndex& idIndex);
    // One "PageSection" per section inside the "PageSections" element the
    // caller opened: 21020089 for mode 1 or versions below 257, 21020092
    // without sections, 21020097 for a page number below 1.
    int Write(IEosXMLSAXWriter* writer, int32_t mode, int32_t version) const;

    std::vector<__XPL_PAGESECTION>* PageSections = nullptr;  // owned; by value
    std::map<uint32_t, int64_t> NumberIndex;  // page number to page ID when last indexed
};
