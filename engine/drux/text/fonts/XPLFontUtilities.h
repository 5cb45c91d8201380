// Small steps shared by the font resources and the embedded font clusters:
// the ID a unit takes when it moves into another document.
#pragma once

#include "drux/core/XPLDocContext.h"
#include "drux/core/XPLIDRemapTable.h"

#include <cstdint>

// The ID recorded for `id` in the context's table of remapped IDs, or `id`
// itself when the table has none for it.
inline int64_t XPLRemappedUnitID(const CXPLDocContext& context, int64_t id)
{
    if (context.UnitIDs == nullptr)
        return id;
    return context.UnitIDs->Lookup(id);
}
