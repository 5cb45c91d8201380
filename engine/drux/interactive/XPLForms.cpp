// The forms object of a document and its forms: reading the forms part,
// indexing forms and styles by name, values by binding, and the rights and
// kit faces of both.
#include "drux/interactive/XPLForms.h"

#include "drux/core/XEKIdentifiers.h"
#include "drux/core/XPLDocContext.h"
#include "drux/core/XPLOwnedList.h"
#include "drux/core/XPLRoadMap.h"
#include "drux/interactive/XPLFormsEditor.h"
#include "drux/pages/XPLGraphicRef.h"
#include "drux/pages/XPLResourceLookup.h"
#include "drux/schema/ParseDriver.h"
#include "drux/schema/SchemaNodes.h"
#include "drux/trees/XPLSchemaSet.h"
#include "foundation/EosFile.h"
#include "package/xda/XDAContainer.h"
#include "drux/security/XPLPermission.h"
#include "drux/security/XPLSecurity.h"

#include <cstring>
#include <string>

// Turns a parsed forms part into objects that can be looked up by name. CXPLForms::LoadPart runs
// the schema parser over the part to fill Forms and ControlStyles, then IndexForms builds the name
// maps and has LoadFormDataPart attach the XML data of each form it enters. The two lists own the
// objects and the maps only point at them, so a form or style can be reachable by index and yet
// not by name. Value queries go from GetValueCopy through GetValue and ResolveBinding to FindForm,
// so they see nothing until the index is built. They share the ValueText buffer, which each query
// overwrites.
__XPL_FORMCAPTION::~__XPL_FORMCAPTION()
{
    XPLDeleteOwnedList(TextObjs);
}

// ---- CXPLForm ------------------------------------------------------------------------

CXPLForm::~CXPLForm()
{
    delete Data;
    Data = nullptr;
    delete DefaultData;
    DefaultData = nullptr;
}

int CXPLForm::SetOwner(CXPLObject* owner)
{
    // The base call goes first because it gives the form its context, which the three parts then
    // take over from the form.
    if (CXPLObject::SetOwner(owner) != 0)
        return 1;
    DataSchema.SetOwner(this);
    DefaultFormData.SetOwner(this);
    FormData.SetOwner(this);
    return 0;
}

CXPLEditorObject* CXPLForm::GetEditor()
{
    return EnsureEditor<CXPLFormEditor>(this);
}

int CXPLForm::RequestEdit(int kind, void* argument)
{
    CXPLSecurity* security = Context != nullptr ? Context->GetSecurity() : nullptr;
    if (security == nullptr)
        return 1;
    // Asks for the form's own segment, while CXPLForms::RequestEdit asks with segment 0 and the
    // target of the whole document.
    return security->IsOperationAllowed(SegmentID, kind, kXPLTargetFormData);
}

void* CXPLForm::QueryInterface(int32_t identifier)
{
    switch (identifier) {
    case kXEKIIDForm:
        // The result is a void pointer, so each face is cast to its exact interface type first:
        // with several base classes their addresses can differ, and the caller casts back to that
        // same type.
        return static_cast<IXEKForm*>(this);
    case kXEKIIDFormEditor: {
        auto* editor = static_cast<CXPLFormEditor*>(GetEditor());
        // Null when GetEditor gives no editor, so a caller without the edit right gets no editor
        // face.
        return editor != nullptr ? static_cast<IXEKFormEditor*>(editor) : nullptr;
    }
    case kXEKIIDBaseUnit:
        return static_cast<IXEKBaseUnit*>(this);
    default:
        return CXPLBaseUnit::QueryInterface(identifier);
    }
}

int CXPLForm::CompleteLoad()
{
    if (Name.IsEmpty()) {
        if (Context != nullptr)
            Context->ParseLog.AddWarningNumber(kXPLFormNoName, ID);
        return kXPLFormNoName;
    }
    // Unlike the empty name, a slash is only answered, not logged: "a/b" returns
    // kXPLFormNameHasSlash and leaves the parse log as it was.
    if (Name.Find(L'/') >= 0 || Name.Find(L'\\') >= 0)
        return kXPLFormNameHasSlash;
    return 0;
}

namespace {

// Shared by the current and the default data. Answers 5 for a null output record and 1 for each
// other failure. The data object is only tested for presence: the bytes come from the package
// part, not from the DOM held in that object.
int FormReadPart(CXPLForm* form, CXPLContainerFile& part, const CXPLFormData* data, XPLFileData* out)
{
    if (out == nullptr)
        return 5;
    if (data == nullptr)
        return 1;
    const CXPLDocContext* context = form->Context;
    if (context == nullptr)
        return 1;
    // The decryption settings depend on both the part's path and the form's segment, so they are
    // fetched anew for each read.
    const XPLCryptInfo crypt = context->GetPartCryptInfo(0, part.GetPath(), form->SegmentID);
    return part.ReadData(crypt, out) == 0 ? 0 : 1;
}

}  // namespace

