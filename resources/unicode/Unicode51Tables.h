// The Unicode 5.1 character tables of the block layout library, compiled from
// the range lists beside this header (see LICENSE for their origin).
//
// Each table is a list of inclusive code point ranges, sorted and without
// overlaps, so that a character is found by bisection.
#pragma once

#include <cstddef>
#include <cstdint>

struct UnicodeRange {
    uint32_t first;
    uint32_t last;
};

// Characters of the scripts set wide in East Asian layout: Bopomofo, Han,
// Hangul, Hiragana, Katakana and Yi.
extern const UnicodeRange kWideScriptRanges[];
extern const size_t kWideScriptRangesCount;

// The wide and fullwidth ranges of the Basic Multilingual Plane.
extern const UnicodeRange kEastAsianWideRanges[];
extern const size_t kEastAsianWideRangesCount;

// The ambiguous-width ranges from U+00A1 to U+FFFD.
extern const UnicodeRange kEastAsianAmbiguousRanges[];
extern const size_t kEastAsianAmbiguousRangesCount;
