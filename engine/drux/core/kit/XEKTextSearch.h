// Small helpers on wide (32-bit) strings that the kit's text search, text
// gathering and text layout share: a character class test, lower-casing,
// UTF-16 surrogate pairs held in 32-bit characters, splitting a search text
// into words, a search for the earliest of several patterns, and two
// normalisations (line breaks out, Latin ligatures spelled out).
//
// Case mapping and the punctuation class never follow the process's locale
// (the engine never installs one, and the "C" locale knows only ASCII): they
// use the C library's UTF-8 classification through a locale object made once
// for the purpose, so "ÀΣ" lower-cases to "àσ" whatever the application set.
#pragma once

#include "foundation/UnicodeString.h"

#include <cstdint>
#include <vector>

// FindFirstPattern's answer when no pattern occurs.
constexpr uint64_t kXEKPatternNotFound = ~uint64_t(0);

// True for A-Z, a-z and 0-9 only.
bool IsAsciiAlnum(int32_t c);

// Replaces every character by its lower-case form (full Unicode case
// mapping, independent of the process's locale).
void ToLowerWide(CUnicodeString& text);

// True when the character is punctuation by the same locale-independent
// classification (ASCII punctuation included).
bool IsWidePunctuation(uint32_t c);

// True for 0xD800 to 0xDBFF (the value shifted right by 10 bits is 0x36).
bool IsHighSurrogate(uint32_t value);

// The code point of a UTF-16 pair: 0x10000 + (high - 0xD800) x 0x400 +
// (low - 0xDC00) when high lies in 0xD800-0xDBFF and low in 0xDC00-0xDFFF;
// otherwise 0.
int64_t CombineSurrogatePair(uint32_t high, uint32_t low);

// Empties the list, then appends each maximal run of characters other than
// the space (U+0020), in order: no empty words.
void SplitAtSpaces(const CUnicodeString& text, std::vector<CUnicodeString>& words);

// The index of the earliest match of any pattern at or after start, with
// the pattern that matched in *found (null when none matched):
// - an empty text or an empty list matches nothing;
// - one pattern: the ordinary substring search from start (an empty
//   pattern matches at start);
// - several patterns: the earliest start wins, at an equal start the
//   pattern earlier in the list, and a later pattern counts only when it
//   lies wholly before the end of the best match so far.
// A start beyond the text's length matches nothing.
uint64_t FindFirstPattern(const CUnicodeString& text, const std::vector<CUnicodeString>& patterns, uint64_t start,
                          const CUnicodeString** found);

// Removes every U+000A and U+000D.
void RemoveLineBreaks(CUnicodeString& text);

// Spells out the Latin ligatures U+FB00 to U+FB06 ("ff", "fi", "fl", "ffi",
// "ffl", "st", "st").
void ExpandLigatures(CUnicodeString& text);

// The character mapping the glyph renderers apply before drawing a
// character with a substitute font: the character itself.
wchar_t TextRendererNoOp(wchar_t c);

// The normalisation the page's and the structure's text search apply for
// one of their options: the text itself.
CUnicodeString SearchTextOptionNoOp(const CUnicodeString& text);
