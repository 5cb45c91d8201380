/*
 * Describes the path units of a walk in flat records, each with its own copy of the path's
 * segments. GetCurrent allocates that array and ReleasePathRecord frees it, so a record must be
 * released before it is filled again.
 */
#include "drux/core/kit/XEKPathEnumerator.h"

#include "drux/pages/XPLDrawParam.h"
#include "drux/pages/XPLGraphicRef.h"
#include "drux/pages/XPLPath.h"

CXEKPathEnumerator::CXEKPathEnumerator(CXPLGraphicUnitEnumerator* walk) : m_walk(walk)
{
    if (walk != nullptr)
        walk->SetDescendIntoComposites(true);
}

uint32_t CXEKPathEnumerator::GetCurrent(__XEK_PATHOBJECTINFO* info)
{
    auto* path = dynamic_cast<CXPLPath*>(m_walk.CurrentUnit());
    if (info == nullptr || path == nullptr)
        return 0;
    m_walk.FillPlacement(*info);
    CXPLDrawParam* param = m_walk.CurrentRef()->GetDrawParamUnit();
    if (param != nullptr) {
        info->LineWidth = param->GetWidth(false);
        info->FillColor = param->GetFillColor()->argb;
        info->StrokeColor = param->GetStrokeColor()->argb;
    }
    info->Fill = path->Fill ? 1 : 0;
    info->Stroke = path->Stroke ? 1 : 0;
    info->Join = param != nullptr ? param->GetJoin(false) : 0;
    info->Cap = param != nullptr ? param->GetCap(false) : 0;
    info->FillRule = path->Rule == DK_FILLRULE_TYPE(1) ? 1 : 2;
    // The path is built before its segments are counted, because the array below is sized by that
    // count.
    path->EnsureBuilt();
    const uint32_t count = path->GetSegmentCount();
    if (count == 0)
        return 0;
    auto* segments = new __XEK_PATHSEGMENT[count];
    // A non-zero answer means failure: the array is freed here and never reaches the record,
    // though the record's other fields are already filled.
    if (path->GetSegments(segments) != 0) {
        delete[] segments;
        return 0;
    }
    info->Segments = segments;
    info->SegmentCount = count;
    return count;
}

void CXEKPathEnumerator::ReleasePathRecord(__XEK_PATHOBJECTINFO* info)
{
    if (info == nullptr)
        return;
    delete[] info->Segments;
    info->Segments = nullptr;
}
