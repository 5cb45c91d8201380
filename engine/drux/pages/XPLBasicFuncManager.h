// The built-in functions of the expression language in which function units
// are written: one record per built-in with its code, its name and the rules
// its calls are checked by. Their names are reserved: no function unit may
// take one. Built once per process, on first use, and only read afterwards.
#pragma once

#include <cstdint>
#include <string>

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
};
