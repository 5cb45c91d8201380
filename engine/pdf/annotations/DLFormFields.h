// The kinds of the fields of a PDF document's interactive form, collected
// from the form's "Fields" array when the document opens.
#pragma once

#include "pdf/parser/DPKObjectHandle.h"

#include <cstdint>
#include <vector>

// Field kinds.
enum : int32_t {
    kDLFieldButton = 1,     // FT /Btn
    kDLFieldText = 2,       // FT /Tx
    kDLFieldChoice = 3,     // FT /Ch
    kDLFieldSignature = 4,  // FT /Sig
    kDLFieldUnknown = 5,
};

// The kind of the field dictionary's own FT (not inherited): 1 and the kind
// for the four names; 1 with the kind unchanged when FT is missing or not a
// name; 0 with the kind unchanged for another name or a null handle.
int32_t DLGetFormFieldType(int32_t* kind, const CDPKObjectHandle& field);
// Appends one kind per dictionary of the form's "Fields" array (unknown
// unless its FT names one); 0 when the form handle holds nothing, else 1
// (also without Fields).
int32_t DLCollectFormFields(std::vector<int32_t>& kinds, const CDPKObjectHandle& acroForm);
