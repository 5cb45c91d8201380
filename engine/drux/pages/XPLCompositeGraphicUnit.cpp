/*
 * Loads a composite unit's dependent parts and hands out its content, thumbnail, substitution and
 * mask. CompleteLoad does the main work in a fixed order: size check, the unit's own resource
 * part, mask, part paths, function, then the base unit's resolving. ContentResource is the unit's
 * own part when it names one, else the resource it sits in, and BindReferences later resolves the
 * content against it. Masks and functions are looked up in the unit's own part first and in the
 * enclosing resource second. A load that fails on size, resource or mask drops the content and the
 * own part, so later calls find nothing to bind.
 */
#include "drux/pages/XPLCompositeGraphicUnit.h"

#include "drux/core/XPLBaseUnitCollection.h"
#include "drux/pages/XPLCompositeGraphicUnitEditor.h"
#include "foundation/EosStream.h"
#include "render/DKOutput.h"
#include "drux/core/XPLContainerFile.h"
#include "drux/core/XPLDocContext.h"
#include "drux/core/XPLSingleResource.h"
#include "drux/pages/XPLContent.h"
#include "drux/pages/XPLFunction.h"
#include "drux/pages/XPLGraphicUnitEnumerator.h"
#include "drux/pages/images/XPLImage.h"
#include "foundation/EosFile.h"

#include <cmath>
#include <cwctype>

namespace {

// Ignores case, so two spellings of one part name that differ just in case count as the same part.
bool SameLocation(const CUnicodeString& a, const CUnicodeString& b)
{
    if (a.GetLength() != b.GetLength())
        return false;
    for (uint32_t i = 0; i < a.GetLength(); ++i) {
        if (std::towlower(static_cast<wint_t>(a[i])) != std::towlower(static_cast<wint_t>(b[i])))
            return false;
    }
    return true;
}

// Whether loading `location` below `resource` would read a part that is
// already on the chain, nest parts of their own too deeply, or load more
// parts of their own below the top part of the chain than a document
// plausibly holds (parts that each name several others would otherwise
// multiply the loads with every level).
bool RefusedLocation(const CXPLResource* resource, const CUnicodeString& location)
{
    int depth = 0;
    CXPLSingleResource* top = nullptr;
    // Walks outward through the parents; resources that are not single parts are passed over and
    // do not count towards the depth.
    for (const CXPLResource* r = resource; r != nullptr; r = r->Parent) {
        auto* single = dynamic_cast<CXPLSingleResource*>(const_cast<CXPLResource*>(r));
        if (single == nullptr)
            continue;
        // A part that names itself or one of its ancestors would otherwise load without end.
        if (SameLocation(single->PartPath, location))
            return true;
        if (++depth > kXPLCompositeResourceDepth)
            return true;
        top = single;
    }
    // After the walk, top is the outermost single part, so all nesting below it shares one
    // counter. The test itself raises that counter, so it must run once per intended load and not
    // as a mere query.
    if (top != nullptr && ++top->NestedPartLoads > kXPLCompositeResourceLoads)
        return true;
    return false;
}

// A mask dimension of 0 takes the unit's, rounded up; false when that does
// not fit the sample count.
bool TakeUnitSize(uint32_t& size, double unitSize)
{
    if (size != 0)
        return true;
    // A unit 100.2 wide gives 101 samples, so the mask covers the last partial one.
    const double rounded = std::ceil(unitSize);
    // Written as a negated range so that NaN fails too. It must precede the cast, because
    // converting an out-of-range double to an unsigned integer is undefined.
    if (!(rounded >= 1 && rounded <= static_cast<double>(UINT32_MAX)))
        return false;
    size = static_cast<uint32_t>(rounded);
    return true;
}

bool ValidSampleDepth(uint32_t bits)
{
    return bits == 1 || bits == 2 || bits == 4 || bits == 8 || bits == 16 || bits == 32;
}

}  // namespace

CXPLCompositeGraphicUnit::~CXPLCompositeGraphicUnit()
{
    // Content goes before OwnResource, since its references may have been resolved against that
    // resource.
    delete Content;
    Content = nullptr;
    delete OwnResource;
    OwnResource = nullptr;
    delete Thumbnail;
    Thumbnail = nullptr;
    delete Substitution;
    Substitution = nullptr;
    delete Mask;
    Mask = nullptr;
    DropCachedImage();
}

// The colour kind describes the cached image, so both are reset together.
void CXPLCompositeGraphicUnit::DropCachedImage()
{
    delete m_cachedImage;
    m_cachedImage = nullptr;
    m_cachedColorKind = 0;
}

CXPLEditorObject* CXPLCompositeGraphicUnit::GetEditor()
{
    return EnsureEditor<CXPLCompositeGraphicUnitEditor>(this);
}

// The box lies at the unit's own origin; the drawing parameter has no influence on it.
bool CXPLCompositeGraphicUnit::GetBoundary(const CXPLDrawParam* drawParam, __DK_BOX* box)
{
    if (box == nullptr)
        return false;
    *box = __DK_BOX{0, 0, Width, Height};
    return true;
}

