// The form control of a group of radios bound to one value.
#pragma once

#include "drux/interactive/XPLControl.h"
#include "drux/interactive/XPLFormRecords.h"
#include "drux/schema/Enumerations.h"
#include "foundation/DKTypes.h"
#include "foundation/UnicodeString.h"

#include <cstdint>
#include <vector>

class CXPLRadio;

class CXPLRadioGroup : public CXPLControl {
public:
    CXPLRadioGroup() = default;
    // Frees what it owns.
    ~CXPLRadioGroup() override;

    int32_t GetUnitSubtype() const override { return kXPLControlRadioGroup; }
    // Without a radio warning 1161 and 1161; else each radio is checked
    // (unregistered; a generic failure is 20340361), then the group
    // (20340365).
    int CompleteLoad(CXPLBaseUnitCollection* collection) override;

    std::vector<CXPLRadio*>* Radios = nullptr;  // owned, with the radios
};
