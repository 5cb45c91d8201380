// The form control of one radio of a radio group; it belongs to its group and is not registered by ID.
#pragma once

#include "drux/interactive/XPLControl.h"
#include "drux/interactive/XPLFormRecords.h"
#include "drux/schema/Enumerations.h"
#include "foundation/DKTypes.h"
#include "foundation/UnicodeString.h"

#include <cstdint>
#include <vector>

class CXPLRadio : public CXPLControl {
public:
    CXPLRadio() = default;
    // Frees what it owns.
    ~CXPLRadio() override;

    int32_t GetUnitSubtype() const override { return kXPLControlRadio; }
    bool NeedsBinding() const override { return false; }
    // A radio's own element end does nothing: its group checks it. 0.
    int CompleteLoad(CXPLBaseUnitCollection* collection) override { return 0; }

    __DK_BOX UIBoundary{0, 0, 0, 0};
    __DK_POS Pos{0, 0};
    CUnicodeString Value;
    DK_RADIO_SHAPE_TYPE Shape = DK_RADIO_SHAPE_TYPE(0);
    DK_RADIO_MARK_TYPE Mark = DK_RADIO_MARK_TYPE(0);
    CXPLFormBorder* UIBorder = nullptr;             // owned; null when absent
    __XPL_FORMBACKGROUND* UIBackground = nullptr;  // owned; null when absent
};
