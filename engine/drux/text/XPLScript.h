// A script unit: code in a script language, with the IDs of the scripts it
// includes. Running scripts is not part of the reader.
#pragma once

#include "drux/core/XPLBaseUnit.h"
#include "drux/schema/Enumerations.h"
#include "drux/text/XEKScript.h"
#include "foundation/UnicodeString.h"

#include <cstdint>
#include <vector>

class CXPLBaseUnitCollection;

// The warning for an included ID that names no script.
constexpr int64_t kXPLDiagScriptBadInclude = 1134;

// One "Include" of a script: the ID of the script it includes.
struct __XEK_SCRIPTINCLUDE {
    int64_t RefID = 0;
};

class CXPLScript : public CXPLBaseUnit, public IXEKScript {
public:
    int32_t GetUnitKind() const override { return kXPLUnitScript; }
    // 76 IXEKScript; others as every unit.
    void* QueryInterface(int32_t identifier) override
    {
        if (identifier == kXEKIIDScript)
            return static_cast<IXEKScript*>(this);
        return CXPLBaseUnit::QueryInterface(identifier);
    }

    // The end of a "Script" element: 1 without a collection in a resource
    // part; every included ID that names no script up the chain is logged
    // as warning 1134; then the unit is registered.
    int CompleteLoad(CXPLBaseUnitCollection* collection);

    XEK_SCRIPTLANGUAGE_TYPE LanguageType = XEK_SCRIPTLANGUAGE_TYPE(0);
    std::vector<__XEK_SCRIPTINCLUDE>* Includes = nullptr;  // owned
    CUnicodeString Code;

    CXPLScript() = default;
    ~CXPLScript() override { delete Includes; }
};
