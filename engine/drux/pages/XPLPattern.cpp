#include "drux/pages/XPLPattern.h"

#include "drux/core/XPLBaseUnitCollection.h"
#include "drux/core/XPLDocContext.h"
#include "drux/core/XPLSingleResource.h"
#include "drux/pages/XPLPatternCellContent.h"

CXPLPattern::~CXPLPattern()
{
    delete XStep;
    delete YStep;
    delete CellContent;
}

bool CXPLPattern::GetBoundary(const CXPLDrawParam* drawParam, __DK_BOX* box)
{
    if (box == nullptr)
        return false;
    *box = __DK_BOX{0, 0, Width, Height};
    return true;
}

int CXPLPattern::CompleteLoad(CXPLBaseUnitCollection* collection)
{
    CXPLSingleResource* resource = collection != nullptr ? collection->Resource : nullptr;
    if (resource == nullptr)
        return 5;
    if (CellContent != nullptr) {
        int rc = 0;
        if (Width <= 0 || Height <= 0)
            rc = kXPLPatternBadSize;
        else if (CellContent->CellWidth <= 0 || CellContent->CellHeight <= 0)
            rc = kXPLPatternBadCell;
        if (rc != 0) {
            if (Context != nullptr)
                Context->ParseLog.AddWarningNumber(rc, ID);
            return rc;
        }
        ContentResource = resource;
    }
    return ResolveResources(collection);
}
