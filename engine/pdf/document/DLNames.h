// Small readers of the PDF document layer: a handle's dictionary, array or
// string, and the test of a dictionary's Type.
#pragma once

#include "pdf/parser/DPKObjectHandle.h"

class COLArray;
class COLDict;

// The dictionary or array the handle holds, or null.
COLDict* DLDictOf(const CDPKObjectHandle& handle);
COLArray* DLArrayOf(const CDPKObjectHandle& handle);
// True when the dictionary's Type is the name.
bool DLHasType(const COLDict* dict, const char* type);
