#include "drux/text/XPLStructureRoot.h"

CXPLStructureRoot::~CXPLStructureRoot() = default;

int CXPLStructureRoot::RebuildStructure()
{
    return 0;
}
