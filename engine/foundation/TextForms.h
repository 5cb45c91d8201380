// Text forms of the document model's values: the scanners and number parsers
// that read attribute and element text, the compact decimal formatter, and
// the readers and writers of positions, boxes, matrices, durations, repeat
// counts, integer arrays, dash patterns and hexadecimal byte strings, and
// the reader of the bracketed-list form (DK_ARRAY::ParseText, declared with
// the type in DKTypes.h).
//
// Blanks are space, tab, line feed and carriage return; any other character
// of code 32 or below is part of a token. The number parsers skip only spaces
// and tabs. Every parser stops at the text's terminator and accepts null.
// Nothing here keeps state between calls.
#pragma once

#include <cstdint>

class CUnicodeString;
struct __DK_POS;
struct __DK_BOX;
struct __DK_MATRIX;
struct DK_CLOCKTIME;
struct DK_REPEATCOUNT;
struct DK_ARRAY;

// ---- Scanning ----------------------------------------------------------
// The start index must lie within the text (at most its length); a negative
// start, like a null text, gives -1.

// The index of the first non-blank at or after start; -1 at the terminator.
int32_t SkipBlanksW(const wchar_t* text, int32_t start);
int32_t SkipBlanksA(const char* text, int32_t start);
// The index of the first blank at or after start; -1 at the terminator.
int32_t FindBlank(const wchar_t* text, int32_t start);
// The index of the first blank, "[" or "]" at or after start, or the text's
// length when there is none; -1 when start is at the end of the text.
int32_t FindWideDelimiter(const wchar_t* text, int32_t start);

// ---- Numbers -----------------------------------------------------------

// Reads a decimal number: spaces and tabs, an optional sign, digits, an
// optional fraction and an optional exponent (capped at 308). No digits give
// 0. When end is given it receives the first character not consumed.
double StringToDoubleW(const wchar_t* text, const wchar_t** end = nullptr);
double StringToDoubleA(const char* text, const char** end = nullptr);
inline double ParseDouble(const wchar_t* text, const wchar_t** end = nullptr)
{
    return StringToDoubleW(text, end);
}
inline double ParseDoubleA(const char* text, const char** end = nullptr)
{
    return StringToDoubleA(text, end);
}

// Spaces and tabs, one optional sign, decimal digits; wraps on overflow.
int32_t ParseInt(const wchar_t* text);
int64_t ParseLong(const wchar_t* text);
// Automatic base (0x hexadecimal, leading 0 octal); negative values give 0;
// the low 32 bits of the value.
uint32_t ParseUInt(const wchar_t* text);
// True exactly when the first non-blank character is T or t.
bool ParseBool(const wchar_t* text);
// At most two hexadecimal digits after optional white space; 0 when none.
// The result is always a byte value (0 to 255).
int ParseHexByte(const wchar_t* text);
// 0 to 15 for a hexadecimal digit, 0 for anything else.
int HexDigitValue(wchar_t ch);

void IntToText(int32_t value, CUnicodeString& out);
void IntToText2(int32_t value, CUnicodeString& out);
void UIntToText(uint32_t value, CUnicodeString& out);
void BoolToText(bool value, CUnicodeString& out);

// The compact form of value with at most `decimals` decimals (capped at 6;
// a negative count means 6), rounded half up, without trailing zeros. Values
// beyond the compact formatter's range are written in fixed notation.
void DoubleToText(CUnicodeString& out, int decimals, double value);

// The compact formatter into a caller's buffer of `size` characters (or
// bytes), terminator included. Returns the length of the text, or 0 with an
// empty buffer when the value is out of range or the buffer too small.
int32_t FormatDoubleW(wchar_t* buffer, int32_t size, int decimals, double value);
int32_t FormatDoubleA(char* buffer, int32_t size, int decimals, double value);
inline int32_t DoubleToTextW(wchar_t* buffer, int32_t size, int decimals, double value)
{
    return FormatDoubleW(buffer, size, decimals, value);
}
inline int32_t DoubleToTextA(char* buffer, int32_t size, int decimals, double value)
{
    return FormatDoubleA(buffer, size, decimals, value);
}

// The digits of value in radix 2 to 16 (lower-case letters), terminated.
// A negative value gets a leading minus sign. Returns 0, or 22 when the text
// does not fit in size - 1 characters, the radix is out of range or the
// buffer is null (the buffer then holds an empty text when size > 0).
int IntToTextA(int64_t value, char* buffer, int32_t size, int radix);
int IntToTextW(int64_t value, wchar_t* buffer, int32_t size, int radix);

// ---- Value types -------------------------------------------------------
// The parsers return the output, or null when the text (or output) is null
// or does not hold the form.

// "x y"; x is stored even when y is missing.
__DK_POS* ParseDKPos(const wchar_t* text, __DK_POS* out);
void DKPosToText(const __DK_POS& pos, CUnicodeString& out);
// "x y width height" into two corners; the output changes only on success.
__DK_BOX* ParseDKBox(const wchar_t* text, __DK_BOX* out);
void DKBoxToText(const __DK_BOX& box, CUnicodeString& out);
// "[a b c d e f]" (brackets optional); the output changes only on success.
__DK_MATRIX* ParseDKMatrix(const wchar_t* text, __DK_MATRIX* out);
void DKMatrixToText(const __DK_MATRIX& matrix, CUnicodeString& out);
// "indefinite", a number of seconds with or without "s", or of
// milliseconds with "ms" directly after the number.
DK_CLOCKTIME* ParseDKClockTime(const wchar_t* text, DK_CLOCKTIME* out);
void DKClockTimeToText(const DK_CLOCKTIME& time, CUnicodeString& out);
// "indefinite" or a number.
DK_REPEATCOUNT* ParseDKRepeatCount(const wchar_t* text, DK_REPEATCOUNT* out);
void DKRepeatCountToText(const DK_REPEATCOUNT& count, CUnicodeString& out);
// "[1 -2 3]" of signed 64-bit integers. The output is emptied first; a null
// text leaves it empty and gives null.
DK_ARRAY* ParseLongArray(const wchar_t* text, DK_ARRAY* out);
void LongVectorToText(const DK_ARRAY& array, CUnicodeString& out);
// A dash pattern: "[v1 v2 ...]", inside "[phase ...]" when the phase is not
// 0; "[]" for fewer than two values.
void NumberArrayToText(const double* values, int32_t count, CUnicodeString& out,
                       double phase);

// ---- Byte strings and escapes ------------------------------------------

// Upper-case hexadecimal pairs without separators; empty when the text
// cannot be sized.
void BytesToHexText(const uint8_t* bytes, int32_t count, CUnicodeString& out);
// Zeroes the buffer, then fills min(length / 2, size) bytes from the pairs.
void HexTextToBytes(const CUnicodeString& text, uint8_t* buffer, int32_t size);
// Resolves "\\" and "\XXXX" escapes and removes control characters.
void UnescapeUnicodeText(CUnicodeString& text);
