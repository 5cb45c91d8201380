/*
 * Converts the values that the XML reader delivers into numbers, flags, geometry, lists, times and
 * versions. An overload checks the value type before it reads the value, then hands the text to a
 * foundation parser or walks it here with the blank, token and digit helpers. Dash patterns take
 * two stages: the text becomes a DK_ARRAY, and FromBracketList picks offset and lengths out of it.
 * Some overloads share an inner reader, long with int and float with double, so a change to that
 * reader reaches both.
 */
#include "drux/schema/ValueTypes.h"

#include "foundation/TextForms.h"

#include <cfloat>
#include <cmath>
#include <cwchar>

namespace {

bool IsBlank(wchar_t ch)
{
    return ch == L' ' || ch == L'\t' || ch == L'\n' || ch == L'\r';
}

bool IsDigit(wchar_t ch)
{
    return ch >= L'0' && ch <= L'9';
}

const wchar_t* SkipBlanks(const wchar_t* p)
{
    while (IsBlank(*p))
        ++p;
    return p;
}

const wchar_t* SkipToken(const wchar_t* p)
{
    while (*p != 0 && !IsBlank(*p))
        ++p;
    return p;
}

bool HasDigit(const wchar_t* p)
{
    for (; *p != 0; ++p) {
        if (IsDigit(*p))
            return true;
    }
    return false;
}

bool IsText(const XMLSAXValue& value)
{
    return value.type == XMLSAXValue::kText;
}

const wchar_t* TextOf(const XMLSAXValue& value)
{
    return value.text != nullptr ? value.text : L"";
}

// Rounds to the nearest float; values beyond the float range become infinite.
float NarrowToFloat(double value)
{
    // The range test comes before the cast because converting a double outside the float range is
    // undefined in C++. 1e39 gives infinity and -1e39 minus infinity; a NaN fails both tests and
    // stays a NaN through the cast.
    if (value > static_cast<double>(FLT_MAX))
        return HUGE_VALF;
    if (value < -static_cast<double>(FLT_MAX))
        return -HUGE_VALF;
    return static_cast<float>(value);
}

bool ReadDouble(const XMLSAXValue& value, double* out)
{
    switch (value.type) {
    case XMLSAXValue::kText:
        *out = ParseDouble(value.text);
        return true;
    case XMLSAXValue::kInt:
        *out = static_cast<double>(value.integer);
        return true;
    case XMLSAXValue::kDouble:
        *out = value.number;
        return true;
    // Flags are not taken as numbers: they end here, *out stays untouched, and both callers turn
    // the false into kXPLBadArgument.
    default:
        return false;
    }
}

}  // namespace

// ---- Bracketed lists and dash patterns -------------------------------------

void __XPL_DASH::Reset()
{
    Offset = 0;
    Lengths.clear();
}

__XPL_DASH* __XPL_DASH::Parse(const wchar_t* text, __XPL_DASH* dash)
{
    if (dash == nullptr)
        return nullptr;
    DK_ARRAY array;
    if (DK_ARRAY::ParseText(text, &array) == nullptr)
        return nullptr;
    return FromBracketList(array, dash);
}

