/*
 * Describes each image unit of a walk in a flat record and hands out its data. The constructor
 * makes the walk enter composites; GetCurrent fills placement and size before the data export, so
 * these are set whatever the export answers.
 */
#include "drux/core/kit/XEKImageEnumerator.h"

#include "drux/pages/XPLGraphicRef.h"
#include "drux/pages/images/XPLImage.h"

CXEKImageEnumerator::CXEKImageEnumerator(CXPLGraphicUnitEnumerator* walk) : m_walk(walk)
{
    if (walk != nullptr)
        walk->SetDescendIntoComposites(true);
}

int CXEKImageEnumerator::GetCurrent(__XEK_IMAGEOBJECTINFO* info)
{
    auto* image = dynamic_cast<CXPLImage*>(m_walk.CurrentUnit());
    if (info == nullptr || image == nullptr)
        return 0;
    m_walk.FillPlacement(*info);
    info->UnitWidth = image->UnitWidth;
    info->UnitHeight = image->UnitHeight;
    info->FileData = image->Data.Data != nullptr && image->Data.Data->GetKind() == kXPLImageDataFile ? 1 : 0;
    return image->GetImageData(&info->Data);
}

void CXEKImageEnumerator::ReleaseImageRecord(__XEK_IMAGEOBJECTINFO* info)
{
    if (info != nullptr)
        info->Data.Clear();
}
