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

// Compression states of a laid-out glyph's compressed width (punctuation
// compressed at a line's start or end, or next to other punctuation):
// widths within the tolerance of a state are that state.
inline constexpr double kVeskNotCompressed = 0;
inline constexpr double kVeskCompressed = -1;
inline constexpr double kVeskCompressionTolerance = 1e-4;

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

// The ideographs that take a quarter em of space next to Latin letters and
// digits (the unified ideographs with their extensions and the
// compatibility ideographs).
bool IsSpacedHanIdeograph(wchar_t ch);

// The letters and digits that take that space next to an ideograph: a-z,
// A-Z, 0-9 and the German umlauts and sharp s.
bool IsSpacedLatinLetter(wchar_t ch);

// The opening marks that may be set closer after one another: the left
// quotation marks, U+FF08, U+300A and U+3010.
bool IsCompressibleOpeningMark(wchar_t ch);

// Marks that are set sideways in vertical text when the font has no
// vertical form of them (the fullwidth colon too under punctuation style 2).
bool TurnsSidewaysWithoutVerticalForm(wchar_t ch, int32_t punctuationStyle);

// Script hints of IMPFontEngine::SetScriptHint.
enum : int32_t {
    kScriptHintAsciiOnly = 1,
    kScriptHintNonAsciiOnly = 2,  // also for an empty text
    kScriptHintMixed = 3,
};

// The script hint of length characters of a text (null counts as empty).
int32_t ScriptHintOf(const wchar_t* text, size_t length);