__XPL_DASH* __XPL_DASH::FromBracketList(const DK_ARRAY& array, __XPL_DASH* dash)
{
    if (dash == nullptr)
        return nullptr;
    dash->Reset();
    if (array.kind != DK_ARRAY::kList)
        return dash;
    if (array.Count() == 1)
        return nullptr;
    const DK_ARRAY* first = array.GetItem(0);
    const DK_ARRAY* second = array.GetItem(1);
    if (first->kind != DK_ARRAY::kWord)
        return nullptr;
    // Two forms meet here. "[4 2]" has a word as second item, so the whole array holds the lengths
    // and the offset stays 0. "[1 [4 2]]" has a list there, so 1 becomes the offset and only the
    // inner list is read; items after it are ignored.
    const DK_ARRAY* lengths = &array;
    double offset = 0;
    if (second->kind != DK_ARRAY::kWord) {
        if (second->kind != DK_ARRAY::kList)
            return nullptr;
        offset = ParseDouble(first->GetText());
        lengths = second;
    }
    // Stored before the lengths are counted, so "[1 [4]]" succeeds with offset 1 and no lengths.
    dash->Offset = offset;
    if (lengths->Count() < 2)
        return dash;
    // Lengths gather in a local list and move into the dash only after the last one has passed, so
    // the dash never holds half a pattern. The offset is already stored, which is why a refusal
    // below has to reset the dash.
    std::vector<double> values;
    values.reserve(lengths->list.size());
    for (const DK_ARRAY& item : lengths->list) {
        // An item that is not a word counts as -1, so one test refuses nested lists and negative
        // lengths alike. A length of 0 is accepted.
        const double length = item.kind == DK_ARRAY::kWord ? ParseDouble(item.GetText()) : -1;
        if (length < 0) {
            dash->Reset();
            return nullptr;
        }
        values.push_back(length);
    }
    dash->Lengths = std::move(values);
    return dash;
}

// ---- Lists of unit IDs -----------------------------------------------------

void ParseIntegerArray(const wchar_t* text, std::vector<int64_t>& list)
{
    // Cleared before the null test, so a null text also gives an empty list.
    list.clear();
    if (text == nullptr)
        return;
    const wchar_t* p = text;
    while (*p == L'[')
        ++p;
    for (;;) {
        p = SkipBlanks(p);
        // The closing bracket ends the list: "[]" is an empty one, not a
        // list holding the ID 0.
        if (*p == 0 || *p == L']')
            break;
        // "[12 7]" gives 12 and 7: the last token is "7]", and SkipToken passes its bracket along
        // with the digit. Here p is never on a blank or the final zero, so each pass moves forward
        // and the loop ends.
        list.push_back(static_cast<int64_t>(ParseInt(p)));
        p = SkipToken(p);
    }
}

int XPLConvertIDListPointer(std::vector<int64_t>** list, const XMLSAXValue& value)
{
    if (list == nullptr || !IsText(value))
        return kXPLBadArgument;
    // Created only once the value is known to be text, so a refused value leaves a null pointer
    // null. An existing list is reused and loses its old IDs.
    if (*list == nullptr)
        *list = new std::vector<int64_t>();
    ParseIntegerArray(value.text, **list);
    return kXPLOK;
}

char* XPLNewAnsiString(const wchar_t* text)
{
    if (text == nullptr || text[0] == 0)
        return nullptr;
    const size_t length = std::wcslen(text);
    // The caller owns the array and frees it with delete[]. The copy loses information above the
    // low byte: U+0141 becomes 0x41, the letter A.
    char* bytes = new char[length + 1];
    for (size_t i = 0; i < length; ++i)
        bytes[i] = static_cast<char>(static_cast<uint32_t>(text[i]) & 0xFFu);
    bytes[length] = 0;
    return bytes;
}

// ---- Numbers and flags -----------------------------------------------------

int XPLConvertText(int* target, const XMLSAXValue& value)
{
    if (IsText(value)) {
        *target = ParseInt(value.text);
        return kXPLOK;
    }
    if (value.type == XMLSAXValue::kInt) {
        *target = value.integer;
        return kXPLOK;
    }
    return kXPLBadArgument;
}

int XPLConvertText(long* target, const XMLSAXValue& value)
{
    // The same 32-bit value as int, widened with its sign.
    int number = 0;
    const int rc = XPLConvertText(&number, value);
    if (rc == kXPLOK)
        *target = number;
    return rc;
}

int XPLConvertText(unsigned int* target, const XMLSAXValue& value)
{
    if (IsText(value)) {
        *target = ParseUInt(value.text);
        return kXPLOK;
    }
    // A plain cast would wrap a negative number: -1 would become 4294967295.
    if (value.type == XMLSAXValue::kInt) {
        *target = value.integer < 0 ? 0u : static_cast<unsigned int>(value.integer);
        return kXPLOK;
    }
    return kXPLBadArgument;
}

