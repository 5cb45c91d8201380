#include "drux/text/XPLTimeLine.h"

#include "drux/core/XPLOwnedList.h"
#include "drux/interactive/XPLAnimations.h"

CXPLTimeLine::~CXPLTimeLine()
{
    if (OwnsAnimations) {
        XPLDeleteOwnedList(Animations);
        return;
    }
    delete Animations;
    Animations = nullptr;
}
