#include "drux/pages/XPLMedia.h"

#include "drux/core/XPLBaseUnitCollection.h"
#include "drux/core/XPLDocContext.h"
#include "drux/core/XPLSingleResource.h"
#include "drux/pages/XPLAudio.h"

void CXPLMedia::CollectPartPaths(std::vector<CUnicodeString>& paths)
{
    if (!File.GetPath().IsEmpty())
        paths.push_back(File.GetPath());
}

CXPLAudio::~CXPLAudio()
{
    delete CustomFace;
    CustomFace = nullptr;
}

bool CXPLAudio::GetBoundary(const CXPLDrawParam* drawParam, __DK_BOX* box)
{
    if (box == nullptr)
        return false;
    *box = __DK_BOX{0, 0, UnitWidth, UnitHeight};
    return true;
}

int CXPLAudio::CompleteLoad(CXPLBaseUnitCollection* collection)
{
    CXPLSingleResource* resource = collection != nullptr ? collection->Resource : nullptr;
    if (resource == nullptr)
        return 5;
    CXPLParseLog* log = Context != nullptr ? &Context->ParseLog : nullptr;
    if (UnitWidth <= 0 || UnitHeight <= 0) {
        if (log != nullptr)
            log->AddNoticeNumber(kXPLAudioBadSize, ID);
        if (UnitWidth <= 0)
            UnitWidth = 1;
        if (UnitHeight <= 0)
            UnitHeight = 1;
    }
    File.SetOwner(this);
    if (!File.GetPath().IsEmpty())
        File.MakePathAbsolute(resource->GetBaseLoc());
    if (CustomFace != nullptr) {
        CustomFace->SetOwner(this);
        CustomFace->MakePathAbsolute(resource->GetBaseLoc());
    }
    if (File.GetPath().IsEmpty()) {
        if (log != nullptr)
            log->AddWarningNumber(kXPLAudioNoFile, ID);
        return kXPLAudioNoFile;
    }
    return ResolveResources(collection);
}
