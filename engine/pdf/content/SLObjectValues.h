// Small readers of PDF values shared by the colour spaces and functions of
// the content layer: what kind of container a handle holds and the numbers
// in it.
#pragma once

#include "pdf/parser/DPKObjectHandle.h"

#include <cstdint>

class COLArray;
class COLDict;
class COLStream;

// True for an integer or a real, inline or held.
bool SLIsNumber(const CDPKObjectHandle& handle);
// The array, dictionary or stream the handle holds, else null.
COLArray* SLAsArray(const CDPKObjectHandle& handle);
COLDict* SLAsDict(const CDPKObjectHandle& handle);
COLStream* SLAsStream(const CDPKObjectHandle& handle);
// The dictionary of a dictionary or of a stream, else null.
COLDict* SLDictOf(const CDPKObjectHandle& handle);
// True when the handle is a name with exactly these bytes.
bool SLNameIs(const CDPKObjectHandle& handle, const char* name);

// Reads the count numbers of the array into out: a number gives its value,
// any other element 0. Nothing is written for a null array.
void SLReadNumbers(const COLArray* array, int32_t count, double* out);
// As SLReadNumbers, but fails (answers false) at the first element that is
// not a number.
bool SLReadStrictNumbers(const COLArray* array, int32_t count, double* out);

// Clamps into lo..hi; a NaN gives lo, so every result is a number.
inline double SLClampTo(double x, double lo, double hi)
{
    if (!(x >= lo))
        return lo;
    return x > hi ? hi : x;
}
// Clamps into 0..1 (NaN gives 0).
inline double SLClamp01(double x) { return SLClampTo(x, 0.0, 1.0); }
