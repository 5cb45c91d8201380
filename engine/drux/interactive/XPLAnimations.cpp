#include "drux/interactive/XPLAnimations.h"
#include "drux/core/XPLOwnedList.h"

#include "drux/interactive/XPLAnimAttributes.h"

CXPLAnimation::~CXPLAnimation()
{
    delete RefIDList;
    RefIDList = nullptr;
    XPLDeleteOwnedList(Operations);
}

int CXPLAttributeAnimationOp::CompleteLoad()
{
    uint32_t element = 0;
    AttributeCode = XPLAnimNameToAttr(AttributeName.GetBuffer(), &element);
    // Indices never exceed the largest int32_t (XPLAnimNameToAttr).
    AttributeIndex = static_cast<int32_t>(element);
    return 0;
}
