// The forms editor and the form editor: forms and styles added, removed
// and copied, values set by binding, and the forms part and the form data
// parts written.
#include "drux/interactive/XPLFormsEditor.h"

#include "drux/core/XEKIdentifiers.h"
#include "drux/core/XPLDocContext.h"
#include "drux/core/XPLFileData.h"
#include "drux/core/XPLRoadMap.h"
#include "drux/core/XPLXMLWriting.h"
#include "foundation/EosStream.h"
#include "package/xda/XDAContainer.h"
#include "package/xml/XMLWriter.h"
#include "drux/security/XPLModelStream.h"

#include <string>

// ---- Writing editors -----------------------------------------------------------------

CXPLEditorObject* CXPLForms::GetWritingEditor()
{
    if (Editor == nullptr)
        Editor = new CXPLFormsEditor(this);
    return Editor;
}

CXPLEditorObject* CXPLForm::GetWritingEditor()
{
    if (Editor == nullptr)
        Editor = new CXPLFormEditor(this);
    return Editor;
}

CXPLEditorObject* CXPLControlStyle::GetWritingEditor()
{
    if (Editor == nullptr)
        Editor = new CXPLControlStyleEditor(this);
    return Editor;
}

// ---- CXPLFormsEditor -----------------------------------------------------------------

namespace {

std::wstring FormsWide(const CUnicodeString& text)
{
    return std::wstring(text.GetBuffer(), text.GetLength());
}

// Whether a form of the list (indexed or not) has the name.
bool FormsNameTaken(const CXPLForms* forms, const std::wstring& name)
{
    if (forms->Forms == nullptr)
        return false;
    for (const CXPLForm* form : *forms->Forms) {
        if (form != nullptr && FormsWide(form->Name) == name)
            return true;
    }
    return false;
}

bool FormsStyleNameTaken(const CXPLForms* forms, const std::wstring& name)
{
    if (forms->ControlStyles == nullptr)
        return false;
    for (const CXPLControlStyle* style : *forms->ControlStyles) {
        if (style != nullptr && FormsWide(style->Name) == name)
            return true;
    }
    return false;
}

// The name itself while it is free, else name-1, name-2, ...
template <typename Taken>
std::wstring FormsFreeName(const std::wstring& name, Taken taken)
{
    std::wstring candidate = name;
    for (uint64_t n = 1; taken(candidate); ++n)
        candidate = name + L"-" + std::to_wstring(n);
    return candidate;
}

// Removes a data part of a removed form from the package, when it lies in
// the document's folder and is there.
void FormsRemoveDataPart(const CXPLForms* forms, const CUnicodeString& path)
{
    CXPLDocContext* context = forms->Context;
    druxns::IEosContainer* container = context != nullptr ? context->GetContainer() : nullptr;
    if (container == nullptr || path.IsEmpty() || !forms->IsDataPathAllowed(path))
        return;
    if (container->GetEntryType(path.GetBuffer()) != 0)
        container->RemoveEntry(path.GetBuffer());
}

}  // namespace

void* CXPLFormsEditor::QueryInterface(int32_t identifier)
{
    if (identifier == kXEKIIDFormsEditor)
        return static_cast<IXEKFormsEditor*>(this);
    if (identifier == kXEKIIDForms)
        return static_cast<IXEKForms*>(GetForms());
    return GetForms()->QueryInterface(identifier);
}

bool CXPLFormsEditor::Granted(intptr_t argument)
{
    return GetForms()->RequestEdit(kXPLEditRequest, reinterpret_cast<void*>(argument)) != 0;
}

