#include "drux/pages/XPLContent.h"

#include "drux/core/XPLOwnedList.h"
#include "drux/pages/XPLLayer.h"

CXPLContent::~CXPLContent()
{
    XPLDeleteOwnedList(CustomTags);
    XPLDeleteOwnedList(Layers);
}
