// One compiled call of a function unit's expression: the built-in or the
// function unit it calls, and its arguments in order as literals,
// variables or nested calls. The function unit compiles its expression
// texts into these once, when it is read, and owns every call it made,
// nested ones included; a call does not own the calls nested in it.
#pragma once

#include <cstdint>
#include <vector>

class CXPLFuncExp;
class CXPLFunction;
struct XPLBuiltInFunction;
struct XPLFuncContext;
struct XPLFuncValue;

// Result codes of reading literals and checking a call's arguments.
enum : int {
    kXPLFuncExpNotALiteral = 21630617,
    kXPLFuncExpNoArguments = 21630629,
    kXPLFuncExpBadArity = 3080,
    kXPLFuncExpCalleeArguments = 21630248,
    kXPLFuncExpNoHead = 3085,
};

// Result codes of evaluating a call.
enum : int {
    kXPLFuncEvalNoList = 21630322,
    kXPLFuncEvalArgument = 21630366,
    kXPLFuncEvalVariable = 21630383,
    kXPLFuncEvalBuiltIn = 21630393,
    kXPLFuncEvalCalleeState = 21630398,
    kXPLFuncEvalCalleeMissing = 21630405,
    kXPLFuncEvalCallee = 21630411,
    // A callee named a variable beyond its frame (one of its own local
    // variables), or memory ran out.
    kXPLFuncEvalException = 21630418,
    // The evaluation went past its budget of steps (every call evaluated
    // costs its element count and a fixed part), or nested calls deeper
    // than kXPLFuncMaxDepth.
    kXPLFuncEvalBudget = 21630425,
    kXPLFuncEvalTooDeep = 21630426,
};

// The bounds of one evaluation of a function unit: a book's functions may
// call each other in chains that multiply the work at every level.
constexpr uint64_t kXPLFuncStepBudget = uint64_t(1) << 26;
constexpr uint64_t kXPLFuncCallCost = 256;
constexpr uint32_t kXPLFuncMaxDepth = 256;

// One argument of a call.
struct XPLFuncItem {
    enum Kind : int32_t {
        kBoolean = 1,
        kReal = 3,
        kInteger = 4,
        kExpression = 5,
        kVariable = 6,
    };

    Kind Type = kInteger;
    bool Boolean = false;
    double Real = 0;
    int32_t Integer = 0;                  // an integer literal, or a variable's slot
    CXPLFuncExp* Expression = nullptr;    // not owned: the function owns it
};

class CXPLFuncExp {
public:
    explicit CXPLFuncExp(CXPLFunction* owner) : Owner(owner) {}
    CXPLFuncExp(const CXPLFuncExp&) = delete;
    CXPLFuncExp& operator=(const CXPLFuncExp&) = delete;
    virtual ~CXPLFuncExp() = default;

    // Reads a literal word and appends its item: leading spaces and tabs are
    // skipped; a word starting with "true" or "false" in any letter case is
    // a boolean (the rest is ignored); otherwise an optional sign, decimal
    // digits (kept in 32 bits, wrapping), an optional "." with digits and
    // an optional exponent (clamped at 308) make an integer, or a real when
    // there is a "." or an exponent; characters after the number are
    // ignored. 0, or 21630617 for a word with neither digits nor ".".
    int AddLiteral(const wchar_t* word);
    // The argument count of the call: none gives 21630629; a built-in's
    // arity rule broken gives 3080; a called function needs exactly its
    // argument list's length (21630248); a call of neither gives 3085.
    int CheckArity() const;
    // Evaluates the call into the result value (null at top level, where
    // only the effects count): each argument expression is evaluated into a
    // temporary (left pending for if, cond and set), a variable is its own
    // slot (its frame entry inside a called function: arguments pass by
    // reference), a literal becomes a temporary made on demand. A built-in
    // runs over the values; a called function runs its expressions with
    // this call's values as its frame and writes only its arguments. The
    // temporaries go when the call ends. 0 or a code.
    int Evaluate(const XPLFuncContext& context, XPLFuncValue* result) const;

    CXPLFunction* Owner;                           // not owned
    CXPLFunction* Called = nullptr;                // not owned; a function unit
    const XPLBuiltInFunction* BuiltIn = nullptr;   // one of the two is set
    std::vector<XPLFuncItem> Items;
};
