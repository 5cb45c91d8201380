// The built-in functions of the expression language in which function units
// are written: one record per built-in with its code, its name and the rules
// its calls are checked by. Their names are reserved: no function unit may
// take one. Built once per process, on first use, and only read afterwards.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct XPLFuncContext;
struct XPLFuncValue;

// Result codes of running a built-in.
enum : int {
    kXPLBuiltInIfCondition = 21631037,
    kXPLBuiltInIfSplit = 21631040,
    kXPLBuiltInIfChosen = 21631064,
    kXPLBuiltInIfNoElse = 21631071,
    kXPLBuiltInIfThen = 21631085,
    kXPLBuiltInIfElse = 21631101,
    kXPLBuiltInIfElseEmpty = 21631110,
    kXPLBuiltInCondTest = 21631134,
    kXPLBuiltInCondSplit = 21631137,
    kXPLBuiltInCondUniform = 21631148,
    kXPLBuiltInCondMasked = 21631166,
    kXPLBuiltInCondRest = 21631190,
    kXPLBuiltInSetPending = 21631200,
    kXPLBuiltInSetMake = 21631203,
    kXPLBuiltInSetAssign = 21631204,
    kXPLBuiltInPrepare = 21631213,
    kXPLBuiltInCompute = 21631216,
    kXPLBuiltInNoColumn = 21631236,
    kXPLBuiltInIntOfBoolean = 21631357,
    kXPLBuiltInRealOfBoolean = 21631361,
    kXPLBuiltInPrognMake = 21631407,
    kXPLBuiltInPrognAssign = 21631408,

    kXPLBuiltInResultNotBoolean = 21630697,
    kXPLBuiltInResultNotInteger = 21630701,
    kXPLBuiltInResultNotReal = 21630705,
    kXPLBuiltInRefusedBoolean = 21630726,
    kXPLBuiltInMixedBoolean = 21630729,
    kXPLBuiltInRefusedInteger = 21630735,
    kXPLBuiltInMixedInteger = 21630738,
    kXPLBuiltInRefusedReal = 21630744,
    kXPLBuiltInMixedReal = 21630747,
    kXPLBuiltInRefusedIntConst = 21630753,
    kXPLBuiltInMixedIntConst = 21630756,
    kXPLBuiltInMakeResult = 21630774,
    kXPLBuiltInMakeArgument = 21630777,
    kXPLBuiltInPendingArgument = 3082,
};

// How many arguments a built-in takes, given its count n.
enum XPLArityRule : int32_t {
    kXPLArityExactly = 0,     // n
    kXPLArityAtLeast = 1,     // n or more
    kXPLArityEvenAtLeast = 2, // an even number, n or more
    kXPLArityOptionalLast = 3 // n or n + 1
};

// Which arguments a built-in refuses, and how it takes them.
enum : uint32_t {
    kXPLBuiltInRefusesBoolean = 1u << 0,
    kXPLBuiltInRefusesInteger = 1u << 1,
    kXPLBuiltInRefusesReal = 1u << 2,
    kXPLBuiltInArgumentsAgree = 1u << 3,
    kXPLBuiltInUnevaluated = 1u << 5,
};

// The kind of a built-in's result.
enum XPLBuiltInResult : int32_t {
    kXPLResultAsArguments = 0,
    kXPLResultBoolean = 1,
    kXPLResultInteger = 2,
    kXPLResultReal = 3,
    kXPLResultSpecial = 4,  // if, cond, progn and set
};

struct XPLBuiltInFunction {
    int32_t Code;
    const char* Name;
    int32_t Count;
    XPLArityRule Arity;
    uint32_t Flags;
    XPLBuiltInResult Result;

    // Whether a call with `count` arguments keeps the arity rule.
    bool AcceptsCount(int32_t count) const;
};

// The order of names in the expression language, which compares them
// without regard to the case of ASCII letters (its names are ASCII).
struct XPLNameLess {
    bool operator()(const std::wstring& a, const std::wstring& b) const;
};

class CXPLBasicFuncManager {
public:
    // The built-in of the name, compared without regard to letter case; null
    // for any other name.
    static const XPLBuiltInFunction* Find(const wchar_t* name);
    // Every built-in in table order, and their number.
    static const XPLBuiltInFunction* Table();
    static int32_t Count();

    // Runs a built-in over the values: entry 0 the result (null at top
    // level), then the arguments. if, cond and set take their arguments
    // unevaluated; any other built-in without a result only had its
    // arguments evaluated; the rest prepare and compute. 0 or a code.
    static int Call(const XPLBuiltInFunction* builtIn, const XPLFuncContext& context,
                    const std::vector<XPLFuncValue*>& values);
    // Decides the kinds of the result and of the arguments from the
    // built-in's rules and makes every value in its kind. 0 or a code.
    static int PrepareArguments(const XPLBuiltInFunction* builtIn, const XPLFuncContext& context,
                                const std::vector<XPLFuncValue*>& values);
    // Writes the result's elements (only the masked ones under a mask) from
    // the prepared arguments. Integers wrap at 32 bits; conversions from
    // real to integer saturate at the 32-bit limits and give 0 for NaN.
    static int Compute(int32_t code, const XPLFuncContext& context, const std::vector<XPLFuncValue*>& values);
};
