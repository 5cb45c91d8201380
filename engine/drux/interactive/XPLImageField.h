// The form control of a field that shows an image the user picks.
#pragma once

#include "drux/interactive/XPLControl.h"
#include "drux/interactive/XPLFormRecords.h"
#include "drux/schema/Enumerations.h"
#include "foundation/DKTypes.h"
#include "foundation/UnicodeString.h"

#include <cstdint>
#include <vector>

class CXPLImageField : public CXPLControl {
public:
    CXPLImageField() = default;
    // Frees what it owns.
    ~CXPLImageField() override;

    int32_t GetUnitSubtype() const override { return kXPLControlImageField; }

    __DK_BOX UIBoundary{0, 0, 0, 0};
    bool ScaleToFit = false;
    bool Anisotropic = false;
    CXPLFormBorder* UIBorder = nullptr;             // owned; null when absent
    __XPL_FORMBACKGROUND* UIBackground = nullptr;  // owned; null when absent
};
