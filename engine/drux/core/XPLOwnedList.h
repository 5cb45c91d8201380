// Lists of owned pointers, as the model classes hold them (the main entry's
// bodies and tracks, actions, animations, forms): null until the first
// entry, then a vector whose entries the owner deletes with the list.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// Deletes every entry of the list (null entries are skipped by delete), then
// the list, and leaves the pointer null.
template <typename T>
void XPLDeleteOwnedList(std::vector<T*>*& list)
{
    if (list == nullptr)
        return;
    for (T* entry : *list)
        delete entry;
    delete list;
    list = nullptr;
}

// Takes the entry out at `from` and puts it in at `to` of the shortened
// list: 5 for an index out of range or the same index, else 0.
template <typename T>
int XPLMoveListEntry(std::vector<T*>& list, uint32_t from, uint32_t to)
{
    if (from >= list.size() || to >= list.size() || from == to)
        return 5;
    T* entry = list[from];
    list.erase(list.begin() + static_cast<std::ptrdiff_t>(from));
    list.insert(list.begin() + static_cast<std::ptrdiff_t>(to), entry);
    return 0;
}
