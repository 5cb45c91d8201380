// The form control of a push button.
#pragma once

#include "drux/interactive/XPLControl.h"
#include "drux/interactive/XPLFormRecords.h"
#include "drux/schema/Enumerations.h"
#include "foundation/DKTypes.h"
#include "foundation/UnicodeString.h"

#include <cstdint>
#include <vector>

class CXPLButton : public CXPLControl {
public:
    int32_t GetUnitSubtype() const override { return kXPLControlButton; }
    bool NeedsBinding() const override { return false; }

    DK_BUTTON_HIGHLIGHTING_TYPE Highlighting = DK_BUTTON_HIGHLIGHTING_TYPE(0);
};
