/*
 * Keeps an ordered list of resource parts and answers for them as if they were one resource:
 * lookups try the parts in list order, and counts, paths and fonts are joined part after part.
 * LoadParts fills the list, giving each part its page and its security segments before the part is
 * read. Two segment rules meet here: reading follows the descriptor the stored parts were written
 * under, while a new save segment follows the descriptor the context answers, which may be a
 * pending one. The list deletes its parts unless they were handed over to another collection.
 */
#include "drux/core/XPLResourceCollection.h"

#include "drux/core/XPLDocContext.h"
#include "drux/core/XPLResourceEditor.h"
#include "drux/core/XPLSingleResource.h"
#include "drux/text/XPLFontEngine.h"
#include "drux/text/fonts/XPLFontDescription.h"
#include "drux/security/XPLSecurity.h"

#include <algorithm>
#include <cwchar>
#include <memory>

CXPLResourceCollection::CXPLResourceCollection(CXPLObject* owner, const CUnicodeString& baseFolder,
                                               CXPLResource* parent)
    : BaseFolder(baseFolder)
{
    // The owner link and the parent link serve different walks: editing requests and the document
    // context come through the owner, unit lookups go on through the parent. The owner may
    // therefore be a page or document while the parent is another resource.
    if (owner != nullptr)
        SetOwner(owner);
    Parent = parent;
}

CXPLResourceCollection::~CXPLResourceCollection()
{
    // The flag is cleared when CXPLResourceCollectionEditor moves the parts into another
    // collection. The pointers are still in this list then, but the other collection deletes the
    // parts.
    if (OwnsResources) {
        for (CXPLSingleResource* resource : Resources)
            delete resource;
    }
    Resources.clear();
}

namespace {

// The descriptor the context answers (a pending one first), when it protects.
CXPLSecurity* ProtectingSecurity(const CXPLDocContext* context)
{
    CXPLSecurity* security = context != nullptr ? context->GetSecurity() : nullptr;
    return security != nullptr && security->IsProtected() ? security : nullptr;
}

// The descriptor the stored parts were written under, when it protects.
CXPLSecurity* StoredPartsSecurity(const CXPLDocContext* context)
{
    CXPLSecurity* security = context != nullptr ? context->Security : nullptr;
    return security != nullptr && security->IsProtected() ? security : nullptr;
}

}  // namespace

void CXPLResourceCollection::SetSaveSegmentID(int64_t segmentID)
{
    CXPLSecurity* security = ProtectingSecurity(Context);
    if (security == nullptr)
        return;
    for (CXPLSingleResource* resource : Resources) {
        // A segment number of 0 means that no segment lists the part. A part that is listed keeps
        // its own segment and is passed over here.
        if (resource != nullptr && security->GetSegmentIDOfPart(resource->PartPath) == 0)
            resource->SetSaveSegmentID(segmentID);
    }
}

void CXPLResourceCollection::RebindSegments(int64_t pageSegmentID)
{
    CXPLSecurity* security = StoredPartsSecurity(Context);
    ReadSegmentID = security != nullptr ? pageSegmentID : 0;
    SegmentID = ReadSegmentID;
    for (CXPLSingleResource* resource : Resources) {
        if (resource == nullptr)
            continue;
        // These are the same values that LoadParts gives. With a page segment of 7, a part listed
        // in segment 3 gets read 0 and segment 3, while a part listed nowhere gets 7 for both. In
        // an unprotected document all of them are 0.
        int64_t read = 0;
        int64_t segment = security != nullptr ? security->GetSegmentIDOfPart(resource->PartPath) : 0;
        if (segment == 0) {
            read = ReadSegmentID;
            segment = ReadSegmentID;
        }
        resource->RebindSegments(read, segment);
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
        // The part is asked with LookupUnit, which stays inside that part. A walk up the chain
        // from the part would come straight back to this collection, since LoadParts makes it the
        // parent of its parts.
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
        // The index is counted down by the size of each part passed. With parts of 3 and 4 units,
        // index 5 becomes 2 in the second part, which is its third unit.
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
    // The parts are read under the keys they are stored under: the segments
    // of the document's own descriptor, not of a pending one.
    CXPLSecurity* security = StoredPartsSecurity(Context);
    for (const CUnicodeString& path : *paths) {
        auto resource = std::make_unique<CXPLSingleResource>(this, path, this);
        // Page and segments are set before LoadPart runs, because the reading needs them: the
        // segments select the key under which the stored part is opened.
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

namespace {

// The charset a font's encoding stands for: symbol 2, Shift-JIS 128,
// GB2312 134, Big5 136, any other 1.
int32_t CollectionFontCharset(int32_t encoding)
{
    switch (encoding) {
    case 0:
        return 2;
    case 2:
        return 128;
    case 4:
        return 134;
    case 5:
        return 136;
    default:
        return 1;
    }
}

wchar_t* CollectionWideCopy(const wchar_t* text, size_t length)
{
    auto* copy = new wchar_t[length + 1];
    std::copy(text, text + length, copy);
    copy[length] = 0;
    return copy;
}

}  // namespace

int CXPLResourceCollection::GetFontInfos(__XEK_FONTINFO** records, uint32_t* count) const
{
    if (records == nullptr || count == nullptr)
        return 5;
    *records = nullptr;
    *count = 0;
    std::vector<XPL_FONTSPEC> fonts;
    AppendFontDescs(fonts);
    if (fonts.empty())
        return 0;
    CXPLFontEngine* engine = Context != nullptr ? Context->FontEngine : nullptr;
    auto* infos = new __XEK_FONTINFO[fonts.size()];
    for (size_t i = 0; i < fonts.size(); ++i) {
        XPL_FONTSPEC& font = fonts[i];
        __XEK_FONTINFO& info = infos[i];
        if (font.FontName != nullptr)
            info.Name = CollectionWideCopy(font.FontName, std::wcslen(font.FontName));
        info.Embedded = font.Embedded;
        info.Charset = CollectionFontCharset(font.FontType);
        // An embedded font needs no file of the system, and without an engine there is nothing to
        // ask; in both cases the record keeps just its name, flag and charset.
        if (font.Embedded || engine == nullptr)
            continue;
        CUnicodeString path;
        if (engine->GetFontFilePath(font.FontName, path) == 0 && !path.IsEmpty())
            info.Path = CollectionWideCopy(path.GetBuffer(), path.GetLength());
    }
    *records = infos;
    *count = static_cast<uint32_t>(fonts.size());
    return 0;
}

void CXPLResourceCollection::FreeFontInfos(__XEK_FONTINFO* records, uint32_t count)
{
    if (records == nullptr || count == 0)
        return;
    // The count must be the one GetFontInfos gave with the array, since it alone says how many
    // records hold texts to free. The texts were made with new[] by CollectionWideCopy, hence
    // delete[] here.
    for (uint32_t i = 0; i < count; ++i) {
        delete[] records[i].Name;
        delete[] records[i].Path;
    }
    delete[] records;
}

void CXPLResourceCollection::AppendFontDescs(std::vector<XPL_FONTSPEC>& descs) const
{
    for (const CXPLSingleResource* resource : Resources) {
        if (resource != nullptr)
            resource->AppendFontDescs(descs);
    }
}
