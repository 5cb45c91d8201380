// The embedded font cluster of a DRUX document: the unit (kind 9) that a
// resource part lists for each "!EFC" part of the package, the font entries
// through which font resources read their codes and font programs, and the
// editor that renames codes, saves the part and moves it into another
// document.
//
// A cluster reads its part once, on first use (or while its element ends,
// when the document is being validated); the entries borrow the loaded
// cluster file's memory and live as long as the unit. A part that cannot be
// read leaves the unit without entries; a single font that cannot be read
// leaves its entry empty, and the other entries keep their numbers.
//
// Used by one thread at a time.
#pragma once

#include "drux/core/XPLBaseUnit.h"
#include "drux/text/truetype/XPLEmbeddedFontEntry.h"
#include "foundation/UnicodeString.h"
#include "drux/security/XSLFontFileCluster.h"

#include <cstdint>
#include <memory>
#include <vector>

class CXPLBaseUnitCollection;

// Result codes of the cluster's call sites.
enum : int {
    kXPLClusterBadLocation = 1050,  // also logged as a warning
    kXPLClusterBadFont = 1051,      // logged as a warning with the entry number
    kXPLClusterNoResource = 20500067,
    kXPLClusterLoadAtEnd = 20500080,
    kXPLClusterAddToCollection = 20500083,
    kXPLClusterLoadFile = 20500111,
    kXPLClusterNoEntry = 20500166,
};

class CXPLEmbeddedFontCluster : public CXPLBaseUnit {
public:
    CXPLEmbeddedFontCluster() = default;
    // Frees the entries, then the cluster file.
    ~CXPLEmbeddedFontCluster() override;

    CXPLEditorObject* GetEditor() override;
    int32_t GetUnitKind() const override { return kXPLUnitEmbeddedFontCluster; }
    // The cluster part, when the location is not empty.
    void CollectPartPaths(std::vector<CUnicodeString>& paths) override;

    // The reader's end step: 5 without a collection, 20500067 without its
    // resource part; an empty location is logged (1050) and kept; the
    // location becomes absolute against the part's folder; a validated
    // document loads the cluster now (20500080 for a generic failure); the
    // unit joins the collection (20500083 for a generic failure).
    int OnElementEnd(CXPLBaseUnitCollection* collection);
    // Reads the part, once, whatever the outcome (a later call answers what
    // the first did): 0; 1050 (logged) when the
    // part cannot be opened; the cluster file's code (20500111 for a generic
    // failure); 8 when memory runs out. An entry that cannot be read is
    // logged with 1051 and stays empty.
    int Load();
    // The entry with the number (from 1), or null (out of range, empty, or
    // not loaded).
    CXPLEmbeddedFontEntry* GetEntry(int32_t number);
    // The codes of an entry in ascending order: 20500166 for a number out of
    // range or an empty entry. Without an array the count becomes the
    // entry's code count; with one, the smaller of the given count and the
    // entry's, and that many codes are copied.
    int GetCodes(int32_t number, uint32_t* codes, uint32_t* count);
    uint32_t GetEntryCount() const { return static_cast<uint32_t>(Entries.size()); }

    CUnicodeString Location;  // relative as read, absolute once the element ends
    std::unique_ptr<CXSLFontFileCluster> File;
    std::vector<std::unique_ptr<CXPLEmbeddedFontEntry>> Entries;
    bool Loaded = false;
    int LoadCode = 0;  // what the one load answered
    bool Modified = false;

private:
    int ReadPart();
};
