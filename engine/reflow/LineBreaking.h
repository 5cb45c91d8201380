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
