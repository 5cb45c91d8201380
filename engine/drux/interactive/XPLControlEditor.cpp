// The control editor: the common members set, the bound value written into
// the form's data, the binding carried into another document, and the
// common attributes and elements written.
#include "drux/interactive/XPLControl.h"

#include "drux/core/XEKIdentifiers.h"
#include "drux/core/XPLDocContext.h"
#include "drux/core/XPLXMLWriting.h"
#include "drux/interactive/XPLFormsEditor.h"
#include "drux/pages/XPLGraphicRef.h"
#include "drux/pages/XPLGraphicRefEditor.h"
#include "foundation/EosStream.h"
#include "package/xml/XMLWriter.h"

#include <string>

void* CXPLControlEditor::QueryInterface(int32_t identifier)
{
    switch (identifier) {
    case kXEKIIDControlEditor:
        return static_cast<IXEKControlEditor*>(this);
    case kXEKIIDControl:
        return static_cast<IXEKControl*>(GetControl());
    case kXEKIIDGraphicUnitEditor:
        return static_cast<IXEKGraphicUnitEditor*>(this);
    default:
        return CXPLGraphicUnitEditor::QueryInterface(identifier);
    }
}

void CXPLControlEditor::AttachContext(CXPLDocContext& context)
{
    CXPLControl* control = GetControl();
    control->Caption.Context = &context;
    if (control->Caption.TextObjs != nullptr) {
        for (CXPLGraphicRef* reference : *control->Caption.TextObjs) {
            if (CXPLEditorObject* editor = reference != nullptr ? reference->GetEditor() : nullptr)
                editor->AttachContext(context);
        }
    }
    if (control->Border != nullptr)
        control->Border->Context = &context;
    if (!control->Binding.IsEmpty() && context.FormsCopy != nullptr && !context.FormsCopy->FormNames.empty())
        RemapBinding(context.FormsCopy->FormNames);
    CXPLGraphicUnitEditor::AttachContext(context);
}

int CXPLControlEditor::WriteXML(IEosXMLSAXWriter* writer, uint32_t subset, int32_t version)
{
    return kXPLControlWriteKind;
}

int CXPLControlEditor::SetBinding(IXEKForm* form, const wchar_t* path)
{
    if (form == nullptr || path == nullptr || path[0] == 0)
        return 0;
    const wchar_t* name = form->GetName();
    std::wstring binding = name != nullptr ? name : L"";
    binding += L':';
    binding += path;
    GetControl()->Binding = binding.c_str();
    return NotifyChanged();
}

int CXPLControlEditor::SetBoundValue(const wchar_t* value)
{
    CXPLControl* control = GetControl();
    if (!control->NeedsBinding())
        return 0;
    CXPLForms* forms = control->Context != nullptr ? control->Context->Forms : nullptr;
    if (forms == nullptr || control->Binding.IsEmpty())
        return kXPLControlSetValueNoForms;
    auto* editor = static_cast<CXPLFormsEditor*>(forms->GetEditor());
    // A value is a change of the form's data: the document's rights decide.
    if (editor == nullptr || forms->RequestEdit(kXPLEditRequest, reinterpret_cast<void*>(kXPLEditForms)) == 0)
        return kXPLControlSetValueNoForms;
    return EosSiteCode(editor->SetValueByBinding(control->Binding.GetBuffer(), value), kXPLControlSetValue);
}

int CXPLControlEditor::RemapBinding(const std::map<std::wstring, std::wstring>& names)
{
    CXPLControl* control = GetControl();
    const std::wstring binding(control->Binding.GetBuffer(), control->Binding.GetLength());
    const size_t colon = binding.find(L':');
    if (colon == std::wstring::npos || colon == 0 || colon + 1 == binding.size())
        return kXPLControlRemapBinding;
    auto found = names.find(binding.substr(0, colon));
    if (found == names.end())
        return 0;
    control->Binding = (found->second + binding.substr(colon)).c_str();
    NotifyChanged();
    return 0;
}

int CXPLControlEditor::SetWidth(double width)
{
    GetControl()->Width = width;
    const int rc = NotifyChanged();
    UpdateCachedBoundary();
    return rc;
}

int CXPLControlEditor::SetHeight(double height)
{
    GetControl()->Height = height;
    const int rc = NotifyChanged();
    UpdateCachedBoundary();
    return rc;
}

int CXPLControlEditor::SetDisabled(bool disabled)
{
    GetControl()->Disabled = disabled;
    return NotifyChanged();
}

int CXPLControlEditor::SetStyleName(const wchar_t* name)
{
    GetControl()->StyleName = name;
    return NotifyChanged();
}

int CXPLControlEditor::SetPromptText(const wchar_t* text)
{
    GetControl()->PromptText = text;
    return NotifyChanged();
}

CXPLFormBorder* CXPLControlEditor::EnsureBorder(CXPLFormBorder*& border)
{
    if (border == nullptr) {
        border = new CXPLFormBorder();
        // Owned by the control, so that its edits are asked for and
        // reported like the control's own.
        border->SetOwner(GetControl());
        NotifyChanged();
    }
    return border;
}

int CXPLControlEditor::DropBorder(CXPLFormBorder*& border)
{
    if (border == nullptr)
        return 0;
    delete border;
    border = nullptr;
    return NotifyChanged();
}

int CXPLControlEditor::SetBackgroundColorOf(__XPL_FORMBACKGROUND*& background, const DKColorValue& color)
{
    if (background == nullptr) {
        background = new __XPL_FORMBACKGROUND();
        NotifyChanged();
    }
    if (background->Color.Value == nullptr) {
        background->Color.Value = new __DK_COLOR();
        NotifyChanged();
    }
    DKColorFromValue(color, *background->Color.Value);
    return NotifyChanged();
}

