#include "drux/core/XPLDocument.h"

#include "drux/core/XPLContainerFile.h"
#include "drux/core/XPLDocCommonData.h"
#include "drux/core/XPLDocContext.h"
#include "drux/core/XPLResourceCollection.h"
#include "drux/core/XPLRoadMap.h"
#include "drux/interactive/XPLActions.h"
#include "drux/pages/XPLColorSpace.h"
#include "drux/pages/XPLPages.h"
#include "drux/schema/ParseDriver.h"
#include "drux/schema/trees/XPLSchemaSet.h"
#include "drux/text/XPLOutlineElem.h"
#include "drux/text/XPLTemplatePage.h"
#include "foundation/EosFile.h"
#include "security/model/XPLSecurity.h"

#include <cstdint>

CXPLDocument::CXPLDocument(CXPLDocContext* context, const CUnicodeString& partPath, int32_t index,
                           CXPLDocBody* body, CXPLObject* owner)
    : PartPath(partPath), Index(index), Body(body)
{
    Context = context;
    Owner = owner;
    GetFileDirectory(PartPath, Folder);
}

CXPLDocument::~CXPLDocument()
{
    // The editor may refer to the context: it goes first.
    delete Editor;
    Editor = nullptr;
    ReleasePartContent();
    delete Context;
    Context = nullptr;
}

void CXPLDocument::DeleteCommonData(XPL_DOCCOMMONDATA* data)
{
    if (data == nullptr)
        return;
    if (data->TemplatePages != nullptr) {
        for (CXPLTemplatePage* page : *data->TemplatePages)
            delete page;
    }
    delete data;
}

void CXPLDocument::ReleasePartContent()
{
    // The units of the public resources may be named by the common data.
    delete PublicResources;
    PublicResources = nullptr;
    DeleteCommonData(CommonData);
    CommonData = nullptr;
    delete Pages;
    Pages = nullptr;
    delete Outlines;
    Outlines = nullptr;
    delete Actions;
    Actions = nullptr;
    delete Extension;
    Extension = nullptr;
    Forms.Empty();
    StructureRoot.Empty();
    CustomTags.Empty();
    PagePaths.clear();
    PageCount = 0;
}

int CXPLDocument::RequestEdit(int kind, void* argument)
{
    CXPLSecurity* security = Context != nullptr ? Context->GetSecurity() : nullptr;
    if (security == nullptr)
        return 1;
    return security->IsOperationAllowed(0, kind, static_cast<int64_t>(reinterpret_cast<intptr_t>(argument)));
}

void* CXPLDocument::QueryInterface(int32_t identifier)
{
    switch (identifier) {
    case kXEKSelf:
        return static_cast<CXPLDocument*>(this);
    case kXEKIIDDoc:
        return static_cast<IXEKDoc*>(this);
    default:
        return nullptr;
    }
}

int CXPLDocument::Load()
{
    if (Loaded)
        return 0;
    if (Context == nullptr)
        return kXPLDocLoadNoContext;
    if (PartPath.IsEmpty())
        return kXPLDocLoadNoPath;
    if (Context->Container == nullptr)
        return kXPLDocLoadNoContainer;

    GetFileDirectory(PartPath, Folder);
    Context->ParseLog.SetPartName(PartPath.GetBuffer());
    CXPLXMLElementParser* schema =
        Context->SchemaSet != nullptr ? Context->SchemaSet->GetDocumentSchema() : nullptr;
    if (schema == nullptr)
        return kXPLDocLoadNoSchema;
    int rc;
    {
        CXPLParserSAXHandler handler(schema, static_cast<CXPLDocument*>(this), &Context->ParseLog);
        rc = Context->ParsePart(PartPath, Context->GetDocumentCryptInfo(), &handler, &handler);
    }
    // A failed read leaves nothing behind, so that a later load starts
    // afresh.
    if (rc == 0 && CommonData == nullptr)
        rc = kXPLDocLoadNoCommonData;
    else if (rc == 0 && Context->RoadMap == nullptr)
        rc = kXPLDocLoadNoRoadMap;
    if (rc != 0) {
        ReleasePartContent();
        return rc == 1 ? kXPLDocLoadParse : rc;
    }

    Context->SetDefaultUnit(CommonData->DefaultUnit);
    Context->SetMaxUnitID(CommonData->MaxUnitID);
    Context->CommitTemporaryIDs();
    Context->RoadMap->SetRoot(Folder);
    Loaded = true;
    return 0;
}

int CXPLDocument::CompleteLoad()
{
    if (Context == nullptr)
        return kXPLDocCompleteNoContext;
    CompleteCommonData();

    PagePaths.clear();
    PageCount = 0;
    if (Pages != nullptr) {
        PageCount = Pages->GetPageCount();
        Pages->AppendPages(PagePaths, Folder);
        Pages->RebuildSections();
    }

    // The forms part is read with the forms model; until then a named
    // forms part is treated as one that failed to load: it is dropped
    // without a word, as a failed forms load is.
    if (!Forms.IsEmpty())
        MakeAbsolutePath(Forms, Folder);
    if (!StructureRoot.IsEmpty())
        MakeAbsolutePath(StructureRoot, Folder);
    if (Extension != nullptr) {
        Extension->SetOwner(this);
        if (Extension->ExtParts != nullptr) {
            for (CXPLExtensionPart* part : *Extension->ExtParts) {
                if (part == nullptr)
                    continue;
                part->SetOwner(Extension);
                part->Data.MakePathAbsolute(Folder);
            }
        }
    }
    return 0;
}

void CXPLDocument::CompleteCommonData()
{
    if (CommonData == nullptr)
        return;
    if (CommonData->PublicRes != nullptr) {
        for (CUnicodeString& path : *CommonData->PublicRes)
            MakeAbsolutePath(path, Folder);
    }
    if (CommonData->TemplatePages != nullptr) {
        for (CXPLTemplatePage* page : *CommonData->TemplatePages) {
            if (page != nullptr)
                MakeAbsolutePath(page->BaseLoc, Folder);
        }
    }
    delete PublicResources;
    PublicResources = new CXPLResourceCollection(this, Folder, nullptr);
    if (CommonData->PublicRes != nullptr && !CommonData->PublicRes->empty())
        PublicResources->LoadParts(CommonData->PublicRes);
    CommonData->DefaultCSUnit = nullptr;
    if (CommonData->DefaultCS != 0) {
        CommonData->DefaultCSUnit =
            static_cast<CXPLColorSpace*>(PublicResources->LookupUnit(CommonData->DefaultCS, kXPLUnitColorSpace));
    }
}

const CUnicodeString* CXPLDocument::GetPagePath(uint32_t n) const
{
    if (n == 0 || n >= PagePaths.size())
        return nullptr;
    return &PagePaths[n];
}
