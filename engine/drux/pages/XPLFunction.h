// A function unit: a named program in the expression language, with its
// argument list, its local variables and its expressions. Shadings use it
// to map a position to a colour, composite units to compute their mask.
// When its element has been read, the function checks its name against the
// identifier rule and the built-ins' reserved names, numbers its variables
// and compiles its expressions, once; the first failure stays as its state,
// and a failed function is still registered so that its users see why.
#pragma once

#include "drux/core/XPLBaseUnit.h"
#include "drux/pages/XPLBasicFuncManager.h"
#include "foundation/DKTypes.h"
#include "foundation/UnicodeString.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

class CXPLBaseUnitCollection;
class CXPLFuncArg;
class CXPLFuncExp;
class CXPLSingleResource;
class IEosXMLSAXWriter;

// Failures a function records as its state (and logs as notices).
enum : int {
    kXPLFunctionNoCollection = 21630181,
    kXPLFunctionNoResource = 21630183,
    kXPLFunctionNoExpression = 21630193,
    kXPLFunctionNoName = 21630219,
    kXPLFunctionLeadingDigit = 21630230,
    kXPLFunctionBadNameChar = 21630233,
    kXPLFunctionReservedName = 21630237,
    kXPLFunctionBadArguments = 3083,
    kXPLFunctionBadVariables = 3084,
    kXPLFunctionBadExpression = 3085,
};

// Failures of declaring variables and compiling one expression; binding
// reports them as 3083, 3084 and 3085.
enum : int {
    kXPLFunctionNameListItem = 21630068,
    kXPLFunctionDuplicateName = 21630070,
    kXPLFunctionNotAList = 21630087,
    kXPLFunctionHeadIsList = 21630090,
    kXPLFunctionEmptyHead = 21630092,
    kXPLFunctionUnknownHead = 21630107,
    kXPLFunctionEmptyArgument = 21630123,
    kXPLFunctionEmptyListArgument = 21630146,
    kXPLFunctionArity = 21630152,
};

// Result codes of evaluating a function and of writing it back.
enum : int {
    kXPLFunctionEvaluateState = 21630271,
    kXPLFunctionEvaluateMissing = 21630279,
    kXPLFunctionEvaluateExpression = 21630285,
    kXPLFunctionWriteKind = 21640036,
    kXPLFunctionWriteID = 21640040,
    kXPLFunctionWriteNameCheck = 21640043,
    kXPLFunctionWriteName = 21640044,
    kXPLFunctionWriteArguments = 21640047,
    kXPLFunctionWriteVariables = 21640050,
    kXPLFunctionWriteNoExpression = 21640052,
    kXPLFunctionWriteMissingExpression = 21640055,
    kXPLFunctionWriteExpression = 21640056,
};

class CXPLFunction : public CXPLBaseUnit {
public:
    CXPLFunction() = default;
    // Frees the lists and every compiled call.
    ~CXPLFunction() override;

    int32_t GetUnitKind() const override { return kXPLUnitFunction; }
    // The function's editor (CXPLFunctionEditor), made on first request
    // when editing is granted.
    CXPLEditorObject* GetEditor() override;
    // 24 IXEKBaseUnit, 112 the editor's face (made on demand; null when
    // editing is refused), then the base unit's answers.
    void* QueryInterface(int32_t identifier) override;

    // The end of a "Function" element: keeps the collection's resource,
    // checks the name (ValidateName), declares the argument list (3083 on
    // failure) and the local variables (3084), then compiles every
    // expression in order (none: 21630193; a failure: 3085). The first
    // failure becomes the state and is logged as a notice with the unit's
    // ID. The unit is registered whatever its state: 0 (5 without a
    // collection).
    int CompleteLoad(CXPLBaseUnitCollection* collection);
    // The number of entries of the argument list (0 without one).
    int32_t GetArgumentCount() const;
    // The number of local variables (0 without a list).
    int32_t GetLocalCount() const;
    // The name, or null when it is empty.
    const wchar_t* GetName() const;
    // Runs every expression in order over the list: the results are what
    // they assigned to the list's slots. A function that failed to compile
    // answers its state (a state of 1 as 21630271); 5 without a list; the
    // first failing expression stops the run (a generic failure as
    // 21630285), leaving what earlier ones assigned. Each run has its own
    // budget of steps and nesting (kXPLFuncStepBudget, kXPLFuncMaxDepth).
    int Evaluate(CXPLFuncArg* list);
    bool HasFailed() const { return State != 0; }

    // The name rule shared with writing: empty 21630219; a digit first
    // 21630230; a character other than an ASCII letter, digit or "_"
    // 21630233; a built-in's name (any letter case) 21630237; else 0.
    static int ValidateName(const CUnicodeString& name);
    // Enters the words of a name list into the variable table, numbered on
    // from the names already there (the first name is 1). An absent or empty
    // list declares nothing. A nested list or an empty word gives 21630068,
    // a name that breaks the identifier rule 21630230 or 21630233, a name
    // already declared (any letter case) 21630070.
    int DeclareVariables(const DK_ARRAY* list);
    // Compiles one expression text: "[head argument ...]" where the head
    // names a built-in or, failing that, a function unit registered earlier
    // in this resource or up its chain, and each argument is a nested
    // expression, a declared variable or a literal. 0 and the call, or a
    // code and null; nested calls made before a failure stay with the
    // function.
    int ParseExpression(const DK_ARRAY* list, CXPLFuncExp** expression);
    // The slot of a declared variable (any letter case): true and the index;
    // an empty word is never found.
    bool FindVariable(const wchar_t* word, int32_t* index) const;

    CUnicodeString Name;
    DK_ARRAY* InOutArgs = nullptr;                 // owned; null when absent
    DK_ARRAY* LocalVars = nullptr;                 // owned; null when absent
    std::vector<DK_ARRAY*>* Expressions = nullptr;  // owned, with the arrays
    int State = 0;                                 // 0, or the first failure
    CXPLSingleResource* Resource = nullptr;        // not owned

    // Compiled: the top-level calls in text order, and every nested call.
    std::vector<CXPLFuncExp*> Compiled;        // owned
    std::vector<CXPLFuncExp*> SubExpressions;  // owned

private:
    int Bind();
    // Frees what an earlier compile made.
    void ClearCompiled();

    std::map<std::wstring, int32_t, XPLNameLess> m_variables;
};

// The editor of a function unit: it writes the function back as it was
// read, for the full subset only.
class CXPLFunctionEditor : public CXPLBaseUnitEditor {
public:
    explicit CXPLFunctionEditor(CXPLFunction* function) : CXPLBaseUnitEditor(function) {}

    CXPLFunction* GetFunction() const { return static_cast<CXPLFunction*>(Object); }

    // The content of "Function": "ID", "Name", then "InOutArgs" and
    // "LocalVars" when present and one "Expression" per expression text,
    // each list in its bracketed text form. 21640036 for a subset other
    // than 16; 5 without a writer; a name that breaks the rule gives its
    // code (21640043 for a generic failure); no expression text 21640052.
    int WriteXML(IEosXMLSAXWriter* writer, uint32_t subset, int32_t version) override;
};
