// The form control of a drop-down list of items.
#pragma once

#include "drux/interactive/XPLControl.h"
#include "drux/interactive/XPLFormRecords.h"
#include "drux/schema/Enumerations.h"
#include "foundation/DKTypes.h"
#include "foundation/UnicodeString.h"

#include <cstdint>
#include <vector>

class CXPLDropdownList : public CXPLControl {
public:
    CXPLDropdownList() = default;
    // Frees what it owns.
    ~CXPLDropdownList() override;

    int32_t GetUnitSubtype() const override { return kXPLControlDropdownList; }
    // Without items warning 1162 and 1162; a negative item height warning
    // 1166 and 1166; an item without a value takes its 1-based position;
    // then the control check (a generic failure is 20340711).
    int CompleteLoad(CXPLBaseUnitCollection* collection) override;

    __DK_BOX UIBoundary{0, 0, 0, 0};
    bool ReadOnly = false;
    __XPL_CTRL_LISTITEMS* Items = nullptr;                // owned; null when absent
    CXPLFormBorder* InputFieldBorder = nullptr;            // owned; null when absent
    __XPL_FORMBACKGROUND* InputFieldBackground = nullptr;  // owned; null when absent
    __XPL_FORMTEXTSTYLE* TextStyle = nullptr;              // owned; null when absent
};
