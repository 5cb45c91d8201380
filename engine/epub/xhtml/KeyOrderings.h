// The orderings of the EPUB kit's sorted tables. "Folded" means that the
// ASCII capitals A to Z count as the letters a to z and every other character
// stays as it is (no locale, no C library case mapping).
#pragma once

#include <cstdint>
#include <vector>

#include "foundation/UnicodeString.h"

// A character folded as the kit's vocabulary lookups fold it.
inline wchar_t FoldAscii(wchar_t ch)
{
    return ch >= L'A' && ch <= L'Z' ? static_cast<wchar_t>(ch - L'A' + L'a') : ch;
}

// NUL-terminated vocabulary names, folded. A null name comes before any
// other; the same pointer is not less; a name that ends first is less.
bool VocabularyLess(const wchar_t* a, const wchar_t* b);
// Whether two non-null names are equal folded; false when either is null.
inline bool VocabularyEqual(const wchar_t* a, const wchar_t* b)
{
    return a && b && !VocabularyLess(a, b) && !VocabularyLess(b, a);
}
struct VocabularyOrder {
    bool operator()(const wchar_t* a, const wchar_t* b) const { return VocabularyLess(a, b); }
};

// A range of characters [begin, end) inside some text; empty when begin is
// null or not before end.
struct EKCharRange {
    const wchar_t* begin = nullptr;
    const wchar_t* end = nullptr;

    // Null or without characters.
    bool Empty() const { return !begin || begin >= end; }
};

// Ranges compared character by character, folded; an empty or null range
// comes before any other, and a range that is a prefix of another is less.
bool RangeLess(const EKCharRange& a, const EKCharRange& b);
// The three-way form: -1, 0 or 1.
int RangeCompare(const EKCharRange& a, const EKCharRange& b);
struct RangeOrder {
    bool operator()(const EKCharRange& a, const EKCharRange& b) const { return RangeLess(a, b); }
};

// Style stacks: the shorter list is less; lists of equal length compare
// element by element as signed numbers.
bool StyleStackLess(const std::vector<int64_t>& a, const std::vector<int64_t>& b);
struct StyleStackOrder {
    bool operator()(const std::vector<int64_t>& a, const std::vector<int64_t>& b) const
    {
        return StyleStackLess(a, b);
    }
};

// The key of the book's family alias table: a family name and two numbers
// (the book keys its aliases by charset in the first).
struct EKFontAliasKey {
    CUnicodeString name;
    int32_t first = 0;
    int32_t second = 0;
};
// By the first number, then the second, then the names without letter case;
// an empty name before any other.
bool FontAliasLess(const EKFontAliasKey& a, const EKFontAliasKey& b);
struct FontAliasOrder {
    bool operator()(const EKFontAliasKey& a, const EKFontAliasKey& b) const
    {
        return FontAliasLess(a, b);
    }
};

// The key of the book's font table: the web-font identifier (0 for a font
// named by family), the family name, the weight and the style.
struct EKFontRecordKey {
    int64_t source = 0;
    CUnicodeString name;
    int32_t weight = 0;
    int32_t style = 0;
};
// By source, then style, then weight, then the names by character value; an
// empty name before any other.
bool FontRecordLess(const EKFontRecordKey& a, const EKFontRecordKey& b);
struct FontRecordOrder {
    bool operator()(const EKFontRecordKey& a, const EKFontRecordKey& b) const
    {
        return FontRecordLess(a, b);
    }
};

// The key of the book callback's font cache. Whether the book's embedded
// fonts were allowed is part of it, so that a layout retried without them
// never gets an embedded font back from the cache.
struct EKStyleCharsetKey {
    int64_t styleId = 0;
    int32_t charset = 0;
    bool useEmbedded = false;
};
// By charset, then by style identifier, then without embedded fonts first.
bool StyleCharsetLess(const EKStyleCharsetKey& a, const EKStyleCharsetKey& b);
struct StyleCharsetOrder {
    bool operator()(const EKStyleCharsetKey& a, const EKStyleCharsetKey& b) const
    {
        return StyleCharsetLess(a, b);
    }
};
