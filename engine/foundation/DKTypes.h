// The value types of the document model that cross kit boundaries and have
// attribute text forms: positions, boxes, matrices, durations, repeat counts
// and arrays.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct __DK_POS {
    double x;
    double y;
};

// Two corners: left x0, top y0, right x1, bottom y1.
struct __DK_BOX {
    double x0;
    double y0;
    double x1;
    double y1;
};

// Row-vector convention: (x, y) maps to (a*x + c*y + e, b*x + d*y + f).
struct __DK_MATRIX {
    float a;
    float b;
    float c;
    float d;
    float e;
    float f;
};

// The matrix that maps every point to itself.
inline constexpr __DK_MATRIX kDKIdentityMatrix{1, 0, 0, 1, 0, 0};

// A duration in milliseconds, or indefinite.
struct DK_CLOCKTIME {
    double value;
    bool indefinite;
};

// A repeat count, or indefinite.
struct DK_REPEATCOUNT {
    double count;
    bool indefinite;
};

// An array in one of two text forms.
//
// The integer form "[1 -2 3]" (ParseLongArray, LongVectorToText) keeps its
// numbers in `items`.
//
// The bracketed-list form "[a [b c] d]" (ParseText) is a tree: an array is a
// word (`kind` kWord, its text in `word`) or a list of items (`kind` kList,
// the items in `list`, in text order; kEmptyList when it has none). Words
// are kept as written; their readers convert them. Nested lists are refused
// beyond kMaxDepth levels, so reading, copying and freeing stay shallow.
struct DK_ARRAY {
    std::vector<int64_t> items;

    enum : int32_t { kWord = 0, kList = 1, kEmptyList = 2 };
    static constexpr int32_t kMaxDepth = 64;

    int32_t kind = kEmptyList;
    std::wstring word;
    std::vector<DK_ARRAY> list;

    // Empties the array, then reads "[" (after optional blanks) and the
    // words and nested lists up to the matching "]"; text after it is
    // ignored. Returns the array, or null when the text is null, has no
    // opening bracket, ends before the matching "]" or nests too deeply (the
    // items read until then stay).
    static DK_ARRAY* ParseText(const wchar_t* text, DK_ARRAY* array);

    // The number of items of a list; 0 for a word.
    int32_t Count() const { return static_cast<int32_t>(list.size()); }
    // Item `index`; an index outside the items answers one shared empty list
    // that belongs to nobody.
    const DK_ARRAY* GetItem(int32_t index) const;
    // The word of a word node; null for a list.
    const wchar_t* GetText() const { return kind == kWord ? word.c_str() : nullptr; }
    // The list written as text: "[", the items separated by single blanks
    // (a word as it is, a list in this form, an empty list as "[]"), "]".
    // A word node gives its word.
    std::wstring ToText() const;
};
