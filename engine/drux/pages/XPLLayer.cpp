#include "drux/pages/XPLLayer.h"

#include "drux/core/XPLOwnedList.h"

CXPLLayer::~CXPLLayer()
{
    XPLDeleteOwnedList(CustomTags);
    XPLDeleteOwnedList(PageBlocks);
}
