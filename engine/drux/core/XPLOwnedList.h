// Lists of owned pointers, as the model classes hold them (the main entry's
// bodies and tracks, actions, animations, forms): null until the first
// entry, then a vector whose entries the owner deletes with the list.
#pragma once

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
