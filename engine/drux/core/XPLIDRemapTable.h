// The table that holds a document's highest unit ID, from which new unit
// IDs are counted, and the ID changes of units taken over from another
// document.
#pragma once

#include <cstdint>
#include <map>

class CXPLIDRemapTable {
public:
    explicit CXPLIDRemapTable(int64_t maxID) : MaxID(maxID) {}

    int64_t MaxID;                       // the highest unit ID of the document
    std::map<int64_t, int64_t> Remapped;  // old ID -> new ID
};
