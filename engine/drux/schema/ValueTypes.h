// The value types of the format that are not enumerations, and the
// conversions of attribute values and text contents into them.
//
// Every XPLConvertText overload takes the target and the value that the XML
// reader delivered and answers 0 (converted), 1 (the text was refused: its
// form is wrong) or 5 (a value type that this type does not take). Numbers
// and flags are never refused: wrong text reads as 0 or false. What a
// refused conversion leaves in its target is stated per type. Conversions
// keep no state; none writes to the parse log.
#pragma once

#include "drux/schema/ParserBindings.h"
#include "foundation/ColorValue.h"
#include "foundation/DKTypes.h"
#include "foundation/UnicodeString.h"

#include <cstdint>
#include <vector>

// The format version word: major * 256 + minor, each 0 to 255.
enum DRUX_VERSION : int32_t {};

// One or two numbers ("first [second]").
struct __XEK_MINMAXOP {
    double First = 0;
    int32_t HasSecond = 0;  // 1 once a second number was read
    double Second = 0;
};

// A dash pattern: the offset at which the pattern starts and the lengths of
// dashes and gaps in turn.
struct __XPL_DASH {
    double Offset = 0;
    std::vector<double> Lengths;

    int32_t Count() const { return static_cast<int32_t>(Lengths.size()); }
    // Offset 0, no lengths.
    void Reset();
    // Reads "[length length ...]" or "[offset [length length ...]]". Returns
    // the dash, or null when the text is refused: a wrong bracket form
    // leaves the dash unchanged, any other refusal leaves it reset. An empty
    // list, or fewer than two lengths, gives a dash without lengths.
    static __XPL_DASH* Parse(const wchar_t* text, __XPL_DASH* dash);
    // The dash of a parsed list: an empty list gives no lengths; a list of
    // words gives the lengths; a word followed by a list gives the offset and
    // the list's lengths. Fewer than two lengths give none (the offset
    // stays). Null, with the dash reset, for one item alone, a first item
    // that is not a word, another second item, a length that is not a word
    // or a negative length.
    static __XPL_DASH* FromBracketList(const DK_ARRAY& list, __XPL_DASH* dash);
};
using CXPLDashPattern = __XPL_DASH;

// The list of 64-bit unit IDs: empties the list, skips a leading run of "[",
// then appends one entry per blank-separated token by the 32-bit integer
// rule (widened with its sign) up to a closing "]". Nothing is refused.
void ParseIntegerArray(const wchar_t* text, std::vector<int64_t>& list);

// Numbers and flags. int and long take text (32-bit integer rule, wrapping)
// and integers; unsigned int text (C library rule with base prefixes,
// negative gives 0) and integers (negative gives 0); double and float text,
// integers and reals; bool text ("t" or "T" first), booleans and integers.
int XPLConvertText(int* target, const XMLSAXValue& value);
int XPLConvertText(long* target, const XMLSAXValue& value);
int XPLConvertText(unsigned int* target, const XMLSAXValue& value);
int XPLConvertText(float* target, const XMLSAXValue& value);
int XPLConvertText(double* target, const XMLSAXValue& value);
int XPLConvertText(bool* target, const XMLSAXValue& value);
// A copy of the whole text, blanks included; a null text empties it.
int XPLConvertText(CUnicodeString* target, const XMLSAXValue& value);
// Text replaces the list; an integer is appended; other values give 1.
int XPLConvertText(std::vector<int64_t>* target, const XMLSAXValue& value);
// "x y": refused when blank (unchanged) or with one number (x already set).
int XPLConvertText(__DK_POS* target, const XMLSAXValue& value);
// "x y width height" into corners; unchanged when refused.
int XPLConvertText(__DK_BOX* target, const XMLSAXValue& value);
// "[a b c d e f]"; unchanged when refused.
int XPLConvertText(__DK_MATRIX* target, const XMLSAXValue& value);
// "[K c1 c2 ...]"; refused (unchanged) below 3 characters; an unknown kind
// letter reports success and changes nothing.
int XPLConvertText(__DK_COLOR* target, const XMLSAXValue& value);
int XPLConvertText(DK_ARRAY* target, const XMLSAXValue& value);
int XPLConvertText(__XPL_DASH* target, const XMLSAXValue& value);
// "indefinite", or a number of seconds, or digits followed directly by
// "ms"; unchanged when refused.
int XPLConvertText(DK_CLOCKTIME* target, const XMLSAXValue& value);
// "indefinite" or a number; unchanged when refused.
int XPLConvertText(DK_REPEATCOUNT* target, const XMLSAXValue& value);
// Unchanged when refused; the second-number flag is only ever set.
int XPLConvertText(__XEK_MINMAXOP* target, const XMLSAXValue& value);
// "M.m"; the target is 0 first and stays 0 unless the text is accepted. A
// null text gives 5 like a value that is not text.
int XPLConvertText(DRUX_VERSION* target, const XMLSAXValue& value);

// Helpers for model classes whose own conversions follow the same forms.
// A list of unit IDs held through a pointer that is created on first use:
// text only (otherwise 5).
int XPLConvertIDListPointer(std::vector<int64_t>** list, const XMLSAXValue& value);
// The same as the text form of a list held through a pointer (a piece's
// block IDs).
inline int XPLConvertText(std::vector<int64_t>** target, const XMLSAXValue& value)
{
    return XPLConvertIDListPointer(target, value);
}
// A new[] zero-terminated byte string made of the low 8 bits of each
// character of the text; null for a null or empty text.
char* XPLNewAnsiString(const wchar_t* text);
