// Character tests shared by the PDF kit's readers of text (file structure,
// calculator functions, font programs). They are fixed, never the C
// library's locale-dependent classes: a host application may set any locale.
#pragma once

#include <cstdint>

// '0' to '9'.
inline bool PDFIsDigit(int32_t c) { return c >= '0' && c <= '9'; }

// Space, tab, line feed, vertical tab, form feed and carriage return: the
// white space of the "C" locale.
inline bool PDFIsAsciiSpace(int32_t c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}