int CXPLControlEditor::SetTextStyleOf(__XPL_FORMTEXTSTYLE*& style, const __XEK_FORMTEXTSTYLE& from)
{
    if (style == nullptr) {
        style = new __XPL_FORMTEXTSTYLE();
        NotifyChanged();
    }
    XPLTextStyleFromKit(from, *style);
    return NotifyChanged();
}

int CXPLControlEditor::WriteFlag(IEosXMLSAXWriter* writer, const wchar_t* name, bool flag, int code)
{
    if (flag && XPLWriteAttribute(writer, name, CUnicodeString(L"true")) != 0)
        return code;
    return 0;
}

int CXPLControlEditor::WriteFrameElements(IEosXMLSAXWriter* writer, const wchar_t* borderName,
                                          const CXPLFormBorder* border, int borderCode,
                                          const wchar_t* backgroundName, const __XPL_FORMBACKGROUND* background,
                                          int backgroundCode)
{
    if (border != nullptr) {
        if (int rc = CXPLControlStyleEditor::WriteBorderElement(borderName, border, writer); rc != 0)
            return EosSiteCode(rc, borderCode);
    }
    if (background != nullptr) {
        if (int rc = CXPLControlStyleEditor::WriteBackgroundElement(backgroundName, background, writer); rc != 0)
            return EosSiteCode(rc, backgroundCode);
    }
    return 0;
}

CXPLFormBorder* CXPLControlEditor::GetOrCreateBorder()
{
    return EnsureBorder(GetControl()->Border);
}

int CXPLControlEditor::RemoveBorder()
{
    return DropBorder(GetControl()->Border);
}

int CXPLControlEditor::SetBackgroundColor(const DKColorValue& color)
{
    return SetBackgroundColorOf(GetControl()->Background, color);
}

int CXPLControlEditor::AddCaptionUnit(IXEKGraphicRef** reference)
{
    CXPLControl* control = GetControl();
    if (control->Caption.Owner == nullptr)
        control->Caption.SetOwner(control);
    if (control->Caption.TextObjs == nullptr)
        control->Caption.TextObjs = new std::vector<CXPLGraphicRef*>();
    auto* added = new CXPLGraphicRef();
    added->SetOwner(&control->Caption);
    if (control->Context != nullptr)
        added->ID = control->Context->NewUnitID();
    control->Caption.TextObjs->push_back(added);
    NotifyChanged();
    if (reference != nullptr)
        *reference = static_cast<IXEKGraphicRef*>(added);
    return 0;
}

int CXPLControlEditor::WriteControlAttributes(IEosXMLSAXWriter* writer, uint32_t subset, int32_t version)
{
    if (writer == nullptr)
        return 5;
    const CXPLControl* control = GetControl();
    if (int rc = WriteCommonAttributes(writer, subset, version); rc != 0)
        return EosSiteCode(rc, kXPLControlWriteCommon);
    if (control->Width <= 0 || control->Height <= 0)
        return kXPLControlBadSize;
    if (XPLWriteDoubleAttribute(writer, L"Width", control->Width) != 0)
        return kXPLControlWriteWidth;
    if (XPLWriteDoubleAttribute(writer, L"Height", control->Height) != 0)
        return kXPLControlWriteHeight;
    if (control->Disabled && XPLWriteAttribute(writer, L"Disabled", CUnicodeString(L"true")) != 0)
        return kXPLControlWriteDisabled;
    if (!control->StyleName.IsEmpty() && XPLWriteAttribute(writer, L"StyleName", control->StyleName) != 0)
        return kXPLControlWriteStyleName;
    if (!control->PromptText.IsEmpty() && XPLWriteAttribute(writer, L"PromptText", control->PromptText) != 0)
        return kXPLControlWritePromptText;
    return 0;
}

int CXPLControlEditor::WriteControlElements(IEosXMLSAXWriter* writer, uint32_t subset, int32_t version)
{
    if (writer == nullptr)
        return 5;
    const CXPLControl* control = GetControl();
    if (int rc = WriteCommonElements(writer, subset, version); rc != 0)
        return EosSiteCode(rc, kXPLControlWriteCommonElements);
    if (int rc = writer->StartElement(L"Caption", nullptr); rc != 0)
        return EosSiteCode(rc, kXPLControlWriteCaptionStart);
    if (control->Caption.TextObjs != nullptr) {
        for (CXPLGraphicRef* reference : *control->Caption.TextObjs) {
            if (reference == nullptr)
                continue;
            auto* editor = dynamic_cast<CXPLGraphicRefEditor*>(reference->GetEditor());
            if (editor == nullptr)
                return kXPLControlWriteNoRefEditor;
            if (int rc = writer->StartElement(L"TextObj", nullptr); rc != 0)
                return EosSiteCode(rc, kXPLControlWriteTextObjStart);
            if (int rc = editor->Write(writer, subset, version, nullptr); rc != 0)
                return EosSiteCode(rc, kXPLControlWriteTextObj);
            if (int rc = writer->EndElement(L"TextObj", nullptr); rc != 0)
                return EosSiteCode(rc, kXPLControlWriteTextObjEnd);
        }
    }
    if (int rc = writer->EndElement(L"Caption", nullptr); rc != 0)
        return EosSiteCode(rc, kXPLControlWriteCaptionEnd);
    return WriteFrameElements(writer, L"Border", control->Border, kXPLControlWriteBorder, L"Background",
                              control->Background, kXPLControlWriteBackground);
}
