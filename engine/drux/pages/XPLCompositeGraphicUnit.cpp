#include "drux/pages/XPLCompositeGraphicUnit.h"

#include "drux/pages/XPLContent.h"
#include "drux/pages/XPLGraphicUnitEnumerator.h"

CXPLCompositeGraphicUnit::~CXPLCompositeGraphicUnit()
{
    delete Content;
    Content = nullptr;
}

void* CXPLCompositeGraphicUnit::QueryInterface(int32_t identifier)
{
    if (identifier == kXEKIIDGraphicUnit)
        return static_cast<IXEKGraphicUnit*>(this);
    return CXPLGraphicUnit::QueryInterface(identifier);
}

CXPLGraphicUnitEnumerator* CXPLCompositeGraphicUnit::CreateUnitEnumerator()
{
    return CreateUnitEnumeratorOfKind(0);
}

CXPLGraphicUnitEnumerator* CXPLCompositeGraphicUnit::CreateUnitEnumeratorOfKind(int32_t unitType)
{
    if (Content == nullptr)
        return nullptr;
    return new CXPLGraphicUnitEnumerator(Content->Layers, unitType);
}