int CXPLFormsEditor::SetValueByBinding(const wchar_t* binding, const wchar_t* value)
{
    if (!Granted(kXPLEditForms))
        return kXPLFormsEditRefused;
    CUnicodeString path;
    CXPLForm* form = GetForms()->ResolveBinding(binding, &path);
    auto* formEditor = form != nullptr ? static_cast<CXPLFormEditor*>(form->GetEditor()) : nullptr;
    if (formEditor == nullptr)
        return kXPLFormsBindingNoForm;
    bool created = false;
    if (form->EnsureFormData(&created) != 0)
        return kXPLFormsBindingNoForm;
    if (created)
        formEditor->NotifyChanged();
    if (form->Data->SetValue(path, CUnicodeString(value != nullptr ? value : L"")) != 0)
        return kXPLFormsBindingPath;
    formEditor->NotifyChanged();
    return 0;
}

CXPLForm* CXPLFormsEditor::AddForm(const wchar_t* name)
{
    CXPLForms* forms = GetForms();
    if (!Granted(kXPLEditForms) || !XPLIsValidFormName(name) || FormsNameTaken(forms, name))
        return nullptr;
    auto* form = new CXPLForm();
    form->SetOwner(forms);
    if (forms->Context != nullptr)
        form->ID = forms->Context->NewUnitID();
    auto* editor = static_cast<CXPLFormEditor*>(form->GetEditor());
    if (editor == nullptr) {
        delete form;
        return nullptr;
    }
    form->Name = name;
    editor->EnsureDefaultFormData();
    if (forms->Forms == nullptr)
        forms->Forms = new std::vector<CXPLForm*>();
    forms->Forms->push_back(form);
    forms->FormsByName[name] = form;
    NotifyChanged();
    return form;
}

int CXPLFormsEditor::RemoveForm(uint32_t index)
{
    if (!Granted(kXPLEditForms))
        return kXPLFormsEditRefused;
    CXPLForms* forms = GetForms();
    if (forms->Forms == nullptr || index >= forms->Forms->size())
        return kXPLFormsRemoveIndex;
    CXPLForm* form = (*forms->Forms)[index];
    forms->Forms->erase(forms->Forms->begin() + index);
    if (form != nullptr) {
        const std::wstring name = FormsWide(form->Name);
        auto indexed = forms->FormsByName.find(name);
        if (indexed != forms->FormsByName.end() && indexed->second == form) {
            forms->FormsByName.erase(indexed);
            // A later form of the same name, left out of the index, now
            // answers to it.
            for (CXPLForm* other : *forms->Forms) {
                if (other != nullptr && FormsWide(other->Name) == name) {
                    forms->FormsByName[name] = other;
                    break;
                }
            }
        }
        FormsRemoveDataPart(forms, form->FormData.GetPath());
        FormsRemoveDataPart(forms, form->DefaultFormData.GetPath());
        delete form;
    }
    NotifyChanged();
    return 0;
}

int CXPLFormsEditor::RemoveFormByName(const wchar_t* name)
{
    if (!Granted(kXPLEditForms))
        return kXPLFormsEditRefused;
    CXPLForms* forms = GetForms();
    if (name == nullptr || forms->Forms == nullptr)
        return kXPLFormsRemoveByNameArguments;
    for (size_t i = 0; i < forms->Forms->size(); ++i) {
        const CXPLForm* form = (*forms->Forms)[i];
        if (form != nullptr && form->Name == name)
            return EosSiteCode(RemoveForm(static_cast<uint32_t>(i)), kXPLFormsRemoveByName);
    }
    return kXPLFormsRemoveByNameNone;
}

CXPLControlStyle* CXPLFormsEditor::AddControlStyle(const wchar_t* name)
{
    CXPLForms* forms = GetForms();
    if (!Granted(kXPLEditControlStyles) || name == nullptr || name[0] == 0 || FormsStyleNameTaken(forms, name))
        return nullptr;
    auto* style = new CXPLControlStyle();
    style->SetOwner(forms);
    auto* editor = static_cast<CXPLControlStyleEditor*>(style->GetEditor());
    if (editor == nullptr) {
        delete style;
        return nullptr;
    }
    editor->SetName(name);
    editor->CreateDefaults();
    if (forms->ControlStyles == nullptr)
        forms->ControlStyles = new std::vector<CXPLControlStyle*>();
    forms->ControlStyles->push_back(style);
    forms->StylesByName[name] = style;
    NotifyChanged();
    return style;
}

