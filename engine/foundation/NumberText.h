// Numbers as text whatever the locale: the engine's one way to write and
// read decimal and hexadecimal numbers. The output is that of printf in the
// "C" locale ("%lld", "%.*f", "%X") and the reading that of strtoll and
// strtod in the "C" locale, but nothing here looks at the locale, so an
// application may set any LC_NUMERIC (a comma as decimal separator, say)
// without changing what the engine stores or how it reads it back.
#pragma once

#include <cstdint>
#include <string>

// ---- Writing -------------------------------------------------------------

// The decimal digits of value, with a minus sign when negative ("%lld").
std::string IntegerText(int64_t value);

// Upper-case hexadecimal digits of value, zero-padded to at least minDigits
// ("%X", or "%04X" for minDigits 4).
std::string HexText(uint64_t value, int minDigits = 1);

// Fixed notation with exactly `decimals` digits after the point (no point
// for 0; a negative count means 6), rounded to nearest as "%.*f" does;
// "inf", "-inf", "nan" and "-nan" for values that are not finite.
std::string FixedText(double value, int decimals);

// FixedText without trailing fraction zeros and then without a bare point:
// "1.500" becomes "1.5", "2.000" becomes "2"; the integer digits all stay.
std::string TrimmedFixedText(double value, int decimals);

// Appends ASCII number text to wide text.
void AppendNumberText(std::wstring& out, const std::string& text);

// IntegerText as wide text, for names and lists made of wide strings.
std::wstring IntegerWideText(int64_t value);

// ---- Reading -------------------------------------------------------------
// Both readers skip leading white space (space, tab, line feed, vertical
// tab, form feed, carriage return) and take one optional sign. When end is
// given it receives the first character not read, or text itself when no
// number was read (the result is then 0). A null text reads as nothing.

// An integer in base 2 to 36, or base 0: "0x" or "0X" before a hexadecimal
// digit selects 16, another leading 0 selects 8, anything else 10. Values
// beyond the 64-bit range give INT64_MAX or INT64_MIN.
int64_t ParseIntegerPrefix(const char* text, const char** end, int base);
int64_t ParseIntegerPrefix(const wchar_t* text, const wchar_t** end, int base);

// A decimal number with optional fraction and exponent, a hexadecimal one
// ("0x1.8p3"), "inf", "infinity" or "nan" (any case, "nan" with an optional
// parenthesised tail of letters, digits and "_"; a tail that is an unsigned
// number of base 0 gives the quiet NaN its low 52 bits as payload, as the C
// library does). Values beyond the double range give an infinity, values
// too small for it 0, each with the number's sign.
double ParseDoublePrefix(const char* text, const char** end = nullptr);
