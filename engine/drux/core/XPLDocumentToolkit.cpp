#include "drux/core/XPLDocumentToolkit.h"

#include "drux/core/XEKIdentifiers.h"
#include "drux/core/XPLContainerFile.h"
#include "drux/core/XPLDocContext.h"
#include "drux/core/XPLDocument.h"
#include "drux/core/XPLDocumentEditor.h"
#include "drux/core/XPLRoadMap.h"
#include "drux/interactive/XPLForms.h"
#include "foundation/EosStream.h"
#include "foundation/EosSync.h"
#include "package/xda/XDAContainer.h"
#include "package/xml/XMLDOM.h"
#include "drux/security/XPLSecurity.h"

#include <memory>
#include <string>

namespace {

// The stored part, parsed: `readFailed` or `parseFailed` when it cannot be
// had.
int ToolkitLoadPart(CXPLDocContext* context, const CUnicodeString& path, int readFailed, int parseFailed,
                    std::unique_ptr<CXMLDOMDocument>* out)
{
    uint8_t* bytes = nullptr;
    int64_t size = 0;
    const int rc = context->ReadPartBytes(path, context->GetDocumentCryptInfo(), &bytes, &size, true);
    if (rc != 0 || bytes == nullptr) {
        delete[] bytes;
        return EosSiteCode(rc != 0 ? rc : 1, readFailed);
    }
    if (size <= 0 || size > INT32_MAX) {
        delete[] bytes;
        return parseFailed;
    }
    out->reset(CXMLDOMDocument::LoadFromBuffer(bytes, static_cast<uint32_t>(size)));
    delete[] bytes;
    return *out != nullptr ? 0 : parseFailed;
}

// The forms model's own access to a form's data: the data object and its
// part, its change, its writing and filling.
class ToolkitModelFormData : public IXPLFormDataAccess {
public:
    int LoadFormData(CXPLForm* form, bool* madePath) override { return form->EnsureFormData(madePath); }
    bool IsChanged(CXPLForm* form) override { return form->Data != nullptr && form->Data->Modified; }
    int Save(CXPLForm* form, CXPLDocContext* context, const CUnicodeString& path) override
    {
        return form->Data != nullptr ? form->Data->Save(context, path) : 0;
    }
    int SetNodeText(CXPLForm* form, const CUnicodeString& nodePath, const CUnicodeString& text) override
    {
        return form->Data != nullptr ? form->Data->SetValue(nodePath, text) : 1;
    }
    int SetValue(CXPLForm* form, CXPLDocContext* context, const uint8_t* bytes, int64_t length) override
    {
        return form->Data != nullptr ? form->Data->LoadText(context, bytes, length) : 1;
    }
};

ToolkitModelFormData g_toolkitModelFormData;

// The "ExtPart" child of the list whose PartID equals the ID without regard
// to case.
bool ToolkitFindExtPart(const CXMLDOMNode& list, const CUnicodeString& partID, CXMLDOMNode* found)
{
    CXMLDOMNode child;
    if (list.GetFirstChildElement(&child) != 0)
        return false;
    do {
        CUnicodeString name;
        CUnicodeString id;
        if (child.GetName(name) == 0 && name == L"ExtPart" && child.GetAttribute(CUnicodeString(L"PartID"), id) == 0 &&
            id.CompareNoCase(partID.GetBuffer()) == 0) {
            *found = child;
            return true;
        }
    } while (child.GetNextSiblingElement(&child) == 0);
    return false;
}

// The document part is written as the package's subset writes it: deflated
// text in subset 1, binary XML otherwise.
int ToolkitDocumentEncoding(const CXPLDocContext* context)
{
    return context->Subset == 1 ? 2 : 1;
}

}  // namespace

IXPLFormDataAccess* CXPLDocumentToolkit::FormDataAccess() const
{
    return FormData != nullptr ? FormData : &g_toolkitModelFormData;
}

