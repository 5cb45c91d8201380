#include "drux/interactive/XPLFormRecords.h"
#include "drux/core/XPLOwnedList.h"

void __XPL_CTRL_LISTITEMS::DeleteItems(__XPL_CTRL_LISTITEM** first, __XPL_CTRL_LISTITEM** end)
{
    for (__XPL_CTRL_LISTITEM** entry = first; entry != nullptr && entry < end; ++entry) {
        delete *entry;
        *entry = nullptr;
    }
}

__XPL_CTRL_LISTITEMS::~__XPL_CTRL_LISTITEMS()
{
    if (Items == nullptr)
        return;
    DeleteItems(Items->data(), Items->data() + Items->size());
    delete Items;
    Items = nullptr;
}

CXPLCustomObject::~CXPLCustomObject()
{
    XPLDeleteOwnedList(Properties);
}
