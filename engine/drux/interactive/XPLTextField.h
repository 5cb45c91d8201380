// The form control of a field of plain text.
#pragma once

#include "drux/interactive/XPLControl.h"
#include "drux/interactive/XPLFormRecords.h"
#include "drux/schema/Enumerations.h"
#include "foundation/DKTypes.h"
#include "foundation/UnicodeString.h"

#include <cstdint>
#include <vector>

class CXPLTextField : public CXPLControl {
public:
    CXPLTextField() = default;
    // Frees what it owns.
    ~CXPLTextField() override;

    int32_t GetUnitSubtype() const override { return kXPLControlTextField; }

    __DK_BOX UIBoundary{0, 0, 0, 0};
    bool EchoChar = false;
    bool ReadOnly = false;
    bool NumberOnly = false;
    bool MultipleLine = false;
    bool Vertical = false;
    bool RightToLeft = false;
    double LineSpacing = 0;
    int32_t MaxChars = 0;
    CXPLFormBorder* UIBorder = nullptr;             // owned; null when absent
    __XPL_FORMBACKGROUND* UIBackground = nullptr;  // owned; null when absent
    __XPL_FORMTEXTSTYLE* TextStyle = nullptr;      // owned; null when absent
};