void* CXPLDocumentToolkit::QueryInterface(int32_t identifier)
{
    switch (identifier) {
    case kXEKIIDDocToolkit:
        return static_cast<IXEKDocToolkit*>(this);
    case kXEKIIDDoc:
        return m_document != nullptr ? static_cast<IXEKDoc*>(m_document) : nullptr;
    default:
        return m_document != nullptr ? m_document->QueryInterface(identifier) : nullptr;
    }
}

int CXPLDocumentToolkit::Save(uint8_t incremental, uint8_t merge)
{
    if (!m_changed)
        return 0;
    CEosAutoRWLock guard(m_document->m_lock, CEosAutoRWLock::kWrite);
    CXPLDocContext* context = m_document->Context;
    if (context == nullptr)
        return kXPLToolkitCommit;
    if (const auto* editor = dynamic_cast<const CXPLDocumentEditor*>(m_document->Editor);
        editor != nullptr && editor->HasUnfinishedSave())
        return kXPLToolkitCommitUnfinishedSave;
    CXPLForms* forms = m_document->FormSet;
    if (forms != nullptr && forms->Forms != nullptr) {
        IXPLFormDataAccess* access = FormDataAccess();
        for (CXPLForm* form : *forms->Forms) {
            if (form == nullptr || !access->IsChanged(form))
                continue;
            const CUnicodeString path = form->FormData.GetPath();
            if (int rc = access->Save(form, context, path); rc != 0)
                return EosSiteCode(rc, kXPLToolkitFormDataSave);
        }
    }
    if (const CXPLSecurity* security = context->GetSecurity()) {
        if (security->IsProtected())
            incremental = 0;
        else if (security->GetSignatureCount() > 0)
            incremental = 1;
    }
    druxns::IEosContainer* container = context->GetContainer();
    if (container == nullptr)
        return kXPLToolkitCommit;
    return EosSiteCode(container->Save(incremental, merge), kXPLToolkitCommit);
}

// ---- Extension data ------------------------------------------------------------------