int CXPLFormsEditor::RemoveControlStyle(uint32_t index)
{
    if (!Granted(kXPLEditControlStyles))
        return kXPLFormsEditRefused;
    CXPLForms* forms = GetForms();
    if (forms->ControlStyles == nullptr || index >= forms->ControlStyles->size())
        return kXPLStylesRemoveIndex;
    CXPLControlStyle* style = (*forms->ControlStyles)[index];
    forms->ControlStyles->erase(forms->ControlStyles->begin() + index);
    if (style != nullptr) {
        auto indexed = forms->StylesByName.find(FormsWide(style->Name));
        if (indexed != forms->StylesByName.end() && indexed->second == style)
            forms->StylesByName.erase(indexed);
        delete style;
    }
    NotifyChanged();
    return 0;
}

int CXPLFormsEditor::RemoveControlStyleByName(const wchar_t* name)
{
    if (!Granted(kXPLEditControlStyles))
        return kXPLFormsEditRefused;
    CXPLForms* forms = GetForms();
    if (name == nullptr || forms->ControlStyles == nullptr)
        return kXPLStylesRemoveByNameArguments;
    for (size_t i = 0; i < forms->ControlStyles->size(); ++i) {
        const CXPLControlStyle* style = (*forms->ControlStyles)[i];
        if (style != nullptr && style->Name == name)
            return EosSiteCode(RemoveControlStyle(static_cast<uint32_t>(i)), kXPLStylesRemoveByName);
    }
    return 0;
}

// ---- Copying -------------------------------------------------------------------------

int CXPLFormsEditor::CopyForms(CXPLForms* source, XPLFormsCopyContext& copy)
{
    if (!Granted(kXPLEditForms))
        return kXPLFormsEditRefused;
    if (source == nullptr)
        return 5;
    if (source->Forms != nullptr) {
        for (CXPLForm* form : *source->Forms) {
            if (form == nullptr)
                return kXPLFormsCopyNoForm;
            if (int rc = CopyForm(form, copy); rc != 0)
                return EosSiteCode(rc, kXPLFormsCopyForm);
        }
    }
    if (source->ControlStyles != nullptr) {
        for (CXPLControlStyle* style : *source->ControlStyles) {
            if (style == nullptr)
                return kXPLFormsCopyNoStyle;
            if (int rc = CopyControlStyle(style, copy); rc != 0)
                return rc;
        }
    }
    NotifyChanged();
    return 0;
}

int CXPLFormsEditor::CopyForm(CXPLForm* source, XPLFormsCopyContext& copy)
{
    CXPLForms* forms = GetForms();
    if (!XPLIsValidFormName(source->Name.GetBuffer()))
        return kXPLFormsCopyBadName;
    const std::wstring name = FormsWide(source->Name);
    const std::wstring fresh =
        FormsFreeName(name, [forms](const std::wstring& candidate) { return FormsNameTaken(forms, candidate); });
    if (fresh != name)
        copy.FormNames[name] = fresh;
    CXPLForm* form = AddForm(fresh.c_str());
    auto* editor = form != nullptr ? static_cast<CXPLFormEditor*>(form->GetEditor()) : nullptr;
    if (editor == nullptr)
        return kXPLFormsCopyAdd;
    // The bytes stored in the source's parts, not changes it has not saved.
    XPLFileData data;
    if (source->ReadFormData(&data) == 0) {
        const int rc = editor->LoadFormDataText(data.Data, data.Length);
        source->FreeData(&data);
        if (rc != 0)
            return EosSiteCode(rc, kXPLFormsCopyData);
    }
    XPLFileData defaults;
    if (int rc = source->ReadDefaultFormData(&defaults); rc != 0)
        return EosSiteCode(rc, kXPLFormsCopyReadDefault);
    const int rc = editor->LoadDefaultFormDataText(defaults.Data, defaults.Length);
    source->FreeData(&defaults);
    if (rc != 0)
        return EosSiteCode(rc, kXPLFormsCopyDefault);
    editor->NotifyChanged();
    return 0;
}

