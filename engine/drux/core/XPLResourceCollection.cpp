#include "drux/core/XPLResourceCollection.h"

#include "drux/core/XPLDocContext.h"
#include "drux/core/XPLResourceEditor.h"
#include "drux/core/XPLSingleResource.h"
#include "security/model/XPLSecurity.h"

#include <memory>

CXPLResourceCollection::CXPLResourceCollection(CXPLObject* owner, const CUnicodeString& baseFolder,
                                               CXPLResource* parent)
    : BaseFolder(baseFolder)
{
    if (owner != nullptr)
        SetOwner(owner);
    Parent = parent;
}

CXPLResourceCollection::~CXPLResourceCollection()
{
    if (OwnsResources) {
        for (CXPLSingleResource* resource : Resources)
            delete resource;
    }
    Resources.clear();
}

namespace {

CXPLSecurity* ProtectingSecurity(const CXPLDocContext* context)
{
    CXPLSecurity* security = context != nullptr ? context->GetSecurity() : nullptr;
    return security != nullptr && security->IsProtected() ? security : nullptr;
}

}  // namespace

void CXPLResourceCollection::SetSaveSegmentID(int64_t segmentID)
{
    CXPLSecurity* security = ProtectingSecurity(Context);
    if (security == nullptr)
        return;
    for (CXPLSingleResource* resource : Resources) {
        if (resource != nullptr && security->GetSegmentIDOfPart(resource->PartPath) == 0)
            resource->SetSaveSegmentID(segmentID);
    }
}

void CXPLResourceCollection::CollectPartPaths(std::vector<CUnicodeString>& paths)
{
    for (CXPLSingleResource* resource : Resources) {
        if (resource != nullptr)
            resource->CollectPartPaths(paths);
    }
}

CXPLResource* CXPLResourceCollection::FindResourceOfUnit(int64_t id, int32_t kind)
{
    for (CXPLSingleResource* resource : Resources) {
        if (resource != nullptr && resource->LookupUnit(id, kind) != nullptr)
            return resource;
    }
    return Parent != nullptr ? Parent->FindResourceOfUnit(id, kind) : nullptr;
}

CXPLBaseUnit* CXPLResourceCollection::LookupUnit(int64_t id, int32_t kind) const
{
    for (const CXPLSingleResource* resource : Resources) {
        if (resource == nullptr)
            continue;
        if (CXPLBaseUnit* unit = resource->LookupUnit(id, kind))
            return unit;
    }
    return nullptr;
}

CXPLObject* CXPLResourceCollection::GetItem(uint32_t index) const
{
    return index < Resources.size() ? Resources[index] : nullptr;
}

CXPLEditorObject* CXPLResourceCollection::GetEditor()
{
    return EnsureEditor<CXPLResourceCollectionEditor>(this);
}

void* CXPLResourceCollection::QueryInterface(int32_t identifier)
{
    if (identifier == kXEKIIDResourceCollection)
        return static_cast<IXEKResourceCollection*>(this);
    return CXPLResource::QueryInterface(identifier);
}

IXEKResource* CXPLResourceCollection::GetResourceAt(uint32_t index) const
{
    return index < Resources.size() ? Resources[index] : nullptr;
}

uint32_t CXPLResourceCollection::GetUnitCount() const
{
    uint32_t count = 0;
    for (const CXPLSingleResource* resource : Resources) {
        if (resource != nullptr)
            count += resource->GetCount();
    }
    return count;
}

CXPLBaseUnit* CXPLResourceCollection::GetUnitAt(uint32_t index) const
{
    for (const CXPLSingleResource* resource : Resources) {
        if (resource == nullptr)
            continue;
        const uint32_t count = resource->GetCount();
        if (index < count)
            return static_cast<CXPLBaseUnit*>(resource->GetItem(index));
        index -= count;
    }
    return nullptr;
}

int CXPLResourceCollection::LoadParts(const std::vector<CUnicodeString>* paths)
{
    if (paths == nullptr)
        return 5;
    CXPLSecurity* security = ProtectingSecurity(Context);
    for (const CUnicodeString& path : *paths) {
        auto resource = std::make_unique<CXPLSingleResource>(this, path, this);
        resource->Page = Page;
        if (security != nullptr) {
            int64_t segment = security->GetSegmentIDOfPart(path);
            if (segment == 0) {
                resource->ReadSegmentID = ReadSegmentID;
                segment = ReadSegmentID;
            }
            resource->SegmentID = segment;
        }
        // A part that cannot be read is logged by LoadPart and stays, empty.
        resource->LoadPart();
        Resources.push_back(resource.release());
    }
    return 0;
}

void CXPLResourceCollection::AppendPartPaths(std::vector<CUnicodeString>& paths) const
{
    for (const CXPLSingleResource* resource : Resources) {
        if (resource != nullptr)
            paths.push_back(resource->PartPath);
    }
}

CXPLBaseUnit* CXPLResourceCollection::LookupFunctionByName(const wchar_t* name) const
{
    for (const CXPLSingleResource* resource : Resources) {
        if (resource == nullptr)
            continue;
        if (CXPLBaseUnit* unit = resource->LookupFunctionByName(name))
            return unit;
    }
    return nullptr;
}

void CXPLResourceCollection::AppendFontDescs(std::vector<XPL_FONTSPEC>& descs) const
{
    for (const CXPLSingleResource* resource : Resources) {
        if (resource != nullptr)
            resource->AppendFontDescs(descs);
    }
}
