/*
 * Finishes an image once its fields are read, and reports its box and the parts it uses.
 * CompleteLoad checks the sizes, lets the image data bind itself to the resource through the
 * virtual Bind, and registers the unit.
 */
#include "drux/pages/XPLImage.h"

#include "drux/core/XPLBaseUnitCollection.h"
#include "drux/core/XPLContainerFile.h"
#include "drux/core/XPLDocContext.h"
#include "drux/core/XPLSingleResource.h"
#include "drux/pages/XPLColorSpace.h"

int CXPLImageFileData::Bind(CXPLSingleResource* resource, CXPLImage* image)
{
    if (resource != nullptr)
        File.MakePathAbsolute(resource->GetBaseLoc());
    File.SetOwner(image);
    return 0;
}

// Both lookups must succeed. The distinct codes do not get past CompleteLoad, which turns any
// non-zero result into kXPLImageBadData.
int CXPLTinyImageData::Bind(CXPLSingleResource* resource, CXPLImage* image)
{
    if (resource == nullptr)
        return 5;
    Cluster = resource->FindUnit(BaseRef, kXPLUnitImageFileCluster);
    if (Cluster == nullptr)
        return kXPLTinyImageNoCluster;
    ColorSpaceUnit = static_cast<CXPLColorSpace*>(resource->FindUnit(ColorSpace, kXPLUnitColorSpace));
    if (ColorSpaceUnit == nullptr)
        return kXPLTinyImageNoColorSpace;
    return 0;
}

CXPLImage::~CXPLImage()
{
    delete Substitution;
    Substitution = nullptr;
}

// The drawing parameter is ignored, as there is no stroke to widen for: a Width of 200 with a
// UnitWidth of 0.5 gives a box 100 wide.
bool CXPLImage::GetBoundary(const CXPLDrawParam* drawParam, __DK_BOX* box)
{
    if (box == nullptr)
        return false;
    *box = __DK_BOX{0, 0, Width * UnitWidth, Height * UnitHeight};
    return true;
}

void CXPLImage::CollectPartPaths(std::vector<CUnicodeString>& paths)
{
    if (auto* file = dynamic_cast<CXPLImageFileData*>(Data.Data); file != nullptr && !file->File.GetPath().IsEmpty())
        paths.push_back(file->File.GetPath());
    if (Substitution != nullptr && !Substitution->GetPath().IsEmpty())
        paths.push_back(Substitution->GetPath());
}

int CXPLImage::CompleteLoad(CXPLBaseUnitCollection* collection)
{
    if (collection == nullptr || collection->Resource == nullptr)
        return 5;
    Resource = collection->Resource;
    CXPLParseLog* log = Context != nullptr ? &Context->ParseLog : nullptr;
    // Only negative sizes are refused; zero passes and yields an empty box.
    if (Width < 0 || Height < 0) {
        if (log != nullptr)
            log->AddWarningNumber(kXPLImageBadSize, ID);
        return kXPLImageBadSize;
    }
    // A bad unit size is repaired, not refused: at 1.0 a 640 by 480 image gets a box of 640 by
    // 480.
    for (double* side : {&UnitWidth, &UnitHeight}) {
        if (*side <= 0) {
            if (log != nullptr)
                log->AddNoticeNumber(kXPLImageBadUnitSize, ID);
            *side = 1.0;
        }
    }
    if (Data.Data == nullptr || Data.Data->Bind(Resource, this) != 0) {
        if (log != nullptr)
            log->AddWarningNumber(kXPLImageBadData, ID);
        return kXPLImageBadData;
    }
    if (Substitution != nullptr) {
        Substitution->SetOwner(this);
        Substitution->MakePathAbsolute(Resource->GetBaseLoc());
    }
    // Registration comes last, so an image refused above is not added to the collection here.
    return ResolveResources(collection);
}
