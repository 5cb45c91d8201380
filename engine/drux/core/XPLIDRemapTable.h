// The table that holds a document's highest unit ID, from which new unit
// IDs are counted, and the ID changes of units taken over from another
// document.
//
// While pages or units are copied into the document, every copied unit
// takes a new ID through Add, and every ID that a copied unit refers to is
// translated through Lookup, so that references between copied units stay
// consistent. IDs of units that were not copied pass through unchanged, so
// a copy must attach the units that are referred to (resources) before the
// units that refer to them.
#pragma once

#include <cstdint>
#include <map>

class CXPLIDRemapTable {
public:
    explicit CXPLIDRemapTable(int64_t maxID) : MaxID(maxID), InitialID(maxID) {}

    // Starts a new copy: the recorded changes are dropped; the counter stays.
    void Reset() { Remapped.clear(); }
    // Gives out the next ID (the counter plus one, which becomes the
    // counter) and answers it. The first Add of an old ID records old ->
    // new; a later Add of the same ID records nothing.
    int64_t Add(int64_t oldID)
    {
        ++MaxID;
        Remapped.emplace(oldID, MaxID);
        return MaxID;
    }
    // The new ID recorded for the old one, or the ID itself.
    int64_t Lookup(int64_t id) const
    {
        auto found = Remapped.find(id);
        return found != Remapped.end() ? found->second : id;
    }

    int64_t MaxID;                        // the highest unit ID of the document
    std::map<int64_t, int64_t> Remapped;  // old ID -> new ID, of the current copy
    int64_t InitialID;                    // the highest unit ID when the table was made
};
