// The form control of a field of formatted text.
#pragma once

#include "drux/interactive/XPLControl.h"
#include "drux/interactive/XPLFormRecords.h"
#include "drux/schema/Enumerations.h"
#include "foundation/DKTypes.h"
#include "foundation/UnicodeString.h"

#include <cstdint>
#include <vector>

class CXPLRichTextField : public CXPLControl {
public:
    CXPLRichTextField() = default;
    // Frees what it owns.
    ~CXPLRichTextField() override;

    int32_t GetUnitSubtype() const override { return kXPLControlRichTextField; }

    __DK_BOX UIBoundary{0, 0, 0, 0};
    DK_RICHEDITCONTENT_TYPE ContentType = DK_RICHEDITCONTENT_TYPE(0);
    bool ReadOnly = false;
    bool MultipleLine = false;
    CXPLFormBorder* UIBorder = nullptr;             // owned; null when absent
    __XPL_FORMBACKGROUND* UIBackground = nullptr;  // owned; null when absent
};
