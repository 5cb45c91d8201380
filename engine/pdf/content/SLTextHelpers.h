// Text helpers of the PDF content layer: byte-string copies, hexadecimal
// numbers, font subset tags and the one decoder of PDF text strings.
#pragma once

#include <cstdint>

class CUnicodeString;

// A copy of a zero-terminated byte string made with malloc (freed with
// free); null for a null text or when memory runs out.
char* SLStrDup(const char* text);
// Reads hexadecimal digits from the start of the text up to the first other
// character; *out receives their value (the low 32 bits). 1 when at least
// one digit was read, else 0 with *out 0.
int32_t SLParseHex(const char* text, int32_t* out);
// 1 when the first six characters are A to Z and the seventh is "+" (the
// prefix of a font subset); 0 otherwise and for null.
int32_t SLIsSubsetTag(const wchar_t* text);

// Decodes a PDF text string into wide characters and answers their count:
//  - FE FF: big-endian UTF-16; FF FE: little-endian UTF-16. A surrogate pair
//    becomes one character; a lone surrogate stays as it is; an odd last
//    byte is dropped.
//  - EF BB BF: UTF-8 (text that is not valid UTF-8 is read as below).
//  - Otherwise the bytes up to the first zero byte through the document
//    encoding table; when a byte has no entry there the whole text is read
//    as GBK (code page 936) instead, with U+FFFD for a code GBK lacks.
int32_t SLDecodePDFText(const uint8_t* bytes, int32_t length, CUnicodeString& out);