IXEKResource* CXPLCompositeGraphicUnit::GetResourceFace()
{
    return OwnResource != nullptr ? static_cast<IXEKResource*>(OwnResource) : nullptr;
}

IXEKContent* CXPLCompositeGraphicUnit::GetContentFace()
{
    return Content != nullptr ? static_cast<IXEKContent*>(Content) : nullptr;
}

namespace {

int CompositeReadPart(CXPLCompositeGraphicUnit& unit, CXPLContainerFile* file, XPLFileData* data, int missing,
                      int failed)
{
    if (data == nullptr)
        return 5;
    // A file record with an empty path counts as an absent part and gives the missing code, not
    // the read failure.
    if (file == nullptr || file->GetPath().IsEmpty())
        return missing;
    const XPLCryptInfo crypt = unit.Context != nullptr ? unit.Context->GetDocumentCryptInfo() : XPLCryptInfo();
    return EosSiteCode(file->ReadData(crypt, data), failed);
}

}  // namespace

int CXPLCompositeGraphicUnit::ReadThumbnail(XPLFileData* data)
{
    return CompositeReadPart(*this, Thumbnail, data, kXPLCompositeNoThumbnail, kXPLCompositeReadThumbnail);
}

void CXPLCompositeGraphicUnit::FreeThumbnailData(XPLFileData* data)
{
    if (data != nullptr)
        data->Clear();
}

int CXPLCompositeGraphicUnit::ReadSubstitution(XPLFileData* data)
{
    return CompositeReadPart(*this, Substitution, data, kXPLCompositeNoSubstitution, kXPLCompositeReadSubstitution);
}

void CXPLCompositeGraphicUnit::FreeSubstitutionData(XPLFileData* data)
{
    if (data != nullptr)
        data->Clear();
}

void CXPLCompositeGraphicUnit::CollectPartPaths(std::vector<CUnicodeString>& paths)
{
    CXPLGraphicUnit::CollectPartPaths(paths);
    if (OwnResource != nullptr)
        OwnResource->CollectPartPaths(paths);
    for (const CXPLContainerFile* file : {Thumbnail, Substitution}) {
        if (file != nullptr && !file->GetPath().IsEmpty())
            paths.push_back(file->GetPath());
    }
    // After a successful load, the array is left just for masks that found no image.
    if (Mask != nullptr && Mask->AlphaArray != nullptr && !Mask->AlphaArray->Data.GetPath().IsEmpty())
        paths.push_back(Mask->AlphaArray->Data.GetPath());
}

// Both links must move together: lookups and the nesting check climb through the own resource's
// Parent.
void CXPLCompositeGraphicUnit::SetParentResource(CXPLSingleResource* resource)
{
    ParentResource = resource;
    if (OwnResource != nullptr)
        OwnResource->Parent = resource;
}

// Needs OwnResource in its final state, because the image is searched there first. An image that
// is found wins over the alpha array; an image ID that finds nothing falls back to the array.
int CXPLCompositeGraphicUnit::BindMask(CXPLSingleResource* resource)
{
    if (Mask == nullptr)
        return 0;
    // Cleared first, so a repeated load cannot keep a pointer from an earlier binding.
    Mask->MaskImage = nullptr;
    if (Mask->Image != 0) {
        // The unit's own resource part first, then the chain it sits in.
        if (OwnResource != nullptr)
            Mask->MaskImage = dynamic_cast<CXPLImage*>(OwnResource->FindUnit(Mask->Image, kXPLUnitImage));
        if (Mask->MaskImage == nullptr)
            Mask->MaskImage = dynamic_cast<CXPLImage*>(resource->FindUnit(Mask->Image, kXPLUnitImage));
    }
    if (Mask->MaskImage != nullptr) {
        delete Mask->AlphaArray;
        Mask->AlphaArray = nullptr;
        return 0;
    }
    __XPL_ALPHAARRAY* alpha = Mask->AlphaArray;
    // With neither image nor array there is nothing to mask with, so the unit goes on unmasked and
    // this is no error.
    if (alpha == nullptr) {
        delete Mask;
        Mask = nullptr;
        return 0;
    }
    // A width of 0 in a unit 200.5 wide becomes 201. The path is tested while still as read,
    // before it is made absolute.
    if (!TakeUnitSize(alpha->Width, Width) || !TakeUnitSize(alpha->Height, Height) ||
        alpha->Data.GetPath().IsEmpty() || !ValidSampleDepth(alpha->BitsPerChannel))
        return kXPLCompositeBadMask;
    alpha->Data.SetOwner(this);
    alpha->Data.MakePathAbsolute(resource->GetBaseLoc());
    return 0;
}

int CXPLCompositeGraphicUnit::BindReferences(CXPLSingleResource* resource)
{
    // ContentResource is set by CompleteLoad, so a unit that was not loaded, or failed to load, is
    // skipped here.
    if (Content != nullptr && ContentResource != nullptr)
        Content->ResolveResources(ContentResource);
    return 0;
}