int CXPLFormsEditor::CopyControlStyle(CXPLControlStyle* source, XPLFormsCopyContext& copy)
{
    // A style without a name could not be written: it stays behind.
    if (source->Name.IsEmpty())
        return 0;
    CXPLForms* forms = GetForms();
    const std::wstring name = FormsWide(source->Name);
    const std::wstring fresh = FormsFreeName(
        name, [forms](const std::wstring& candidate) { return FormsStyleNameTaken(forms, candidate); });
    if (fresh != name)
        copy.StyleNames[name] = fresh;
    auto* style = new CXPLControlStyle();
    style->SetOwner(forms);
    style->Name = fresh.c_str();
    style->Border = source->Border != nullptr ? source->Border->Clone() : nullptr;
    style->UIBorder = source->UIBorder != nullptr ? source->UIBorder->Clone() : nullptr;
    for (CXPLFormBorder* border : {style->Border, style->UIBorder}) {
        if (border != nullptr)
            border->SetOwner(style);
    }
    style->Background = source->Background != nullptr ? source->Background->Clone() : nullptr;
    style->UIBackground = source->UIBackground != nullptr ? source->UIBackground->Clone() : nullptr;
    if (source->TextStyle != nullptr)
        style->TextStyle = new __XPL_FORMTEXTSTYLE(*source->TextStyle);
    auto* editor = static_cast<CXPLControlStyleEditor*>(style->GetWritingEditor());
    editor->CreateDefaults();
    if (forms->Context != nullptr)
        editor->AttachContext(*forms->Context, copy.Scale);
    if (forms->ControlStyles == nullptr)
        forms->ControlStyles = new std::vector<CXPLControlStyle*>();
    forms->ControlStyles->push_back(style);
    forms->StylesByName[fresh] = style;
    NotifyChanged();
    return 0;
}

// ---- Writing -------------------------------------------------------------------------

int CXPLFormsEditor::WritePart(uint32_t subset, int32_t version)
{
    if (subset != kXPLSubsetFull)
        return kXPLFormsWriteSubset;
    if (version < 257)
        return kXPLFormsWriteVersion;
    CXPLForms* forms = GetForms();
    CXPLDocContext* context = forms->Context;
    if (forms->PartName.IsEmpty())
        return kXPLFormsWriteNoPartName;
    // The part is written whole into memory first, so that a failure
    // leaves the stored part as it was.
    XPLModelStreamPtr stream = XPLNewModelStream();
    if (stream == nullptr)
        return kXPLFormsWriteStream;
    if (int rc = WriteXML(stream.get()); rc != 0)
        return EosSiteCode(rc, kXPLFormsWriteXML);
    if (context == nullptr)
        return kXPLFormsWritePart;
    if (Guard.Modified || context->RewriteAll) {
        const XPLCryptInfo crypt = context->GetSavePartCryptInfo(0, forms->PartName, 0);
        if (int rc = context->WritePartFromStream(forms->PartName, stream.get(), crypt, kXPLPartEncoding); rc != 0)
            return EosSiteCode(rc, kXPLFormsWritePart);
    }
    // A copy into another package leaves these forms as unsaved as they were.
    if (!context->IsSavingToTarget())
        EndChange();
    return 0;
}