int CXPLForm::ReadFormData(XPLFileData* data)
{
    return FormReadPart(this, FormData, Data, data);
}

int CXPLForm::ReadDefaultFormData(XPLFileData* data)
{
    return FormReadPart(this, DefaultFormData, DefaultData, data);
}

void CXPLForm::FreeData(XPLFileData* data)
{
    // Clears the content only; the record itself stays with the caller.
    if (data != nullptr)
        data->Clear();
}

int CXPLForm::EnsureFormData(bool* created)
{
    if (created != nullptr)
        *created = false;
    if (Data != nullptr)
        return 0;
    // The path is settled before the object is made, so a failure here leaves Data null and the
    // form unchanged. A form that already has a path keeps it.
    if (FormData.GetPath().IsEmpty()) {
        CUnicodeString path;
        if (Context == nullptr || Context->RoadMap == nullptr ||
            Context->RoadMap->MakeFormDataPartName(Name, false, path) != 0)
            return 1;
        FormData.SetPath(path.GetBuffer());
    }
    // The new object has no DOM yet, so GetValue on it answers 4 until a first value is set.
    Data = new CXPLFormData();
    // Reported for each new data object, also when the part already had its path.
    if (created != nullptr)
        *created = true;
    return 0;
}

// ---- CXPLForms -----------------------------------------------------------------------

CXPLForms::CXPLForms(CXPLObject* owner)
{
    // Without an owner the part name stays empty, and LoadPart then answers
    // kXPLFormsLoadNoPartName.
    if (owner == nullptr)
        return;
    // Must come before the road map is used, as it supplies Context.
    SetOwner(owner);
    if (Context != nullptr && Context->RoadMap != nullptr)
        Context->RoadMap->MakeFormsPartName(PartName);
}

CXPLForms::CXPLForms(CXPLObject* owner, const CUnicodeString& partName) : PartName(partName)
{
    if (owner != nullptr)
        SetOwner(owner);
}

CXPLForms::~CXPLForms()
{
    // The maps hold plain pointers into the two lists, so they are emptied before the objects are
    // destroyed.
    FormsByName.clear();
    StylesByName.clear();
    XPLDeleteOwnedList(Forms);
    XPLDeleteOwnedList(ControlStyles);
}

CXPLEditorObject* CXPLForms::GetEditor()
{
    return EnsureEditor<CXPLFormsEditor>(this);
}

int CXPLForms::RequestEdit(int kind, void* argument)
{
    CXPLSecurity* security = Context != nullptr ? Context->GetSecurity() : nullptr;
    if (security == nullptr)
        return 1;
    return security->IsOperationAllowed(0, kind, kXPLTargetAll);
}

void* CXPLForms::QueryInterface(int32_t identifier)
{
    switch (identifier) {
    case kXEKSelf:
        return static_cast<CXPLObject*>(this);
    case kXEKIIDForms:
        return static_cast<IXEKForms*>(this);
    case kXEKIIDFormsEditor: {
        auto* editor = static_cast<CXPLFormsEditor*>(GetEditor());
        return editor != nullptr ? static_cast<IXEKFormsEditor*>(editor) : nullptr;
    }
    default:
        return nullptr;
    }
}

int CXPLForms::LoadPart(IXPLResourceLookup* resources)
{
    // A list that exists, even an empty one, counts as read, so later calls neither parse nor
    // index again.
    if (Forms != nullptr)
        return 0;
    if (PartName.IsEmpty())
        return kXPLFormsLoadNoPartName;
    CXPLXMLElementParser* schema =
        Context != nullptr && Context->SchemaSet != nullptr ? Context->SchemaSet->GetFormsSchema() : nullptr;
    // A missing schema, container or package entry gets the same answer as a failed parse, but
    // before anything is parsed or logged.
    if (schema == nullptr || schema->IsNull() || Context->Container == nullptr ||
        Context->Container->GetEntryType(PartName.GetBuffer()) == 0)
        return kXPLFormsLoadParse;
    Context->ParseLog.SetPartName(PartName.GetBuffer());
    int rc;
    {
        CXPLParserSAXHandler handler(schema, this, &Context->ParseLog);
        rc = Context->ParsePart(PartName, Context->GetPartCryptInfo(0, PartName, 0), &handler, &handler);
    }
    // A part without a form fails its root element: it reads as the forms
    // part that holds none.
    if (Forms == nullptr || Forms->empty()) {
        Context->ParseLog.AddWarning(kXPLFormsNoForm, nullptr);
        return kXPLFormsNoForm;
    }
    if (rc != 0)
        return kXPLFormsLoadParse;
    // Faults of single forms, data parts or styles are only logged during indexing; the load still
    // answers 0.
    IndexForms(resources);
    return 0;
}

