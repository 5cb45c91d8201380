// The form control of a list box of items.
#pragma once

#include "drux/interactive/XPLControl.h"
#include "drux/interactive/XPLFormRecords.h"
#include "drux/schema/Enumerations.h"
#include "foundation/DKTypes.h"
#include "foundation/UnicodeString.h"

#include <cstdint>
#include <vector>

class CXPLListBox : public CXPLControl {
public:
    CXPLListBox() = default;
    // Frees what it owns.
    ~CXPLListBox() override;

    int32_t GetUnitSubtype() const override { return kXPLControlListBox; }
    // As the drop-down list, with 1163 and 1167.
    int CompleteLoad(CXPLBaseUnitCollection* collection) override;

    __DK_BOX UIBoundary{0, 0, 0, 0};
    bool MultipleSelection = false;
    __XPL_CTRL_LISTITEMS* Items = nullptr;                // owned; null when absent
    CXPLFormBorder* InputFieldBorder = nullptr;            // owned; null when absent
    __XPL_FORMBACKGROUND* InputFieldBackground = nullptr;  // owned; null when absent
    __XPL_FORMTEXTSTYLE* TextStyle = nullptr;              // owned; null when absent
};
