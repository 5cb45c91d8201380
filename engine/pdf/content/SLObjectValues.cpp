/*
 * Classifies the value behind an object handle and unpacks it, so that callers get a typed
 * pointer, a number or a refusal instead of casting for themselves. The casts rest on the kind
 * tests made just before them, and the two array readers pass each element through SLIsNumber
 * before taking its value.
 */
#include "pdf/content/SLObjectValues.h"

#include "pdf/parser/OLArray.h"
#include "pdf/parser/OLDict.h"
#include "pdf/parser/OLStream.h"

#include <cstring>

bool SLIsNumber(const CDPKObjectHandle& handle)
{
    const int32_t kind = handle.GetValueKind();
    if (kind != kOLKindInteger && kind != kOLKindReal)
        return false;
    // A held kind with no object carries no value.
    return (handle.GetKind() & 1) == 0 || handle.GetObject() != nullptr;
}

COLArray* SLAsArray(const CDPKObjectHandle& handle)
{
    // Odd kinds mark held objects, so matching the container's kind plus one is what makes the
    // cast valid.
    return handle.GetKind() == kOLKindArray + 1 ? static_cast<COLArray*>(handle.GetObject()) : nullptr;
}

COLDict* SLAsDict(const CDPKObjectHandle& handle)
{
    return DPKDictOf(handle);
}

COLStream* SLAsStream(const CDPKObjectHandle& handle)
{
    return handle.GetKind() == kOLKindStream + 1 ? static_cast<COLStream*>(handle.GetObject())
                                                 : nullptr;
}

COLDict* SLDictOf(const CDPKObjectHandle& handle)
{
    if (COLDict* dict = SLAsDict(handle))
        return dict;
    if (COLStream* stream = SLAsStream(handle))
        return SLAsDict(stream->GetDict());
    return nullptr;
}

bool SLNameIs(const CDPKObjectHandle& handle, const char* name)
{
    if (!handle.IsName())
        return false;
    const char* text = handle.GetName();
    return text && std::strcmp(text, name) == 0;
}

void SLReadNumbers(const COLArray* array, int32_t count, double* out)
{
    if (!array)
        return;
    for (int32_t i = 0; i < count; ++i) {
        const CDPKObjectHandle item = array->GetAt(i);
        // For [1 /A 3] and a count of 3, out becomes 1, 0, 3.
        out[i] = SLIsNumber(item) ? item.GetNumber() : 0.0;
    }
}

bool SLReadStrictNumbers(const COLArray* array, int32_t count, double* out)
{
    if (!array)
        return false;
    for (int32_t i = 0; i < count; ++i) {
        const CDPKObjectHandle item = array->GetAt(i);
        if (!SLIsNumber(item))
            return false;
        // Elements ahead of a failure are already stored: [1 /A 3] sets out[0] to 1 and then
        // answers false.
        out[i] = item.GetNumber();
    }
    return true;
}