void CXPLForms::IndexForms(IXPLResourceLookup* resources)
{
    FormsByName.clear();
    CXPLParseLog* log = Context != nullptr ? &Context->ParseLog : nullptr;
    if (Forms != nullptr) {
        for (CXPLForm* form : *Forms) {
            if (form == nullptr)
                continue;
            if (form->Name.IsEmpty()) {
                if (log != nullptr)
                    log->AddWarningNumber(kXPLFormNoName, form->ID);
                continue;
            }
            const std::wstring name(form->Name.GetBuffer(), form->Name.GetLength());
            // emplace keeps the entry that is already there. Of two forms named "survey" the
            // second stays in Forms, but is not found by name and its data parts are not loaded.
            if (!FormsByName.emplace(name, form).second) {
                if (log != nullptr)
                    log->AddWarningNumber(kXPLFormDuplicateName, form->ID);
                continue;
            }
            // The results are ignored on purpose of the index: a form whose data cannot be read
            // remains findable by name, with a null data object.
            LoadFormDataPart(form, false);
            LoadFormDataPart(form, true);
        }
    }
    StylesByName.clear();
    if (ControlStyles != nullptr) {
        for (CXPLControlStyle* style : *ControlStyles) {
            if (style == nullptr)
                continue;
            if (style->Name.IsEmpty()) {
                if (log != nullptr)
                    log->AddWarning(kXPLStyleNoName, nullptr);
                continue;
            }
            // Runs before the name is entered, so a style with an unresolved image or shading
            // never takes a name, and a later valid style of the same name can still get it.
            if (style->ResolveBackgrounds(resources) != 0) {
                if (log != nullptr)
                    log->AddWarning(kXPLStyleInvalid, style->Name.GetBuffer());
                continue;
            }
            const std::wstring name(style->Name.GetBuffer(), style->Name.GetLength());
            if (!StylesByName.emplace(name, style).second && log != nullptr)
                log->AddWarning(kXPLStyleDuplicateName, style->Name.GetBuffer());
        }
    }
}

CUnicodeString CXPLForms::DataFolder() const
{
    if (Context != nullptr && Context->RoadMap != nullptr && !Context->RoadMap->GetRoot().IsEmpty())
        return Context->RoadMap->GetRoot();
    // Fallback without a road map root: the folder of the forms part, or "/" when that has no name
    // either.
    CUnicodeString folder(L"/");
    if (!PartName.IsEmpty())
        GetFileDirectory(PartName, folder);
    return folder;
}

bool CXPLForms::IsDataPathAllowed(const CUnicodeString& path) const
{
    const CUnicodeString folder = DataFolder();
    // The path must already be absolute. It has to be longer than the folder, as the folder itself
    // is not a part name; this also ensures that the comparison below covers the folder's full
    // length.
    if (path.IsEmpty() || path.GetLength() <= folder.GetLength())
        return false;
    // With the folder "/Doc_0/", "/Doc_0/Data/a.xml" passes, "/Doc_1/a.xml" fails on the prefix,
    // and "/Doc_0/../a.xml" has the right prefix but fails on "/..". The comparison is
    // case-sensitive.
    return std::wcsncmp(path.GetBuffer(), folder.GetBuffer(), folder.GetLength()) == 0 &&
           path.Find(L"/..") < 0 && path.Find(L'\\') < 0;
}

int CXPLForms::LoadFormDataPart(CXPLForm* form, bool defaultData)
{
    CXPLContainerFile& part = defaultData ? form->DefaultFormData : form->FormData;
    CXPLParseLog* log = Context != nullptr ? &Context->ParseLog : nullptr;
    if (part.GetPath().IsEmpty()) {
        // Having no current data is normal and not logged; Data stays null until EnsureFormData
        // makes it. Only a missing default part is a warning.
        if (!defaultData)
            return 0;
        if (log != nullptr)
            log->AddWarningNumber(kXPLFormNoDefaultData, form->ID);
        return kXPLFormNoDefaultData;
    }
    const int failure = defaultData ? kXPLFormBadDefaultData : kXPLFormBadData;
    CUnicodeString folder(L"/");
    // Relative paths count from the folder of the forms part, which can lie deeper than the
    // DataFolder they are checked against.
    GetFileDirectory(PartName, folder);
    CUnicodeString path = part.GetPath();
    MakeAbsolutePath(path, folder);
    if (!IsDataPathAllowed(path)) {
        // A book's path that leads out of the document's folder is neither
        // read nor kept: nothing is ever written there or removed from there.
        part.Path.Empty();
        if (log != nullptr)
            log->AddWarningNumber(failure, form->ID);
        return failure;
    }
    // The absolute form is stored, so later reads of the part no longer depend on the folder of
    // the forms part.
    part.SetPath(path.GetBuffer());
    auto* data = new CXPLFormData();
    if (data->LoadPart(Context, path) != 0) {
        delete data;
        if (log != nullptr)
            log->AddWarningNumber(failure, form->ID);
        return failure;
    }
    // The old object is replaced only after the new one has loaded; a failed load leaves the slot
    // as it was.
    CXPLFormData*& slot = defaultData ? form->DefaultData : form->Data;
    delete slot;
    slot = data;
    return 0;
}

