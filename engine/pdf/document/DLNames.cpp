#include "pdf/document/DLNames.h"

#include "pdf/parser/OLArray.h"
#include "pdf/parser/OLDict.h"

#include <cstring>

COLDict* DLDictOf(const CDPKObjectHandle& handle)
{
    return handle.GetKind() == kOLKindDict + 1 ? static_cast<COLDict*>(handle.GetObject()) : nullptr;
}

COLArray* DLArrayOf(const CDPKObjectHandle& handle)
{
    return handle.GetKind() == kOLKindArray + 1 ? static_cast<COLArray*>(handle.GetObject()) : nullptr;
}

bool DLHasType(const COLDict* dict, const char* type)
{
    if (!dict)
        return false;
    const CDPKObjectHandle value = dict->Get("Type");
    return value.IsName() && std::strcmp(value.GetName(), type) == 0;
}

namespace {

bool DLHasNoType(const COLDict* dict)
{
    return dict && !dict->Get("Type").IsName();
}

}  // namespace

bool DLIsPageNode(const COLDict* dict)
{
    return DLHasType(dict, "Page") || (DLHasNoType(dict) && !DLArrayOf(dict->Get("Kids")));
}

bool DLIsPagesNode(const COLDict* dict)
{
    return DLHasType(dict, "Pages") || (DLHasNoType(dict) && DLArrayOf(dict->Get("Kids")));
}

DLObjectKey DLKeyOf(const CDPKObjectHandle& handle)
{
    DLObjectKey key;
    const COLObject* object = handle.GetObject();
    if (object && object->IsIndirect()) {
        key.number = object->GetObjectNumber();
        key.generation = object->GetGeneration();
    } else {
        key.address = object;
    }
    return key;
}
