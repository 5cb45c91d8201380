/*
 * Holds the constant table of built-ins and finds its records by name. A lookup goes through a
 * sorted index that is built from the table on first use and whose values point back into it, so
 * Find and Table lead to the same records. Those records have static storage: callers may keep the
 * pointers and have nothing to free. Checking a call starts with the record found, which then
 * judges the number of arguments by its own rule.
 */
#include "drux/pages/XPLBasicFuncManager.h"

#include <cstring>
#include <map>
#include <string>

namespace {

constexpr uint32_t kNoBool = kXPLBuiltInRefusesBoolean;
constexpr uint32_t kNoReal = kXPLBuiltInRefusesReal;
constexpr uint32_t kAgree = kXPLBuiltInArgumentsAgree;

// Position does not follow the code: pow (16) stands at index 14 and exp (15) at index 15, so
// indexing by code minus 1 would swap the two. The third value is read through the arity rule
// beside it: 2 means two or three arguments for if, but exactly two for sub.
const XPLBuiltInFunction kBuiltIns[] = {
    {1, "add", 2, kXPLArityAtLeast, kNoBool | kAgree, kXPLResultAsArguments},
    {2, "sub", 2, kXPLArityExactly, kNoBool | kAgree, kXPLResultAsArguments},
    {3, "mul", 2, kXPLArityAtLeast, kNoBool | kAgree, kXPLResultAsArguments},
    {4, "div", 2, kXPLArityExactly, kNoBool | kAgree, kXPLResultAsArguments},
    {5, "mod", 2, kXPLArityExactly, kNoBool | kAgree, kXPLResultAsArguments},
    {6, "abs", 1, kXPLArityExactly, kNoBool, kXPLResultAsArguments},
    {7, "ceiling", 1, kXPLArityExactly, kNoBool, kXPLResultAsArguments},
    {8, "floor", 1, kXPLArityExactly, kNoBool, kXPLResultAsArguments},
    {9, "round", 1, kXPLArityExactly, kNoBool, kXPLResultAsArguments},
    {10, "truncate", 1, kXPLArityExactly, kNoBool, kXPLResultAsArguments},
    {11, "sqrt", 1, kXPLArityExactly, kNoBool, kXPLResultAsArguments},
    {12, "sin", 1, kXPLArityExactly, kNoBool, kXPLResultAsArguments},
    {13, "cos", 1, kXPLArityExactly, kNoBool, kXPLResultAsArguments},
    {14, "atan", 2, kXPLArityExactly, kNoBool, kXPLResultAsArguments},
    {16, "pow", 2, kXPLArityExactly, kNoBool, kXPLResultAsArguments},
    {15, "exp", 1, kXPLArityExactly, kNoBool, kXPLResultAsArguments},
    {17, "ln", 1, kXPLArityExactly, kNoBool, kXPLResultAsArguments},
    {18, "log", 2, kXPLArityExactly, kNoBool, kXPLResultAsArguments},
    {19, "min", 1, kXPLArityAtLeast, kNoBool, kXPLResultAsArguments},
    {20, "max", 1, kXPLArityAtLeast, kNoBool, kXPLResultAsArguments},
    {21, "int", 1, kXPLArityExactly, 0, kXPLResultInteger},
    {22, "real", 1, kXPLArityExactly, 0, kXPLResultReal},
    {23, "eq", 2, kXPLArityExactly, kAgree, kXPLResultBoolean},
    {24, "ne", 2, kXPLArityExactly, kAgree, kXPLResultBoolean},
    {25, "gt", 2, kXPLArityExactly, kNoBool | kAgree, kXPLResultBoolean},
    {26, "ge", 2, kXPLArityExactly, kNoBool | kAgree, kXPLResultBoolean},
    {27, "lt", 2, kXPLArityExactly, kNoBool | kAgree, kXPLResultBoolean},
    {28, "le", 2, kXPLArityExactly, kNoBool | kAgree, kXPLResultBoolean},
    {29, "not", 1, kXPLArityExactly, kNoReal | kAgree, kXPLResultAsArguments},
    {30, "and", 2, kXPLArityAtLeast, kNoReal | kAgree, kXPLResultAsArguments},
    {31, "or", 2, kXPLArityAtLeast, kNoReal | kAgree, kXPLResultAsArguments},
    {32, "xor", 2, kXPLArityExactly, kNoReal | kAgree, kXPLResultAsArguments},
    {33, "rsh", 2, kXPLArityExactly, kNoBool | kNoReal, kXPLResultAsArguments},
    {34, "lsh", 2, kXPLArityExactly, kNoBool | kNoReal, kXPLResultAsArguments},
    {35, "if", 2, kXPLArityOptionalLast, kXPLBuiltInUnevaluated, kXPLResultSpecial},
    {36, "cond", 2, kXPLArityEvenAtLeast, kXPLBuiltInUnevaluated, kXPLResultSpecial},
    {37, "progn", 1, kXPLArityAtLeast, 0, kXPLResultSpecial},
    {38, "set", 2, kXPLArityEvenAtLeast, kXPLBuiltInUnevaluated, kXPLResultSpecial},
};

using NameMap = std::map<std::wstring, const XPLBuiltInFunction*, XPLNameLess>;

const NameMap& Names()
{
    static const NameMap names = [] {
        NameMap map;
        // Widening char by char is right for ASCII names only. emplace keeps the first of two
        // names that differ just in case, so Find could not reach the second.
        for (const XPLBuiltInFunction& entry : kBuiltIns)
            map.emplace(std::wstring(entry.Name, entry.Name + std::strlen(entry.Name)), &entry);
        return map;
    }();
    return names;
}

// Independent of the locale: characters outside A to Z come back unchanged.
wchar_t Lower(wchar_t c)
{
    return c >= L'A' && c <= L'Z' ? static_cast<wchar_t>(c - L'A' + L'a') : c;
}

}  // namespace

bool XPLNameLess::operator()(const std::wstring& a, const std::wstring& b) const
{
    const size_t n = a.size() < b.size() ? a.size() : b.size();
    for (size_t i = 0; i < n; ++i) {
        const wchar_t x = Lower(a[i]);
        const wchar_t y = Lower(b[i]);
        if (x != y)
            return x < y;
    }
    // With a common prefix the shorter name sorts first, "an" before "and". Names of equal length
    // give false both ways, which is how the map sees "Add" and "add" as one key.
    return a.size() < b.size();
}

// With a count of 2, the even rule takes 2, 4 or 6 arguments and refuses 0 and 3.
bool XPLBuiltInFunction::AcceptsCount(int32_t count) const
{
    switch (Arity) {
    case kXPLArityExactly:
        return count == Count;
    case kXPLArityAtLeast:
        return count >= Count;
    case kXPLArityEvenAtLeast:
        return count >= Count && count % 2 == 0;
    case kXPLArityOptionalLast:
        return count == Count || count == Count + 1;
    }
    return false;
}

const XPLBuiltInFunction* CXPLBasicFuncManager::Find(const wchar_t* name)
{
    // Constructing a std::wstring from null is undefined, so this test has to come first.
    if (name == nullptr || name[0] == 0)
        return nullptr;
    const NameMap& names = Names();
    auto it = names.find(std::wstring(name));
    return it != names.end() ? it->second : nullptr;
}

const XPLBuiltInFunction* CXPLBasicFuncManager::Table()
{
    return kBuiltIns;
}

int32_t CXPLBasicFuncManager::Count()
{
    return static_cast<int32_t>(sizeof kBuiltIns / sizeof kBuiltIns[0]);
}