int CXPLFormsEditor::WriteXML(IEosStream* stream)
{
    CXPLForms* forms = GetForms();
    std::unique_ptr<IEosXMLSAXWriter> writer(CreateXMLSAXStreamWriter(stream, forms->PartName));
    if (writer == nullptr)
        return kXPLFormsXMLNoWriter;
    IEosXMLSAXWriter* xml = writer.get();
    EosXMLWriterOptions options;
    options.noBOM = 1;
    if (int rc = xml->StartDocument(&options); rc != 0)
        return EosSiteCode(rc, kXPLFormsXMLStart);
    if (int rc = xml->StartElement(L"Forms", nullptr); rc != 0)
        return EosSiteCode(rc, kXPLFormsXMLForms);
    if (forms->Forms == nullptr || forms->Forms->empty())
        return kXPLFormsXMLNoForms;
    for (CXPLForm* form : *forms->Forms) {
        if (form == nullptr)
            continue;
        auto* editor = static_cast<CXPLFormEditor*>(form->GetWritingEditor());
        if (editor == nullptr)
            return kXPLFormsXMLNoFormEditor;
        if (int rc = xml->StartElement(L"Form", nullptr); rc != 0)
            return EosSiteCode(rc, kXPLFormsXMLFormStart);
        if (int rc = editor->Write(xml); rc != 0)
            return EosSiteCode(rc, kXPLFormsXMLForm);
        if (int rc = xml->EndElement(L"Form", nullptr); rc != 0)
            return EosSiteCode(rc, kXPLFormsXMLFormEnd);
    }
    if (forms->ControlStyles != nullptr) {
        for (CXPLControlStyle* style : *forms->ControlStyles) {
            if (style == nullptr)
                continue;
            auto* editor = static_cast<CXPLControlStyleEditor*>(style->GetWritingEditor());
            if (editor == nullptr)
                return kXPLFormsXMLNoStyleEditor;
            if (int rc = xml->StartElement(L"ControlStyle", nullptr); rc != 0)
                return EosSiteCode(rc, kXPLFormsXMLStyleStart);
            if (int rc = editor->Write(xml); rc != 0)
                return EosSiteCode(rc, kXPLFormsXMLStyle);
            if (int rc = xml->EndElement(L"ControlStyle", nullptr); rc != 0)
                return EosSiteCode(rc, kXPLFormsXMLStyleEnd);
        }
    }
    if (int rc = xml->EndElement(L"Forms", nullptr); rc != 0)
        return EosSiteCode(rc, kXPLFormsXMLFormsEnd);
    if (int rc = xml->EndDocument(); rc != 0)
        return EosSiteCode(rc, kXPLFormsXMLEnd);
    return 0;
}

// ---- CXPLFormEditor ------------------------------------------------------------------

void* CXPLFormEditor::QueryInterface(int32_t identifier)
{
    if (identifier == kXEKIIDFormEditor)
        return static_cast<IXEKFormEditor*>(this);
    if (identifier == kXEKIIDForm)
        return static_cast<IXEKForm*>(GetForm());
    return CXPLBaseUnitEditor::QueryInterface(identifier);
}

int CXPLFormEditor::SetName(const wchar_t* name)
{
    CXPLForm* form = GetForm();
    if (form->RequestEdit(kXPLEditRequest, nullptr) == 0)
        return kXPLFormEditRefused;
    if (!XPLIsValidFormName(name))
        return kXPLFormEditBadName;
    auto* forms = dynamic_cast<CXPLForms*>(form->Owner);
    const std::wstring wanted(name);
    const std::wstring old = FormsWide(form->Name);
    if (wanted == old)
        return 0;
    if (forms != nullptr && FormsNameTaken(forms, wanted))
        return kXPLFormEditDuplicateName;
    form->Name = name;
    if (forms != nullptr) {
        auto indexed = forms->FormsByName.find(old);
        if (indexed != forms->FormsByName.end() && indexed->second == form)
            forms->FormsByName.erase(indexed);
        forms->FormsByName[wanted] = form;
    }
    return NotifyChanged();
}

void CXPLFormEditor::EnsureDefaultFormData()
{
    CXPLForm* form = GetForm();
    if (form->DefaultData != nullptr || form->Name.IsEmpty())
        return;
    form->DefaultData = new CXPLFormData();
    form->DefaultData->Modified = true;
    if (form->DefaultFormData.GetPath().IsEmpty()) {
        CXPLDocContext* context = form->Context;
        CUnicodeString path;
        if (context != nullptr && context->RoadMap != nullptr &&
            context->RoadMap->MakeFormDataPartName(form->Name, true, path) == 0)
            form->DefaultFormData.SetPath(path.GetBuffer());
    }
    NotifyChanged();
}