void CXPLCompositeGraphicUnit::TakeSaveSegmentID(int64_t segmentID)
{
    if (OwnResource != nullptr)
        OwnResource->SetSaveSegmentID(segmentID);
}

// The own resource was given its segment IDs by CompleteLoad, so it has to follow when the unit's
// change.
void CXPLCompositeGraphicUnit::TakeReadSegmentIDs(int64_t readSegmentID, int64_t segmentID)
{
    CXPLBaseUnit::TakeReadSegmentIDs(readSegmentID, segmentID);
    if (OwnResource != nullptr)
        OwnResource->RebindSegments(readSegmentID, segmentID);
}

int CXPLCompositeGraphicUnit::CompleteLoad(CXPLBaseUnitCollection* collection)
{
    CXPLSingleResource* resource = collection != nullptr ? collection->Resource : nullptr;
    if (resource == nullptr)
        return kXPLCompositeNoResource;
    ParentResource = resource;
    // An image cached before this load may no longer match the content.
    DropCachedImage();
    int rc = 0;
    // Checked first because BindMask fills missing mask dimensions from the unit's size.
    if (Width <= 0 || Height <= 0) {
        rc = kXPLCompositeBadSize;
    } else if (Res.IsEmpty()) {
        ContentResource = resource;
    } else {
        // Made absolute first, so that the check against the chain and the load use the same path.
        MakeAbsolutePath(Res, resource->GetBaseLoc());
        if (RefusedLocation(resource, Res)) {
            rc = kXPLCompositeBadResource;
        } else {
            delete OwnResource;
            // Passing the enclosing resource as parent makes this part a link in the chain that
            // RefusedLocation walks for units nested deeper.
            OwnResource = new CXPLSingleResource(this, Res, resource);
            OwnResource->ReadSegmentID = resource->ReadSegmentID;
            OwnResource->SegmentID = resource->SegmentID;
            // A part that cannot be read is logged there; the unit keeps an
            // empty resource of its own.
            OwnResource->LoadPart();
            ContentResource = OwnResource;
        }
    }
    if (rc == 0)
        rc = BindMask(resource);
    if (rc != 0) {
        // The unit is left without content or resource, and the return comes before
        // ResolveResources.
        if (Context != nullptr)
            Context->ParseLog.AddWarningNumber(rc, ID);
        delete OwnResource;
        OwnResource = nullptr;
        ContentResource = nullptr;
        delete Content;
        Content = nullptr;
        return rc;
    }
    for (CXPLContainerFile* file : {Thumbnail, Substitution}) {
        if (file != nullptr) {
            file->SetOwner(this);
            file->MakePathAbsolute(resource->GetBaseLoc());
        }
    }
    // Unlike a bad mask, a missing or failed function costs just a notice: the unit still loads,
    // with Function null.
    Function = nullptr;
    if (FunctionID != 0) {
        CXPLFunction* function = nullptr;
        if (OwnResource != nullptr)
            function = dynamic_cast<CXPLFunction*>(OwnResource->FindUnit(FunctionID, kXPLUnitFunction));
        if (function == nullptr)
            function = dynamic_cast<CXPLFunction*>(resource->FindUnit(FunctionID, kXPLUnitFunction));
        if (function != nullptr && !function->HasFailed())
            Function = function;
        else if (Context != nullptr)
            Context->ParseLog.AddNoticeNumber(kXPLCompositeBadFunction, ID);
    }
    return ResolveResources(collection);
}

void* CXPLCompositeGraphicUnit::QueryInterface(int32_t identifier)
{
    switch (identifier) {
    case kXEKIIDCompositeGraphicUnit:
        return static_cast<IXEKCompositeGraphicUnit*>(this);
    case kXEKIIDCompositeGraphicUnitEditor: {
        // GetEditor goes through EnsureEditor, so asking for this face can create the editor.
        auto* editor = dynamic_cast<CXPLCompositeGraphicUnitEditor*>(GetEditor());
        return editor != nullptr ? static_cast<IXEKCompositeGraphicUnitEditor*>(editor) : nullptr;
    }
    case kXEKIIDGraphicUnit:
        return static_cast<IXEKGraphicUnit*>(this);
    default:
        return CXPLGraphicUnit::QueryInterface(identifier);
    }
}

CXPLGraphicUnitEnumerator* CXPLCompositeGraphicUnit::CreateUnitEnumerator()
{
    return CreateUnitEnumeratorOfKind(0);
}

// The caller owns the returned enumerator. A unit without content, as after a failed load, gives
// null, so the result must be checked.
CXPLGraphicUnitEnumerator* CXPLCompositeGraphicUnit::CreateUnitEnumeratorOfKind(int32_t unitType)
{
    if (Content == nullptr)
        return nullptr;
    return new CXPLGraphicUnitEnumerator(Content->Layers, unitType);
}
