#include "drux/interactive/XPLControl.h"

#include "drux/core/XPLBaseUnitCollection.h"
#include "drux/core/XPLDocContext.h"
#include "drux/core/XPLOwnedList.h"
#include "drux/core/XPLSingleResource.h"
#include "drux/interactive/XPLButton.h"
#include "drux/interactive/XPLCheckBox.h"
#include "drux/interactive/XPLDropdownList.h"
#include "drux/interactive/XPLImageField.h"
#include "drux/interactive/XPLListBox.h"
#include "drux/interactive/XPLRadio.h"
#include "drux/interactive/XPLRadioGroup.h"
#include "drux/interactive/XPLRichTextField.h"
#include "drux/interactive/XPLTextField.h"
#include "drux/pages/XPLGraphicRef.h"
#include "foundation/EosStream.h"
#include "foundation/NumberText.h"

#include <string>

CXPLControl::~CXPLControl()
{
    delete Border;
    Border = nullptr;
    delete Background;
    Background = nullptr;
}

bool CXPLControl::GetBoundary(const CXPLDrawParam* drawParam, __DK_BOX* box)
{
    if (box == nullptr)
        return false;
    *box = __DK_BOX{0, 0, Width, Height};
    return true;
}

void CXPLControl::LogWarning(int code) const
{
    if (Context != nullptr)
        Context->ParseLog.AddWarningNumber(code, ID);
}

int CXPLControl::CompleteLoad(CXPLBaseUnitCollection* collection)
{
    return CheckControl(collection, true);
}

int CXPLControl::CheckControl(CXPLBaseUnitCollection* collection, bool registerUnit)
{
    if (Width <= 0 || Height <= 0) {
        LogWarning(kXPLControlBadSize);
        return kXPLControlBadSize;
    }
    if (NeedsBinding() && Binding.IsEmpty()) {
        LogWarning(kXPLControlNoBinding);
        return kXPLControlNoBinding;
    }
    if (registerUnit) {
        const int rc = EosSiteCode(ResolveResources(collection), kXPLControlRegister);
        if (rc != 0)
            return rc;
    }
    const CXPLSingleResource* resource = collection != nullptr ? collection->Resource : nullptr;
    std::vector<CXPLGraphicRef*>* objects = Caption.TextObjs;
    if (objects != nullptr) {
        for (auto it = objects->begin(); it != objects->end();) {
            CXPLGraphicRef* object = *it;
            if (object != nullptr && resource != nullptr && resource->FindUnit(object->BaseRef, kXPLUnitText) != nullptr) {
                ++it;
                continue;
            }
            LogWarning(kXPLControlBadTextObj);
            delete object;
            it = objects->erase(it);
        }
    }
    return 0;
}

// ---- The kinds ------------------------------------------------------------------

CXPLImageField::~CXPLImageField()
{
    delete UIBorder;
    delete UIBackground;
}

CXPLCheckBox::~CXPLCheckBox()
{
    delete UIBorder;
    delete UIBackground;
}

CXPLRadio::~CXPLRadio()
{
    delete UIBorder;
    delete UIBackground;
}

CXPLTextField::~CXPLTextField()
{
    delete UIBorder;
    delete UIBackground;
    delete TextStyle;
}

CXPLRichTextField::~CXPLRichTextField()
{
    delete UIBorder;
    delete UIBackground;
}

CXPLRadioGroup::~CXPLRadioGroup()
{
    XPLDeleteOwnedList(Radios);
}

int CXPLRadioGroup::CompleteLoad(CXPLBaseUnitCollection* collection)
{
    if (Radios == nullptr || Radios->empty()) {
        LogWarning(kXPLControlNoRadio);
        return kXPLControlNoRadio;
    }
    for (CXPLRadio* radio : *Radios) {
        if (radio == nullptr)
            return kXPLRadioGroupNoRadio;
        const int rc = radio->CheckControl(collection, false);
        if (rc != 0)
            return EosSiteCode(rc, kXPLRadioGroupRadio);
    }
    return EosSiteCode(CheckControl(collection, true), kXPLRadioGroupRegister);
}

int CXPLControl::CompleteListControl(CXPLBaseUnitCollection* collection, __XPL_CTRL_LISTITEMS* items,
                                     int noItemCode, int badHeightCode)
{
    int rc = 0;
    if (items == nullptr || items->Items == nullptr || items->Items->empty())
        rc = noItemCode;
    else if (items->ItemHeight < 0)
        rc = badHeightCode;
    if (rc != 0) {
        LogWarning(rc);
        return rc;
    }
    size_t position = 0;
    for (__XPL_CTRL_LISTITEM* item : *items->Items) {
        ++position;
        if (item != nullptr && item->ItemValue.IsEmpty())
            item->ItemValue = IntegerWideText(int64_t(position)).c_str();
    }
    return EosSiteCode(CheckControl(collection, true), kXPLDropdownRegister);
}

CXPLDropdownList::~CXPLDropdownList()
{
    delete Items;
    delete InputFieldBorder;
    delete InputFieldBackground;
    delete TextStyle;
}

int CXPLDropdownList::CompleteLoad(CXPLBaseUnitCollection* collection)
{
    return CompleteListControl(collection, Items, kXPLControlNoDropdownItem, kXPLControlBadDropdownItemHeight);
}

CXPLListBox::~CXPLListBox()
{
    delete Items;
    delete InputFieldBorder;
    delete InputFieldBackground;
    delete TextStyle;
}

int CXPLListBox::CompleteLoad(CXPLBaseUnitCollection* collection)
{
    return CompleteListControl(collection, Items, kXPLControlNoListItem, kXPLControlBadListItemHeight);
}