int CXPLDocumentToolkit::SetExtensionData(const __XEK_EXTPARTINFO* info)
{
    if (info == nullptr || info->PartID == nullptr || info->PartID[0] == 0)
        return 5;
    CXPLDocument* document = m_document;
    CXPLDocContext* context = document->Context;
    if (context == nullptr || context->RoadMap == nullptr)
        return kXPLToolkitExtPath;
    {
        CEosAutoRWLock guard(document->m_lock, CEosAutoRWLock::kWrite);
        if (document->Extension == nullptr) {
            document->Extension = new XPL_EXTENSION();
            document->Extension->SetOwner(document);
        }
    }
    CXPLExtensionPart* part = nullptr;
    {
        CEosAutoRWLock guard(document->m_lock, CEosAutoRWLock::kRead);
        part = document->FindExtensionPart(info->PartID);
    }
    bool infoChanged = false;
    if (part == nullptr) {
        CEosAutoRWLock guard(document->m_lock, CEosAutoRWLock::kWrite);
        if (document->Extension->ExtParts == nullptr)
            document->Extension->ExtParts = new std::vector<CXPLExtensionPart*>();
        CUnicodeString path;
        if (int rc = context->RoadMap->MakeExtensionPartName(CUnicodeString(info->PartID), path); rc != 0)
            return EosSiteCode(rc, kXPLToolkitExtPath);
        part = new CXPLExtensionPart();
        part->Data.SetPath(path.GetBuffer());
        part->SetOwner(document->Extension);
        document->Extension->ExtParts->push_back(part);
        infoChanged = true;
    }
    if (!part->MatchesInfo(*info)) {
        part->SetInfo(*info);
        infoChanged = true;
    }

    const CUnicodeString dataPath = part->Data.GetPath();
    const XPLCryptInfo crypt = context->GetSaveCryptInfo();
    if (info->SourceFile == nullptr || info->SourceFile[0] == 0) {
        const int rc = context->WritePartBytes(dataPath, info->Data.Data, info->Data.Length, crypt, 2);
        if (rc != 0)
            return EosSiteCode(rc, kXPLToolkitExtFromBuffer);
    } else {
        const int rc = context->WritePartFromFile(dataPath, CUnicodeString(info->SourceFile), crypt, 2);
        if (rc != 0)
            return EosSiteCode(rc, kXPLToolkitExtFromFile);
    }
    if (!infoChanged) {
        m_changed = true;
        return 0;
    }

    std::unique_ptr<CXMLDOMDocument> dom;
    if (int rc = ToolkitLoadPart(context, document->PartPath, kXPLToolkitExtRead, kXPLToolkitExtParse, &dom); rc != 0)
        return rc;
    CXMLDOMNode root;
    if (dom->GetRootElement(&root) != 0)
        return kXPLToolkitExtRoot;
    CXMLDOMNode list;
    if (root.GetChildElement(CUnicodeString(L"Extension"), &list, 1) != 0) {
        std::unique_ptr<CXMLDOMNode> made(root.AddChildElement(CUnicodeString(L"Extension")));
        if (made == nullptr)
            return 8;
        list = *made;
    }
    CXMLDOMNode element;
    if (!ToolkitFindExtPart(list, part->PartID, &element)) {
        std::unique_ptr<CXMLDOMNode> made(list.AddChildElement(CUnicodeString(L"ExtPart")));
        if (made == nullptr)
            return 8;
        element = *made;
    }
    const struct {
        const wchar_t* name;
        const CUnicodeString& value;
        int code;
    } attributes[] = {
        {L"PartID", part->PartID, kXPLToolkitExtPartID},    {L"Name", part->Name, kXPLToolkitExtName},
        {L"Version", part->Version, kXPLToolkitExtVersion}, {L"Author", part->Author, kXPLToolkitExtAuthor},
        {L"Company", part->Company, kXPLToolkitExtCompany},
    };
    for (const auto& attribute : attributes) {
        if (element.SetAttribute(attribute.name, attribute.value.GetBuffer()) != 0)
            return attribute.code;
    }
    std::unique_ptr<CXMLDOMNode> data(element.AddChildElement(CUnicodeString(L"Data")));
    if (data == nullptr)
        return 8;
    if (data->SetText(dataPath, false) != 0)
        return kXPLToolkitExtData;
    const int rc = context->WritePartXML(document->PartPath, dom.get(), crypt, ToolkitDocumentEncoding(context));
    if (rc != 0)
        return EosSiteCode(rc, kXPLToolkitExtWrite);
    m_changed = true;
    return 0;
}

int CXPLDocumentToolkit::RemoveExtensionData(const wchar_t* partID)
{
    CXPLDocument* document = m_document;
    CXPLDocContext* context = document->Context;
    CUnicodeString id;
    {
        CEosAutoRWLock guard(document->m_lock, CEosAutoRWLock::kWrite);
        CXPLExtensionPart* part = partID != nullptr ? document->FindExtensionPart(partID) : nullptr;
        const int32_t index = document->GetExtensionIndex(part);
        if (part == nullptr || index < 0)
            return 5;
        id = part->PartID;
        std::vector<CXPLExtensionPart*>& parts = *document->Extension->ExtParts;
        parts.erase(parts.begin() + index);
        delete part;
    }
    if (context == nullptr)
        return kXPLToolkitRemoveRead;
    std::unique_ptr<CXMLDOMDocument> dom;
    if (int rc = ToolkitLoadPart(context, document->PartPath, kXPLToolkitRemoveRead, kXPLToolkitRemoveParse, &dom);
        rc != 0)
        return rc;
    CXMLDOMNode root;
    if (dom->GetRootElement(&root) != 0)
        return kXPLToolkitRemoveRoot;
    CXMLDOMNode list;
    if (root.GetChildElement(CUnicodeString(L"Extension"), &list, 1) != 0)
        return kXPLToolkitRemoveList;
    CXMLDOMNode element;
    if (!ToolkitFindExtPart(list, id, &element))
        return kXPLToolkitRemoveElement;
    if (list.RemoveChild(&element) != 0)
        return kXPLToolkitRemoveChild;
    const int rc = context->WritePartXML(document->PartPath, dom.get(), context->GetSaveCryptInfo(),
                                         ToolkitDocumentEncoding(context));
    if (rc != 0)
        return EosSiteCode(rc, kXPLToolkitRemoveWrite);
    m_changed = true;
    return 0;
}

