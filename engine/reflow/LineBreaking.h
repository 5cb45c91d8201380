// Unicode line breaking (UAX #14) of the block layout library, through
// libunibreak. The library builds a process-wide index of its property
// table once; every user starts it through VeskInitLineBreaking, which
// builds it exactly once however many threads ask at the same time.
#pragma once

#include <cstddef>
#include <cstdint>

// Builds libunibreak's property index once per process.
void VeskInitLineBreaking();

// The break statuses that VeskFindLineBreaks gives.
enum : uint8_t {
    kVeskBreakRequired = 0,
    kVeskBreakAllowed = 1,
    kVeskBreakNotAllowed = 2,
    kVeskBreakInsideCharacter = 3,
};

// The break status after each of count characters of a text, for a language
// code such as "zh" (null: the default rules): 0 a break is required, 1
// allowed, 2 not allowed, 3 inside a character. The status after the last
// character is 0.
void VeskFindLineBreaks(const wchar_t* text, size_t count, const char* language, uint8_t* status);

// The statuses VeskFindLineBreaks finds, read from tables where a Latin
// letter or a common ideograph comes before (and at a character between
// two), the library walking only the rest. The tables are the calling thread's,
// one per language.
void VeskFindLineBreaksQuick(const wchar_t* text, size_t count, const char* language, uint8_t* status);

// Whether a text holds a character that some language's rules break
// otherwise than the default rules do: one the library classes its own way
// for a language, or an ambiguous one (both read from the library's tables
// once). The statuses of a text without one are the same in every
// language, so finding them needs no language.
bool VeskBreaksDependOnLanguage(const wchar_t* text, size_t count);

// Where a walk for the statuses around index may start, at most reach
// characters before it: a character from which the walk finds the statuses
// the whole text's walk finds (the text's start, a Latin letter or a
// common ideograph). VeskNoLineBreakRestart when there is none within
// reach.
constexpr size_t VeskNoLineBreakRestart = static_cast<size_t>(-1);
bool VeskIsLineBreakRestart(const wchar_t* text, size_t at);
size_t VeskLineBreakRestart(const wchar_t* text, size_t index, size_t reach);