int32_t CXPLForms::IndexOfForm(const CXPLForm* form) const
{
    if (Forms == nullptr || form == nullptr)
        return -1;
    for (size_t i = 0; i < Forms->size(); ++i) {
        if ((*Forms)[i] == form)
            return static_cast<int32_t>(i);
    }
    return -1;
}

CXPLForm* CXPLForms::GetForm(uint32_t index)
{
    return Forms != nullptr && index < Forms->size() ? (*Forms)[index] : nullptr;
}

CXPLForm* CXPLForms::FindForm(const wchar_t* name)
{
    if (name == nullptr || name[0] == 0)
        return nullptr;
    // Searches the index, not the list: unnamed forms and later duplicates are not found, and the
    // case of the name matters.
    auto found = FormsByName.find(name);
    return found != FormsByName.end() ? found->second : nullptr;
}

CXPLControlStyle* CXPLForms::GetControlStyle(uint32_t index)
{
    return ControlStyles != nullptr && index < ControlStyles->size() ? (*ControlStyles)[index] : nullptr;
}

CXPLControlStyle* CXPLForms::FindControlStyle(const wchar_t* name)
{
    if (name == nullptr || name[0] == 0)
        return nullptr;
    // Styles whose backgrounds did not resolve are missing here, though GetControlStyle still
    // returns them by index.
    auto found = StylesByName.find(name);
    return found != StylesByName.end() ? found->second : nullptr;
}

CXPLForm* CXPLForms::ResolveBinding(const wchar_t* binding, CUnicodeString* path)
{
    if (binding == nullptr || binding[0] == 0 || Forms == nullptr || Forms->empty())
        return nullptr;
    const std::wstring text(binding);
    const size_t colon = text.find(L':');
    // Refuses an empty side: "survey:" has 7 characters and its colon at 6, so 6 + 1 >= 7 answers
    // null.
    if (colon == std::wstring::npos || colon == 0 || colon + 1 >= text.size())
        return nullptr;
    CXPLForm* form = FindForm(text.substr(0, colon).c_str());
    // For "survey:/answers/name" the form is "survey" and the path "/answers/name". A further
    // colon would stay in the path. When no form matches, the caller's path is left untouched.
    if (form != nullptr && path != nullptr)
        *path = CUnicodeString(text.substr(colon + 1).c_str());
    return form;
}

int CXPLForms::GetValue(const wchar_t* binding, const wchar_t** value)
{
    if (value != nullptr)
        *value = nullptr;
    // Emptied before the lookup, so a failed query also ends the life of the text handed out
    // earlier.
    ValueText.Empty();
    CUnicodeString path;
    CXPLForm* form = ResolveBinding(binding, &path);
    if (form == nullptr || form->Data == nullptr)
        return kXPLFormsValueNotFound;
    const int rc = form->Data->GetValue(path, ValueText);
    // Only "no element" is translated to the public code; other results, such as 4 for data
    // without a DOM, pass through unchanged.
    if (rc == 1)
        return kXPLFormsValueNotFound;
    if (rc != 0)
        return rc;
    if (value != nullptr)
        *value = ValueText.GetStringOrNull();
    return 0;
}

int CXPLForms::GetValueCopy(const wchar_t* binding, wchar_t** value)
{
    if (value != nullptr)
        *value = nullptr;
    const wchar_t* text = nullptr;
    const int rc = GetValue(binding, &text);
    // The copy has its own code for a missing value, so a caller can tell which of the two calls
    // failed.
    if (rc == kXPLFormsValueNotFound)
        return kXPLFormsValueCopyNotFound;
    if (rc != 0)
        return rc;
    // An empty value comes as null text: the call then answers 0 and leaves the output null, so
    // success alone does not promise a buffer.
    if (value != nullptr && text != nullptr) {
        const size_t length = std::wcslen(text);
        *value = new wchar_t[length + 1];
        // Copies length + 1 characters to include the terminating zero: "abc" takes 4.
        std::wmemcpy(*value, text, length + 1);
    }
    return 0;
}
