// The small readers of style values that the CSS parser, the chapter parser
// and its tag actions share: white space and trimming of CSS text, colour
// values, CSS lengths and HTML length attributes.
#pragma once

#include <vector>

#include "epub/css/EKStyleTables.h"
#include "epub/css/StyleValues.h"

// White space of CSS text: the six ASCII space characters (space, tab, line
// feed, vertical tab, form feed, carriage return), fixed so that the result
// never depends on a locale. No character above U+00FF is white space.
bool IsCSSSpace(wchar_t ch);
// '0' to '9'.
inline bool IsCSSDigit(wchar_t ch) { return ch >= L'0' && ch <= L'9'; }
// The range without white space at either end.
EKCharRange TrimCSS(EKCharRange range);

// Splits a value at white space (words) or at commas (lists), never inside
// parentheses; the parts are trimmed and empty parts dropped.
std::vector<EKCharRange> SplitCSSValue(EKCharRange value, bool atCommas);

// Reads a colour value (a trimmed range): a name of the colour table, "#"
// with three or six hexadecimal digits, or "rgb(" with three numbers or
// percentages separated by commas. False leaves the colour untouched for an
// empty value and with kind 0 otherwise; what a failed value wrote into the
// components means nothing while the kind is 0.
bool ParseColor(const EKStyleTables& tables, EKColor& color, EKCharRange value);

// Reads a CSS length: an optional '-', an optional '.', then a digit; the
// trailing run of ASCII letters and '%' is the unit (the unit table's kind,
// or kEKUnitNumber when it has none or an unknown one). The number is
// clamped to +-kEKMaxLength. False, with the length unchanged, when the value
// does not begin so.
bool ParseCSSLength(const EKStyleTables& tables, EKLength& length, EKCharRange value);

// Reads an HTML length attribute (may be null): a number before the first
// '%' as a percentage, otherwise the leading number as pixels, clamped to
// +-kEKMaxLength. Letters behind the number are ignored; a text without a
// number gives 0 px.
void ParseHtmlLength(const wchar_t* text, EKLength& length);
