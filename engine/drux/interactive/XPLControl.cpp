/*
 * Checks a form control at the end of its element, resolves its caption, reads its bound value and
 * hands out its editor. CompleteLoad and CompleteListControl both lead to CheckControl, which
 * tests size and binding before it registers the unit and resolves the caption. Rejected input is
 * logged in the context's parse log, and apart from dropped caption references its code is also
 * returned. Values come from the context's forms, so a control without a context has none.
 */
#include "drux/interactive/XPLControl.h"

#include "drux/core/XEKIdentifiers.h"
#include "drux/core/XPLBaseUnitCollection.h"
#include "drux/core/XPLDocContext.h"
#include "drux/core/XPLOwnedList.h"
#include "drux/core/XPLSingleResource.h"
#include "drux/interactive/XPLFormRecords.h"
#include "drux/pages/XPLGraphicRef.h"
#include "drux/pages/XPLResourceLookup.h"
#include "foundation/EosStream.h"
#include "foundation/NumberText.h"

#include <string>

CXPLControl::~CXPLControl()
{
    // Destructors of derived kinds run before this one and free their own UI frames, so the frame
    // here is freed separately.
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

CXPLControlEditor* CXPLControl::NewEditor()
{
    return new CXPLControlEditor(this);
}

CXPLEditorObject* CXPLControl::GetEditor()
{
    // Permission is asked only until an editor exists; later calls return the same one without a
    // new request.
    if (Editor != nullptr)
        return Editor;
    if (RequestEdit(kXPLEditRequest, nullptr) == 0)
        return nullptr;
    Editor = NewEditor();
    return Editor;
}

void* CXPLControl::QueryInterface(int32_t identifier)
{
    switch (identifier) {
    case kXEKIIDControl:
        return static_cast<IXEKControl*>(this);
    case kXEKIIDGraphicUnit:
        return static_cast<IXEKGraphicUnit*>(this);
    case kXEKIIDControlEditor: {
        auto* editor = static_cast<CXPLControlEditor*>(GetEditor());
        return editor != nullptr ? static_cast<IXEKControlEditor*>(editor) : nullptr;
    }
    default:
        return CXPLGraphicUnit::QueryInterface(identifier);
    }
}

void CXPLControl::LogWarning(int code) const
{
    // Without a context the warning is dropped, but callers still return their code.
    if (Context != nullptr)
        Context->ParseLog.AddWarningNumber(code, ID);
}

int CXPLControl::CompleteLoad(CXPLBaseUnitCollection* collection)
{
    return CheckControl(collection, true);
}

int CXPLControl::CheckControl(CXPLBaseUnitCollection* collection, bool registerUnit)
{
    // Zero is refused as well as negative sizes. Both tests come before registration, so a control
    // that fails them is never registered by this call.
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
    // Without a collection the lookup is null, and every caption reference is then dropped.
    // Dropped references do not fail the control.
    ResolveCaption(collection != nullptr ? collection->Resource : nullptr);
    return 0;
}

void CXPLControl::ResolveCaption(IXPLResourceLookup* resources)
{
    std::vector<CXPLGraphicRef*>* objects = Caption.TextObjs;
    if (objects == nullptr)
        return;
    for (auto it = objects->begin(); it != objects->end();) {
        CXPLGraphicRef* object = *it;
        // Only a text unit of the resources can be a caption's unit.
        const CXPLBaseUnit* unit =
            object != nullptr && resources != nullptr ? resources->FindUnit(object->BaseRef, kXPLUnitText) : nullptr;
        // The kind is checked again on the unit actually bound, since FindUnit only looked at the
        // reference's target beforehand.
        if (unit != nullptr && object->BindReference(resources, 0) == 0 && object->GetUnit() != nullptr &&
            object->GetUnit()->GetUnitKind() == kXPLUnitText) {
            object->ReleaseClips();
            ++it;
            continue;
        }
        LogWarning(kXPLControlBadTextObj);
        // The list owns its references, so the object is deleted before its slot is erased. Erase
        // returns the next position, which is why only the kept branch advances. Of three
        // references with a bad second one, the first and third stay in order.
        delete object;
        it = objects->erase(it);
    }
    // An emptied list is removed, so a null TextObjs is what stands for no caption after this.
    if (objects->empty()) {
        delete objects;
        Caption.TextObjs = nullptr;
    }
}

int CXPLControl::GetBoundValue(const wchar_t** value)
{
    // Cleared first, so a caller sees null when there are no forms or no binding.
    if (value != nullptr)
        *value = nullptr;
    CXPLForms* forms = Context != nullptr ? Context->Forms : nullptr;
    if (forms == nullptr || Binding.IsEmpty())
        return kXPLControlNoValue;
    return EosSiteCode(forms->GetValue(Binding.GetBuffer(), value), kXPLControlValue);
}

uint32_t CXPLControl::GetCaptionCount()
{
    return Caption.TextObjs != nullptr ? static_cast<uint32_t>(Caption.TextObjs->size()) : 0;
}

CXPLGraphicRef* CXPLControl::GetCaptionRef(uint32_t index) const
{
    if (Caption.TextObjs == nullptr || index >= Caption.TextObjs->size())
        return nullptr;
    return (*Caption.TextObjs)[index];
}

IXEKGraphicRef* CXPLControl::GetCaptionUnit(uint32_t index)
{
    CXPLGraphicRef* reference = GetCaptionRef(index);
    return reference != nullptr ? static_cast<IXEKGraphicRef*>(reference) : nullptr;
}

// ---- The list kinds' end check -------------------------------------------------------

int CXPLControl::CompleteListControl(CXPLBaseUnitCollection* collection, __XPL_CTRL_LISTITEMS* items,
                                     int noItemCode, int badHeightCode, int registerCode)
{
    int rc = 0;
    // Missing items take precedence over a bad height. A height of 0 passes.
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
        // Counted for every slot, including null items and those with a value: in "a", "", "c" the
        // empty one becomes "2".
        ++position;
        if (item != nullptr && item->ItemValue.IsEmpty())
            item->ItemValue = IntegerWideText(int64_t(position)).c_str();
    }
    // Runs after the values are filled in, so they stay filled even if this check fails.
    return EosSiteCode(CheckControl(collection, true), registerCode);
}