// ---- Form data -------------------------------------------------------------------------

int CXPLDocumentToolkit::EnsureFormDataPart(CXPLForm* form)
{
    CXPLDocContext* context = m_document->Context;
    if (context == nullptr || context->Subset == 1)
        return kXPLToolkitFormSubsetA;
    if (form == nullptr)
        return 5;
    bool madePath = false;
    if (int rc = FormDataAccess()->LoadFormData(form, &madePath); rc != 0)
        return EosSiteCode(rc, kXPLToolkitFormLoad);
    if (!madePath)
        return 0;
    CXPLForms* forms = m_document->FormSet;
    int32_t index = -1;
    if (forms != nullptr && forms->Forms != nullptr) {
        for (size_t i = 0; i < forms->Forms->size(); ++i) {
            if ((*forms->Forms)[i] == form)
                index = static_cast<int32_t>(i);
        }
    }
    std::unique_ptr<CXMLDOMDocument> dom;
    if (int rc = ToolkitLoadPart(context, m_document->Forms, kXPLToolkitFormRead, kXPLToolkitFormParse, &dom);
        rc != 0)
        return rc;
    CUnicodeString node(L"/Forms/Form[");
    node += std::to_wstring(index + 1).c_str();
    node += L"]/FormData";
    if (dom->SetNodeText(node, form->FormData.GetPath()) != 0)
        return kXPLToolkitFormNodeText;
    // Deflated text: the binary schemas hold no forms part to encode it by.
    const int rc = context->WritePartXML(m_document->Forms, dom.get(), context->GetSaveCryptInfo(), 2);
    return rc != 0 ? EosSiteCode(rc, kXPLToolkitFormWrite) : 0;
}

int CXPLDocumentToolkit::SetFormFieldText(const wchar_t* formPath, const wchar_t* text)
{
    CXPLForms* forms = m_document->FormSet;
    if (forms == nullptr)
        return kXPLToolkitFieldNoForms;
    // "name:node path"; a ":" missing, first or last names no form.
    const std::wstring path = formPath != nullptr ? formPath : L"";
    const size_t colon = path.find(L':');
    CXPLForm* form = nullptr;
    if (colon != std::wstring::npos && colon > 0 && colon + 1 < path.size() && forms->Forms != nullptr) {
        const std::wstring name = path.substr(0, colon);
        for (CXPLForm* candidate : *forms->Forms) {
            if (candidate != nullptr && candidate->Name == name.c_str()) {
                form = candidate;
                break;
            }
        }
    }
    if (int rc = EnsureFormDataPart(form); rc != 0)
        return EosSiteCode(rc, kXPLToolkitFieldDataPart);
    const CUnicodeString node(path.substr(colon + 1).c_str());
    if (int rc = FormDataAccess()->SetNodeText(form, node, CUnicodeString(text != nullptr ? text : L"")); rc != 0)
        return EosSiteCode(rc, kXPLToolkitFieldText);
    m_changed = true;
    return 0;
}

int CXPLDocumentToolkit::SetFormData(int32_t formIndex, const uint8_t* bytes, int64_t length)
{
    CXPLForms* forms = m_document->FormSet;
    if (forms == nullptr)
        return kXPLToolkitDataNoForms;
    CXPLForm* form = nullptr;
    if (forms->Forms != nullptr && formIndex >= 0 && static_cast<size_t>(formIndex) < forms->Forms->size())
        form = (*forms->Forms)[static_cast<size_t>(formIndex)];
    if (int rc = EnsureFormDataPart(form); rc != 0)
        return EosSiteCode(rc, kXPLToolkitDataDataPart);
    if (int rc = FormDataAccess()->SetValue(form, m_document->Context, bytes, length); rc != 0)
        return EosSiteCode(rc, kXPLToolkitDataValue);
    m_changed = true;
    return 0;
}
