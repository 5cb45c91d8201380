// Small readers of the PDF document layer: a handle's dictionary, array or
// string, and the test of a dictionary's Type.
#pragma once

#include "pdf/parser/DPKObjectHandle.h"

#include <cstdint>

class COLArray;
class COLDict;

// The dictionary or array the handle holds, or null.
COLDict* DLDictOf(const CDPKObjectHandle& handle);
COLArray* DLArrayOf(const CDPKObjectHandle& handle);
// True when the dictionary's Type is the name.
bool DLHasType(const COLDict* dict, const char* type);
// The kinds of the page tree's nodes: a node of Type Page or Pages is of
// that kind, and a node without a Type (damage other readers forgive) is
// a Pages node when it has Kids and a page otherwise.
bool DLIsPageNode(const COLDict* dict);
bool DLIsPagesNode(const COLDict* dict);

// What tells one object of a document from another, for the walks that
// must not visit an object twice: an indirect object by its number and
// generation (the parser may hand out a fresh copy each time it is read),
// a direct one by its address.
struct DLObjectKey {
    int32_t number = -1;
    int32_t generation = 0;
    const void* address = nullptr;

    friend bool operator<(const DLObjectKey& a, const DLObjectKey& b)
    {
        if (a.number != b.number)
            return a.number < b.number;
        if (a.generation != b.generation)
            return a.generation < b.generation;
        return a.address < b.address;
    }
    friend bool operator==(const DLObjectKey& a, const DLObjectKey& b)
    {
        return a.number == b.number && a.generation == b.generation && a.address == b.address;
    }
};
DLObjectKey DLKeyOf(const CDPKObjectHandle& handle);
