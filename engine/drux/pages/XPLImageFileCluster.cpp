/*
 * Finishes an image file cluster after parsing: it makes the location absolute, proves the file
 * readable when the document is validated, and registers the unit; it also reports the location as
 * a package part.
 */
#include "drux/pages/XPLImageFileCluster.h"

#include "drux/core/XPLBaseUnitCollection.h"
#include "drux/core/XPLDocContext.h"
#include "drux/core/XPLSingleResource.h"
#include "foundation/EosFile.h"

void CXPLImageFileCluster::CollectPartPaths(std::vector<CUnicodeString>& paths)
{
    if (!BaseLoc.IsEmpty())
        paths.push_back(BaseLoc);
}

int CXPLImageFileCluster::CompleteLoad(CXPLBaseUnitCollection* collection)
{
    if (collection == nullptr)
        return 5;
    CXPLSingleResource* resource = collection->Resource;
    if (resource == nullptr)
        return kXPLImageClusterNoResource;
    if (BaseLoc.IsEmpty() && Context != nullptr)
        Context->ParseLog.AddWarningNumber(kXPLImageClusterBadFile, ID);
    MakeAbsolutePath(BaseLoc, resource->GetBaseLoc());
    if (Context != nullptr && Context->Validating) {
        uint8_t* bytes = nullptr;
        int64_t size = 0;
        const XPLCryptInfo crypt = Context->GetPartCryptInfo(0, BaseLoc, resource->ReadSegmentID);
        const int rc = Context->ReadPartBytes(BaseLoc, crypt, &bytes, &size, false);
        // The bytes serve only as proof that the file can be read, so they are freed before the
        // result is tested and no return below has to do it.
        delete[] bytes;
        if (rc != 0) {
            Context->ParseLog.AddWarningNumber(kXPLImageClusterBadFile, ID);
            return kXPLImageClusterBadFile;
        }
        if (size == 0)
            return 8;
    }
    return AddToCollection(collection);
}
