// Text conversion of the binary-XML codec: four converters between 32-bit
// characters, UTF-8 and the locale's code page, taken from the foundation's
// one process-wide converter table, and the strict UTF-8 decoding of stored
// text values.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// Converter numbers.
enum : int {
    kSXCLocaleToWide = 0,  // the locale's code page to 32-bit characters
    kSXCUTF8ToWide = 1,
    kSXCWideToLocale = 2,
    kSXCWideToUTF8 = 3,
};

// One conversion step through a converter, under the converter table's lock.
// Returns the C library's result, or (size_t)-1 when the converter number is
// unknown or the converter could not be opened (it is not tried again).
size_t SXCConvert(int converter, char** in, size_t* inLeft, char** out, size_t* outLeft);

// A new[] terminated byte string holding count characters of text (-1: up
// to the terminator) in UTF-8 (utf8) or the locale's code page; an empty
// input gives an empty string; null when the conversion fails.
char* SXCToNarrow(const wchar_t* text, bool utf8, int64_t count = -1);

// A new[] terminated 32-bit text with each 16-bit unit up to the first 0
// unit widened on its own; the second form also stops after count units.
wchar_t* SXCWidenUTF16(const uint16_t* units);
wchar_t* SXCWidenUTF16(const uint16_t* units, int64_t count);

// The locale's code page name: the foundation's GetLocaleCharset.
const char* SXCLocaleCodePage();
// The same rule over a given locale name; out holds at most 260 bytes.
void SXCCodePageOfLocale(const char* localeName, char* out, size_t outSize);

// Decodes UTF-8 into 32-bit characters (appended to out), one character per
// code point. Unlike the XML layer's lenient widening (its input has passed
// the parser), stored values are checked: overlong forms, surrogates, values
// above U+10FFFF and cut sequences are rejected (false; out then holds what
// came before). The other direction is the XML layer's AppendUTF8.
bool SXCDecodeUTF8(const uint8_t* bytes, size_t count, std::wstring& out);
