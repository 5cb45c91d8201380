// The form fields of a PDF document: the field dictionaries its interactive
// form lists under "Fields".
#pragma once

#include "pdf/parser/DPKObjectHandle.h"

#include <cstdint>
#include <vector>

// Appends the dictionaries of the form's "Fields" array; 0 when the form
// handle holds no dictionary, else 1.
int32_t DLCollectFormFields(std::vector<CDPKObjectHandle>& fields, const CDPKObjectHandle& acroForm);
