// Character rules and encodings shared by the XML reader, DOM and writer.
#pragma once

#include "foundation/UnicodeString.h"

#include <cstdint>
#include <string>

// Characters XML can carry: TAB, LF, CR, U+0020-U+D7FF, U+E000-U+FFFD and
// U+10000-U+10FFFF. Characters outside the Basic Multilingual Plane are kept,
// so emoji and CJK Extension B text survive a read and write.
inline bool IsXMLChar(uint32_t c) {
    return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) ||
           (c >= 0xE000 && c <= 0xFFFD) || (c >= 0x10000 && c <= 0x10FFFF);
}

// The character reference for a white-space character that a reader would
// not give back as written: tab, line feed and carriage return in an
// attribute value (the reader turns them into spaces) and a carriage return
// in text (the reader turns it into a line feed). Null for every other case.
inline const char* WhiteSpaceReference(uint32_t c, bool inAttribute) {
    switch (c) {
    case '\t': return inAttribute ? "&#9;" : nullptr;
    case '\n': return inAttribute ? "&#10;" : nullptr;
    case '\r': return "&#13;";
    default: return nullptr;
    }
}

// Decodes well-formed UTF-8 into 32-bit characters, one per code point;
// stops at a zero byte or after length bytes (-1: up to the zero byte).
CUnicodeString WidenUTF8(const char* text, int64_t length = -1);

// Appends the UTF-8 form of count characters (stopping at a zero character).
// Characters that are not Unicode scalar values (surrogates, values above
// U+10FFFF) make it answer false; what was appended before stays.
bool AppendUTF8(std::string& out, const wchar_t* text, size_t count);

// Appends 16-bit units, little-endian, for count characters: characters
// outside the Basic Multilingual Plane become surrogate pairs.
void AppendUTF16LE(std::string& out, const wchar_t* text, size_t count);

// Decodes UTF-16 little-endian bytes into 32-bit characters, combining
// surrogate pairs; a lone surrogate stays one character.
CUnicodeString WidenUTF16LE(const uint8_t* bytes, size_t byteCount);
