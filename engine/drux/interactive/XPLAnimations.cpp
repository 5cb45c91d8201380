#include "drux/interactive/XPLAnimations.h"
#include "drux/interactive/XPLOwnedList.h"

#include "drux/interactive/XPLAnimAttributes.h"

namespace {

void ResolveAttribute(const CUnicodeString& name, int32_t& code, int32_t& index)
{
    uint32_t element = 0;
    code = XPLAnimNameToAttr(name.GetBuffer(), &element);
    // Indices never exceed the largest int32_t (XPLAnimNameToAttr).
    index = static_cast<int32_t>(element);
}

}  // namespace

CXPLAnimation::~CXPLAnimation()
{
    delete RefIDList;
    RefIDList = nullptr;
    XPLDeleteOwnedList(Operations);
}

int CXPLSimpleAnimationOp::CompleteLoad()
{
    ResolveAttribute(AttributeName, AttributeCode, AttributeIndex);
    return 0;
}

int CXPLSetAnimationOp::CompleteLoad()
{
    ResolveAttribute(AttributeName, AttributeCode, AttributeIndex);
    return 0;
}

int CXPLColorAnimationOp::CompleteLoad()
{
    ResolveAttribute(AttributeName, AttributeCode, AttributeIndex);
    return 0;
}
