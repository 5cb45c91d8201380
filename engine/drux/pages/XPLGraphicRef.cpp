#include "drux/pages/XPLGraphicRef.h"

#include "drux/core/XPLDocContext.h"
#include "drux/core/XPLOwnedList.h"
#include "drux/pages/XPLClip.h"
#include "drux/schema/SchemaBuilder.h"

CXPLGraphicRef::~CXPLGraphicRef()
{
    delete AnchorName;
    AnchorName = nullptr;
    XPLDeleteOwnedList(Clips);
}

int CXPLGraphicRef::CompleteLoad()
{
    if (Context != nullptr && Context->Version < kXPLVersion1_1)
        ID = Context->NewUnitID();
    if (Clips != nullptr) {
        for (CXPLClip* clip : *Clips) {
            if (clip != nullptr)
                clip->SetOwner(this);
        }
    }
    return 0;
}
