#include "drux/text/XPLScript.h"

#include "drux/core/XPLBaseUnitCollection.h"
#include "drux/core/XPLDocContext.h"
#include "drux/core/XPLSingleResource.h"

int CXPLScript::CompleteLoad(CXPLBaseUnitCollection* collection)
{
    const CXPLSingleResource* resource = collection != nullptr ? collection->Resource : nullptr;
    if (resource == nullptr)
        return 1;
    if (Includes != nullptr) {
        for (const __XEK_SCRIPTINCLUDE& include : *Includes) {
            if (resource->FindUnit(include.RefID, kXPLUnitScript) == nullptr && Context != nullptr)
                Context->ParseLog.AddWarningNumber(kXPLDiagScriptBadInclude, include.RefID);
        }
    }
    return AddToCollection(collection);
}
