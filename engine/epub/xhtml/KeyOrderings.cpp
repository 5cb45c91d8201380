/*
 * Decides the order of the keys in sorted tables: vocabulary names, character ranges, style stacks
 * and font keys. The struct keys are compared field by field, and a later field counts only when
 * the earlier ones tie; where there is a name, it comes last. Two keys of which neither is less
 * than the other are one key to a sorted table, so a change to a comparison alters which entries
 * coincide as well as their order.
 */
#include "epub/xhtml/KeyOrderings.h"

#include <cwchar>

namespace {

bool IsEmptyRange(const EKCharRange& r)
{
    return !r.begin || !r.end || r.begin >= r.end;
}

// -1, 0 or 1 for two possibly empty names, an empty name first.
int CompareNames(const CUnicodeString& a, const CUnicodeString& b, bool ignoreCase)
{
    const wchar_t* x = a.GetStringOrNull();
    const wchar_t* y = b.GetStringOrNull();
    // Nulls are settled before either compare function sees them: two nulls give 0, a null against
    // "a" gives -1.
    if (!x || !y)
        return (x ? 1 : 0) - (y ? 1 : 0);
    const int c = ignoreCase ? WideStrICmp(x, y) : std::wcscmp(x, y);
    return (c > 0) - (c < 0);
}

}  // namespace

bool VocabularyLess(const wchar_t* a, const wchar_t* b)
{
    if (a == b)
        return false;
    // Equal pointers have left already, so at most one is null, and the answer is true exactly
    // when that one is a.
    if (!a || !b)
        return !a;
    for (;; ++a, ++b) {
        const wchar_t x = FoldAscii(*a);
        const wchar_t y = FoldAscii(*b);
        if (x != y)
            return x < y;
        if (x == 0)
            return false;
    }
}

int RangeCompare(const EKCharRange& a, const EKCharRange& b)
{
    const bool emptyA = IsEmptyRange(a);
    const bool emptyB = IsEmptyRange(b);
    // Two empty ranges give 0 even when their pointers differ, so they are one key.
    if (emptyA || emptyB)
        return static_cast<int>(!emptyA) - static_cast<int>(!emptyB);
    const wchar_t* x = a.begin;
    const wchar_t* y = b.begin;
    for (; x < a.end && y < b.end; ++x, ++y) {
        const wchar_t fx = FoldAscii(*x);
        const wchar_t fy = FoldAscii(*y);
        if (fx != fy)
            return fx < fy ? -1 : 1;
    }
    // At least one range is used up here. For "ab" and "abc" only b has characters left, which
    // gives -1.
    if (x < a.end)
        return 1;
    return y < b.end ? -1 : 0;
}

bool RangeLess(const EKCharRange& a, const EKCharRange& b)
{
    return RangeCompare(a, b) < 0;
}

bool StyleStackLess(const std::vector<int64_t>& a, const std::vector<int64_t>& b)
{
    // Length decides before content: {9} comes before {1, 2}.
    if (a.size() != b.size())
        return a.size() < b.size();
    for (size_t i = 0; i < a.size(); ++i) {
        if (a[i] != b[i])
            return a[i] < b[i];
    }
    return false;
}

bool FontAliasLess(const EKFontAliasKey& a, const EKFontAliasKey& b)
{
    if (a.first != b.first)
        return a.first < b.first;
    if (a.second != b.second)
        return a.second < b.second;
    return CompareNames(a.name, b.name, true) < 0;
}

bool FontRecordLess(const EKFontRecordKey& a, const EKFontRecordKey& b)
{
    if (a.source != b.source)
        return a.source < b.source;
    if (a.style != b.style)
        return a.style < b.style;
    if (a.weight != b.weight)
        return a.weight < b.weight;
    return CompareNames(a.name, b.name, false) < 0;
}

bool StyleCharsetLess(const EKStyleCharsetKey& a, const EKStyleCharsetKey& b)
{
    if (a.charset != b.charset)
        return a.charset < b.charset;
    if (a.styleId != b.styleId)
        return a.styleId < b.styleId;
    return a.useEmbedded < b.useEmbedded;
}
