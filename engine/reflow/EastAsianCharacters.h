// Character tests of East Asian layout, over the Unicode 5.1 tables of
// resources/unicode/.
//
// Three tests answer different questions and are kept apart:
//  - IsCJKIdeograph (foundation/UnicodeString.h): the unified ideographs
//    U+3400-U+4DB5 and U+4E00-U+9FA5, for the width cache.
//  - IsEastAsianWide and IsVerticalUpright: wide scripts, the East Asian wide
//    ranges and, from U+0400 up, the ambiguous ranges; for the core paragraph
//    layout and the vertical-text decorator's upright test.
//  - IsWideChar: wide scripts and the wide ranges only; the decorator's test
//    of which font (wide or narrow) a character takes.
#pragma once

#include "foundation/UnicodeString.h"

// The character belongs to a script set wide: Bopomofo, Han, Hangul,
// Hiragana, Katakana or Yi.
bool IsWideScript(wchar_t ch);

// Wide script; else one of the East Asian wide ranges; else, from U+0400 up,
// one of the ambiguous ranges.
bool IsEastAsianWide(wchar_t ch);

// As IsEastAsianWide, except that the corner brackets U+300C to U+300F never
// stand upright: they turn with the line in vertical text.
bool IsVerticalUpright(wchar_t ch);

// Wide script, or one of the East Asian wide ranges.
bool IsWideChar(wchar_t ch);

inline bool IsUprightChar(wchar_t ch) { return IsVerticalUpright(ch); }