int XPLConvertText(double* target, const XMLSAXValue& value)
{
    return ReadDouble(value, target) ? kXPLOK : kXPLBadArgument;
}

int XPLConvertText(float* target, const XMLSAXValue& value)
{
    double number = 0;
    if (!ReadDouble(value, &number))
        return kXPLBadArgument;
    *target = NarrowToFloat(number);
    return kXPLOK;
}

int XPLConvertText(bool* target, const XMLSAXValue& value)
{
    switch (value.type) {
    case XMLSAXValue::kText:
        *target = ParseBool(value.text);
        return kXPLOK;
    case XMLSAXValue::kBool:
        *target = value.boolean;
        return kXPLOK;
    case XMLSAXValue::kInt:
        *target = value.integer != 0;
        return kXPLOK;
    default:
        return kXPLBadArgument;
    }
}

int XPLConvertText(CUnicodeString* target, const XMLSAXValue& value)
{
    if (!IsText(value))
        return kXPLBadArgument;
    *target = value.text;
    return kXPLOK;
}

int XPLConvertText(std::vector<int64_t>* target, const XMLSAXValue& value)
{
    if (IsText(value)) {
        ParseIntegerArray(value.text, *target);
        return kXPLOK;
    }
    // Unlike text, an integer keeps what the list already holds: {4} and the integer 9 give {4,
    // 9}, while the text "9" gives {9}.
    if (value.type == XMLSAXValue::kInt) {
        target->push_back(value.integer);
        return kXPLOK;
    }
    return kXPLFailure;
}

// ---- Geometry and colours --------------------------------------------------

int XPLConvertText(__DK_POS* target, const XMLSAXValue& value)
{
    if (!IsText(value))
        return kXPLBadArgument;
    return ParseDKPos(value.text, target) != nullptr ? kXPLOK : kXPLFailure;
}

int XPLConvertText(__DK_BOX* target, const XMLSAXValue& value)
{
    if (!IsText(value))
        return kXPLBadArgument;
    return ParseDKBox(value.text, target) != nullptr ? kXPLOK : kXPLFailure;
}

int XPLConvertText(__DK_MATRIX* target, const XMLSAXValue& value)
{
    if (!IsText(value))
        return kXPLBadArgument;
    return ParseDKMatrix(value.text, target) != nullptr ? kXPLOK : kXPLFailure;
}

int XPLConvertText(__DK_COLOR* target, const XMLSAXValue& value)
{
    if (!IsText(value))
        return kXPLBadArgument;
    return ParseDKColor(value.text, target) != nullptr ? kXPLOK : kXPLFailure;
}

// ---- Lists -----------------------------------------------------------------

int XPLConvertText(DK_ARRAY* target, const XMLSAXValue& value)
{
    if (!IsText(value))
        return kXPLBadArgument;
    return DK_ARRAY::ParseText(value.text, target) != nullptr ? kXPLOK : kXPLFailure;
}

int XPLConvertText(__XPL_DASH* target, const XMLSAXValue& value)
{
    if (!IsText(value))
        return kXPLBadArgument;
    return __XPL_DASH::Parse(value.text, target) != nullptr ? kXPLOK : kXPLFailure;
}

// ---- Time values -----------------------------------------------------------

