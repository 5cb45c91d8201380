// A function unit: a named expression with its argument list, its local
// variables and its expressions as read. Shadings use it to map a position
// to a colour, composite units to compute their mask. Compiling the
// expressions comes with the expression language; what is held here is the
// function as read, the check of its name and the state that records the
// first failure.
#pragma once

#include "drux/core/XPLBaseUnit.h"
#include "foundation/DKTypes.h"
#include "foundation/UnicodeString.h"

#include <cstdint>
#include <vector>

class CXPLBaseUnitCollection;
class CXPLSingleResource;

// Failures a function records as its state (and logs as notices).
enum : int {
    kXPLFunctionNoName = 21630219,
    kXPLFunctionBadNameChar = 21630230,
    kXPLFunctionLeadingDigit = 21630233,
    kXPLFunctionReservedName = 21630237,
    kXPLFunctionBadArguments = 3083,
    kXPLFunctionBadVariables = 3084,
    kXPLFunctionBadExpression = 3085,
};

class CXPLFunction : public CXPLBaseUnit {
public:
    CXPLFunction() = default;
    // Frees the lists.
    ~CXPLFunction() override;

    int32_t GetUnitKind() const override { return kXPLUnitFunction; }

    // The end of a "Function" element: keeps the collection's resource;
    // a name that is empty, holds other than ASCII letters, digits and
    // "_", or starts with a digit is recorded as the state and logged as a
    // notice under its code; the lists are kept as read. The unit is
    // registered whatever its state: 0 (5 without a collection).
    int CompleteLoad(CXPLBaseUnitCollection* collection);
    // The number of entries of the argument list (0 without one).
    int32_t GetArgumentCount() const;
    bool HasFailed() const { return State != 0; }

    CUnicodeString Name;
    DK_ARRAY* InOutArgs = nullptr;                 // owned; null when absent
    DK_ARRAY* LocalVars = nullptr;                 // owned; null when absent
    std::vector<DK_ARRAY*>* Expressions = nullptr;  // owned, with the arrays
    int State = 0;                                 // 0, or the first failure
    CXPLSingleResource* Resource = nullptr;        // not owned
};
