// The form control of a check box with an on, an off and optionally a neutral value.
#pragma once

#include "drux/interactive/XPLControl.h"
#include "drux/interactive/XPLFormRecords.h"
#include "drux/schema/Enumerations.h"
#include "foundation/DKTypes.h"
#include "foundation/UnicodeString.h"

#include <cstdint>
#include <vector>

class CXPLCheckBox : public CXPLControl {
public:
    CXPLCheckBox() = default;
    // Frees what it owns.
    ~CXPLCheckBox() override;

    int32_t GetUnitSubtype() const override { return kXPLControlCheckBox; }

    __DK_BOX UIBoundary{0, 0, 0, 0};
    DK_CHECKBOX_SHAPE_TYPE Shape = DK_CHECKBOX_SHAPE_TYPE(0);
    DK_CHECKBOX_MARK_TYPE Mark = DK_CHECKBOX_MARK_TYPE(0);
    bool AllowNeutral = false;
    CUnicodeString OnValue = CUnicodeString(L"True");
    CUnicodeString OffValue = CUnicodeString(L"False");
    CUnicodeString NeutralValue = CUnicodeString(L"Neutral");
    CXPLFormBorder* UIBorder = nullptr;             // owned; null when absent
    __XPL_FORMBACKGROUND* UIBackground = nullptr;  // owned; null when absent
};