int XPLConvertText(DK_CLOCKTIME* target, const XMLSAXValue& value)
{
    if (!IsText(value))
        return kXPLBadArgument;
    const wchar_t* start = SkipBlanks(TextOf(value));
    // A digit anywhere sends the text to the number branch. Without one, only the exact word
    // passes: leading blanks are gone by now, but a trailing blank makes the comparison fail. A
    // null text arrives here as an empty one and is refused.
    if (!HasDigit(start)) {
        if (std::wcscmp(start, L"indefinite") != 0)
            return kXPLFailure;
        target->value = 0;
        target->indefinite = true;
        return kXPLOK;
    }
    double number = ParseDouble(start);
    // Milliseconds only for digits, optional "." runs and digits, then
    // exactly "ms"; every other form counts in seconds.
    bool milliseconds = false;
    // "500ms" ends its digits right at "ms" and stays 500. "1.5s" becomes 1500, and "2 ms", with a
    // blank before the unit, counts as seconds and becomes 2000. The stored value is in
    // milliseconds in each case.
    if (IsDigit(*start)) {
        const wchar_t* p = start;
        while (IsDigit(*p))
            ++p;
        while (*p == L'.')
            ++p;
        while (IsDigit(*p))
            ++p;
        milliseconds = std::wcscmp(p, L"ms") == 0;
    }
    if (!milliseconds)
        number *= 1000.0;
    target->value = number;
    target->indefinite = false;
    return kXPLOK;
}

int XPLConvertText(DK_REPEATCOUNT* target, const XMLSAXValue& value)
{
    if (!IsText(value))
        return kXPLBadArgument;
    return ParseDKRepeatCount(TextOf(value), target) != nullptr ? kXPLOK : kXPLFailure;
}

// ---- Operators and versions ------------------------------------------------

int XPLConvertText(__XEK_MINMAXOP* target, const XMLSAXValue& value)
{
    if (!IsText(value))
        return kXPLBadArgument;
    const wchar_t* p = SkipBlanks(TextOf(value));
    // The writer encloses the numbers in brackets ("[10.000 200.000]"),
    // which books carry: an opening bracket is skipped and a closing one
    // ends the text.
    if (*p == L'[')
        p = SkipBlanks(p + 1);
    if (*p == 0 || *p == L']')
        return kXPLFailure;
    target->First = ParseDouble(p);
    p = SkipToken(p);
    // "[10]" ends here, because SkipToken passes the bracket along with the number; "[10 ]" ends
    // at the next test. Both leave Second and HasSecond as they were, so a target used before
    // keeps its older values.
    if (*p == 0)
        return kXPLOK;
    p = SkipBlanks(p);
    if (*p == 0 || *p == L']')
        return kXPLOK;
    target->Second = ParseDouble(p);
    target->HasSecond = 1;
    return kXPLOK;
}

int XPLConvertText(DRUX_VERSION* target, const XMLSAXValue& value)
{
    *target = static_cast<DRUX_VERSION>(0);
    if (!IsText(value) || value.text == nullptr)
        return kXPLBadArgument;
    const wchar_t* p = value.text;
    if (*p == 0)
        return kXPLFailure;
    // States: 0 start, 1 major number, 2 after the point, 3 minor number.
    // The numbers stop growing past 255: such a text is refused anyway.
    int state = 0;
    int32_t major = 0;
    int32_t minor = 0;
    for (; *p != 0; ++p) {
        const wchar_t ch = *p;
        if (IsDigit(ch)) {
            // The state moves on before the digit is stored, so the first digit of each number
            // already goes to the right variable.
            if (state == 0)
                state = 1;
            else if (state == 2)
                state = 3;
            int32_t& number = state == 1 ? major : minor;
            // A number that has reached 255 can grow once more, to 2559 at most, so a digit run of
            // any length cannot overflow.
            if (number <= 255)
                number = number * 10 + (ch - L'0');
        } else if (ch == L'.' && state == 1) {
            state = 2;
        } else {
            // A character that fits no state ends the reading but does not refuse the text by
            // itself: "1.2.3" reads as 1.2.
            break;
        }
    }
    // Only state 3 has digits on both sides of the point, so "1" and "1." are refused. "1.2"
    // passes and gives 1 * 256 + 2 = 258.
    if (state != 3 || major > 255 || minor > 255)
        return kXPLFailure;
    *target = static_cast<DRUX_VERSION>(major * 256 + minor);
    return kXPLOK;
}