int CXPLFormEditor::LoadFormDataText(const uint8_t* bytes, int64_t length)
{
    CXPLForm* form = GetForm();
    if (form->RequestEdit(kXPLEditRequest, nullptr) == 0)
        return kXPLFormEditRefused;
    bool created = false;
    form->EnsureFormData(&created);
    if (created)
        NotifyChanged();
    if (form->Data == nullptr)
        return kXPLFormLoadDataNone;
    if (int rc = form->Data->LoadText(form->Context, bytes, length); rc != 0)
        return EosSiteCode(rc, kXPLFormLoadData);
    return NotifyChanged();
}

int CXPLFormEditor::LoadDefaultFormDataText(const uint8_t* bytes, int64_t length)
{
    CXPLForm* form = GetForm();
    if (form->RequestEdit(kXPLEditRequest, nullptr) == 0)
        return kXPLFormEditRefused;
    EnsureDefaultFormData();
    if (form->DefaultData == nullptr)
        return kXPLFormLoadDefaultNone;
    if (int rc = form->DefaultData->LoadText(form->Context, bytes, length); rc != 0)
        return EosSiteCode(rc, kXPLFormLoadDefault);
    return NotifyChanged();
}

int CXPLFormEditor::Write(IEosXMLSAXWriter* writer)
{
    if (writer == nullptr)
        return 5;
    CXPLForm* form = GetForm();
    if (int rc = WriteIDAttribute(writer); rc != 0)
        return EosSiteCode(rc, kXPLFormWriteID);
    if (form->Name.IsEmpty())
        return kXPLFormNoName;
    if (form->Name.Find(L'/') >= 0 || form->Name.Find(L'\\') >= 0)
        return kXPLFormBadNameCharacters;
    if (XPLWriteAttribute(writer, L"Name", form->Name) != 0)
        return kXPLFormWriteName;
    if (form->DefaultData == nullptr)
        EnsureDefaultFormData();
    if (form->DefaultFormData.GetPath().IsEmpty())
        return kXPLFormNoDefaultData;

    CXPLDocContext* context = form->Context;
    const bool everyPart = context != nullptr && context->RewriteAll;
    const auto* forms = dynamic_cast<const CXPLForms*>(form->Owner);
    auto mayWrite = [forms](const CUnicodeString& path) { return forms == nullptr || forms->IsDataPathAllowed(path); };
    if (!form->DataSchema.GetPath().IsEmpty() &&
        XPLWritePathElement(writer, L"DataSchema", form->DataSchema.GetPath(), kXPLFormWriteDataSchema) != 0)
        return kXPLFormWriteDataSchema;
    if (XPLWritePathElement(writer, L"DefaultFormData", form->DefaultFormData.GetPath(), kXPLFormWriteDefaultPath) !=
        0)
        return kXPLFormWriteDefaultPath;
    if (form->DefaultData != nullptr && (form->DefaultData->Modified || everyPart) &&
        mayWrite(form->DefaultFormData.GetPath())) {
        if (int rc = form->DefaultData->Save(context, form->DefaultFormData.GetPath()); rc != 0)
            return EosSiteCode(rc, kXPLFormWriteDefaultData);
    }
    if (!form->FormData.GetPath().IsEmpty()) {
        if (XPLWritePathElement(writer, L"FormData", form->FormData.GetPath(), kXPLFormWriteDataPath) != 0)
            return kXPLFormWriteDataPath;
        if (form->Data != nullptr && (form->Data->Modified || everyPart) && mayWrite(form->FormData.GetPath())) {
            if (int rc = form->Data->Save(context, form->FormData.GetPath()); rc != 0)
                return EosSiteCode(rc, kXPLFormWriteData);
        }
    }
    return 0;
}
